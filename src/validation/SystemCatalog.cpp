// Resolution through the system's XML catalogs (the OASIS XML Catalogs format), read by the
// program's own XML parser. A catalog file is read once per run, and again only when it
// changed on disk; a run that asks no catalog reads none.
#include "validation/SystemCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/BinaryStream.h"
#include "text/DeclaredEncoding.h"
#include "validation/DtdResolver.h"
#include "validation/TextOf.h"
#include "xml/MarkupNode.h"
#include "xml/XMLSourceDocument.h"
#include "xml/XmlText.h"

namespace SystemCatalog {

namespace {

constexpr std::string_view kCatalogNamespace = "urn:oasis:names:tc:entity:xmlns:xml:catalog";
// The catalog files one look-up may consult, delegations and next catalogs included.
constexpr std::size_t kMostCatalogsPerLookUp = 1000;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A public identifier as catalogs compare them: white space runs made one space, none at the
// ends.
String NormalPublic(std::string_view id) {
  bool normal = id.empty() || (id.front() != ' ' && id.back() != ' ');
  for (std::size_t i = 0; i < id.size() && normal; ++i)
    normal = id[i] == ' ' ? id[i + 1] != ' ' : !IsSpace(id[i]);
  if (normal) return String(id);
  String out;
  for (char c : id) {
    if (IsSpace(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A system identifier as catalogs compare them: the bytes a URI may not hold percent-encoded.
String NormalSystem(std::string_view id) {
  static constexpr std::string_view kEncoded = " \"<>\\^`{|}";
  const auto encoded = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte >= 0x7F || kEncoded.find(c) != std::string_view::npos;
  };
  if (std::none_of(id.begin(), id.end(), encoded)) return String(id);
  String out;
  for (char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (encoded(c)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The public identifier a "urn:publicid:" URN stands for; false for anything else.
bool UnwrapURN(std::string_view urn, String& id) {
  static constexpr std::string_view kPrefix = "urn:publicid:";
  if (urn.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if ((urn[i] | 0x20) != kPrefix[i] && urn[i] != kPrefix[i]) return false;
  static const std::pair<std::string_view, std::string_view> kCodes[] = {
      {"%2B", "+"}, {"%3A", ":"}, {"%2F", "/"}, {"%3B", ";"}, {"%27", "'"}, {"%3F", "?"}, {"%23", "#"},
      {"%25", "%"}, {"+", " "},   {":", "//"},  {";", "::"}};
  id.clear();
  for (std::size_t i = kPrefix.size(); i < urn.size();) {
    bool coded = false;
    for (const auto& [code, text] : kCodes) {
      if (urn.size() - i < code.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < code.size() && same; ++k)
        same = (urn[i + k] | 0x20) == (code[k] | 0x20);
      if (!same) continue;
      id += text;
      i += code.size();
      coded = true;
      break;
    }
    if (!coded) id += urn[i++];
  }
  return true;
}

// The reference made absolute against base (both URIs; RFC 3986, section 5.2).
String Absolute(const String& base, const String& reference) {
  const auto schemeEnd = [](const String& uri) -> std::size_t {
    if (uri.empty() || !std::isalpha(static_cast<unsigned char>(uri[0]))) return String::npos;
    for (std::size_t i = 1; i < uri.size(); ++i) {
      const char c = uri[i];
      if (c == ':') return i;
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return String::npos;
    }
    return String::npos;
  };
  if (reference.empty()) return base;
  if (schemeEnd(reference) != String::npos) return reference;
  const std::size_t colon = schemeEnd(base);
  if (colon == String::npos) return reference;
  const String scheme = base.substr(0, colon + 1);
  if (reference.rfind("//", 0) == 0) return scheme + reference;
  // The base's authority, and its path without query or fragment.
  std::size_t pathStart = colon + 1;
  if (base.compare(pathStart, 2, "//") == 0) pathStart = std::min(base.find('/', pathStart + 2), base.size());
  const String authority = base.substr(colon + 1, pathStart - colon - 1);
  String path = base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
  if (reference[0] == '/') {
    path = reference;
  } else if (reference[0] != '?' && reference[0] != '#') {
    path = path.substr(0, path.rfind('/') + 1) + reference;
  } else {
    path += reference;
  }
  // Dot segments removed.
  const std::size_t tail = path.find_first_of("?#");
  const String rest = tail == String::npos ? String() : path.substr(tail);
  path = path.substr(0, tail);
  std::vector<String> segments;
  std::size_t start = 0;
  const bool rooted = !path.empty() && path[0] == '/';
  if (rooted) start = 1;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const String segment = path.substr(start, slash == String::npos ? String::npos : slash - start);
    const bool last = slash == String::npos;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  String joined = rooted ? "/" : "";
  for (std::size_t i = 0; i < segments.size(); ++i) joined += (i ? "/" : "") + segments[i];
  return scheme + authority + joined + rest;
}

// The local absolute path a catalog reference names: an absolute path as it stands, a
// "file:" URL read as such; false for any other URL and for a relative path.
bool LocalPath(const String& reference, String& path) {
  if (reference.empty() || reference.find('\0') != String::npos) return false;
  if (reference[0] == '/') {
    path = reference;
    return true;
  }
  return FileRef::PathFromFileURL(reference, path) && !path.empty() && path[0] == '/';
}

// The entries of one catalog file that answer external identifiers, in document order.
struct Entry {
  enum Kind { kPublic, kSystem, kRewriteSystem, kSystemSuffix, kDelegatePublic, kDelegateSystem, kNextCatalog };
  Kind kind;
  String key;         // the identifier, start string or suffix it matches, normalised; empty for nextCatalog
  String target;      // the URI, rewrite prefix or catalog it names, as written
  std::size_t base;   // the base URI of target, in Catalog::bases
};

struct Catalog {
  std::vector<Entry> entries;
  std::vector<String> bases;  // the file's URI first, then each xml:base met
  // The file as it was read: a change on disk reads it again.
  FileRef::Stamp stamp;

  // An entry's target made absolute.
  String Target(const Entry& entry) const { return Absolute(bases[entry.base], entry.target); }
};

// The namespace names in scope while the elements are walked.
using Scope = std::vector<std::pair<std::string_view, String>>;  // prefix ("" for the default) -> name

std::string_view View(const Tessel& t) { return t.IsNil() ? std::string_view() : t.View(); }

// An attribute's value: unescaped when it holds a reference.
String Value(const MarkupNode& el, Integer k) {
  const std::string_view raw = View(el.AttribVals[k]);
  return raw.find('&') == std::string_view::npos ? String(raw) : TextOf(el.AttribSafeGet(el.AttribNames[k]));
}

void Collect(const MarkupNode& el, Scope& scope, std::size_t outerBase, Catalog& out, int depth) {
  const std::size_t scoped = scope.size();
  // The attributes a catalog entry may have, by name.
  struct Found {
    std::string_view name;
    Integer index = -1;
  };
  Found found[] = {{"publicId"},           {"systemId"}, {"uri"},     {"systemIdStartString"},
                   {"rewritePrefix"},      {"systemIdSuffix"},         {"publicIdStartString"},
                   {"catalog"},            {"xml:base"}};
  enum { kPublicId, kSystemId, kUri, kSystemStart, kRewritePrefix, kSystemSuffixName, kPublicStart, kCatalogName,
         kXmlBase };
  for (Integer k = 0; k < el.AttribCount() && k < el.AttribVals.Count(); ++k) {
    const std::string_view name = View(el.AttribNames[k]);
    if (name == "xmlns")
      scope.emplace_back(std::string_view(), Value(el, k));
    else if (name.rfind("xmlns:", 0) == 0)
      scope.emplace_back(name.substr(6), Value(el, k));
    else
      for (Found& f : found)
        if (f.name == name) f.index = k;
  }
  const Tessel qualifiedName = el.Name();
  const std::string_view qualified = View(qualifiedName);
  const std::size_t colon = qualified.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
  const String* space = nullptr;
  for (auto binding = scope.rbegin(); binding != scope.rend() && !space; ++binding)
    if (binding->first == prefix) space = &binding->second;
  std::size_t base = outerBase;
  if (found[kXmlBase].index >= 0) {
    out.bases.push_back(Absolute(out.bases[outerBase], Value(el, found[kXmlBase].index)));
    base = out.bases.size() - 1;
  }

  const auto add = [&](Entry::Kind kind, int keyAt, int targetAt, bool publicKey) {
    const Integer target = found[targetAt].index;
    const Integer key = keyAt < 0 ? -1 : found[keyAt].index;
    if (target < 0 || (keyAt >= 0 && key < 0)) return;
    String text = key < 0 ? String() : Value(el, key);
    if (key >= 0) text = publicKey ? NormalPublic(text) : NormalSystem(text);
    out.entries.push_back(Entry{kind, std::move(text), Value(el, target), base});
  };
  if (!space || *space != kCatalogNamespace) {
    // Elements of other namespaces are passed over, with what they hold.
  } else if ((local == "catalog" && depth == 0) || (local == "group" && depth == 1)) {
    for (const NodeRef& child : el.Child)
      if (const auto* inner = dynamic_cast<const MarkupNode*>(child.Get()); inner && inner->IsNormal())
        Collect(*inner, scope, base, out, depth + 1);
  } else if (depth > 0) {
    if (local == "public") add(Entry::kPublic, kPublicId, kUri, true);
    else if (local == "system") add(Entry::kSystem, kSystemId, kUri, false);
    else if (local == "rewriteSystem") add(Entry::kRewriteSystem, kSystemStart, kRewritePrefix, false);
    else if (local == "systemSuffix") add(Entry::kSystemSuffix, kSystemSuffixName, kUri, false);
    else if (local == "delegatePublic") add(Entry::kDelegatePublic, kPublicStart, kCatalogName, true);
    else if (local == "delegateSystem") add(Entry::kDelegateSystem, kSystemStart, kCatalogName, false);
    else if (local == "nextCatalog") add(Entry::kNextCatalog, -1, kCatalogName, false);
  }
  scope.resize(scoped);
}

// The entries of a catalog file's bytes (in UTF-8 unless a mark or its declaration names another
// encoding); none when it is not a well-formed catalog.
void ReadEntries(const String& bytes, const String& uri, Catalog& out) {
  VerdictRef error;
  const Tessel text = DeclaredEncoding::DecodeExternal(Tessel(bytes), error);
  if (error || text.IsNil()) return;
  MarkupNodeRef doc;
  if (!XmlText::ParseXMLSource(text, doc, error) || error || !doc) return;
  if (const auto* source = dynamic_cast<const XMLSourceDocument*>(doc.Get()); source && source->HasViolation())
    return;
  Scope scope;
  out.bases.push_back(uri);
  for (const NodeRef& child : doc->Child)
    if (const auto* root = dynamic_cast<const MarkupNode*>(child.Get()); root && root->IsNormal()) {
      Collect(*root, scope, 0, out, 0);
      break;
    }
}

std::mutex gMutex;
// The catalog files read, by path.
std::map<String, std::shared_ptr<const Catalog>> gCatalogs;

// The catalog a reference names: read through a reader of local regular files only, opened
// without blocking (a FIFO is refused before anything is read from it), at most
// kMaxDTDFileBytes. A reference that names no such file (a network URL among them) gives
// an empty catalog, as does a file that is not a well-formed catalog.
std::shared_ptr<const Catalog> Load(const String& reference) {
  static const auto kNone = std::make_shared<const Catalog>();
  String path;
  if (!LocalPath(reference, path)) return kNone;
  path = FileRef::CleanPath(path);
  const Ref<FileRef> file = New<FileRef>(path);
  if (!file->RegularFile()) {
    gCatalogs.erase(path);
    return kNone;
  }
  const FileRef::Stamp now = file->FileStamp();
  if (const auto known = gCatalogs.find(path); known != gCatalogs.end() && known->second->stamp == now)
    return known->second;
  auto catalog = std::make_shared<Catalog>();
  catalog->stamp = now;
  if (Ref<BinaryStream> stream = file->OpenRegularForReading()) {
    bool tooLong = false;
    const String text = stream->ReadAll(DtdResolver::kMaxDTDFileBytes, tooLong);
    if (!tooLong) ReadEntries(text, FileRef::FileURLFromPath(path), *catalog);
  }
  gCatalogs[path] = catalog;
  return catalog;
}

// One look-up of one identifier (the other is not given, as Resolve asks them apart).
class LookUp {
 public:
  LookUp(const String& publicId, const String& systemId)
      : public_(NormalPublic(publicId)), system_(systemId.empty() ? String() : NormalSystem(systemId)) {}

  // The URI the catalogs given answer; empty when they answer nothing.
  String In(std::vector<String> list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (++consulted_ > kMostCatalogsPerLookUp) return String();
      // A catalog consulted already in this look-up answers nothing new.
      if (!open_.insert(list[i]).second) continue;
      const std::shared_ptr<const Catalog> catalog = Load(list[i]);
      bool stop = false;
      String answer = InOne(*catalog, stop);
      if (!answer.empty() || stop) return answer;
      std::vector<String> next;
      for (const Entry& entry : catalog->entries)
        if (entry.kind == Entry::kNextCatalog) next.push_back(catalog->Target(entry));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, next.begin(), next.end());
    }
    return String();
  }

 private:
  // The answer of one catalog's own entries; stop: it delegated, and no other catalog of
  // the list may answer.
  String InOne(const Catalog& catalog, bool& stop) {
    const std::vector<Entry>& entries = catalog.entries;
    if (!system_.empty()) {
      for (const Entry& entry : entries)
        if (entry.kind == Entry::kSystem && entry.key == system_) return catalog.Target(entry);
      // The longest start string rewrites, the longest suffix answers.
      const Entry* rewrite = nullptr;
      const Entry* suffix = nullptr;
      for (const Entry& entry : entries) {
        if (entry.kind == Entry::kRewriteSystem && system_.rfind(entry.key, 0) == 0 &&
            (!rewrite || entry.key.size() > rewrite->key.size()))
          rewrite = &entry;
        if (entry.kind == Entry::kSystemSuffix && entry.key.size() <= system_.size() &&
            system_.compare(system_.size() - entry.key.size(), entry.key.size(), entry.key) == 0 &&
            (!suffix || entry.key.size() > suffix->key.size()))
          suffix = &entry;
      }
      if (rewrite) return catalog.Target(*rewrite) + system_.substr(rewrite->key.size());
      if (suffix) return catalog.Target(*suffix);
      if (String answer = Delegate(catalog, Entry::kDelegateSystem, system_, stop); stop) return answer;
    }
    if (!public_.empty()) {
      for (const Entry& entry : entries)
        if (entry.kind == Entry::kPublic && entry.key == public_) return catalog.Target(entry);
      if (String answer = Delegate(catalog, Entry::kDelegatePublic, public_, stop); stop) return answer;
    }
    return String();
  }

  // Delegation: the catalogs of the matching entries, the longest start string first, asked
  // alone. stop := some entry matched.
  String Delegate(const Catalog& catalog, Entry::Kind kind, const String& id, bool& stop) {
    std::vector<const Entry*> matching;
    for (const Entry& entry : catalog.entries)
      if (entry.kind == kind && id.rfind(entry.key, 0) == 0) matching.push_back(&entry);
    if (matching.empty()) return String();
    stop = true;
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Entry* a, const Entry* b) { return a->key.size() > b->key.size(); });
    std::vector<String> list;
    for (const Entry* entry : matching)
      if (String target = catalog.Target(*entry); std::find(list.begin(), list.end(), target) == list.end())
        list.push_back(std::move(target));
    return In(std::move(list));
  }

  const String public_;
  const String system_;
  std::set<String> open_;
  std::size_t consulted_ = 0;
};

String CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? String(buffer) : String();
}

// The catalog files to ask, in order: those XML_CATALOG_FILES names (white space between
// them; empty: none), else /etc/xml/catalog.
std::vector<String> CatalogFiles() {
  const char* variable = std::getenv("XML_CATALOG_FILES");
  const String names = variable ? String(variable) : String("file:///etc/xml/catalog");
  std::vector<String> files;
  std::size_t start = 0;
  while ((start = names.find_first_not_of(" \t\r\n", start)) != String::npos) {
    const std::size_t end = std::min(names.find_first_of(" \t\r\n", start), names.size());
    String name = names.substr(start, end - start);
    // A relative name in the variable is the user's own, taken as a shell would.
    if (name[0] != '/' && name.find(':') == String::npos) name = CurrentFolder() + "/" + name;
    files.push_back(name);
    start = end;
  }
  return files;
}

// The first answer of the catalog files, each asked alone in order (so that a catalog that
// delegates or loops only loses its own entries).
String Ask(const std::vector<String>& files, const String& publicId, const String& systemId) {
  for (const String& file : files)
    if (String answer = LookUp(publicId, systemId).In({file}); !answer.empty()) return answer;
  return String();
}

// The catalog's answer turned into a file: a readable regular file, links followed.
Ref<FileRef> Usable(const String& answer, String* offered) {
  String path;
  if (answer.empty() || !LocalPath(answer, path)) return nullptr;
  Ref<FileRef> file = New<FileRef>(FileRef::CleanPath(path));
  if (file->RegularFile() && ::access(file->NativePath().c_str(), R_OK) == 0) return file;
  path = file->NativePath();
  if (offered && offered->empty()) *offered = path;
  return nullptr;
}

}  // namespace

Ref<FileRef> Resolve(const String& publicIdentifier, const String& systemIdentifier, String* offered) {
  String publicId = publicIdentifier.find('\0') == String::npos ? publicIdentifier : String();
  String systemId = systemIdentifier.find('\0') == String::npos ? systemIdentifier : String();
  // Public identifiers given as "urn:publicid:" URNs, in either place.
  if (String unwrapped; UnwrapURN(publicId, unwrapped)) publicId = unwrapped;
  if (String unwrapped; UnwrapURN(systemId, unwrapped)) {
    if (publicId.empty()) publicId = unwrapped;
    systemId.clear();
  }
  if (NormalPublic(publicId).empty()) publicId.clear();
  if (publicId.empty() && systemId.empty()) return nullptr;

  std::lock_guard<std::mutex> lock(gMutex);
  const std::vector<String> files = CatalogFiles();
  if (!publicId.empty())
    if (Ref<FileRef> found = Usable(Ask(files, publicId, String()), offered)) return found;
  if (!systemId.empty())
    if (Ref<FileRef> found = Usable(Ask(files, String(), systemId), offered)) return found;
  return nullptr;
}

}  // namespace SystemCatalog
