/*
 * Replaces a file whole or not at all. Data goes into a uniquely named temporary sibling in the
 * same folder, which then takes over the target's user extended attributes and type codes and is
 * renamed onto the target. Open resolves links, checks the target, deletes leftover temporaries
 * and creates the new one; Write and then Commit follow. Any failure goes through Fail, which
 * keeps the first error and calls Abandon to delete the temporary. A process-wide set of live
 * temporaries lets the cleanup tell this process's writers from leftovers. AppendToFile writes in
 * place instead.
 */
#include "platform/runtime/SafeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/FileType.h"

namespace {
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;

// The mask can only be read by setting it, so it is set to 0 and restored at once, and then
// cached; with the mask 022 new files get 0644.
mode_t NewFileMode() {
  static const mode_t mask = [] {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

unsigned RandomNumber() {
  // One per thread: writers run on several (a batch's report, the main thread's files).
  static thread_local std::mt19937 generator{std::random_device{}()};
  // At most six digits, as TempPrefix's length allowance expects.
  return std::uniform_int_distribution<unsigned>(0, 999999)(generator);
}

// The siblings this process has open now; any other one named for this process is a
// leftover. Writers on several threads (a batch's report, the main thread's files, a data
// folder's first copy) share it; it is never destroyed, so a writer still at work while the
// process ends finds it whole.
class LiveSiblings {
 public:
  static void Add(const String& path) {
    std::lock_guard<std::mutex> hold(Lock());
    Paths().insert(path);
  }
  static void Remove(const String& path) {
    std::lock_guard<std::mutex> hold(Lock());
    Paths().erase(path);
  }
  static bool Has(const String& path) {
    std::lock_guard<std::mutex> hold(Lock());
    return Paths().count(path) != 0;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex* const lock = new std::mutex;
    return *lock;
  }
  static std::set<String>& Paths() {
    static std::set<String>* const live = new std::set<String>;
    return *live;
  }
};

// The process id in a sibling's name after prefix ("<pid>-<number>.tmp"); 0 when the name
// does not have that form.
pid_t SiblingProcess(const String& name, const String& prefix) {
  // With prefix "a.arbolet-save-", "a.arbolet-save-1234-56.tmp" gives middle "1234-56" and pid
  // 1234; "1234-", "-56", "12-3-4" and "12x-5" give 0.
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return 0;
  const String middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == String::npos || dash + 1 == middle.size()) return 0;
  if (middle.find_first_not_of("0123456789-") != String::npos || middle.find('-', dash + 1) != String::npos)
    return 0;
  // Nine digits keep the value below 2^31, so it fits pid_t.
  if (dash > 9) return 0;
  return static_cast<pid_t>(std::stol(middle.substr(0, dash)));
}

// Signal 0 only checks whether the process exists; EPERM means it exists under another user, so
// anything but ESRCH counts as running and its file is kept.
bool ProcessRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Follows symbolic links from path to the file they end at (which may not exist yet).
bool ResolveLinks(String& path, int& error) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    // A path that does not exist yet ends the walk successfully, so a new file behind a link is
    // created where the link points.
    if (Sys().Lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buffer[4096];
    ssize_t n = Sys().Readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = errno;
      return false;
    }
    String link(buffer, static_cast<std::size_t>(n));
    // A relative link is taken from the folder that holds the link.
    path = FileRef::CleanPath(link[0] == '/' ? link : path.substr(0, path.rfind('/') + 1) + link);
  }
  // More than kMaxLinks hops fails with ELOOP.
  error = ELOOP;
  return false;
}

// Syncing the folder makes the rename durable as well as the data; failures are ignored.
void SyncFolder(const String& folder) {
  int fd = Sys().Open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  Sys().Fsync(fd);
  Sys().Close(fd);
}
}  // namespace

