#include "text/Files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/Date.h"
#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/ResourceFork.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/SafeFileWriter.h"
#include "platform/runtime/TextConverter.h"
#include "text/EncodingServices.h"
#include "text/EncodingConverter.h"
#include "text/Encoding.h"
#include "text/EncodingCatalog.h"
#include "text/DeclaredEncoding.h"
#include "text/StringConverters.h"
#include "text/PathText.h"
#include "xml/ByteRoutines.h"
#include "xml/Verdict.h"

namespace EncodingStuff {
Ref<Encoding> AssumedUTFIn;
}  // namespace EncodingStuff

namespace Files {

const char* const kInvalidFileDirectory = "Error: Invalid file directory";

namespace {
constexpr Integer kHeadLength = 256;
// The longest path the system opens (PATH_MAX, terminating zero included).
constexpr std::size_t kMaxPathBytes = 4096;

std::function<void()>& AfterMessageHook() {
  static std::function<void()> hook;
  return hook;
}

Ref<Verdict> ReadError(const Ref<FileRef>& file, const String& why) {
  String name = file ? file->Name() : String();
  return New<Verdict>(-1, "Can't read the file '" + name + "': " + why);
}

String NotReadMessage(const Ref<FileRef>& file, const String& why) {
  return "The file '" + file->Name() + "' " + why + " and was not read.";
}

Ref<Verdict> Refused(const String& message) { return New<Verdict>(-1, message); }

// Opens file for reading, or says why it cannot be read.
Ref<BinaryStream> OpenForReading(const Ref<FileRef>& file, Ref<Verdict>& error) {
  if (!file) {
    error = New<Verdict>(-1, String("Can't read the file: no file was given"));
    return nullptr;
  }
  if (const String refusal = ReadRefusal(file); !refusal.empty()) {
    error = Refused(refusal);
    return nullptr;
  }
  Ref<BinaryStream> stream = file->OpenRegularForReading();
  if (!stream) {
    const Integer code = file->LastErrorCode() ? file->LastErrorCode() : ENOENT;
    if (code == EISDIR)
      error = ReadError(file, "it is a folder");
    else if (code == ENODEV)
      error = Refused(NotReadMessage(file, "is not a regular file"));
    else
      error = ReadError(file, std::strerror(code));
    return nullptr;
  }
  return stream;
}

// The whole content of an open stream, or the refusal of a file that outgrew the limit. The
// bytes the file says it holds are read straight into the value's own buffer.
Tessel ReadBounded(const Ref<FileRef>& file, BinaryStream& stream, Ref<Verdict>& error) {
  const Int64 told = std::max<Int64>(stream.Length() - stream.Position(), 0);
  bool tooLong = told > kMaxReadBytes;
  Tessel content;
  if (!tooLong) {
    char* bytes = nullptr;
    content = Tessel::FromRep(TesselRep::Uninitialised(static_cast<std::size_t>(told), &bytes));
    const Int64 got = stream.ReadInto(bytes, told);
    if (got < told) content = content.Left(static_cast<Integer>(got));
    if (stream.LastErrorCode() == 0) {
      // A file that grew meanwhile (or told a wrong length) is read to its end, within the limit.
      const String more = stream.ReadAll(kMaxReadBytes - got, tooLong);
      if (!more.empty()) content = Tessel(content.ToString() + more);
    }
  }
  if (tooLong)
    error = Refused(NotReadMessage(file, "is 2 GB or larger"));
  else if (stream.LastErrorCode() != 0)
    error = ReadError(file, std::strerror(stream.LastErrorCode()));
  stream.Close();
  return error ? Tessel() : content;
}

String AsString(const Tessel& text) { return text.IsNil() ? String() : text.ToString(); }

Ref<Encoding> DefaultEncoding(const EncodingServices::ReadingSettings& settings) {
  if (settings.assumedEncoding) return settings.assumedEncoding;
  // Before the preferences are read: UTF-8, the text default of this system.
  Ref<Encoding> utf8 = EncodingCatalog::UTF8();
  return utf8 ? utf8 : New<Encoding>();
}

Ref<Encoding> UTF8Entry() {
  Ref<Encoding> utf8 = EncodingCatalog::UTF8();
  return utf8 ? utf8 : New<Encoding>();
}

String UnixPathText(const Ref<FileRef>& item) { return PathText::UnixPath(item, 0); }

// The beep, the box and the menus' pass after it go together where the calling thread's
// messages show: a job's worker hands them to the main thread. The pass is the main thread's
// alone; a thread with no host of its own shows its messages on the error output, and
// touches no menu.
void ShowMessage(const String& message, bool beep) {
  CurrentRuntimeHost().Show([message, beep] {
    if (beep) Beep();
    MsgBox(message);
    if (AfterMessageHook() && MainThread::IsMain()) AfterMessageHook()();
  });
}
}  // namespace

// ---- Paths and the default search folders --------------------------------------------

namespace {
std::mutex& FindFoldersLock() {
  static std::mutex lock;
  return lock;
}

void RemoveLocked(Array<Ref<FileRef>>& folders, const Ref<FileRef>& folder) {
  for (Integer i = folders.Ubound(); i >= 0; --i)
    if (folders[i] == folder) folders.Remove(i);
}
}  // namespace

Array<Ref<FileRef>>& DefaultFindFolders() {
  static Array<Ref<FileRef>> folders;
  return folders;
}

Array<Ref<FileRef>> DefaultFindFoldersNow() {
  std::lock_guard<std::mutex> hold(FindFoldersLock());
  return DefaultFindFolders();
}

void AddToDefaultFind(const Ref<FileRef>& folder) {
  if (!folder) return;
  std::lock_guard<std::mutex> hold(FindFoldersLock());
  RemoveLocked(DefaultFindFolders(), folder);
  DefaultFindFolders().Append(folder);
}

void RemoveFromDefaultFind(const Ref<FileRef>& folder) {
  if (!folder) return;
  std::lock_guard<std::mutex> hold(FindFoldersLock());
  RemoveLocked(DefaultFindFolders(), folder);
}

String tPathOfFile(const Ref<FileRef>& item, Boolean quoted) {
  if (!item) throw NilObjectException();
  String path = UnixPathText(item);
  return quoted ? StringConverters::Quote(path) : path;
}

Boolean FilesAreSame(const Ref<FileRef>& a, const Ref<FileRef>& b) {
  return ByteRoutines::StrEqualsB(tPathOfFile(a, false), tPathOfFile(b, false));
}

Boolean FileInsideFolder(const Ref<FileRef>& file, const Ref<FileRef>& folder) {
  String filePath = tPathOfFile(file, false);
  String folderPath = tPathOfFile(folder, false);
  if (filePath == folderPath) return true;
  String prefix = folderPath + "/";
  return filePath.compare(0, prefix.size(), prefix) == 0;
}

String RelativePathOfFile(const Ref<FileRef>& file, const Ref<FileRef>& folder) {
  if (!file || !folder || !FileInsideFolder(file, folder)) return kInvalidFileDirectory;
  String p = tPathOfFile(file, false);
  std::size_t start = tPathOfFile(folder, false).size();
  if (start < p.size() && p[start] == '/') ++start;
  return p.substr(start);
}

Ref<FileRef> tGetFileFromPath(const Tessel& path, Boolean, Boolean) {
  if (IsEmpty(path)) return nullptr;
  Tessel p = path;
  if (p.MidEquals(1, 5, "file:", true)) {
    String local;
    if (!FileRef::PathFromFileURL(p.ToString(), local)) return nullptr;
    p = Tessel(local);
  } else {
    Integer sep = p.InCharSet(1, kToEnd, *GetDirSeps());
    if (sep > 0) {
      Integer byte = p.ByteValue(sep);
      if (byte != '/') p = p.ReplaceAll(byte, '/');
    }
  }
  while (p.Length() >= 2 && p.ByteValue(1) == '/' && p.ByteValue(2) == '/') p = p.Mid(2);

  String text = p.ToString();
  if (text.empty() || text[0] != '/') {
    const auto folders = DefaultFindFoldersNow();
    for (const auto& folder : folders)
      if (Ref<FileRef> item = PathText::UnixPath(text, UnixPathText(folder))) return item;
    return PathText::UnixPath(text, String());
  }
  std::size_t second = text.find('/', 1);
  String first = text.substr(1, second == String::npos ? String::npos : second - 1);
  if (first == PathText::BootName()) text = text.substr(first.size() + 1);
  return PathText::UnixPath(text, String());
}

Ref<FileRef> tGetFileFromPath(const Tessel& path, Boolean flag) {
  return tGetFileFromPath(path, flag, flag);
}

Boolean tGetRelativePath(const Ref<FileRef>& file, Tessel& path) {
  const auto folders = DefaultFindFoldersNow();
  for (Integer i = folders.Ubound(); i >= 0; --i)
    if (FileInsideFolder(file, folders[i])) {
      path = Tessel(RelativePathOfFile(file, folders[i]));
      return true;
    }
  return false;
}

Ref<ByteSet> GetDirSeps() {
  static Ref<ByteSet> gDirSeps = New<ByteSet>(":/\\");
  return gDirSeps;
}

Tessel FileName(const Tessel& path) {
  Integer p = path.InRevByte(1, kToEnd, '/');
  return path.Mid(p + 1, kToEnd);
}

String TrimSuffix(const String& name) {
  std::size_t p = name.rfind('.');
  return p == String::npos ? name : name.substr(0, p);
}

// ---- Reading text files ---------------------------------------------------------------

namespace {

// What bytes are read as: any text (ReadFileUTF8), an XML document as a verdict reads it
// (ReadDocumentUTF8), or an XML document opened to be edited (ReadDocumentToEdit).
enum class ReadAs { kText, kDocument, kDocumentToEdit };

// The encoding of bytes and their text in UTF-8, read as `as` says. The encoding is taken from
// a byte-order mark, or from the declaration at the very start of the bytes
// (DeclaredEncoding), and from nothing else: an "encoding=" further on, in a comment or an
// element, names none, and a text in ASCII bytes is never UTF-16 or UTF-32. Bytes of which
// neither says anything are UTF-8, or are not well-formed (read in the default encoding for a
// caller that offers so). Text in UTF-8 is the bytes themselves, after any byte-order mark:
// nothing is copied. nil when the conversion failed.
Tessel DecodeBytes(const Tessel& bytes, const String& name, ReadAs as, Ref<Encoding>& encoding,
                   Ref<Verdict>& error) {
  const EncodingServices::ReadingSettings settings = EncodingServices::CurrentReadingSettings();
  Ref<Encoding> found = EncodingCatalog::ReadBOM(Tessel(String(bytes.View().substr(0, kHeadLength))));
  const bool fromMark = static_cast<bool>(found);
  const Tessel content = fromMark ? bytes.Mid(found->BOMLen() + 1) : bytes;
  if (!fromMark) {
    Tessel text;
    switch (DeclaredEncoding::Decode(bytes, text, encoding, error)) {
      case DeclaredEncoding::Outcome::kDecoded:
        return text;
      case DeclaredEncoding::Outcome::kBroken:
        // A document is not well-formed; any other text, and a document to edit, comes with
        // what remains readable of it, for a caller that offers to keep that.
        return as == ReadAs::kDocument ? Tessel() : text;
      case DeclaredEncoding::Outcome::kUnknown:
        if (as == ReadAs::kDocument) {
          encoding = DefaultEncoding(settings);
          return Tessel();
        }
        // Other texts, and a document to edit, are read as if they named none (the window
        // asks at the save).
        error = nullptr;
        break;
      case DeclaredEncoding::Outcome::kNotDeclared:
        break;
    }
    // A declaration in UTF-16 or UTF-32 says so by its zero bytes; the verdict judges the
    // name it gives.
    String named;
    found = DeclaredEncoding::UnmarkedUnicodeForm(bytes.View(), named);
    // One in ASCII bytes that names UTF-8 (or a Unicode form the bytes are not in, or a name
    // the converter doesn't know) names UTF-8.
    if (!found && !DeclaredEncoding::Of(bytes.View()).name.empty()) found = UTF8Entry();
  }

  const bool checking = !settings.skipUTF8Check;
  const Ref<Encoding> fallback = DefaultEncoding(settings);
  if (!found) {
    // Nothing names an encoding: the text is UTF-8.
    found = UTF8Entry();
    const Ref<Verdict> bad = checking ? EncodingServices::ValidateUTF8ByPrefs(content) : nullptr;
    if (bad) {
      if (as != ReadAs::kText) {
        // A document is not well-formed; one to edit may be read in the default encoding.
        error = New<Verdict>(
            bad->CharPos, bad->Reason.ToString() + " (the text is not UTF-8, and it declares no encoding)");
        if (fallback->UTF != 8) error->ErrCode = kNotUTF8ReadInDefault;
      } else if (fallback->UTF == 8) {
        error = bad;
      }
      found = fallback;
    }
  } else if (found->UTF == 8 && checking) {
    // Named UTF-8 and not: the mark's word stands; a declaration's gives way to the default
    // encoding, for the verdict to name the mismatch.
    if (const Ref<Verdict> bad = EncodingServices::ValidateUTF8ByPrefs(content)) {
      if (fromMark || fallback->UTF == 8)
        error = bad;
      else
        found = fallback;
    }
  }
  encoding = found;

  if (found->UTF == 8) return content;
  Ref<ConversionResult> failure;
  const String text = found->ConvertToUTF8(content.ToString(), failure);
  if (failure) {
    error = New<Verdict>(
        failure->ErrPos > 0 ? failure->ErrPos : -1,
        "Can't convert the file '" + name + "' from " + found->Name() + " to UTF-8: " + failure->ErrMsg);
    return Tessel();
  }
  return Tessel(text);
}

// The text of a file opened for reading (see ReadAndDecode); the stream is closed after.
Tessel DecodeStream(const Ref<FileRef>& file, BinaryStream& stream, ReadAs as,
                    Ref<Encoding>& encoding, Ref<Verdict>& error) {
  error = nullptr;
  const Tessel bytes = ReadBounded(file, stream, error);
  if (error) return Tessel();
  return DecodeBytes(bytes, file->Name(), as, encoding, error);
}

Tessel ReadAndDecode(const Ref<FileRef>& file, ReadAs as, Ref<Encoding>& encoding,
                     Ref<Verdict>& error) {
  error = nullptr;
  Ref<BinaryStream> stream = OpenForReading(file, error);
  if (!stream) return Tessel();
  return DecodeStream(file, *stream, as, encoding, error);
}

}  // namespace

String ReadFileUTF8(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                    Ref<Verdict>& error) {
  return AsString(ReadAndDecode(file, ReadAs::kText, encoding, error));
}

Tessel ReadDocumentToEdit(const Ref<FileRef>& file, Ref<Encoding>& encoding, Ref<Verdict>& error) {
  return ReadAndDecode(file, ReadAs::kDocumentToEdit, encoding, error);
}

String ReadFileUTF8(const Ref<FileRef>& file, Ref<Verdict>& error) {
  Ref<Encoding> encoding;
  return ReadFileUTF8(file, encoding, error);
}

Tessel ReadExternalText(const Ref<FileRef>& file, Ref<Verdict>& error) {
  error = nullptr;
  Ref<BinaryStream> stream = OpenForReading(file, error);
  if (!stream) return Tessel();
  const Tessel bytes = ReadBounded(file, *stream, error);
  if (error) return Tessel();
  return DeclaredEncoding::DecodeExternal(bytes, error);
}

String ReadDocumentUTF8(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                        Ref<Verdict>& error) {
  return AsString(ReadDocumentText(file, encoding, error));
}

Tessel ReadDocumentText(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                        Ref<Verdict>& error) {
  return ReadAndDecode(file, ReadAs::kDocument, encoding, error);
}

Tessel ReadDocumentText(const Ref<FileRef>& file, BinaryStream& stream, Ref<Encoding>& encoding,
                        Ref<Verdict>& error) {
  return DecodeStream(file, stream, ReadAs::kDocument, encoding, error);
}

String DocumentBytesToUTF8(const String& bytes, const String& name, Ref<Encoding>& encoding,
                           Ref<Verdict>& error) {
  error = nullptr;
  return AsString(DecodeBytes(Tessel(bytes), name, ReadAs::kDocument, encoding, error));
}

String ReadRefusal(const Ref<FileRef>& file) {
  if (!file) return String();
  if (file->NativePath().size() >= kMaxPathBytes)
    return "The path of the file '" + file->Name().substr(0, 255) + "' is longer than " +
           std::to_string(kMaxPathBytes - 1) + " bytes and was not read.";
  // One look at the item tells whether it is there, its kind and its size.
  struct stat st {};
  if (Sys().Stat(file->NativePath().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return String();
  if (!S_ISREG(st.st_mode)) return NotReadMessage(file, "is not a regular file");
  if (st.st_size > kMaxReadBytes) return NotReadMessage(file, "is 2 GB or larger");
  return String();
}

String ReadFileBytes(const Ref<FileRef>& file, Integer count) {
  if (!file || !ReadRefusal(file).empty()) return String();
  Ref<BinaryStream> stream = file->OpenRegularForReading();
  if (!stream) return String();
  if (count >= 0) return stream->Read(count);
  Ref<Verdict> error;
  return AsString(ReadBounded(file, *stream, error));
}

Ref<Encoding> HasBOM(const Ref<FileRef>& file) {
  return EncodingCatalog::ReadBOM(Tessel(ReadFileBytes(file, 4)));
}

Ref<BinaryStream> OpenReadable(const Ref<FileRef>& file) {
  // What ReadRefusal checks, the kind and the size taken from the open itself.
  if (!file || file->NativePath().size() >= kMaxPathBytes) return nullptr;
  Ref<BinaryStream> stream = file->OpenRegularForReading();
  if (!stream || stream->Length() > kMaxReadBytes) return nullptr;
  return stream;
}

Boolean CanReadFile(const Ref<FileRef>& file) { return static_cast<bool>(OpenReadable(file)); }

// ---- Writing and file routines --------------------------------------------------------

Boolean WriteFile(const Ref<FileRef>& file, const String& data, const String& fileType) {
  return WriteFileMainSub(file, data, fileType, false);
}

Boolean WriteFileAppend(const Ref<FileRef>& file, const String& data, const String& fileType) {
  return WriteFileMainSub(file, data, fileType, true);
}

Boolean WriteFileMainSub(const Ref<FileRef>& file, const String& data, const String& fileType,
                         Boolean append) {
  if (!file) return false;
  return append ? AppendToFile(file, data, fileType) : WriteWholeFile(file, data, fileType);
}

Double GetModificationDate(const Ref<FileRef>& file) {
  if (!file) return 0;
  Ref<Date> d = file->ModificationDate();
  if (!d) d = New<Date>();
  return d->TotalSeconds();
}

Ref<FileRef> ReclaimReplacedFile(const Ref<FileRef>& file) {
  if (!file || file->Exists()) return file;
  Ref<FileRef> found = tGetFileFromPath(Tessel(tPathOfFile(file, false)), true);
  return found && found->Exists() ? found : file;
}

void AddResourceFork(const Ref<FileRef>& file) {
  if (!file || file->OpenResourceFork()) return;
  String creator = file->MacCreator();
  String type = file->MacType();
  Ref<ResourceFork> fork = file->CreateResourceFork("text");
  if (file->Exists() && fork) {
    fork->Close();
    file->SetMacCreator(creator);
    file->SetMacType(type);
  }
}

// ---- The desktop ----------------------------------------------------------------------

void ShowFinder() { CurrentDesktopHost().ActivateFileManager(); }

void ShowFolder(const Ref<FileRef>& item) {
  if (!item || !item->Exists()) return;
  if (item->Directory())
    FinderOpenFile(item);
  else
    CurrentDesktopHost().Reveal(item);
  ShowFinder();
}

void FinderOpenFile(const Ref<FileRef>& item) { CurrentDesktopHost().Open(item); }

void OpenFileWithApp(const Ref<FileRef>& file, const String& creator) {
  if (!file || !file->Exists()) return;
  CurrentDesktopHost().OpenWith(file, creator);
}

// ---- Messages -------------------------------------------------------------------------

void BeepBox(const String& message) { ShowMessage(message, true); }
void BetterMsg_Box(const String& message) { ShowMessage(message, false); }
void SetAfterMessageHook(std::function<void()> hook) { AfterMessageHook() = std::move(hook); }

}  // namespace Files
