// Replaces a file's content without ever putting the old content at risk.
// The new bytes go into a sibling created exclusively (O_EXCL, named
// "<name>.arbolet-save-<process id>-<number>.tmp", the name cut when long, so that a person who finds one
// after a crash sees what it is, a new number on a clash) with the target's
// permission bits; every write is
// checked; Commit syncs and closes the sibling, checking both, and only then
// renames it over the target, which stays as it was until that atomic step.
// A symbolic link is followed and its target written; a target that exists but
// cannot be written, or is not a regular file, is refused. On any failure the
// sibling is removed and the error is kept for the caller.
// The target's extended attributes (Mac codes, resource fork, others) are carried
// over to the new file. Open first removes the siblings of the same target that a
// writer of a process no longer running left behind (killed during a save).
#pragma once

#include <functional>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class SafeFileWriter {
 public:
  enum class Codes {
    kWhenNew,  // the file type's codes for a new file; an existing one keeps its own
    kAlways,   // the file type's codes whatever the target had
  };

  SafeFileWriter() = default;
  // Abandons an uncommitted write.
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the sibling. fileType names a registered file type (may be empty).
  bool Open(const Ref<FileRef>& target, const String& fileType = String(), Codes codes = Codes::kWhenNew);
  // Appends bytes to the sibling; false once any write has failed.
  bool Write(const void* data, std::size_t count);
  bool Write(const String& data) { return Write(data.data(), data.size()); }
  // Finishes: sync, close, rename over the target. False (target untouched) on any failure.
  bool Commit();
  // Asked by Commit right before the rename, once the new bytes are safe on disk: false
  // abandons the write (ErrorCode ECANCELED) and the target stays as it is.
  std::function<bool()> beforeReplace;
  // Commit syncs the new bytes and then the folder, so that a crash leaves the old content
  // or the new. Off, it does not wait for the disk: for content nobody would miss (the
  // rename stays atomic, only what a crash leaves is not certain).
  bool durable = true;
  // Drops the sibling; the target stays as it was.
  void Abandon();

  // The beginning of the name of every sibling made for a target named name. A long name
  // is cut (at a character's start) so that the whole sibling's name stays within the
  // longest name a folder takes: any file a person could name can be saved.
  static String TempPrefix(const String& name);

  bool IsOpen() const noexcept { return fd_ >= 0; }
  bool Failed() const noexcept { return error_ != 0; }
  // The errno value of the first failure, 0 when none.
  Integer ErrorCode() const noexcept { return error_; }
  // A readable description of the first failure, empty when none.
  String ErrorText() const;
  // The file actually written (the target with symbolic links followed).
  Ref<FileRef> ResolvedTarget() const { return target_; }
  // The sibling while open.
  Ref<FileRef> TempFile() const { return temp_; }

 private:
  bool Fail(int error, const char* step);
  void RemoveStaleSiblings(const Ref<FileRef>& folder) const;
  void CarryAttributes();
  int fd_ = -1;
  Ref<FileRef> target_;
  Ref<FileRef> temp_;
  String fileType_;
  Codes codes_ = Codes::kWhenNew;
  bool targetExisted_ = false;
  Integer error_ = 0;
  String step_;
};

// Replaces the whole content of file with data through a SafeFileWriter. A new file
// gets the codes of fileType; an existing one keeps its own. False on any failure,
// with the errno value in *errorCode when given; the old content is then intact.
bool WriteWholeFile(const Ref<FileRef>& file, const String& data, const String& fileType = String(),
                    Integer* errorCode = nullptr);

// Appends data at the end of file (created with the codes of fileType when missing),
// checking the write. False on failure.
bool AppendToFile(const Ref<FileRef>& file, const String& data, const String& fileType = String(),
                  Integer* errorCode = nullptr);
