// Resolution through the system's XML catalogs (the OASIS XML Catalogs format), read by the
// program's own XML parser. A catalog file is read once per run, and again only when it
// changed on disk; a run that asks no catalog reads none.
#include "validation/SystemCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dtd/AttributeDecl.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDManager.h"
#include "platform/runtime/BinaryStream.h"
#include "platform/bytes/ByteFlags.h"
#include "text/DeclaredEncoding.h"
#include "validation/DtdResolver.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/MarkupNode.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLSourceDocument.h"
#include "xml/XmlText.h"

namespace SystemCatalog {

namespace {

constexpr std::string_view kCatalogNamespace = "urn:oasis:names:tc:entity:xmlns:xml:catalog";
// The catalog files one look-up may consult, delegations and next catalogs included.
constexpr std::size_t kMostCatalogsPerLookUp = 1000;

// A public identifier as catalogs compare them: white space runs made one space, none at the
// ends.
String NormalPublic(std::string_view id) {
  bool normal = id.empty() || (id.front() != ' ' && id.back() != ' ');
  for (std::size_t i = 0; i < id.size() && normal; ++i)
    normal = id[i] == ' ' ? id[i + 1] != ' ' : !IsXMLWhite(id[i]);
  if (normal) return String(id);
  String out;
  for (char c : id) {
    if (IsXMLWhite(c)) {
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
  // The prefer setting where the entry stands (the entry's own, else its group's, else the
  // catalog's, else "public"): a public or delegatePublic entry set to "system" answers
  // only look-ups that give no system identifier.
  bool preferPublic = true;
};

struct Catalog {
  std::vector<Entry> entries;
  std::vector<String> bases;  // the file's URI first, then each xml:base met
  // The file as it was read: a change on disk reads it again.
  FileRef::Stamp stamp;
  // The reading was stopped before its end (the work that asked was cancelled): the
  // entries may lack some, and the file is read again when next asked.
  bool cut = false;

  // An entry's target made absolute.
  String Target(const Entry& entry) const { return Absolute(bases[entry.base], entry.target); }
};

std::string_view View(const Tessel& t) { return t.IsNil() ? std::string_view() : t.View(); }

// While a catalog's internal subset is parsed the engine's state of the calling thread is
// the subset's: a catalog may be read in the middle of another DTD's parse or validation,
// which gets its own back afterwards.
class OuterParseKept {
 public:
  OuterParseKept() : outer_(Dtd::ActiveDTDManager) {}
  ~OuterParseKept() { Dtd::ActiveDTDManager = outer_; }
  OuterParseKept(const OuterParseKept&) = delete;
  OuterParseKept& operator=(const OuterParseKept&) = delete;

 private:
  Ref<DTDManagerBase> outer_;
};

// Reads the entries of one parsed catalog document into a Catalog.
class EntryReader {
 public:
  EntryReader(const MarkupNodeRef& doc, Int64 sourceBytes, Catalog& out)
      : doc_(doc), out_(out), budget_(EntityExpansionLimitFor(sourceBytes)) {}

  void Collect(const MarkupNode& el, std::size_t outerBase, bool outerPreferPublic, int depth);

 private:
  // The namespace names in scope while the elements are walked: prefix ("" for the
  // default) -> name.
  using Scope = std::vector<std::pair<std::string_view, String>>;

  // An attribute's value (raw, as written) as XML 1.0 reads it when it holds a reference
  // (character references, the predefined entities and the general entities of the
  // document's internal subset replaced, white space characters made spaces); false when it
  // refers to an entity whose text cannot be had (undeclared, external, or past the
  // expansion budget).
  bool Value(std::string_view raw, String& value);
  // The internal general entities the document's internal subset declares (the first
  // declaration of a name binds), read by the DTD engine on first use.
  using Entities = std::unordered_map<std::string_view, const DTDEntity*>;
  const Entities& SubsetEntities();
  // The attributes with a default (or a fixed value) the internal subset declares for the
  // elements of that name, as written (the first definition binds): a validating reader
  // gives them to each element that lacks them. Nil when there are none.
  struct Default {
    std::string_view attribute;
    std::string_view value;
    bool defaults = false;  // false: the binding definition gives no value (#IMPLIED, #REQUIRED)
  };
  using Defaults = std::vector<Default>;
  const Defaults* DefaultsOf(std::string_view element);

  MarkupNodeRef doc_;
  Catalog& out_;
  Scope scope_;
  // The bytes entity references may still add to the values of this catalog.
  Int64 budget_;
  bool subsetRead_ = false;
  bool defaultsLooked_ = false;
  DTDManagerRef subset_;
  Entities entities_;
  std::unordered_map<std::string_view, Defaults> defaults_;
};

const EntryReader::Defaults* EntryReader::DefaultsOf(std::string_view element) {
  if (!defaultsLooked_) {
    defaultsLooked_ = true;
    // Only a subset that holds an attribute-list declaration (its own, or in a parameter
    // entity's text) is parsed for them.
    const MarkupNodeRef docType = doc_->DocType();
    const Tessel subset = docType ? docType->UnparsedData() : Tessel();
    if (View(subset).find("ATTLIST") != std::string_view::npos) SubsetEntities();
    if (subset_) {
      for (const DTDRuleRef& rule : subset_->Rules)
        if (const auto* attributes = RuleAs<DTDAttribute>(rule.Get()); attributes && !attributes->Name.IsNil()) {
          Defaults& given = defaults_[attributes->Name.View()];
          for (const AttributeDeclRef& definition : attributes->AttribItems) {
            if (!definition || definition->AttribName.IsNil()) continue;
            const std::string_view name = definition->AttribName.View();
            // A later definition of a name binds nothing, however it defaults.
            if (std::any_of(given.begin(), given.end(), [&](const Default& earlier) { return earlier.attribute == name; }))
              continue;
            given.push_back(Default{name, View(definition->Default),
                                    definition->Modifier == kDefaultValue || definition->Modifier == kDefaultFixed});
          }
        }
    }
  }
  const auto found = defaults_.find(element);
  return found == defaults_.end() ? nullptr : &found->second;
}

const EntryReader::Entities& EntryReader::SubsetEntities() {
  if (subsetRead_) return entities_;
  subsetRead_ = true;
  // A manager of the engine's own, which loads no external entity: what the subset declares
  // is read from its text alone.
  subset_ = NewDTDManager<DTDManager>();
  Tessel publicId, systemId;
  VerdictRef error;
  {
    const OuterParseKept kept;
    error = subset_->ExtractXMLDTD(doc_, publicId, systemId);
  }
  if (error) {
    // A subset that does not parse declares nothing usable.
    out_.cut = Dtd::CancelKeysHeld();
    subset_ = nullptr;
    return entities_;
  }
  for (const Ref<DTDEntity>& entity : subset_->DocEntities)
    if (entity && !entity->IsParameter && !entity->Name.IsNil())
      entities_.emplace(entity->Name.View(), entity.Get());
  return entities_;
}

bool EntryReader::Value(std::string_view raw, String& value) {
  // Most values hold no reference (one fast search says so); their TAB, CR and LF are taken
  // as written, which the identifiers' own normalising makes spaces or escapes.
  if (raw.empty() || !std::memchr(raw.data(), '&', raw.size())) {
    value = String(raw);
    return true;
  }
  bool lost = false;
  const XMLCharClass::EntityTextLookup lookup = [&](std::string_view name, std::string_view& text) {
    const Entities& known = SubsetEntities();
    const auto found = known.find(name);
    const DTDEntity* entity = found == known.end() ? nullptr : found->second;
    if (!entity || entity->IsExternal || entity->IsUnparsed ||
        static_cast<Int64>(View(entity->Data).size()) > budget_) {
      lost = true;
      return false;
    }
    text = View(entity->Data);
    budget_ -= static_cast<Int64>(text.size());
    return true;
  };
  value = XMLCharClass::NormalizedAttributeValue(raw, false, &lookup);
  return !lost;
}

void EntryReader::Collect(const MarkupNode& el, std::size_t outerBase, bool outerPreferPublic, int depth) {
  const std::size_t scoped = scope_.size();
  // The attributes a catalog entry may have, by name, and their values as written.
  struct Found {
    std::string_view name;
    bool present = false;
    std::string_view raw{};
  };
  Found found[] = {{"publicId"},           {"systemId"}, {"uri"},     {"systemIdStartString"},
                   {"rewritePrefix"},      {"systemIdSuffix"},         {"publicIdStartString"},
                   {"catalog"},            {"xml:base"}, {"prefer"}};
  enum { kPublicId, kSystemId, kUri, kSystemStart, kRewritePrefix, kSystemSuffixName, kPublicStart, kCatalogName,
         kXmlBase, kPrefer };
  const auto take = [&](std::string_view name, std::string_view raw) {
    String value;
    if (name == "xmlns") {
      Value(raw, value);
      scope_.emplace_back(std::string_view(), std::move(value));
    } else if (name.rfind("xmlns:", 0) == 0) {
      Value(raw, value);
      scope_.emplace_back(name.substr(6), std::move(value));
    } else {
      for (Found& f : found)
        if (f.name == name) f = Found{f.name, true, raw};
    }
  };
  const Integer given = std::min(el.AttribCount(), el.AttribVals().Count());
  for (Integer k = 0; k < given; ++k) take(View(el.AttribNames()[k]), View(el.AttribVals()[k]));
  // Then the defaults of the internal subset for the attributes the element lacks.
  const Tessel elementName = el.Name();
  if (const Defaults* defaults = DefaultsOf(View(elementName)))
    for (const Default& d : *defaults) {
      if (!d.defaults) continue;
      bool written = false;
      for (Integer k = 0; k < given && !written; ++k) written = View(el.AttribNames()[k]) == d.attribute;
      if (!written) take(d.attribute, d.value);
    }
  const std::string_view qualified = View(elementName);
  const std::size_t colon = qualified.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
  const String* space = nullptr;
  for (auto binding = scope_.rbegin(); binding != scope_.rend() && !space; ++binding)
    if (binding->first == prefix) space = &binding->second;
  std::size_t base = outerBase;
  if (String reference; found[kXmlBase].present && Value(found[kXmlBase].raw, reference)) {
    out_.bases.push_back(Absolute(out_.bases[outerBase], reference));
    base = out_.bases.size() - 1;
  }
  // prefer="public" or "system" holds for the element and what it holds; another value
  // leaves the setting around it.
  bool preferPublic = outerPreferPublic;
  if (String prefer; found[kPrefer].present && Value(found[kPrefer].raw, prefer)) {
    prefer = NormalPublic(prefer);
    if (prefer == "public" || prefer == "system") preferPublic = prefer == "public";
  }

  const auto add = [&](Entry::Kind kind, int keyAt, int targetAt, bool publicKey) {
    const Found* const key = keyAt < 0 ? nullptr : &found[keyAt];
    if (!found[targetAt].present || (key && !key->present)) return;
    String text, uri;
    if ((key && !Value(key->raw, text)) || !Value(found[targetAt].raw, uri)) return;
    if (key) text = publicKey ? NormalPublic(text) : NormalSystem(text);
    out_.entries.push_back(Entry{kind, std::move(text), std::move(uri), base, preferPublic});
  };
  if (!space || *space != kCatalogNamespace) {
    // Elements of other namespaces are passed over, with what they hold.
  } else if ((local == "catalog" && depth == 0) || (local == "group" && depth == 1)) {
    for (const NodeRef& child : el.Child)
      if (const auto* inner = DownCast<const MarkupNode>(child.Get()); inner && inner->IsNormal())
        Collect(*inner, base, preferPublic, depth + 1);
  } else if (depth > 0) {
    if (local == "public") add(Entry::kPublic, kPublicId, kUri, true);
    else if (local == "system") add(Entry::kSystem, kSystemId, kUri, false);
    else if (local == "rewriteSystem") add(Entry::kRewriteSystem, kSystemStart, kRewritePrefix, false);
    else if (local == "systemSuffix") add(Entry::kSystemSuffix, kSystemSuffixName, kUri, false);
    else if (local == "delegatePublic") add(Entry::kDelegatePublic, kPublicStart, kCatalogName, true);
    else if (local == "delegateSystem") add(Entry::kDelegateSystem, kSystemStart, kCatalogName, false);
    else if (local == "nextCatalog") add(Entry::kNextCatalog, -1, kCatalogName, false);
  }
  scope_.resize(scoped);
}

// The entries of a catalog file's bytes (in UTF-8 unless a mark or its declaration names another
// encoding); none when it is not a well-formed catalog.
void ReadEntries(const String& bytes, const String& uri, Catalog& out) {
  VerdictRef error;
  const Tessel text = DeclaredEncoding::DecodeExternal(Tessel(bytes), error);
  if (error || text.IsNil()) return;
  MarkupNodeRef doc;
  if (!XmlText::ParseXMLSource(text, doc, error) || error || !doc) return;
  if (const auto* source = DownCast<const XMLSourceDocument>(doc.Get()); source && source->HasViolation())
    return;
  out.bases.push_back(uri);
  EntryReader reader(doc, static_cast<Int64>(bytes.size()), out);
  for (const NodeRef& child : doc->Child)
    if (const auto* root = DownCast<const MarkupNode>(child.Get()); root && root->IsNormal()) {
      reader.Collect(*root, 0, true, 0);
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
  if (catalog->cut)
    gCatalogs.erase(path);
  else
    gCatalogs[path] = catalog;
  return catalog;
}

// What one resolution shares with the delegations it makes.
struct Walk {
  // The catalog files consulted so far.
  std::size_t consulted = 0;
  // The catalogs consulted, for each set of identifiers asked (both, the public one alone,
  // the system one alone): asked the same again, a catalog answers nothing new.
  std::set<String> open[3];
};

// One look-up of a public identifier, a system identifier or both, in a list of catalogs as
// OASIS XML Catalogs resolve external identifiers: catalog by catalog, each one's system,
// rewriteSystem, systemSuffix and delegateSystem entries first, then its public and
// delegatePublic entries (with a system identifier given, only those where prefer is
// "public"), then its nextCatalog entries, before the catalogs after it. A delegation
// answers alone: when the catalogs it names have no answer, the look-up has none.
class LookUp {
 public:
  LookUp(const String& publicId, const String& systemId, Walk& walk)
      : public_(NormalPublic(publicId)), system_(systemId.empty() ? String() : NormalSystem(systemId)), walk_(walk) {}

  // The URI the catalogs given answer; empty when they answer nothing.
  String In(std::vector<String> list) {
    std::set<String>& open = walk_.open[public_.empty() ? 2 : system_.empty() ? 1 : 0];
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (++walk_.consulted > kMostCatalogsPerLookUp) return String();
      if (!open.insert(list[i]).second) continue;
      const std::shared_ptr<const Catalog> catalog = Load(list[i]);
      bool stop = false;
      String answer = InOne(*catalog, stop);
      if (!answer.empty() || stop) return answer;
      // The next catalogs come right after the one that names them, in their order.
      std::vector<String> next;
      for (const Entry& entry : catalog->entries)
        if (entry.kind == Entry::kNextCatalog) next.push_back(catalog->Target(entry));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, next.begin(), next.end());
    }
    return String();
  }

 private:
  // The answer of one catalog's own entries; stop: it delegated, and no other catalog may
  // answer.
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
      if (String answer = Delegate(catalog, Entry::kDelegateSystem, stop); stop) return answer;
    }
    if (!public_.empty()) {
      for (const Entry& entry : entries)
        if (entry.kind == Entry::kPublic && entry.key == public_ && Considered(entry)) return catalog.Target(entry);
      if (String answer = Delegate(catalog, Entry::kDelegatePublic, stop); stop) return answer;
    }
    return String();
  }

