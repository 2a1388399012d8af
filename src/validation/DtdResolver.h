// DtdResolver: the application object's share of DTD resolution and loading. The DTDs folder
// with its "Cached" subfolder, the identifier-to-file match table, the search that turns
// a public and a system identifier into a file, DTD and entity loading with the reuse of
// the single-entry DTD cache, and the two DTD cache commands. EditorApp forwards to these.
//
// A system identifier is only ever a local file: a "file:" URL or an absolute path names
// the file as it stands; a relative path is read against the file that holds the
// declaration, when that is known (as the system opens the joined path: "../" and links
// followed), then looked for in the default search folders (the DTDs folder, and during a
// validation the document's and the DTD's folders) and never outside them, never against
// the working directory. Other URLs are not fetched.
// After these, the system's XML catalogs (SystemCatalog.h) are asked. Only regular
// files of at most kMaxDTDFileBytes are read.
#pragma once

#include <memory>

#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class MarkupNode;
class AppDtdManager;
class Verdict;

namespace DtdResolver {

// ---- The DTDs folder and the match table -------------------------------------------------
// A validation job searches on its own thread while the main thread may set the table (DTD
// Matching's OK, the preferences) and a search a person answered adds a row: each is read as
// a copy taken under a short lock, which never changes after, and set by putting a new one
// in its place.

// The folder "DTDs" (in the user's copy of the folders beside the application) and its
// child "Cached"; nil until BuildDTDMatching.
Ref<FileRef> DTDFolder();
Ref<FileRef> DTDCachedFolder();
// Sets the DTDs folder that BuildDTDMatching sets up, and the Cached folder (nil: none).
void SetDTDFolder(const Ref<FileRef>& folder);
void SetDTDCachedFolder(const Ref<FileRef>& folder);

// The match table: row i ties identifiers[i] to the path files[i]. Later rows win over
// earlier ones with the same identifier.
struct MatchTable {
  Array<String> identifiers;
  Array<String> files;
};
// The table as it is now.
std::shared_ptr<const MatchTable> Matches();
// The table becomes rows.
void SetMatches(MatchTable rows);
// Appends a row to the table as it is now.
void AddMatch(const String& identifier, const String& path);

// Start-up: sets up the DTDs and Cached folders, appends the DTDs folder (and a shipped
// one, when there is one) to the default search folders, and loads the table from the
// preference element "DTDMatches" (nil: no rows). The rows are loaded even when the DTDs
// folder cannot be set up, so that writing the preferences back never loses them.
void BuildDTDMatching(const Ref<MarkupNode>& matches);
// Empties matches and writes one "Match" per row into it.
void WriteDTDMatches(const Ref<MarkupNode>& matches);

// The question of the search: "Can't find the DTD file with the URL '...'...".
String MissingFileQuestion(const Tessel& publicId, const Tessel& systemId, Boolean isDTD);
// The file the identifiers name, or nil: the match table (keyed by the public identifier,
// else the system identifier), then the system identifier as a local path, then the
// system's XML catalogs (the public identifier, then the system identifier), then,
// unless dontAsk, the user's own choice (the open dialog starting at what the catalogs
// named, when they named a file that cannot be used), remembered in the table for a
// public identifier. holder: the path of the file that holds the declaration ("" when
// not known).
Ref<FileRef> GetDTDFile(const Tessel& publicId, const Tessel& systemId, Boolean isDTD, Boolean dontAsk,
                           const String& holder = String());
// The system identifier as a local file: an absolute path or "file:" URL as it stands,
// a relative path against the folder of holder (the path of the file that holds the
// declaration, when given), else inside one of the default search folders; nil for
// anything else. The file found against holder keeps its own name, a link included, so
// that the references it holds are read against the folder it was found in.
Ref<FileRef> ResolveSystemIdentifier(const Tessel& systemId, const String& holder = String());

// "Show DTD Folder".
Boolean FileShowDTDFolder_Action();

// ---- Loading and the caches ------------------------------------------------------------

// The largest DTD or entity file that is read.
inline constexpr Int64 kMaxDTDFileBytes = 16 * 1024 * 1024;
// The 14 bytes that stand for "use the cached manager".
Tessel CacheMarker();

// Loads the DTD (isDTD) or external entity the identifiers name. True with empty data
// and no file: nothing to load; true with the cache marker: the cached manager may be
// used as it is (reused then holds it); true with text: the file's text in UTF-8. False
// with data empty (not found, declined, an entity of the cached DTD missing) or holding
// the reason (memory, reading: a file that breaks its encoding is named with the place);
// unreadable, when given, then gets the reading error (see Files::ReadExternalText).
// holder as for GetDTDFile.
Boolean GetDTDData(const Tessel& publicId, const Tessel& systemId, Tessel& data, Ref<FileRef>& file,
                   Boolean useCache, Boolean isDTD, Boolean dontAsk, Ref<AppDtdManager>* reused = nullptr,
                   const String& holder = String(), Ref<Verdict>* unreadable = nullptr);
// The flattened copy of the DTD file f in the Cached folder when one was saved from this
// very file (same path) as it is now (same modification date); else f.
Ref<FileRef> GetCachedDTDFile(const Ref<FileRef>& f);
// The first line of a flattened copy saved from source: it names the source's path and
// modification date.
String CachedCopyHeader(const Ref<FileRef>& source);

// Empties the single-entry cache (after the running validation, when one runs).
void ClearDTDCache();
// The cache holds a manager whose file exists, and there is a Cached folder.
Boolean CanCacheDTD();
// "Clear DTD Cache In RAM".
Boolean MenuClearDTDCache_Action();
// "Save DTD Cache To Disk": the cached manager's rules, flattened, into the Cached folder
// (through the safe writer); after the running validation, when one runs, as that may be
// using the manager or replacing it.
Boolean DTDSaveDTDCacheToDisk_Action();

// Forgets the folders and the table (tests and a second start-up).
void Reset();

}  // namespace DtdResolver