// Cuts the name so that the prefix and the longest tail fit NAME_MAX, backing up over UTF-8
// continuation bytes so that no character is split; with NAME_MAX 255, the 14-byte mark and the
// 18-byte tail, up to 223 bytes of the name are kept.
String SafeFileWriter::TempPrefix(const String& name) {
  static const String kMark = ".arbolet-save-";
  // After the prefix: the process id (7 digits at most), a dash, a number of 6 digits at
  // most, ".tmp".
  constexpr std::size_t kTail = 7 + 1 + 6 + 4;
  std::size_t keep = std::min(name.size(), static_cast<std::size_t>(NAME_MAX) - kMark.size() - kTail);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + kMark;
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

// Only the first error and step are kept, so ErrorText names the step that failed first; an error
// of 0 becomes EIO so that a failure never reads as no error.
bool SafeFileWriter::Fail(int error, const char* step) {
  if (error_ == 0) {
    error_ = error != 0 ? error : EIO;
    step_ = step;
  }
  Abandon();
  return false;
}

String SafeFileWriter::ErrorText() const {
  if (error_ == 0) return String();
  return String(std::strerror(error_)) + " (" + step_ + ")";
}

// Each part is reset after it is undone, so a second call, as in the destructor after a Fail, does
// nothing.
void SafeFileWriter::Abandon() {
  if (fd_ >= 0) {
    Sys().Close(fd_);
    fd_ = -1;
  }
  if (temp_) {
    Sys().Unlink(temp_->NativePath().c_str());
    LiveSiblings::Remove(temp_->NativePath());
    temp_ = nullptr;
  }
}

// A sibling is stale when it carries this process's id but is not in LiveSiblings, or another
// process's id and that process has ended. Paths are gathered before any is deleted, and only
// regular files are deleted.
void SafeFileWriter::RemoveStaleSiblings(const Ref<FileRef>& folder) const {
  const String prefix = TempPrefix(target_->Name());
  DIR* dir = ::opendir(folder->NativePath().c_str());
  if (!dir) return;
  std::vector<String> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const String name = entry->d_name;
    const pid_t pid = SiblingProcess(name, prefix);
    if (pid <= 0) continue;
    const String path = folder->Child(name)->NativePath();
    if (pid == ::getpid() ? !LiveSiblings::Has(path) : !ProcessRunning(pid)) stale.push_back(path);
  }
  ::closedir(dir);
  for (const String& path : stale) {
    struct stat st {};
    if (Sys().Lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Sys().Unlink(path.c_str());
  }
}

// Resets the writer first, so one writer can be reused after a failed or finished write.
bool SafeFileWriter::Open(const Ref<FileRef>& target, const String& fileType, Codes codes) {
  Abandon();
  error_ = 0;
  step_.clear();
  if (!target) return Fail(EINVAL, "no file");
  String path = target->NativePath();
  int error = 0;
  // The rename must replace the file at the end of the links, not the link itself.
  if (!ResolveLinks(path, error)) return Fail(error, "following a link");
  target_ = New<FileRef>(path);
  fileType_ = fileType;
  codes_ = codes;

  struct stat st {};
  targetExisted_ = Sys().Stat(path.c_str(), &st) == 0;
  int statError = targetExisted_ ? 0 : errno;
  mode_t mode = NewFileMode();
  if (targetExisted_) {
    if (!S_ISREG(st.st_mode)) return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "checking the file");
    if (Sys().Access(path.c_str(), W_OK) != 0) return Fail(errno, "checking the file");
    // An existing file keeps its permission bits; a new file gets the umask's.
    mode = st.st_mode & 07777;
  } else if (statError != ENOENT) {
    return Fail(statError, "checking the file");
  }

  Ref<FileRef> folder = target_->Parent();
  if (!folder) return Fail(EISDIR, "checking the file");
  RemoveStaleSiblings(folder);
  const String prefix = TempPrefix(target_->Name()) + std::to_string(::getpid()) + "-";
  // O_EXCL makes the create fail on a name in use; only EEXIST leads to another number, for up to
  // kNameAttempts tries.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temp_ = folder->Child(prefix + std::to_string(RandomNumber()) + ".tmp");
    // Created 0600; Fchmod gives the final mode after registration.
    fd_ = Sys().Open(temp_->NativePath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd_ < 0) {
      int openError = errno;
      temp_ = nullptr;
      if (openError != EEXIST) return Fail(openError, "creating the temporary file");
    }
  }
  if (fd_ < 0) return Fail(EEXIST, "creating the temporary file");
  // Registered at once so that a cleanup by another writer of this process in the same folder does
  // not take it for a leftover.
  LiveSiblings::Add(temp_->NativePath());
  if (Sys().Fchmod(fd_, mode) != 0) return Fail(errno, "setting permissions");
  if (targetExisted_ && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
    Sys().Fchown(fd_, st.st_uid, st.st_gid);  // best effort: only the owner's group or root may
  return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t count) {
  if (fd_ < 0) return Fail(EBADF, "writing");
  const char* p = static_cast<const char*>(data);
  // A write may take fewer bytes than asked, so it loops; EINTR retries, and a write of zero bytes
  // counts as EIO.
  while (count > 0) {
    ssize_t n = Sys().Write(fd_, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO, "writing");
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies only "user." attributes of the old target, which carries the resource fork over. The list
// is a run of zero-terminated names; an attribute that cannot be read is skipped and a failed set
// is not checked, so the commit goes on.
void SafeFileWriter::CarryAttributes() {
  const String& path = target_->NativePath();
  if (targetExisted_) {
    ssize_t size = Sys().ListXattr(path.c_str(), nullptr, 0);
    if (size > 0) {
      String names(static_cast<std::size_t>(size), '\0');
      size = Sys().ListXattr(path.c_str(), names.data(), names.size());
      for (std::size_t pos = 0; size > 0 && pos < static_cast<std::size_t>(size);) {
        String name = names.c_str() + pos;
        pos += name.size() + 1;
        if (name.compare(0, 5, "user.") != 0) continue;
        ssize_t length = Sys().GetXattr(path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0) continue;
        String value(static_cast<std::size_t>(length), '\0');
        length = Sys().GetXattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (length >= 0) Sys().FSetXattr(fd_, name.c_str(), value.data(), static_cast<std::size_t>(length));
      }
    }
  }
  // With kWhenNew an existing file keeps the codes copied above rather than the type's.
  if (fileType_.empty() || (targetExisted_ && codes_ == Codes::kWhenNew)) return;
  if (Ref<FileType> type = FileTypeRegistry::Find(fileType_)) {
    // Codes the file system will not keep are derived from the extension instead.
    if (type->MacType.size() == 4) Sys().FSetXattr(fd_, "user.arbolet.type", type->MacType.data(), 4);
    if (type->MacCreator.size() == 4)
      Sys().FSetXattr(fd_, "user.arbolet.creator", type->MacCreator.data(), 4);
  }
}

// fd_ is cleared before closing so that Abandon never closes it again after a failed close. Until
// the rename the target is untouched, and beforeReplace can still call the replacement off.
bool SafeFileWriter::Commit() {
  if (fd_ < 0) return Fail(EBADF, "committing");
  CarryAttributes();
  if (durable && Sys().Fsync(fd_) != 0) return Fail(errno, "syncing");
  int fd = fd_;
  fd_ = -1;
  if (Sys().Close(fd) != 0) return Fail(errno, "closing");
  if (beforeReplace && !beforeReplace()) return Fail(ECANCELED, "replacing the file");
  if (Sys().Rename(temp_->NativePath().c_str(), target_->NativePath().c_str()) != 0)
    return Fail(errno, "replacing the file");
  // After the rename the temporary's name is gone; clearing temp_ keeps Abandon from unlinking it.
  LiveSiblings::Remove(temp_->NativePath());
  temp_ = nullptr;
  if (durable) SyncFolder(target_->Parent()->NativePath());
  return true;
}

// The first failing step ends the chain; errorCode, when given, receives the writer's error code.
bool WriteWholeFile(const Ref<FileRef>& file, const String& data, const String& fileType,
                    Integer* errorCode) {
  SafeFileWriter writer;
  bool ok = writer.Open(file, fileType) && writer.Write(data) && writer.Commit();
  if (errorCode) *errorCode = writer.ErrorCode();
  return ok;
}

// Appends in place, without a temporary. A missing file is created with O_EXCL, so the file type
// is applied only by the call that created it; if another creator gets there in between, that open
// fails and its errno is reported.
bool AppendToFile(const Ref<FileRef>& file, const String& data, const String& fileType,
                  Integer* errorCode) {
  if (errorCode) *errorCode = 0;
  if (!file) {
    if (errorCode) *errorCode = EINVAL;
    return false;
  }
  bool created = false;
  int fd = Sys().Open(file->NativePath().c_str(), O_WRONLY | O_APPEND, 0);
  if (fd < 0 && errno == ENOENT) {
    fd = Sys().Open(file->NativePath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
  }
  if (fd < 0) {
    if (errorCode) *errorCode = errno;
    return false;
  }
  if (created && !fileType.empty()) file->ApplyFileType(fileType);
  Ref<BinaryStream> stream = New<BinaryStream>(fd, true);
  bool ok = stream->Write(data);
  Integer error = stream->LastErrorCode();
  // A failed close counts only when the write succeeded, so an earlier write error is the one
  // reported.
  if (!stream->Close() && ok) {
    ok = false;
    error = stream->LastErrorCode();
  }
  if (errorCode) *errorCode = error;
  return ok;
}
