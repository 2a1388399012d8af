// The document window on generated XHTML files of about 20 MB and 100 MB, offscreen:
// - Parse/N: the file's text parsed into a tree (the baseline, the text already in memory);
// - Open/N: the file opened into a new document window until its first paint (reading,
//   decoding, the UTF-8 check, the parse, the tree view's rows, the view state), with the
//   ratio to the parse ("x_parse"); before the timed runs, one open from a trimmed heap
//   gives the peak memory per input byte ("peak_per_byte", the process's peak resident size
//   above what it held before, over the file size) and the heap the open window holds
//   per input byte ("held_per_byte") and against libxml2's DOM of the same file
//   ("x_libxml2_dom");
// - Save/N: the open document saved to its file, with the ratio to the parse;
// - Switch/N: the open document switched to the source view and back (the text edited, so
//   that it is parsed again), with the ratio to the parse;
// - TreeEdit/N: one tree edit with its undo snapshot and the validation after the change,
//   with the ratio to the parse and the bytes the snapshot store holds ("undo_bytes").
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/SmallBlocks.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "editor/DocumentWindow.h"
#include "xml/XML_Constants.h"

namespace {

using benchmeasure::Folder;
using benchmeasure::EnsureApp;

// A generated XHTML file of about megabytes MB.
const std::filesystem::path& Document(int megabytes) { return benchmeasure::XhtmlPage(Folder(), megabytes); }

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using namespace benchmeasure;

std::map<int, double> parseSeconds;

void BM_Parse(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  const std::string text = ReadAll(Document(mb));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    MarkupNodeRef root = New<MarkupNode>();
    VerdictRef err;
    const double s = Timed([&] { root->Parse(Tessel(text), true, err); });
    state.SetIterationTime(s);
    total += s;
    ++runs;
    root->Dispose();
  }
  parseSeconds[mb] = total / static_cast<double>(runs);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// The file read and decoded to UTF-8 (the part of the open before the parse).
void BM_Read(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  const Ref<FileRef> file = New<FileRef>(Document(mb).string());
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    Ref<Encoding> enc;
    VerdictRef err;
    Tessel text;
    const double s = Timed([&] { text = Files::ReadDocumentToEdit(file, enc, err); });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  if (parseSeconds.count(mb))
    state.counters["x_parse"] = total / static_cast<double>(runs) / parseSeconds[mb];
}

void BM_Open(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  const std::filesystem::path& path = Document(mb);
  const double size = static_cast<double>(std::filesystem::file_size(path));
  const auto open = [&] {
    Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(path.string()));
    w->Widget()->repaint();
    QApplication::processEvents();
    return w;
  };

  // Memory, from a heap given back to the system: the peak resident size while opening and
  // the heap the open window holds.
  TrimHeap();
  const double heapBefore = HeapBytes();
  const long rssBefore = ReadStatus("VmRSS:");
  ResetPeak();
  Ref<DocumentWindow> measured = open();
  const double peak = static_cast<double>(ReadStatus("VmHWM:") - rssBefore) / size;
  const double held = HeapBytes() - heapBefore;
  measured->Close();
  measured = nullptr;

  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    Ref<DocumentWindow> w;
    const double s = Timed([&] { w = open(); });
    state.SetIterationTime(s);
    total += s;
    ++runs;
    w->Close();
  }
  if (parseSeconds.count(mb))
    state.counters["x_parse"] = total / static_cast<double>(runs) / parseSeconds[mb];
  state.counters["peak_per_byte"] = peak;
  state.counters["held_per_byte"] = held / size;

  // libxml2's DOM of the same file, in the same process.
  TrimHeap();
  const double before = HeapBytes();
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  const double dom = HeapBytes() - before;
  xmlFreeDoc(doc);
  state.counters["libxml2_dom_per_byte"] = dom / size;
  state.counters["x_libxml2_dom"] = held / dom;
}

void BM_Save(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  const std::filesystem::path copy = Folder() / ("save" + std::to_string(mb) + ".xhtml");
  std::filesystem::copy_file(Document(mb), copy, std::filesystem::copy_options::overwrite_existing);
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(copy.string()));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    w->SetAlteredFromFile(true);
    const double s = Timed([&] {
      if (!w->mSaveFile()) state.SkipWithError("the save failed");
    });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  if (parseSeconds.count(mb))
    state.counters["x_parse"] = total / static_cast<double>(runs) / parseSeconds[mb];
  w->Close();
}

void BM_Switch(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(Document(mb).string()));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = Timed([&] {
      w->FlipMode();
      w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().size()));
      w->sourceField->SetSelText(" ");
      if (!w->FlipMode()) state.SkipWithError("the source did not parse");
    });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  if (parseSeconds.count(mb))
    state.counters["x_parse"] = total / static_cast<double>(runs) / parseSeconds[mb];
  w->Doc().SetModified(false);
  w->Close();
}

void BM_TreeEdit(benchmark::State& state) {
  EnsureApp();
  const int mb = static_cast<int>(state.range(0));
  Settings::MaxXMLUndos = 5;
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(Document(mb).string()));
  w->Validator().SetAfterChange(true);
  // The parse baseline of the same document, in this run.
  const std::string text = ReadAll(Document(mb));
  MarkupNodeRef parsed = New<MarkupNode>();
  VerdictRef perr;
  const double parse = Timed([&] { parsed->Parse(Tessel(text), true, perr); });
  parsed->Dispose();
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    MarkupNodeRef list = New<MarkupNode>();
    VerdictRef err;
    list->Parse(Tessel("<!-- edit -->"), true, nullptr, err, nullptr);
    const Integer last = w->treeView->uBoundRows;
    w->treeView->SetSelected(last, true);
    const double s = Timed([&] { w->treeView->InsertXMLAtSelection(list); });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  // Snapshots that share their bytes hold them once; packed ones count as packed (the packs
  // under way are waited for).
  w->Doc().SettleHistory();
  state.counters["undo_bytes"] = static_cast<double>(w->Doc().HistoryBytes());
  state.counters["x_parse"] = total / static_cast<double>(runs) / parse;
  w->Doc().SetModified(false);
  w->Close();
}

BENCHMARK(BM_Parse)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Switch)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeEdit)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
