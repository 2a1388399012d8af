// The XML tree view on a parsed XHTML document of about 20 MB (27,500 sections of
// headings, paragraphs with inline markup and lists), offscreen, each figure against the
// same document's parse time measured in the same run (counter "x_parse"):
// - Parse: the document parsed into a tree (the baseline);
// - TopRows: the rows of a freshly shown document (only its top level is listed);
// - ExpandAll: every row listed, from the top level to everything open;
// - ScrollAndDraw: the fully open tree scrolled by a page and one screen drawn, with
//   attributes and single texts after the names;
// - DeleteReinsert1000: 1,000 selected sibling rows (with their open subtrees) deleted,
//   then the same nodes inserted back at their place.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <string>

#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"
#include "widgets/DocumentTreeView.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"

namespace {

void EnsureApp() {
  static Application* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_tree_view";
    static char* argv[] = {name, nullptr};
    auto* a = new Application(argc, argv);
    a->AddRef();
    EditorAppCore::DefaultColors();
    Settings::MainTextFont = "DejaVu Sans";
    Settings::MainTextSize = 11;
    Settings::TreeViewText = true;
    XML_Constants::CreateTheXmlTables();
    return a;
  }();
  (void)app;
}

constexpr int kSections = 27500;

const Tessel& Document() {
  static const Tessel doc = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Bench</title></head><body>\n";
    for (int i = 0; i < kSections; ++i) {
      const std::string n = std::to_string(i);
      s += "<div class=\"section\" id=\"s" + n + "\">\n<h2>Section " + n + "</h2>\n";
      for (int p = 0; p < 4; ++p)
        s += "<p class=\"text\">A paragraph of section " + n + " with <b>bold</b> and <a href=\"#s" + n +
             "\">a link</a>, &amp; some more words to fill "
             "the line as documents do.</p>\n";
      s += "<ul><li>one</li><li>two</li><li>three</li></ul>\n</div>\n";
    }
    s += "</body></html>\n";
    return Tessel(s.data(), static_cast<Integer>(s.size()));
  }();
  return doc;
}

MarkupNodeRef Parse() {
  auto root = New<MarkupNode>();
  VerdictRef err;
  root->Parse(Document(), false, err);
  return root;
}

// The mean parse time that BM_Parse measured (it runs first); 0 before it.
double measuredParse = 0;

// Seconds to parse the document: BM_Parse's mean, else the best of three parses.
double ParseSeconds() {
  if (measuredParse > 0) return measuredParse;
  static const double seconds = [] {
    EnsureApp();
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      MarkupNodeRef root = Parse();
      const auto t1 = std::chrono::steady_clock::now();
      root->Dispose();
      best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
  }();
  return seconds;
}

class BenchWindow : public Window {
 public:
  BenchWindow() : Window(kFrameDocument, 460, 600) {
    sb = Add(New<TreeListScrollBar>(), "sb", 444, 0, 16, 600);
    lb = Add(New<DocumentTreeView>(), "lb", 0, 0, 444, 600);
    lb->onMyScrollBar = [this] { return sb; };
  }
  Ref<TreeListScrollBar> sb;
  Ref<DocumentTreeView> lb;
};

Ref<BenchWindow> MakeWindow() {
  EnsureApp();
  Ref<BenchWindow> w = NewWindow<BenchWindow>();
  w->Show();
  while (w->lb->LockUpdate > 0) w->lb->VisualUnlock();
  return w;
}

// Sets the iteration's time and its ratio to the parse time.
void Report(benchmark::State& state, double seconds, double total, int64_t runs) {
  state.SetIterationTime(seconds);
  if (runs > 0) state.counters["x_parse"] = total / static_cast<double>(runs) / ParseSeconds();
}

template <class F>
double Timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Parse(benchmark::State& state) {
  EnsureApp();
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    MarkupNodeRef root;
    const double s = Timed([&] { root = Parse(); });
    total += s;
    ++runs;
    state.SetIterationTime(s);
    root->Dispose();
  }
  if (runs > 0) measuredParse = total / static_cast<double>(runs);
  state.counters["MB"] = static_cast<double>(Document().Length()) / 1e6;
}
BENCHMARK(BM_Parse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TopRows(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow();
  w->lb->UseRoot(Parse());
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = Timed([&] { w->lb->XMLInit(); });
    total += s;
    ++runs;
    Report(state, s, total, runs);
  }
  state.counters["rows"] = static_cast<double>(w->lb->ListCount());
  w->Close();
}
BENCHMARK(BM_TopRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExpandAll(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow();
  w->lb->UseRoot(Parse());
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    w->lb->XMLInit();
    const double s = Timed([&] { w->lb->ExpandSelRowFully(); });
    total += s;
    ++runs;
    Report(state, s, total, runs);
  }
  state.counters["rows"] = static_cast<double>(w->lb->ListCount());
  w->Close();
}
BENCHMARK(BM_ExpandAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollAndDraw(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow();
  DocumentTreeView& lb = *w->lb;
  lb.UseRoot(Parse());
  lb.ExpandSelRowFully();
  lb.SetScrollPos(lb.uBoundRows / 2);
  double total = 0;
  int64_t runs = 0;
  Integer step = lb.RowsInView();
  for (auto _ : state) {
    const double s = Timed([&] {
      lb.SetScrollPos(lb.ScrollPosition + step);
      lb.CustomRefresh();
    });
    step = -step;
    total += s;
    ++runs;
    Report(state, s, total, runs);
  }
  w->Close();
}
BENCHMARK(BM_ScrollAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_DeleteReinsert1000(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow();
  DocumentTreeView& lb = *w->lb;
  lb.UseRoot(Parse());
  lb.ExpandSelRowFully();
  // The body's row and its 1,000 sections from the 5,000th on.
  Integer body = -1;
  for (Integer r = 0; r <= lb.uBoundRows && body < 0; ++r)
    if (lb.Cell[r] == "body") body = r;
  const MarkupNodeRef bodyNode = Cast<MarkupNode>(lb.NodeOfRow(body));
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const Integer first = bodyNode->FindChildPos(bodyNode->XMLChild(5000));
    auto copies = New<MarkupNode>();
    lb.UnSelect();
    {
      TreeListLock lock(lb);
      for (Integer k = 0; k < 1000; ++k) {
        const NodeRef node = bodyNode->Child[first + k];
        copies->AppendAsMyChild(XmlText::CopyXML(node));
        lb.SetSelected(lb.GetRowOfXML(node), true);
      }
      lock.UnlockAndCallChange();
    }
    const double s = Timed([&] {
      lb.DeleteXMLSelected(true);
      lb.InsertXMLInRowAtCPos(body, first, copies);
    });
    total += s;
    ++runs;
    Report(state, s, total, runs);
  }
  state.counters["rows"] = static_cast<double>(lb.ListCount());
  w->Close();
}
BENCHMARK(BM_DeleteReinsert1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
