// Validation against a DTD, side by side with libxml2 in one run:
// - a generated XHTML 1.0 Strict document of about 1 MB and 20 MB, parsed once beforehand
//   by each side, validated by the DTD manager (ValidateXML) and by xmlValidateDtd; the
//   manager keeps the document's entity map between validations, as the application's
//   does (BM_ValidateFreshEntityMap builds it again each time);
// - the DocBook 4.5 DTD parsed, its modules read from disk each time, by each side;
// - a broken declaration of many literals (ours alone), whose time grows with its length.
// The DTD files come from the machine's XML folders (/usr/share/xml); a benchmark whose
// files are missing is skipped.
#include <benchmark/benchmark.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dtd/DTDManager.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

const char kStrict[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
const char kXHTMLEntities[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729/";
const char kDocBook[] = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The host of a parse: external entities are read from the folders given, by the last
// part of their system identifier (or by an absolute path); the document's entity map
// is loaded as the application loads it, and kept, as the application keeps it, until
// an entity changes (none does here). With freshMap the map is built again for every
// validation.
class FileHost : public DTDManager {
 public:
  std::vector<std::string> folders;
  bool freshMap = false;

 protected:
  Boolean LoadEntity(const Ref<DTDEntity>& entity) override {
    if (!entity->IsExternal || entity->IsUnparsed) return false;
    const std::string id = entity->ExternalUrl.IsNil() ? "" : entity->ExternalUrl.ToString();
    std::vector<std::string> candidates;
    if (!id.empty() && id[0] == '/') candidates.push_back(id);
    for (const std::string& folder : folders) {
      candidates.push_back(folder + id);
      candidates.push_back(folder + id.substr(id.rfind('/') + 1));
    }
    for (const std::string& path : candidates) {
      if (!IsFile(path)) continue;
      entity->LoadRef(Tessel(ReadFile(path)));
      return false;
    }
    return true;
  }
  Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) override {
    failed = false;
    return freshMap || mapped_.count(entity.Get()) == 0;
  }
  VerdictRef LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                         const Ref<XMLEntities>& mapper) override {
    mapped_.insert(entity.Get());
    return entity->AddToXMLDocMapper(mapper, true);
  }

 private:
  std::set<const DTDEntity*> mapped_;
};

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A valid XHTML 1.0 Strict document of about bytes bytes.
std::string XHTMLDocument(std::size_t bytes) {
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
      "<head><title>Generated</title>"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/></head>\n<body>\n";
  for (int i = 0; doc.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    doc += "<div class=\"section\" id=\"s" + n + "\">\n<h2>Section " + n +
           "</h2>\n<p>Lorem ipsum <em>dolor</em> sit amet, <a href=\"#s" + n +
           "\">consectetur</a> adipiscing elit, sed do <strong>eiusmod</strong> tempor incididunt ut labore "
           "et dolore magna aliqua.<br/>Ut enim ad minim veniam, quis nostrud exercitation.</p>\n"
           "<ul><li>One</li><li>Two <code>x &lt; y</code></li><li>Three&nbsp;items</li></ul>\n"
           "<table summary=\"t\"><tr><th>Name</th><td>Value " +
           n +
           "</td></tr></table>\n"
           "<p class=\"note\"><img src=\"i.png\" alt=\"icon\"/> Note <span title=\"t\">" +
           n + "</span>.</p>\n</div>\n";
  }
  doc += "</body>\n</html>\n";
  return doc;
}

// ---- Validation of one document ----

struct Ours {
  MarkupNodeRef doc;
  Ref<FileHost> manager;
  bool ready = false;
  explicit Ours(const std::string& source) {
    XML_Constants::CreateTheXmlTables();
    VerdictRef err;
    XmlText::ParseXMLSource(Tessel(source), doc, err);
    manager = NewDTDManager<FileHost>();
    manager->folders = {Folder(kStrict), kXHTMLEntities};
    Tessel publicId, systemId;
    ready = !err && !manager->ExtractXMLDTD(doc, publicId, systemId) &&
            !manager->ParseDTD(Tessel(ReadFile(kStrict)), false) &&
            !manager->ExtractXMLDTD(doc, publicId, systemId);
  }
  ~Ours() {
    if (doc) doc->Dispose();
  }
};

