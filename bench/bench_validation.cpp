// Validating a folder of 1,000 small XHTML 1.0 Strict documents that share one DTD: each
// file is read, parsed and validated as the "vlfp" event does it, the DTD parsed once and
// then taken from the cache. The peer is xmllint --noout --valid over the same files in
// one process, run in the same program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/AppEditorEncodingServices.h"
#include "text/BetterEncodingStuff.h"
#include "validation/AppEditorValidation.h"
#include "validation/MainDTD.h"
#include "validation/ValidationEvents.h"
#include "xml/XML_Constants.h"
#include "xml/XML_Element.h"

extern char** environ;

namespace {

constexpr int kFiles = 1000;
const char kXHTMLDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801";
const char kModDir[] = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729";

struct Corpus {
  std::string folder;
  std::vector<std::string> files;
  ~Corpus() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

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

void SetUpValidation() {
  static bool done = false;
  if (done) return;
  done = true;
  XML_Constants::CreateXMLGlobals();
  if (BetterEncodingStuff::Count() <= 0) AppEditorModule::BuildDefaultEncodings();
  MainDTD::DTDFolder = New<FolderItem>(TheCorpus().folder);
  MainDTD::BuildDTDMatching(nullptr);
  const std::string mod = kModDir;
  const std::pair<const char*, std::string> rows[] = {
      {"-//W3C//DTD XHTML 1.0 Strict//EN", std::string(kXHTMLDir) + "/xhtml1-strict.dtd"},
      {"-//W3C//ENTITIES Latin 1 for XHTML//EN", mod + "/xhtml-lat1.ent"},
      {"-//W3C//ENTITIES Symbols for XHTML//EN", mod + "/xhtml-symbol.ent"},
      {"-//W3C//ENTITIES Special for XHTML//EN", mod + "/xhtml-special.ent"}};
  for (const auto& [id, path] : rows) {
    MainDTD::DTDMatchIdentifier.Append(id);
    MainDTD::DTDMatchFileName.Append(path);
  }
}

void BM_ArboletValidateFolder(benchmark::State& state) {
  SetUpValidation();
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    int valid = 0;
    for (const std::string& path : corpus.files) {
      Ref<AppleEvent> event = New<AppleEvent>();
      event->HasTextParam = true;
      event->TextParam = path;
      if (ValidationEvents::Reply("vlfp", event).empty()) ++valid;
    }
    if (valid != kFiles) state.SkipWithError("a document was not valid");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ArboletValidateFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintValidateFolder(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("xmllint found a document not valid");
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_XmllintValidateFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
