// Files: file and path work of the program. Files as path text and back, file
// references resolved against the default search folders, whole-file reading (with
// the encoding settled) and writing (never in place: see SafeFileWriter), file dates,
// resource forks, requests to the desktop's file manager, and the beep-and-alert boxes.
#pragma once

#include <functional>

#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"

class BinaryStream;
class Encoding;
class Verdict;

namespace Files {

// ---- Paths and the default search folders --------------------------------------------

// The default search folders for relative references, first to last; entries are
// compared by identity (the same FileRef object), never nil. The list itself, for setting it
// up while no validation job runs (start-up, tests).
Array<Ref<FileRef>>& DefaultFindFolders();
// A copy of the list as it is now: how a search reads it, as a validation job on its own
// thread may add and remove folders meanwhile.
Array<Ref<FileRef>> DefaultFindFoldersNow();
// Makes folder the last search folder (moving it there when it is in the list already).
void AddToDefaultFind(const Ref<FileRef>& folder);
// Removes every occurrence of folder.
void RemoveFromDefaultFind(const Ref<FileRef>& folder);

// The POSIX path of item; quoted true puts it between double quotes, a form for showing
// only (never a shell word: programs get their paths as arguments or in the environment).
String tPathOfFile(const Ref<FileRef>& item, Boolean quoted);
// The two paths are equal byte for byte.
Boolean FilesAreSame(const Ref<FileRef>& a, const Ref<FileRef>& b);
// file is folder itself or lies below it: folder's path followed by "/" begins file's
// path (whole components: /a/bc/d.dtd is not inside /a/b).
Boolean FileInsideFolder(const Ref<FileRef>& file, const Ref<FileRef>& folder);
// file's path below folder ("" for the folder itself); "Error: Invalid file directory"
// when either is nil or file is not inside folder.
String RelativePathOfFile(const Ref<FileRef>& file, const Ref<FileRef>& folder);
extern const char* const kInvalidFileDirectory;

// The existing item a reference names, or nil. A "file:" URL is read as RFC 8089 says
// (FileRef::PathFromFileURL); another reference is a native path whose first
// separator among ":", "/" and "\" stands for "/". A relative reference is looked for
// in each search folder in order, then beside the application. The flags change nothing.
Ref<FileRef> tGetFileFromPath(const Tessel& path, Boolean flag1, Boolean flag2);
Ref<FileRef> tGetFileFromPath(const Tessel& path, Boolean flag);
// path := file's path relative to the last search folder that holds it; false (path
// untouched) when none does.
Boolean tGetRelativePath(const Ref<FileRef>& file, Tessel& path);
// The set of the native separators ":/\".
Ref<ByteSet> GetDirSeps();

// The bytes after the last "/" (all of path when it has none).
Tessel FileName(const Tessel& path);
// name without its last "." and what follows it.
String TrimSuffix(const String& name);

// ---- Reading text files ---------------------------------------------------------------

// The largest file the reader takes (positions and lengths are 32-bit signed): larger
// documents, preference and holder files are refused, as is anything that is not a
// regular file (a FIFO, a device, a socket), before it is opened.
inline constexpr Int64 kMaxReadBytes = 2147483647;

// Why the reader would refuse file, as the message to show: its path is longer than the
// system takes, it is not a regular file, or it is 2 GB or larger. "" when it may be read
// (a missing or unreadable file included: the read itself says so).
String ReadRefusal(const Ref<FileRef>& file);

// The file's text in UTF-8, its encoding settled by a byte-order mark, else by the encoding
// an XML or text declaration at its very start names (DeclaredEncoding: any name the
// converter knows; UTF-16 or UTF-32 by the zero bytes of a declaration in that form), and by
// nothing else: a file of which neither says anything is UTF-8, or, when the UTF-8 check finds
// it is not, in the default encoding. error is nil on success; it is set, with empty text, for a nil, missing,
// unreadable or folder item, for anything that is not a regular file and for a file of
// 2 GiB or more, and, with the text, for text taken as UTF-8 that is not and for bytes the
// declared encoding lacks (the text then without them). encoding is set whenever the file
// was read.
String ReadFileUTF8(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                    Ref<Verdict>& error);
String ReadFileUTF8(const Ref<FileRef>& file, Ref<Verdict>& error);
// The text of an external DTD or parsed entity (DeclaredEncoding::DecodeExternal): nil with
// error when the file can't be read or its bytes break the encoding it is read in.
Tessel ReadExternalText(const Ref<FileRef>& file, Ref<Verdict>& error);
// The same for an XML document, which is UTF-8 unless a byte-order mark or its XML
// declaration says otherwise: when neither does and the bytes are not UTF-8 (the check
// being on), error names the first bad byte while the text and encoding are those of the
// default encoding, for a caller that offers to open the document in it. Bytes its declared
// encoding lacks, or an encoding name the converter doesn't know, are breaks of
// well-formedness: error says so, with empty text.
String ReadDocumentUTF8(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                        Ref<Verdict>& error);
// The same as one value: a file in UTF-8 is read into the buffer the text is kept in, and
// nothing else holds a copy of it. nil where ReadDocumentUTF8 answers "".
Tessel ReadDocumentText(const Ref<FileRef>& file, Ref<Encoding>& encoding,
                        Ref<Verdict>& error);
// An XML document opened to be edited, read into the buffer the text is kept in (no copy of
// a UTF-8 file): as ReadDocumentText reads it when no byte-order mark or declaration names
// its encoding (bytes that are not UTF-8 are an error, with the text and encoding of the
// default encoding), and as ReadFileUTF8 reads it when its declaration names an encoding
// the bytes break (error, with the text that remains readable) or the converter doesn't
// know (read as if it named none).
// A document that names no encoding and is not UTF-8, where the default encoding is another
// than UTF-8, comes whole in that encoding: its error has ErrCode kNotUTF8ReadInDefault.
Tessel ReadDocumentToEdit(const Ref<FileRef>& file, Ref<Encoding>& encoding, Ref<Verdict>& error);
inline constexpr Integer kNotUTF8ReadInDefault = 8;
// Document bytes from elsewhere (standard input, an event's text) through the same guess,
// check and conversion; name is what the conversion errors call them.
String DocumentBytesToUTF8(const String& bytes, const String& name, Ref<Encoding>& encoding,
                           Ref<Verdict>& error);
// The first count bytes of the file (the whole file for -1); "" when it cannot be read
// or the reader refuses it.
String ReadFileBytes(const Ref<FileRef>& file, Integer count);
// The registry entry of the Unicode form a byte-order mark at the file's start
// announces; nil when there is none.
Ref<Encoding> HasBOM(const Ref<FileRef>& file);
// The item is an existing regular file that opens for reading.
Boolean CanReadFile(const Ref<FileRef>& file);
// The file opened for reading when CanReadFile holds, else nil: a caller that tells a file
// it cannot open apart from one it cannot read reads the stream with ReadDocumentText
// below and opens the file once.
Ref<BinaryStream> OpenReadable(const Ref<FileRef>& file);
// ReadDocumentText of a file opened by OpenReadable, read from that stream and closed.
Tessel ReadDocumentText(const Ref<FileRef>& file, BinaryStream& stream, Ref<Encoding>& encoding,
                        Ref<Verdict>& error);

// ---- Writing and file routines --------------------------------------------------------

// Replaces the file's content with data through the safe writer; a new file gets the
// codes of fileType, an existing one keeps its own. False, with the old content intact,
// when anything failed.
Boolean WriteFile(const Ref<FileRef>& file, const String& data, const String& fileType);
// Appends data (creating the file with fileType's codes); false when the write failed.
Boolean WriteFileAppend(const Ref<FileRef>& file, const String& data, const String& fileType);
Boolean WriteFileMainSub(const Ref<FileRef>& file, const String& data, const String& fileType,
                         Boolean append);

// The modification date in the framework's TotalSeconds; the current time when the
// file has none; 0 for nil.
Double GetModificationDate(const Ref<FileRef>& file);
// file while it exists (or is nil), else the item now at its path when there is one,
// else file.
Ref<FileRef> ReclaimReplacedFile(const Ref<FileRef>& file);
// Gives a file without a resource fork an empty one, keeping its type and creator codes.
void AddResourceFork(const Ref<FileRef>& file);

// ---- The desktop ----------------------------------------------------------------------

void ShowFinder();
// Reveals a file in its folder, or opens a folder, then brings the file manager forward;
// nothing for a nil or missing item.
void ShowFolder(const Ref<FileRef>& item);
void FinderOpenFile(const Ref<FileRef>& item);
// Opens an existing file with the application named by creator.
void OpenFileWithApp(const Ref<FileRef>& file, const String& creator);

// ---- Messages -------------------------------------------------------------------------

// Beep, then message in a modal box, then the menu update hook; called on a job's worker,
// all three run on the main thread.
void BeepBox(const String& message);
// The same without the beep.
void BetterMsg_Box(const String& message);
// What runs after each box on the main thread (the application installs its menu update;
// none by default).
void SetAfterMessageHook(std::function<void()> hook);

}  // namespace Files

namespace EncodingStuff {
// The default encoding for text whose encoding nothing else settles; nil until the
// preferences set it (the reader then takes UTF-8, the text default of this system).
extern Ref<Encoding> AssumedUTFIn;
// Has no effect.
inline void ToUTF8(const String&) {}
}  // namespace EncodingStuff
