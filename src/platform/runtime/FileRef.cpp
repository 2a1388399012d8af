/*
 * Names a file system item by its cleaned absolute path and asks the file system afresh on each
 * query, except for the sorted directory listing, which Count caches in entries_ for Item.
 * Failures record errno in lastError_ through Fail. Mac type and creator codes live in extended
 * attributes and fall back to the file type registry by name. Renames and deletes take the
 * resource fork key while path_ still names the old item.
 */
#include "platform/runtime/FileRef.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/Date.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/ResourceFork.h"

namespace {
constexpr const char* kTypeAttribute = "user.arbolet.type";
constexpr const char* kCreatorAttribute = "user.arbolet.creator";

bool StatPath(const String& path, struct stat& st) { return Sys().Stat(path.c_str(), &st) == 0; }

String ReadCode(const String& path, const char* attribute) {
  char buffer[16];
  ssize_t n = Sys().GetXattr(path.c_str(), attribute, buffer, sizeof buffer);
  // Only a four-byte value counts as a code. An absent, longer or shorter attribute gives the
  // empty string, and the caller then falls back to the registry.
  if (n != 4) return String();
  return String(buffer, 4);
}

// Accepts a single path component only: an empty name, '.', '..' or a name with a slash or NUL
// would leave the parent directory or cut the path.
bool ValidName(const String& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == String::npos &&
         name.find('\0') == String::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is lowered, so prefix must be written in lower case.
bool StartsWithNoCase(const String& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

FileRef::FileRef(const String& path) : path_(CleanPath(path)) {}

Ref<FileRef> FileRef::At(const String& path) {
  if (path.empty()) return nullptr;
  return New<FileRef>(path);
}

String FileRef::CleanPath(const String& path) {
  String absolute = path;
  // Works purely on the text, without asking the file system. With working directory /home,
  // "a/./b/../c" becomes /home/c, ".." at the root stays at /, and an empty path gives the working
  // directory.
  if (absolute.empty() || absolute[0] != '/') {
    char buffer[4096];
    String cwd = ::getcwd(buffer, sizeof buffer) ? String(buffer) : String("/");
    absolute = cwd + "/" + absolute;
  }
  std::vector<String> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == String::npos) end = absolute.size();
    String part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  String out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? String("/") : out;
}

bool FileRef::Fail() const {
  lastError_ = errno != 0 ? errno : EIO;
  return false;
}

String FileRef::Name() const {
  if (IsRoot()) return "/";
  return path_.substr(path_.rfind('/') + 1);
}

bool FileRef::SetName(const String& name) {
  if (IsRoot() || !ValidName(name)) {
    lastError_ = EINVAL;
    return false;
  }
  String target = path_.substr(0, path_.rfind('/') + 1) + name;
  return target == path_ || RenameTo(target);
}

bool FileRef::RenameTo(const String& target) {
  // The key is taken before the rename, while path_ still names the item.
  String oldKey = ResourceForkStore::Key(path_);
  if (Sys().Rename(path_.c_str(), target.c_str()) != 0) return Fail();
  ResourceForkStore::Moved(oldKey, target);
  path_ = CleanPath(target);
  // Makes Item list the directory again under its new path.
  listed_ = false;
  lastError_ = 0;
  return true;
}

Ref<FileRef> FileRef::Parent() const {
  if (IsRoot()) return nullptr;
  std::size_t slash = path_.rfind('/');
  // slash 0 means the item sits directly under the root, as /etc does, so its parent is /.
  return New<FileRef>(slash == 0 ? String("/") : path_.substr(0, slash));
}

Ref<FileRef> FileRef::Child(const String& name) const {
  if (!ValidName(name)) return nullptr;
  return New<FileRef>(IsRoot() ? "/" + name : path_ + "/" + name);
}

bool FileRef::Exists() const {
  struct stat st {};
  return StatPath(path_, st);
}

bool FileRef::Directory() const {
  struct stat st {};
  return StatPath(path_, st) && S_ISDIR(st.st_mode);
}

bool FileRef::RegularFile() const {
  struct stat st {};
  return StatPath(path_, st) && S_ISREG(st.st_mode);
}

FileRef::Stamp FileRef::FileStamp() const {
  struct stat st {};
  Stamp stamp;
  if (!StatPath(path_, st)) return stamp;
  stamp.device = static_cast<UInt64>(st.st_dev);
  stamp.inode = static_cast<UInt64>(st.st_ino);
  stamp.size = static_cast<Int64>(st.st_size);
  // 2 seconds and 5 nanoseconds give 2000000005. A failed stat leaves the default Stamp.
  stamp.modifiedNanoseconds = static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

bool FileRef::Alias() const {
  struct stat st {};
  // Uses lstat, so the link itself is examined, whereas Exists and Directory follow it.
  return Sys().Lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FileRef::Visible() const { return IsRoot() || Name()[0] != '.'; }

bool FileRef::IsReadable() const { return Sys().Access(path_.c_str(), R_OK) == 0; }

bool FileRef::IsWriteable() const { return Sys().Access(path_.c_str(), W_OK) == 0; }

bool FileRef::Locked() const { return Exists() && !IsWriteable(); }

Int64 FileRef::Length() const {
  struct stat st {};
  return StatPath(path_, st) ? st.st_size : 0;
}

Ref<Date> FileRef::ModificationDate() const {
  struct stat st {};
  if (!StatPath(path_, st)) return nullptr;
  return New<Date>(Date::FromUnixTime(st.st_mtim.tv_sec));
}

Ref<Date> FileRef::CreationDate() const {
  struct statx sx {};
  if (::statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return nullptr;
  // Uses the birth time when the file system reports it, and otherwise the time of the last status
  // change.
  const struct statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  return New<Date>(Date::FromUnixTime(static_cast<std::time_t>(t.tv_sec)));
}

Integer FileRef::Count() const {
  entries_.clear();
  // Set even when the directory cannot be opened, so Item then finds no entries instead of trying
  // again.
  listed_ = true;
  DIR* dir = ::opendir(path_.c_str());
  if (!dir) {
    Fail();
    return 0;
  }
  while (struct dirent* entry = ::readdir(dir)) {
    String name = entry->d_name;
    if (name != "." && name != "..") entries_.push_back(name);
  }
  ::closedir(dir);
  // Sorts byte by byte, so upper-case names come before lower-case ones.
  std::sort(entries_.begin(), entries_.end());
  return static_cast<Integer>(entries_.size());
}

Ref<FileRef> FileRef::Item(Integer index) const {
  // Item reuses the last listing, so changes on disk appear only after the next Count or a rename.
  // Indexes run from 1.
  if (!listed_) Count();
  if (index < 1 || index > static_cast<Integer>(entries_.size())) return nullptr;
  return Child(entries_[static_cast<std::size_t>(index - 1)]);
}

String FileRef::MacType() const {
  String code = ReadCode(path_, kTypeAttribute);
  if (!code.empty()) return code;
  Ref<FileType> type = FileTypeRegistry::ForFileName(Name());
  return type ? type->MacType : String("????");
}

String FileRef::MacCreator() const {
  String code = ReadCode(path_, kCreatorAttribute);
  if (!code.empty()) return code;
  Ref<FileType> type = FileTypeRegistry::ForFileName(Name());
  return type ? type->MacCreator : String("????");
}

bool FileRef::SetMacType(const String& code) {
  if (code.size() != 4 || Sys().SetXattr(path_.c_str(), kTypeAttribute, code.data(), 4) != 0) return Fail();
  return true;
}

bool FileRef::SetMacCreator(const String& code) {
  if (code.size() != 4 || Sys().SetXattr(path_.c_str(), kCreatorAttribute, code.data(), 4) != 0)
    return Fail();
  return true;
}

String FileRef::Type() const {
  String type = MacType(), creator = MacCreator();
  Ref<FileType> byName = FileTypeRegistry::ForFileName(Name());
  // Prefers the type registered for the name when its codes match. Otherwise it takes the first
  // registered type with the same codes, and last of all the name's type even if its codes differ.
  if (byName && byName->MacType == type && byName->MacCreator == creator) return byName->Name;
  for (const auto& t : FileTypeRegistry::All())
    if (t->MacType == type && t->MacCreator == creator) return t->Name;
  return byName ? byName->Name : String();
}

bool FileRef::ApplyFileType(const String& fileTypeName) {
  Ref<FileType> type = FileTypeRegistry::Find(fileTypeName);
  if (!type) return false;
  bool ok = SetMacType(type->MacType);
  // The creator is set even when setting the type failed; the result is true only if both worked.
  return SetMacCreator(type->MacCreator) && ok;
}

bool FileRef::Delete() {
  struct stat st {};
  // Uses lstat, so a link is removed rather than its target. A folder is removed with rmdir, which
  // works only while the folder is empty.
  if (Sys().Lstat(path_.c_str(), &st) != 0) return Fail();
  String key = ResourceForkStore::Key(path_);
  int rc = S_ISDIR(st.st_mode) ? Sys().Rmdir(path_.c_str()) : Sys().Unlink(path_.c_str());
  if (rc != 0) return Fail();
  ResourceForkStore::Forget(key);
  lastError_ = 0;
  return true;
}

bool FileRef::CreateAsFolder() {
  if (Sys().Mkdir(path_.c_str(), 0777) != 0) return Fail();
  lastError_ = 0;
  return true;
}

bool FileRef::MoveFileTo(const Ref<FileRef>& destination) {
  if (!destination) {
    lastError_ = EINVAL;
    return false;
  }
  String target = destination->NativePath();
  // A folder destination receives the item under its own name; any other destination is taken as
  // the new path.
  if (destination->Directory()) target = destination->IsRoot() ? "/" + Name() : target + "/" + Name();
  return RenameTo(target);
}

Ref<BinaryStream> FileRef::CreateBinaryFile(const String& fileType) {
  // An existing file is truncated. Failing to apply the file type does not fail the creation.
  int fd = Sys().Open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  lastError_ = 0;
  if (!fileType.empty()) ApplyFileType(fileType);
  return New<BinaryStream>(fd, true);
}

Ref<BinaryStream> FileRef::OpenAsBinaryFile(bool write) {
  if (Directory()) {
    lastError_ = EISDIR;
    return nullptr;
  }
  int fd = Sys().Open(path_.c_str(), write ? O_RDWR : O_RDONLY, 0);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  lastError_ = 0;
  return New<BinaryStream>(fd, write);
}

Ref<BinaryStream> FileRef::OpenRegularForReading() {
  struct stat st {};
  if (!StatPath(path_, st)) {
    Fail();
    return nullptr;
  }
  // Refuses folders with EISDIR and any other kind that is not a regular file with ENODEV.
  const auto refuseKind = [this](const struct stat& s) {
    lastError_ = S_ISDIR(s.st_mode) ? EISDIR : ENODEV;
    return nullptr;
  };
  if (!S_ISREG(st.st_mode)) return refuseKind(st);
  // O_NONBLOCK: what was checked may have been replaced by a FIFO meanwhile.
  const int fd = Sys().Open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  // The opened descriptor is checked again, since the item may have changed between stat and open.
  if (Sys().Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // errno is saved before close can change it. If fstat failed, st still holds the earlier
    // regular result, so the error path is taken.
    const int error = errno;
    Sys().Close(fd);
    if (!S_ISREG(st.st_mode)) return refuseKind(st);
    lastError_ = error ? error : EIO;
    return nullptr;
  }
  lastError_ = 0;
  return New<BinaryStream>(fd, false);
}

Ref<ResourceFork> FileRef::OpenResourceFork() const {
  String record;
  if (!Exists() || !ResourceForkStore::Load(path_, record)) return nullptr;
  return New<ResourceFork>(path_, record);
}

Ref<ResourceFork> FileRef::CreateResourceFork(const String& fileType) {
  // A missing file is first created empty with the given type, and then an empty fork is saved for
  // it.
  if (!Exists()) {
    Ref<BinaryStream> stream = CreateBinaryFile(fileType);
    if (!stream) return nullptr;
    stream->Close();
  } else if (!fileType.empty()) {
    ApplyFileType(fileType);
  }
  String record = ResourceFork::Encode({});
  if (!ResourceForkStore::Save(path_, record)) return nullptr;
  return New<ResourceFork>(path_, record);
}

bool FileRef::PathFromFileURL(const String& url, String& path) {
  if (!StartsWithNoCase(url, "file:")) return false;
  String rest = url.substr(5);
  // A query or fragment is not part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.compare(0, 2, "//") == 0) {
    std::size_t slash = rest.find('/', 2);
    String host = rest.substr(2, slash == String::npos ? String::npos : slash - 2);
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return false;
    rest = slash == String::npos ? String("/") : rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return false;
  String decoded;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      if (c == '/' || c == '\0') return false;
      decoded += c;
      i += 2;
    } else {
      decoded += rest[i];
    }
  }
  path = decoded;
  return true;
}

String FileRef::FileURLFromPath(const String& path) {
  static const char* kHex = "0123456789ABCDEF";
  String out = "file://";
  for (unsigned char c : path) {
    bool plain = std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr;
    // strchr finds the terminator when given a zero byte, so c != 0 is needed to escape NUL. Any
    // other byte outside the kept set becomes %XX in upper-case hex, so a space becomes %20.
    if (plain && c != 0) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Integer VolumeCount() { return 1; }

// The root is the only volume, at index 0.
Ref<FileRef> Volume(Integer index) { return index == 0 ? New<FileRef>("/") : nullptr; }