struct Peer {
  xmlDocPtr doc = nullptr;
  xmlDtdPtr dtd = nullptr;
  explicit Peer(const std::string& source) {
    xmlInitParser();
    xmlInitializeCatalog();
    doc = xmlReadMemory(source.data(), static_cast<int>(source.size()), "generated.xhtml", nullptr,
                        XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(kStrict));
  }
  ~Peer() {
    if (dtd) xmlFreeDtd(dtd);
    if (doc) xmlFreeDoc(doc);
  }
};

void Validate(benchmark::State& state, bool freshMap) {
  if (!IsFile(kStrict)) {
    state.SkipWithError("XHTML 1.0 Strict is not installed");
    return;
  }
  const std::string source = XHTMLDocument(static_cast<std::size_t>(state.range(0)) << 20);
  Ours ours(source);
  ours.manager->freshMap = freshMap;
  if (!ours.ready) {
    state.SkipWithError("the document or the DTD did not parse");
    return;
  }
  for (auto _ : state) {
    VerdictRef e = ours.manager->ValidateXML(ours.doc);
    if (e) {
      state.SkipWithError(("not valid: " + e->Reason.ToString()).c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_Validate(benchmark::State& state) { Validate(state, false); }
// The same with the document's entity map built again for each validation (what a host
// that reports its entities as changed every time costs).
void BM_ValidateFreshEntityMap(benchmark::State& state) { Validate(state, true); }

void BM_Validate_libxml2(benchmark::State& state) {
  if (!IsFile(kStrict)) {
    state.SkipWithError("XHTML 1.0 Strict is not installed");
    return;
  }
  const std::string source = XHTMLDocument(static_cast<std::size_t>(state.range(0)) << 20);
  Peer peer(source);
  if (!peer.doc || !peer.dtd) {
    state.SkipWithError("libxml2 could not read the document or the DTD");
    return;
  }
  for (auto _ : state) {
    xmlValidCtxtPtr ctxt = xmlNewValidCtxt();
    ctxt->error = nullptr;
    ctxt->warning = nullptr;
    const int valid = xmlValidateDtd(ctxt, peer.doc, peer.dtd);
    xmlFreeValidCtxt(ctxt);
    if (!valid) {
      state.SkipWithError("libxml2 found the document not valid");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// ---- DocBook 4.5 parsed ----

void BM_ParseDocBook(benchmark::State& state) {
  if (!IsFile(kDocBook)) {
    state.SkipWithError("DocBook 4.5 is not installed");
    return;
  }
  XML_Constants::CreateTheXmlTables();
  for (auto _ : state) {
    Ref<FileHost> manager = NewDTDManager<FileHost>();
    manager->folders = {Folder(kDocBook)};
    if (VerdictRef e = manager->ParseDTD(Tessel(ReadFile(kDocBook)), false)) {
      state.SkipWithError(("DocBook did not parse: " + e->Reason.ToString()).c_str());
      return;
    }
  }
}

void BM_ParseDocBook_libxml2(benchmark::State& state) {
  if (!IsFile(kDocBook)) {
    state.SkipWithError("DocBook 4.5 is not installed");
    return;
  }
  xmlInitParser();
  xmlInitializeCatalog();
  for (auto _ : state) {
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(kDocBook));
    if (!dtd) {
      state.SkipWithError("libxml2 could not parse DocBook");
      return;
    }
    xmlFreeDtd(dtd);
  }
}

// ---- A declaration of many literals that never ends right ----
// The search for a declaration's end passes over each literal once: the time grows with the
// declaration's length, whichever quotes it holds.
void BM_DeclarationOfManyLiterals(benchmark::State& state) {
  XML_Constants::CreateTheXmlTables();
  std::string dtd = "<!ELEMENT doc EMPTY ";
  for (int64_t i = 0; i < state.range(0); ++i) dtd += "\"v\" ";
  dtd += ">";
  const Tessel text(dtd);
  for (auto _ : state) {
    Ref<FileHost> manager = NewDTDManager<FileHost>();
    VerdictRef e = manager->ParseDTD(text, false);
    benchmark::DoNotOptimize(e);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Validate)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateFreshEntityMap)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Validate_libxml2)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocBook_libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeclarationOfManyLiterals)->Arg(10000)->Arg(80000)->Complexity()->Unit(benchmark::kMillisecond);
