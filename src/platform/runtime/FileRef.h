// The framework's FileRef: a reference to a file or folder by its absolute path,
// whether or not anything exists there yet. There is one volume, the root "/",
// whose Name is "/". Mac type and creator codes live in extended attributes
// (user.arbolet.type, user.arbolet.creator) where the file system takes them and
// are otherwise derived from the file's extension through the registered file
// types; resource forks are kept by ResourceFork.h.
#pragma once

#include <atomic>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class BinaryStream;
class Date;
class ResourceFork;

class FileRef : public RefObject {
 public:
  // path is cleaned lexically: repeated and trailing slashes, "." and ".." are
  // folded away; a relative path is taken from the current folder.
  explicit FileRef(const String& path);
  // A new item for path; nil when path is empty.
  static Ref<FileRef> At(const String& path);

  // The absolute path ("/" for the root).
  const String& NativePath() const noexcept { return path_; }
  // The last component of the path; "/" for the root.
  String Name() const;
  // Renames the item inside its folder (the framework's Name assignment); on
  // success the item refers to the new name. A name holding "/" is refused.
  bool SetName(const String& name);
  // The enclosing folder; nil for the root.
  Ref<FileRef> Parent() const;
  // The item of that name inside this folder, existing or not; nil for an empty
  // name, ".", ".." or a name holding "/" or a zero byte.
  Ref<FileRef> Child(const String& name) const;
  bool IsRoot() const noexcept { return path_ == "/"; }

  bool Exists() const;
  bool Directory() const;
  // An existing regular file (after symbolic links), not a folder, FIFO, socket or device.
  bool RegularFile() const;
  // What identifies the file's content as it is now: device and inode, size and the
  // modification time to the nanosecond; all zero for a missing item.
  struct Stamp {
    UInt64 device = 0;
    UInt64 inode = 0;
    Int64 size = 0;
    Int64 modifiedNanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp FileStamp() const;
  // A symbolic link (the framework's alias).
  bool Alias() const;
  // Not a dot file.
  bool Visible() const;
  bool IsReadable() const;
  bool IsWriteable() const;
  // Exists but cannot be written.
  bool Locked() const;
  // Length in bytes; 0 for a missing item.
  Int64 Length() const;
  // Dates, nil for a missing item. The creation date is the birth time where the
  // file system reports one, else the time of the last status change.
  Ref<Date> ModificationDate() const;
  Ref<Date> CreationDate() const;

  // The items of a folder, 1-based, in byte order of their names. Count reads the
  // folder afresh; Item uses that reading (or reads when none was made).
  Integer Count() const;
  Ref<FileRef> Item(Integer index) const;

  // Four-character codes; "????" when neither stored nor derivable.
  String MacType() const;
  String MacCreator() const;
  // Store a code; false when the file system refuses (the code is then derived).
  bool SetMacType(const String& code);
  bool SetMacCreator(const String& code);
  // The name of the registered file type this item's codes or extension belong to;
  // empty when none.
  String Type() const;
  // Gives the item the codes of the registered file type of that name.
  bool ApplyFileType(const String& fileTypeName);

  // Removes a file or an empty folder, with its resource fork.
  bool Delete();
  bool CreateAsFolder();
  // Moves the item into the folder destination (when that is an existing folder)
  // or to the path destination; the item then refers to the new place.
  bool MoveFileTo(const Ref<FileRef>& destination);

  // Creates the file afresh (replacing one that exists) with the codes of the file
  // type named; nil when it cannot be made.
  Ref<BinaryStream> CreateBinaryFile(const String& fileType);
  // The existing file, for reading or reading and writing; nil for a missing
  // file, a folder or no permission.
  Ref<BinaryStream> OpenAsBinaryFile(bool write);
  // The existing regular file, for reading. The open never blocks: the kind is checked
  // before the open (a FIFO would wait there for a writer) and again on the open
  // descriptor. Nil with LastErrorCode EISDIR for a folder, ENODEV for a FIFO, socket or
  // device, ENAMETOOLONG for a path the system does not take, else the open's error.
  Ref<BinaryStream> OpenRegularForReading();

  // The resource fork; nil when the file has none.
  Ref<ResourceFork> OpenResourceFork() const;
  // Gives the file an empty resource fork (creating the file when missing) and the
  // codes of the file type named; nil when that cannot be done.
  Ref<ResourceFork> CreateResourceFork(const String& fileType);

  // The errno value of the last operation that failed on this item, 0 when none.
  Integer LastErrorCode() const noexcept { return lastError_; }

  // Cleans a path as the constructor does.
  static String CleanPath(const String& path);

  // Reads a "file:" URL as RFC 8089 says: an empty host or "localhost" is local,
  // the path is percent-decoded. False for another host, for a URL that is not a
  // "file:" URL, and for escapes that would put "/" or a zero byte inside a name.
  static bool PathFromFileURL(const String& url, String& path);
  // The "file://" URL of an absolute path, with the bytes that need it percent-encoded.
  static String FileURLFromPath(const String& path);

 private:
  bool Fail() const;
  // Renames the item to the path target, taking its sidecar resource fork along.
  bool RenameTo(const String& target);
  String path_;
  mutable std::atomic<Integer> lastError_{0};
  mutable std::vector<String> entries_;
  mutable bool listed_ = false;
};

// The mounted volumes: one, the root.
Integer VolumeCount();
Ref<FileRef> Volume(Integer index);
