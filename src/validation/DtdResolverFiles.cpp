// The DTDs folder, the match table and the search for a DTD or entity file.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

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

Ref<FileRef> DTDFolder;
Ref<FileRef> DTDCachedFolder;
Array<String> DTDMatchIdentifier;
Array<String> DTDMatchFileName;

namespace {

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

void AppendRow(const String& identifier, const String& path) {
  DTDMatchIdentifier.Append(identifier);
  DTDMatchFileName.Append(path);
}

// The path kept in the table for a file the user chose.
String StoredPathOf(const Ref<FileRef>& chosen) {
  if (DTDFolder) {
    Ref<FileRef> parent = chosen->Parent();
    if (parent && Files::FilesAreSame(parent, DTDFolder)) return chosen->Name();
    if (Files::FileInsideFolder(chosen, DTDFolder))
      return Files::RelativePathOfFile(chosen, DTDFolder);
  }
  Tessel relative;
  if (Files::tGetRelativePath(chosen, relative)) return TextOf(relative);
  return Files::tPathOfFile(chosen, false);
}

void LoadRows(const Ref<MarkupNode>& matches) {
  if (!matches) return;
  for (Integer i = 0; i <= matches->UboundChild(); ++i) {
    Ref<MarkupNode> match = matches->XMLChild(i);
    if (!match || !match->Text.Equals("Match")) continue;
    const Tessel dtd = XmlText::ChildTextGet(match, Tessel("dtd"));
    const Tessel file = XmlText::ChildTextGet(match, Tessel("file"));
    if (Exists(dtd) && Exists(file)) AppendRow(dtd.ToString(), file.ToString());
  }
}

}  // namespace

void BuildDTDMatching(const Ref<MarkupNode>& matches) {
  DTDMatchIdentifier.Clear();
  DTDMatchFileName.Clear();
  LoadRows(matches);

  if (!DTDFolder || !DTDFolder->Exists()) {
    Ref<FileRef> userData = SpecialFolder::UserData();
    DTDFolder = userData ? userData->Child("DTDs") : nullptr;
    if (!DTDFolder) return;
  }
  Files::AddToDefaultFind(DTDFolder);
  if (!DTDFolder->Exists()) {
    DTDFolder->CreateAsFolder();
  } else if (!DTDFolder->Directory()) {
    Files::BeepBox(
        "Can't create the DTD's folder as there is another file occupying it's place. Remove this file "
        "please.");
    return;
  }
  if (!DTDCachedFolder || !DTDCachedFolder->Exists()) {
    DTDCachedFolder = DTDFolder->Child("Cached");
    if (DTDCachedFolder && !DTDCachedFolder->Exists()) DTDCachedFolder->CreateAsFolder();
  }
  // DTDs shipped with the program are found by their bare names too, after the user's.
  if (Ref<FileRef> shipped = SpecialFolder::ApplicationData()) {
    Ref<FileRef> shippedDTDs = shipped->Child("DTDs");
    if (shippedDTDs && shippedDTDs->Directory() && !Files::FilesAreSame(shippedDTDs, DTDFolder))
      Files::AddToDefaultFind(shippedDTDs);
  }
}

void WriteDTDMatches(const Ref<MarkupNode>& matches) {
  if (!matches) return;
  matches->DeleteProgeny();
  for (Integer i = 0; i <= DTDMatchFileName.Ubound(); ++i) {
    Ref<MarkupNode> match = matches->NewElementChild("Match");
    match->NewElementChild("dtd")->AddText(XmlText::EscapeXMLString(Tessel(DTDMatchIdentifier[i])));
    match->NewElementChild("file")->AddText(XmlText::EscapeXMLString(Tessel(DTDMatchFileName[i])));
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

    if (DTDFolder && DTDFolder->Exists()) {
      const std::string_view wanted = key.View();
      for (Integer i = DTDMatchIdentifier.Ubound(); i >= 0; --i) {
        if (DTDMatchIdentifier[i] != wanted) continue;
        found = Files::tGetFileFromPath(Tessel(DTDMatchFileName[i]), false);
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
    if (Exists(publicId)) AppendRow(publicId.ToString(), stored);
    return found;
  } catch (const RuntimeException& failure) {
    XmlText::XMLMsgException(failure, "App.GetDTDFile");
    return found;
  }
}

Boolean FileShowDTDFolder_Action() {
  Files::ShowFolder(DTDFolder);
  return true;
}

void Reset() {
  Files::RemoveFromDefaultFind(DTDFolder);
  DTDFolder = nullptr;
  DTDCachedFolder = nullptr;
  DTDMatchIdentifier.Clear();
  DTDMatchFileName.Clear();
}

}  // namespace DtdResolver
