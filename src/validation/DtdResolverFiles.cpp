// The DTDs folder, the match table and the search for a DTD or entity file.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/StandardFolders.h"
#include "text/Files.h"
#include "validation/DtdResolver.h"
#include "validation/SystemCatalog.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace DtdResolver {

namespace {

// The folders and the table; each value is replaced whole, never changed in place. Never torn
// down: a worker thread may still search as the process ends.
struct Shared {
  std::mutex lock;
  Ref<FileRef> dtdFolder;
  Ref<FileRef> cachedFolder;
  std::shared_ptr<const MatchTable> matches = std::make_shared<const MatchTable>();
};

Shared& State() {
  static Shared* state = new Shared();
  return *state;
}

// The path with symbolic links and "." / ".." resolved; empty when it cannot be.
String RealPath(const String& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? String(buffer) : String();
}

Boolean IsRegularFile(const String& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Boolean PathInside(const String& path, const String& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// A URL scheme ("http:", "file:"): two or more letters, digits, "+", "-" or "." after a
// letter, then ":". A single letter before ":" is a path with ":" as its separator.
Boolean SchemeOf(const String& text, String& scheme) {
  std::size_t i = 0;
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    ++i;
  if (i < 2 || i >= text.size() || text[i] != ':') return false;
  scheme = text.substr(0, i);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return true;
}

// path (absolute) when it is a regular file inside folder, links resolved on both sides.
Ref<FileRef> RegularFileInside(const String& path, const Ref<FileRef>& folder) {
  if (!folder) return nullptr;
  const String realFolder = RealPath(folder->NativePath());
  const String realFile = RealPath(path);
  if (realFolder.empty() || realFile.empty() || !PathInside(realFile, realFolder)) return nullptr;
  if (!IsRegularFile(realFile)) return nullptr;
  return New<FileRef>(path);
}

// A relative path read against the folder of the file holder, as the system opens the
// joined path: the folders on the way resolved (links and ".." included), the last name
// kept as it is, a link too. Nil when that is no regular file.
Ref<FileRef> AgainstHolder(const String& relative, const String& holder) {
  if (holder.empty() || holder[0] != '/') return nullptr;
  const String joined = holder.substr(0, holder.rfind('/') + 1) + relative;
  const std::size_t slash = joined.rfind('/');
  const String name = joined.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return nullptr;
  const String folder = RealPath(joined.substr(0, slash + 1));
  if (folder.empty()) return nullptr;
  const String path = (folder == "/" ? String() : folder) + "/" + name;
  return IsRegularFile(path) ? New<FileRef>(path) : nullptr;
}

// The path kept in the table for a file the user chose.
String StoredPathOf(const Ref<FileRef>& chosen) {
  if (const Ref<FileRef> dtds = DTDFolder()) {
    Ref<FileRef> parent = chosen->Parent();
    if (parent && Files::FilesAreSame(parent, dtds)) return chosen->Name();
    if (Files::FileInsideFolder(chosen, dtds)) return Files::RelativePathOfFile(chosen, dtds);
  }
  Tessel relative;
  if (Files::tGetRelativePath(chosen, relative)) return TextOf(relative);
  return Files::tPathOfFile(chosen, false);
}

MatchTable LoadRows(const Ref<MarkupNode>& matches) {
  MatchTable rows;
  if (!matches) return rows;
  for (Integer i = 0; i <= matches->UboundChild(); ++i) {
    Ref<MarkupNode> match = matches->XMLChild(i);
    if (!match || !match->Text.Equals("Match")) continue;
    const Tessel dtd = XmlText::ChildTextGet(match, Tessel("dtd"));
    const Tessel file = XmlText::ChildTextGet(match, Tessel("file"));
    if (Exists(dtd) && Exists(file)) {
      rows.identifiers.Append(dtd.ToString());
      rows.files.Append(file.ToString());
    }
  }
  return rows;
}

}  // namespace

Ref<FileRef> DTDFolder() {
  std::lock_guard<std::mutex> hold(State().lock);
  return State().dtdFolder;
}

Ref<FileRef> DTDCachedFolder() {
  std::lock_guard<std::mutex> hold(State().lock);
  return State().cachedFolder;
}

void SetDTDFolder(const Ref<FileRef>& folder) {
  std::lock_guard<std::mutex> hold(State().lock);
  State().dtdFolder = folder;
}

void SetDTDCachedFolder(const Ref<FileRef>& folder) {
  std::lock_guard<std::mutex> hold(State().lock);
  State().cachedFolder = folder;
}

std::shared_ptr<const MatchTable> Matches() {
  std::lock_guard<std::mutex> hold(State().lock);
  return State().matches;
}

void SetMatches(MatchTable rows) {
  auto table = std::make_shared<const MatchTable>(std::move(rows));
  std::lock_guard<std::mutex> hold(State().lock);
  State().matches.swap(table);
  // The table replaced goes once the lock is let go, with the last search that took it.
}

void AddMatch(const String& identifier, const String& path) {
  std::shared_ptr<const MatchTable> replaced;
  std::lock_guard<std::mutex> hold(State().lock);
  auto table = std::make_shared<MatchTable>(*State().matches);
  table->identifiers.Append(identifier);
  table->files.Append(path);
  replaced = std::exchange(State().matches, std::move(table));
}

void BuildDTDMatching(const Ref<MarkupNode>& matches) {
  SetMatches(LoadRows(matches));

  Ref<FileRef> dtds = DTDFolder();
  if (!dtds || !dtds->Exists()) {
    Ref<FileRef> userData = SpecialFolder::UserData();
    dtds = userData ? userData->Child("DTDs") : nullptr;
    SetDTDFolder(dtds);
    if (!dtds) return;
  }
  Files::AddToDefaultFind(dtds);
  if (!dtds->Exists()) {
    dtds->CreateAsFolder();
  } else if (!dtds->Directory()) {
    Files::BeepBox(
        "Can't create the DTD's folder as there is another file occupying it's place. Remove this file "
        "please.");
    return;
  }
  Ref<FileRef> cached = DTDCachedFolder();
  if (!cached || !cached->Exists()) {
    cached = dtds->Child("Cached");
    if (cached && !cached->Exists()) cached->CreateAsFolder();
    SetDTDCachedFolder(cached);
  }
  // DTDs shipped with the program are found by their bare names too, after the user's.
  if (Ref<FileRef> shipped = SpecialFolder::ApplicationData()) {
    Ref<FileRef> shippedDTDs = shipped->Child("DTDs");
    if (shippedDTDs && shippedDTDs->Directory() && !Files::FilesAreSame(shippedDTDs, dtds))
      Files::AddToDefaultFind(shippedDTDs);
  }
}

void WriteDTDMatches(const Ref<MarkupNode>& matches) {
  if (!matches) return;
  matches->DeleteProgeny();
  const std::shared_ptr<const MatchTable> table = Matches();
  for (Integer i = 0; i <= table->files.Ubound(); ++i) {
    Ref<MarkupNode> match = matches->NewElementChild("Match");
    match->NewElementChild("dtd")->AddText(XmlText::EscapeXMLString(Tessel(table->identifiers[i])));
    match->NewElementChild("file")->AddText(XmlText::EscapeXMLString(Tessel(table->files[i])));
  }
}

String MissingFileQuestion(const Tessel& publicId, const Tessel& systemId, Boolean isDTD) {
  String q = "Can't find the ";
  q += isDTD ? "DTD file" : "entity file";
  q += " with the ";
  if (Exists(systemId)) q += "URL '" + systemId.ToString() + "'";
  if (Exists(publicId)) {
    if (Exists(systemId)) q += ", and the ";
    q += "identifier '" + publicId.ToString() + "'";
  }
  q += ".\r\rDo you want to find it yourself?";
  return q;
}

Ref<FileRef> ResolveSystemIdentifier(const Tessel& systemId, const String& holder) {
  if (IsEmpty(systemId)) return nullptr;
  String text = systemId.ToString();
  if (text.find('\0') != String::npos) return nullptr;
  String scheme;
  if (SchemeOf(text, scheme)) {
    // Only local files are ever read; a network URL is never fetched.
    if (scheme != "file" || !FileRef::PathFromFileURL(text, text)) return nullptr;
  } else {
    const std::size_t sep = text.find_first_of(":/\\");
    if (sep != String::npos && text[sep] != '/')
      for (char& c : text)
        if (c == text[sep]) c = '/';
  }
  while (text.size() >= 2 && text[0] == '/' && text[1] == '/') text.erase(0, 1);
  if (text.empty()) return nullptr;

  if (text[0] == '/') {
    // An absolute reference names its file wherever it is.
    const String path = FileRef::CleanPath(text);
    return IsRegularFile(path) ? New<FileRef>(path) : nullptr;
  }
  if (Ref<FileRef> item = AgainstHolder(text, holder)) return item;
  const auto folders = Files::DefaultFindFoldersNow();
  for (const auto& folder : folders) {
    if (Ref<FileRef> item =
            RegularFileInside(FileRef::CleanPath(folder->NativePath() + "/" + text), folder))
      return item;
  }
  return nullptr;
}

Ref<FileRef> GetDTDFile(const Tessel& publicId, const Tessel& systemId, Boolean isDTD, Boolean dontAsk,
                           const String& holder) {
  Ref<FileRef> found;
  try {
    const String question = MissingFileQuestion(publicId, systemId, isDTD);
    const Tessel key = Exists(publicId) ? publicId : systemId;
    if (IsEmpty(key)) return nullptr;

    if (const Ref<FileRef> dtds = DTDFolder(); dtds && dtds->Exists()) {
      const std::string_view wanted = key.View();
      const std::shared_ptr<const MatchTable> table = Matches();
      for (Integer i = table->identifiers.Ubound(); i >= 0; --i) {
        if (table->identifiers[i] != wanted) continue;
        found = Files::tGetFileFromPath(Tessel(table->files[i]), false);
        if (found && IsRegularFile(found->NativePath())) return found;
        found = nullptr;
      }
    }

    found = ResolveSystemIdentifier(systemId, holder);
    if (found) return found;

    String offered;
    found = SystemCatalog::Resolve(TextOf(publicId), TextOf(systemId), &offered);
    if (found) return found;

    if (dontAsk) return nullptr;
    ValidationHost& host = CurrentValidationHost();
    {
      const QuestionUp asking;
      if (!host.BeepYesNo(question)) return nullptr;
      found = host.ChooseAnyFile(offered.empty() ? nullptr : New<FileRef>(offered));
    }
    if (!found) return nullptr;
    const String stored = StoredPathOf(found);
    if (Exists(publicId)) AddMatch(publicId.ToString(), stored);
    return found;
  } catch (const RuntimeException& failure) {
    XmlText::XMLMsgException(failure, "App.GetDTDFile");
    return found;
  }
}

Boolean FileShowDTDFolder_Action() {
  Files::ShowFolder(DTDFolder());
  return true;
}

void Reset() {
  Files::RemoveFromDefaultFind(DTDFolder());
  SetDTDFolder(nullptr);
  SetDTDCachedFolder(nullptr);
  SetMatches({});
}

}  // namespace DtdResolver
