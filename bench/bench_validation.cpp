// Validating a folder of 1,000 small XHTML 1.0 Strict documents that share one DTD: each
// file is read, parsed and validated as the "vlfp" event does it, the DTD parsed once and
// then taken from the cache. The peer is xmllint --noout --valid over the same files in
// one process, run in the same program.
//
// Batch validation: the batch validator's thread over a folder of 1,000 XHTML files, over
// one of 200 DocBook files and over 200 DocBook files that refer to different character
// entities, each set sharing one DTD, with its report kept in memory; the peer is xmllint
// --noout --valid run once per file, as a batch of separate validations would run it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "validation/DocumentValidation.h"
#include "validation/DtdResolver.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidatorThread.h"
#include "validation/BatchValidateWindow.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

// The process environment, handed to every spawned xmllint so it runs with this program's
// variables, PATH among them for posix_spawnp's lookup.
extern char** environ;

namespace {

// Number of XHTML pages TheCorpus writes; BM_ArboletValidateFolder and BM_XmllintValidateFolder
// check counts and items processed against it, so it must match the corpus size.
constexpr int kFiles = 1000;
// Local copies of the XHTML Strict DTD (kXHTMLDir) and the entity sets it refers to (kModDir),
// which SetUpValidation maps public identifiers to.
const char kXHTMLDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801";
const char kModDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729";

// A temporary folder of generated documents; an empty folder means nothing is written yet, and the
// destructor deletes the whole folder at exit, ignoring errors.
struct Corpus {
  std::string folder;
  std::vector<std::string> files;
  ~Corpus() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

// Folder whose catalog.xml and dbcentx.mod SetUpValidation reads, and the base of every DocBook
// path it maps an identifier to.
const char kDocBookDir[] = "/usr/share/xml/docbook/schema/dtd/4.5";
constexpr int kDocBookFiles = 200;

// With entities, each page refers to one of three character entities, another than the page
// before it: the cached DTD's entity map is made again for every page.
void WriteDocBookCorpus(Corpus& c, bool entities) {
  // mkdtemp fills in the X's in place, so the pattern must be a writable local array rather than a
  // literal.
  char pattern[] = "/tmp/arbolet-bench-db-XXXXXX";
  c.folder = ::mkdtemp(pattern);
  for (int i = 0; i < kDocBookFiles; ++i) {
    std::string path = c.folder + "/chapter" + std::to_string(i) + ".xml";
    // Each article's id "aN" is also its xref's linkend, so the IDREF resolves. With entities, i %
    // 3 picks the entity: i = 4 gives &ndash;, i = 5 gives &copy;.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                           "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                           "<article id=\"a"
                        << i
                        << "\"><title>Article</title>\n<section><title>First</title>"
                           "<para>Some <emphasis>text</emphasis>"
                        << (entities ? (i % 3 == 0 ? " &eacute;" : i % 3 == 1 ? " &ndash;" : " &copy;") : "")
                        << " and a <xref linkend=\"a" << i
                        << "\"/>.</para>\n<itemizedlist><listitem><para>one</para></listitem>"
                           "<listitem><para>two</para></listitem></itemizedlist></section></article>\n";
    c.files.push_back(path);
  }
}

// Written on the first call only, with the empty folder as the flag, so the DocBook files exist
// only when a benchmark asks for them.
const Corpus& DocBookCorpus() {
  static Corpus corpus;
  if (corpus.folder.empty()) WriteDocBookCorpus(corpus, false);
  return corpus;
}

const Corpus& DocBookEntitiesCorpus() {
  static Corpus corpus;
  if (corpus.folder.empty()) WriteDocBookCorpus(corpus, true);
  return corpus;
}

// The lambda runs once, on the first call, and writes doc0.xhtml to doc999.xhtml.
const Corpus& TheCorpus() {
  static Corpus corpus = [] {
    Corpus c;
    char pattern[] = "/tmp/arbolet-bench-XXXXXX";
    c.folder = ::mkdtemp(pattern);
    for (int i = 0; i < kFiles; ++i) {
      std::string path = c.folder + "/doc" + std::to_string(i) + ".xhtml";
      std::ofstream(path)
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Page "
          << i
          << "</title></head>\n<body><h1 id=\"top\">Heading</h1><p>Text with <em>some</em> "
             "caf&eacute; and <a href=\"#top\">a link</a>.</p>\n<ul><li>one</li><li>two</li></ul>"
             "</body></html>\n";
      c.files.push_back(path);
    }
    return c;
  }();
  return corpus;
}

// Runs once per process, guarded by done. The DTD folder is the XHTML corpus folder, so that
// corpus is written here even when only DocBook benchmarks run.
void SetUpValidation() {
  static bool done = false;
  if (done) return;
  done = true;
  XML_Constants::CreateTheXmlTables();
  // Default encodings are built only when the catalog holds none.
  if (EncodingCatalog::Count() <= 0) EncodingServices::BuildDefaultEncodings();
  DtdResolver::SetDTDFolder(New<FileRef>(TheCorpus().folder));
  DtdResolver::BuildDTDMatching(nullptr);
  const std::string mod = kModDir;
  // Maps the Strict DTD's public identifier and those of the three entity sets it pulls in to
  // local files.
  const std::pair<const char*, std::string> rows[] = {
      {"-//W3C//DTD XHTML 1.0 Strict//EN", std::string(kXHTMLDir) + "/xhtml1-strict.dtd"},
      {"-//W3C//ENTITIES Latin 1 for XHTML//EN", mod + "/xhtml-lat1.ent"},
      {"-//W3C//ENTITIES Symbols for XHTML//EN", mod + "/xhtml-symbol.ent"},
      {"-//W3C//ENTITIES Special for XHTML//EN", mod + "/xhtml-special.ent"}};
  for (const auto& [id, path] : rows) DtdResolver::AddMatch(id, path);
  // DocBook: the public identifiers of its catalog and of the character entity sets, as a
  // user would enter them in the match window.
  auto add = [](const std::string& id, const std::string& file) {
    DtdResolver::AddMatch(id, std::string(kDocBookDir) + "/" + file);
  };
  const auto fileText = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // If a file cannot be read, fileText returns an empty string and its loop adds no match.
  const std::string catalog = fileText(std::string(kDocBookDir) + "/catalog.xml");
  // Captures publicId and uri of each catalog entry; add joins the uri to kDocBookDir, so a uri
  // "docbookx.dtd" maps to kDocBookDir/docbookx.dtd.
  const std::regex publicEntry(R"re(<public\s+publicId="([^"]*)"\s+uri="([^"]*)")re");
  for (std::sregex_iterator m(catalog.begin(), catalog.end(), publicEntry), end; m != end; ++m)
    add((*m)[1], (*m)[2]);
  const std::string sets = fileText(std::string(kDocBookDir) + "/dbcentx.mod");
  // Captures the set name and public identifier of each parameter entity; "% ISOlat1 PUBLIC" maps
  // its identifier to ent/ISOlat1.ent.
  const std::regex setEntry(R"re(<!ENTITY % (ISO\w+) PUBLIC\s*"([^"]*)")re");
  for (std::sregex_iterator m(sets.begin(), sets.end(), setEntry), end; m != end; ++m)
    add((*m)[2], "ent/" + (*m)[1].str() + ".ent");
}

// One batch run over the folder, waited for to its end; false unless every file conformed.
bool RunBatch(ValidatorThread& v, int files) {
  // CallRun starts the run and Finish waits for it, so the report is complete when it is read.
  v.CallRun();
  v.Finish();
  // The count must match exactly, framed by \r: for 200 DocBook files the report must hold "\rWell
  // formed, DTD conforming XML: 200\r".
  const std::string report(v.result->View());
  return report.find("\rWell formed, DTD conforming XML: " + std::to_string(files) + "\r") !=
         std::string::npos;
}

// One ValidatorThread serves every iteration. DontAskForResources keeps the run from asking for a
// missing resource, and items processed are iterations times files.
void BatchFolder(benchmark::State& state, const Corpus& corpus) {
  SetUpValidation();
  const int files = static_cast<int>(corpus.files.size());
  Ref<ValidatorThread> v = New<ValidatorThread>(nullptr);
  v->XMLFolder = New<FileRef>(corpus.folder);
  v->DontAskForResources = true;
  for (auto _ : state)
    if (!RunBatch(*v, files)) state.SkipWithError(std::string(v->result->View()).substr(0, 2000).c_str());
  state.SetItemsProcessed(state.iterations() * files);
}

void BM_BatchXHTML(benchmark::State& state) { BatchFolder(state, TheCorpus()); }
// Real time, because the work runs on the validator's thread and CPU time would count only the
// calling thread.
BENCHMARK(BM_BatchXHTML)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchDocBook(benchmark::State& state) { BatchFolder(state, DocBookCorpus()); }
BENCHMARK(BM_BatchDocBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchDocBookEntities(benchmark::State& state) { BatchFolder(state, DocBookEntitiesCorpus()); }
BENCHMARK(BM_BatchDocBookEntities)->Unit(benchmark::kMillisecond)->UseRealTime();

// xmllint --noout --valid started once per file.
void XmllintPerFile(benchmark::State& state, const Corpus& corpus) {
  // stdout and stderr of every spawned xmllint go to /dev/null, so its messages do not mix with
  // the benchmark output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    for (const std::string& file : corpus.files) {
      // --nonet forbids network fetches, so xmllint can validate only if it resolves the DTD
      // locally.
      std::vector<std::string> args = {"xmllint", "--noout", "--valid", "--nonet", file};
      std::vector<char*> argv;
      // argv points into the strings of args, which must stay alive until the spawn.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid;
      // posix_spawnp returns an error number, non-zero on failure; break leaves the file loop, and
      // with Iterations(1) the run ends there.
      if (posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("xmllint could not be started");
        break;
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      // A signal or a non-zero exit status both count as an invalid document.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError(("xmllint found a document not valid: " + file).c_str());
        break;
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpus.files.size()));
}

void BM_XmllintPerFileXHTML(benchmark::State& state) { XmllintPerFile(state, TheCorpus()); }
// One iteration only: a pass is one process start per file, 1000 in all.
BENCHMARK(BM_XmllintPerFileXHTML)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_XmllintPerFileDocBook(benchmark::State& state) { XmllintPerFile(state, DocBookCorpus()); }
BENCHMARK(BM_XmllintPerFileDocBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ArboletValidateFolder(benchmark::State& state) {
  SetUpValidation();
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    int valid = 0;
    for (const std::string& path : corpus.files) {
      // A fresh event per file, with the file's path as its text parameter.
      Ref<AppleEvent> event = New<AppleEvent>();
      event->HasTextParam = true;
      event->TextParam = path;
      // An empty reply from the "vlfp" event counts as a valid document.
      if (ValidationEvents::Reply("vlfp", event).empty()) ++valid;
    }
    // Checked once per pass, after all files: a single invalid file fails the iteration.
    if (valid != kFiles) state.SkipWithError("a document was not valid");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ArboletValidateFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintValidateFolder(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  // All 1000 paths go on one command line, so one xmllint process validates the folder.
  std::vector<std::string> args = {"xmllint", "--noout", "--valid", "--nonet"};
  args.insert(args.end(), corpus.files.begin(), corpus.files.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("xmllint could not be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // xmllint exits non-zero if any file is invalid; no file is named, unlike the per-file run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("xmllint found a document not valid");
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_XmllintValidateFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
