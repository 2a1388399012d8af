// FileResourceLocator: a file or folder of the local file system behind the
// XMLResourceLocator interface, made from a FileRef or from path text. Error records
// carry it so that an error can be shown in the file it belongs to.
//
// Path text accepted by the path constructor:
//   "file:" URLs, read as RFC 8089 says (FileRef::PathFromFileURL, shared with
//     Files): an empty host or "localhost" is local, the path is percent-decoded;
//   absolute POSIX paths ("/home/ann/a.dtd");
//   a volume-first form with "/" or ":" between names ("localhost/home/ann/a.dtd",
//     "localhost:home:ann:a.dtd"), the one volume being named "localhost".
// Empty names are passed over, ".." steps to the parent folder, and nothing but a
// "file:" URL is percent-decoded. The path text of a locator (URL) is its absolute
// POSIX path, which the path constructor reads back to the same item.
#pragma once

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/XMLResourceLocator.h"

class FileResourceLocator : public XMLResourceLocator {
 public:
  explicit FileResourceLocator(const Ref<FileRef>& item);
  FileResourceLocator(const String& path, Boolean mustExist);

  // The file or folder; nil when a path was not resolved, and after Dispose.
  Ref<FileRef> file;
  // The file type given to the file when it has to be created.
  String FileType;

  Tessel AccessType() override { return Tessel("file"); }
  Tessel Name() override;
  Boolean IsReadable() override;
  Boolean Exists() override;
  // These need a file (NilObjectException without one).
  Boolean IsDir() override;
  Ref<Date> ModifiedDate() override;
  Ref<RefObject> Resource() override { return file; }
  void Dispose() override;
  Tessel URL() override;
  // The whole content in UTF-8, read as Files::ReadFileUTF8 reads it; empty for a missing or
  // unreadable file, a folder, and a file of 2 GiB or more.
  Tessel Read() override;
  // The file's content becomes data, through the safe writer (the old content stays
  // whole on any failure); false when it could not be written.
  Boolean Write(const Tessel& data) override;
  // data added at the end (a new file when missing); false when the write failed.
  Boolean WriteAppend(const Tessel& data) override;
  Boolean WriteUTF8(const Tessel& data) { return WriteAppend(data); }
  // The file opened for reading and writing, or created; nil when neither works.
  Ref<BinaryStream> OpenStream();
  Ref<XMLResourceLocator> DirChange(const Tessel& ref) override;
  // Same path text, byte for byte.
  Boolean Equals(const Ref<XMLResourceLocator>& other) override;
  // This locator is other's item or lies below it (whole path components).
  Boolean IsInside(const Ref<FileResourceLocator>& other);
  // Same modification date, or both missing.
  Boolean ModifiedEquals(const Ref<XMLResourceLocator>& other) override;

  // The desktop: open with the default application, open with a named one, reveal
  // (a folder is opened) and bring the file manager forward.
  void OpenInDesktop();
  void OpenInDesktopWithApp(const String& appSignature);
  void FAEShow();
  void RevealInFileManager();

  // The volume of that name ("localhost" is the startup volume); nil when none.
  Ref<FileRef> pVolume(const Tessel& name);
  Ref<FileRef> pStartupVolume();

 private:
  Ref<FileRef> Resolve(const String& text, char separator, bool absolute);
};
