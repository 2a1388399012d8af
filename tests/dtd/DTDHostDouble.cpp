/*
 * Resolves a DTD's external entities for the DTD manager under test. A system identifier is looked
 * up first in the in-memory files table. Failing that, the catalog.xml files of the folders are
 * read once into public and system maps, and the identifier is tried as an absolute path and
 * against each folder. The folder of each file that is found is added to folders, so later
 * relative identifiers also resolve there. mapped_ records which entities have already gone into
 * the document's entity map. PrepareForValidation follows this order: read the DOCTYPE, parse the
 * external DTD, then read the DOCTYPE again.
 */
#include "dtd/DTDHostDouble.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "xml/XMLEntities.h"
#include "xml/XmlText.h"

namespace {

// True only for an existing regular file; an empty path is refused without calling stat.
bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Keeps the trailing slash so folder + name concatenates, e.g. "a/b/c.dtd" gives "a/b/"; a path
// with no slash gives "".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Returns the whole file byte for byte; a file that cannot be opened gives "".
std::string HostedDTDManager::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string HostedDTDManager::Installed(const std::string& relativePath) {
  const std::string path = "/usr/share/xml/" + relativePath;
  return IsFile(path) ? path : std::string();
}

void HostedDTDManager::LoadCatalogs() {
  // Set before reading, so the catalogs are read once even when none exist; folders that Resolve
  // adds later are never scanned for catalogs.
  catalogsLoaded_ = true;
  static const std::regex entry(
      R"(<(public|system)\s+(?:publicId|systemId)=\"([^\"]*)\"\s+uri=\"([^\"]*)\")");
  for (const std::string& folder : folders) {
    const std::string catalog = ReadFile(folder + "catalog.xml");
    for (std::sregex_iterator it(catalog.begin(), catalog.end(), entry), end; it != end; ++it) {
      // Group 1 is the entry kind, group 2 the identifier and group 3 the uri, which is taken
      // relative to the catalog's folder; emplace keeps the first path for a duplicate identifier.
      const std::string path = folder + (*it)[3].str();
      ((*it)[1].str() == "public" ? byPublic_ : bySystem_).emplace((*it)[2].str(), path);
    }
  }
}

Boolean HostedDTDManager::Resolve(const Ref<DTDEntity>& entity, std::string& text) {
  const std::string publicId = entity->ExternalRef.IsNil() ? "" : entity->ExternalRef.ToString();
  const std::string systemId = entity->ExternalUrl.IsNil() ? "" : entity->ExternalUrl.ToString();
  // Recorded before any lookup, so failed requests are listed too.
  asked.push_back(systemId);
  if (const auto found = files.find(systemId); found != files.end()) {
    text = found->second;
    return true;
  }
  if (!catalogsLoaded_) LoadCatalogs();
  std::vector<std::string> candidates;
  if (const auto found = byPublic_.find(publicId); found != byPublic_.end())
    candidates.push_back(found->second);
  if (const auto found = bySystem_.find(systemId); found != bySystem_.end())
    candidates.push_back(found->second);
  // Each folder is tried with the whole identifier and with its last path segment, e.g.
  // "../x/y.dtd" in folder "f/" gives "f/../x/y.dtd" and "f/y.dtd"; with no slash, rfind gives
  // npos + 1 = 0, so both are the same.
  if (!systemId.empty() && systemId[0] == '/') candidates.push_back(systemId);
  for (const std::string& folder : folders) {
    candidates.push_back(folder + systemId);
    candidates.push_back(folder + systemId.substr(systemId.rfind('/') + 1));
  }
  for (const std::string& path : candidates) {
    if (!IsFile(path)) continue;
    text = ReadFile(path);
    // The found file's folder is added once, so siblings it names relatively can be found next.
    const std::string folder = Folder(path);
    bool known = false;
    for (const std::string& f : folders) known = known || f == folder;
    if (!known) folders.push_back(folder);
    return true;
  }
  return false;
}

Boolean HostedDTDManager::LoadEntity(const Ref<DTDEntity>& entity) {
  // Returns true only when an external parsed entity cannot be resolved; internal and unparsed
  // entities return false without loading.
  if (!entity->IsExternal || entity->IsUnparsed) return false;
  std::string text;
  if (!Resolve(entity, text)) return true;
  entity->LoadRef(Tessel(text));
  return false;
}

Boolean HostedDTDManager::EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) {
  failed = false;
  // True until the entity has passed through LoadMapperWithEnt; failed is always reset to false.
  return mapped_.count(entity.Get()) == 0;
}

VerdictRef HostedDTDManager::LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                                         const Ref<XMLEntities>& mapper) {
  // Recorded before the add, so an entity counts as mapped even if adding it fails.
  mapped_.insert(entity.Get());
  return entity->AddToXMLDocMapper(mapper, true);
}

// The position table is created first so the parse can fill it.
ParsedDocument::ParsedDocument(const std::string& source) : positions(New<OffsetTable>()) {
  XmlText::ParseXMLSource(Tessel(source), doc, err, positions, nullptr);
}

ParsedDocument::~ParsedDocument() {
  // doc stays null when the parse failed.
  if (doc) doc->Dispose();
}

std::string PrepareForValidation(const Ref<HostedDTDManager>& manager, const MarkupNodeRef& doc,
                                 const std::string& dtdPath) {
  Tessel publicId, systemId;
  if (VerdictRef e = manager->ExtractXMLDTD(doc, publicId, systemId)) return ReasonOf(e);
  if (dtdPath.empty()) return "";
  // The DTD's folder is registered so the relative identifiers it uses resolve beside it.
  manager->folders.push_back(Folder(dtdPath));
  if (VerdictRef e = manager->ParseDTD(Tessel(HostedDTDManager::ReadFile(dtdPath)), false))
    return ReasonOf(e);
  // Both identifiers go into one Tessel and are dropped; only the second extraction's error
  // matters.
  Tessel both;
  return ReasonOf(manager->ExtractXMLDTD(doc, both, both));
}

std::string ReasonOf(const VerdictRef& e) {
  // A verdict without a reason reads "<nil reason>", unlike "" for no verdict.
  return !e ? std::string() : e->Reason.IsNil() ? std::string("<nil reason>") : e->Reason.ToString();
}