  // A public or delegatePublic entry takes part: with a system identifier given, only
  // where prefer is "public".
  bool Considered(const Entry& entry) const { return system_.empty() || entry.preferPublic; }

  // Delegation: the catalogs of the matching entries, the longest start string first, asked
  // alone and for the delegated identifier alone. stop := some entry matched.
  String Delegate(const Catalog& catalog, Entry::Kind kind, bool& stop) {
    const bool isPublic = kind == Entry::kDelegatePublic;
    const String& id = isPublic ? public_ : system_;
    std::vector<const Entry*> matching;
    for (const Entry& entry : catalog.entries)
      if (entry.kind == kind && id.rfind(entry.key, 0) == 0 && (!isPublic || Considered(entry)))
        matching.push_back(&entry);
    if (matching.empty()) return String();
    stop = true;
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Entry* a, const Entry* b) { return a->key.size() > b->key.size(); });
    std::vector<String> list;
    for (const Entry* entry : matching)
      if (String target = catalog.Target(*entry); std::find(list.begin(), list.end(), target) == list.end())
        list.push_back(std::move(target));
    return LookUp(isPublic ? public_ : String(), isPublic ? String() : system_, walk_).In(std::move(list));
  }

  const String public_;
  const String system_;
  Walk& walk_;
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
  while (true) {
    while (start < names.size() && IsXMLWhite(names[start])) ++start;
    if (start == names.size()) break;
    std::size_t end = start;
    while (end < names.size() && !IsXMLWhite(names[end])) ++end;
    String name = names.substr(start, end - start);
    // A relative name in the variable is the user's own, taken as a shell would.
    if (name[0] != '/' && name.find(':') == String::npos) name = CurrentFolder() + "/" + name;
    files.push_back(name);
    start = end;
  }
  return files;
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
  Walk walk;
  return Usable(LookUp(publicId, systemId, walk).In(CatalogFiles()), offered);
}

}  // namespace SystemCatalog
