/*
 * Implements a file-system locator whose state is the `file` reference and the `FileType` used
 * when a file must be created. The path constructor turns path text into a FileRef through
 * Resolve, which starts at a volume and then steps through parent and child names. Reading,
 * writing, containment tests and desktop requests all pass `file` on to Files helpers or to
 * FileRef itself. DirChange joins this locator's path text with a reference and builds a new
 * locator from the result without requiring that it exist.
 */
#include "text/FileResourceLocator.h"

#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/SafeFileWriter.h"
#include "text/Files.h"
#include "xml/Verdict.h"

FileResourceLocator::FileResourceLocator(const Ref<FileRef>& item) : file(item) {
  if (item) FileType = item->Type();
}

FileResourceLocator::FileResourceLocator(const String& path, Boolean mustExist) {
  if (IsEmpty(path)) return;
  Ref<FileRef> item;
  String local;
  // A "file:" URL is first turned into its local path, which is then always walked with '/' from
  // the startup volume.
  if (Tessel(path).MidEquals(1, 5, "file:", true)) {
    if (FileRef::PathFromFileURL(path, local)) item = Resolve(local, '/', true);
  } else {
    std::size_t p = path.find_first_of(":/");
    // Whichever of '/' and ':' comes first is the separator. "localhost:home:a" gives ':', and
    // "/home/a" gives '/'. Text with neither is walked with ':' as a single volume name.
    char separator = p != String::npos && path[p] == '/' ? '/' : ':';
    item = Resolve(path, separator, path[0] == '/');
  }
  // When the path does not resolve, `file` stays nil. With mustExist false, an item that resolved
  // but is missing is still kept.
  if (item && (!mustExist || item->Exists())) file = item;
}

Ref<FileRef> FileResourceLocator::Resolve(const String& text, char separator, bool absolute) {
  Ref<FileRef> item = absolute ? pStartupVolume() : nullptr;
  std::size_t start = 0;
  // The test uses <= so that the name after the last separator is visited even when it is empty.
  // For "/home/ann", the walk starts at the startup volume, skips the leading "", and then takes
  // Child("home") and Child("ann").
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    const bool last = end == String::npos;
    if (last) end = text.size();
    String name = text.substr(start, end - start);
    start = end + 1;
    // A "Volumes" that comes before any item is skipped. A trailing empty name ends the walk, so
    // "/home/" resolves to home.
    if (name.empty() || (!item && name == "Volumes")) {
      if (last) break;
      continue;
    }
    if (!item)
      item = pVolume(Tessel(name));
    else if (name == "..")
      item = item->Parent();
    else
      item = item->Child(name);
    // A nil step stops the walk, so the whole path resolves to nil.
    if (!item || last) break;
  }
  return item;
}

Ref<FileRef> FileResourceLocator::pVolume(const Tessel& name) {
  if (name.Equals("localhost")) return pStartupVolume();
  // The search runs from the last volume to the first, so among volumes with the same name the
  // last one wins.
  for (Integer i = VolumeCount() - 1; i >= 0; --i)
    if (Ref<FileRef> v = Volume(i); v && name.Equals(v->Name())) return v;
  return nullptr;
}

Ref<FileRef> FileResourceLocator::pStartupVolume() { return Volume(0); }

Tessel FileResourceLocator::Name() { return file ? Tessel(file->Name()) : Tessel(""); }

Boolean FileResourceLocator::IsReadable() { return Files::CanReadFile(file); }

Boolean FileResourceLocator::Exists() { return file && file->Exists(); }

Boolean FileResourceLocator::IsDir() { return file->Directory(); }

Ref<Date> FileResourceLocator::ModifiedDate() { return file->ModificationDate(); }

void FileResourceLocator::Dispose() {
  file = nullptr;
  FileType.clear();
}

Tessel FileResourceLocator::URL() { return file ? Tessel(file->NativePath()) : Tessel(""); }

Tessel FileResourceLocator::Read() {
  if (!IsReadable()) return Tessel("");
  // Read as every reader reads a file: in the encoding of its byte-order mark or of the
  // declaration at its very start, else in UTF-8; the mark is no part of the text.
  Ref<Verdict> error;
  return Tessel(Files::ReadFileUTF8(file, error));
}

Ref<BinaryStream> FileResourceLocator::OpenStream() {
  if (file->Exists()) return file->OpenAsBinaryFile(true);
  // A file that is missing is created with FileType, or with "text/plain" when FileType is empty.
  return file->CreateBinaryFile(FileType.empty() ? String("text/plain") : FileType);
}

Boolean FileResourceLocator::Write(const Tessel& data) {
  if (!file) throw NilObjectException();
  return WriteWholeFile(file, data.IsNil() ? String() : data.ToString(), FileType);
}

Boolean FileResourceLocator::WriteAppend(const Tessel& data) {
  if (!file) throw NilObjectException();
  return AppendToFile(file, data.IsNil() ? String() : data.ToString(), FileType);
}

Ref<XMLResourceLocator> FileResourceLocator::DirChange(const Tessel& ref) {
  Tessel u = URL();
  String text = u.ToString();
  String r = ref.IsNil() ? String() : ref.ToString();
  // For "/home/ann" and "b.dtd", a slash is added between them, giving "/home/ann/b.dtd". When
  // both sides have a slash, the "//" produces an empty name, which Resolve skips.
  const bool endsWithSlash = !text.empty() && text.back() == '/';
  const bool startsWithSlash = !r.empty() && r.front() == '/';
  if (!endsWithSlash && !startsWithSlash) text += "/";
  return New<FileResourceLocator>(text + r, false);
}

Boolean FileResourceLocator::Equals(const Ref<XMLResourceLocator>& other) {
  return other && URL().Equals(other->URL());
}

Boolean FileResourceLocator::IsInside(const Ref<FileResourceLocator>& other) {
  // Any nil here gives false, because tPathOfFile would throw on a nil item.
  if (!other || !file || !other->file) return false;
  return Files::FileInsideFolder(file, other->file);
}

Boolean FileResourceLocator::ModifiedEquals(const Ref<XMLResourceLocator>& other) {
  Ref<Date> mine = ModifiedDate();
  Ref<Date> theirs = other ? other->ModifiedDate() : nullptr;
  // If neither side has a date, they count as equal. If only one side has a date, they do not.
  if (!mine) return !theirs;
  return theirs && mine->Compare(*theirs) == 0;
}

void FileResourceLocator::OpenInDesktop() { Files::FinderOpenFile(file); }

void FileResourceLocator::OpenInDesktopWithApp(const String& appSignature) {
  if (!file) throw NilObjectException();
  Files::OpenFileWithApp(file, appSignature);
}

void FileResourceLocator::FAEShow() {
  if (!file) throw NilObjectException();
  Files::ShowFolder(file);
}

void FileResourceLocator::RevealInFileManager() { Files::ShowFinder(); }
