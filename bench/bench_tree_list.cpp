// The tree list beside a QTreeView over a QStandardItemModel holding the same tree, in
// the same run, offscreen:
// - ExpandAll: list every row of a tree of 1,000,000 nodes (100 x 100 x 99), from the
//   top-level rows to everything open;
// - ExpandCollapseWide: expand and collapse a node with 100,000 children;
// - DrawScreen: draw one screen of the open 1,000,000-row tree, scrolled to its middle;
// - SelectAllAndDraw: select every row of it and draw a screen;
// - ScrollAndDraw: scroll it by a page with the wheel or the scroll bar and draw.
// Each Arbolet figure is to be read against the Qt figure of the same name.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"
#include "widgets/TreeListView.h"

namespace {

void EnsureApp() {
  static Application* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_tree_list";
    static char* argv[] = {name, nullptr};
    auto* a = new Application(argc, argv);
    a->AddRef();
    EditorAppCore::DefaultColors();
    Settings::MainTextFont = "DejaVu Sans";
    Settings::MainTextSize = 11;
    return a;
  }();
  (void)app;
}

// A tree as flat arrays: node 0 is the invisible root; children of n are
// first[n] .. first[n] + count[n] - 1 (nodes are numbered level by level).
struct Model {
  std::vector<Integer> first, count, size;  // size: the node and all its descendants
  std::vector<String> name;

  // Levels of fan-out below the root, e.g. {100, 100, 99}.
  explicit Model(const std::vector<Integer>& fanOut) {
    first.push_back(1);
    count.push_back(fanOut.empty() ? 0 : fanOut[0]);
    name.push_back("root");
    std::vector<Integer> level{0};
    for (size_t depth = 0; depth < fanOut.size(); ++depth) {
      std::vector<Integer> next;
      for (Integer parent : level) {
        first[parent] = static_cast<Integer>(name.size());
        count[parent] = fanOut[depth];
        for (Integer k = 0; k < fanOut[depth]; ++k) {
          const Integer id = static_cast<Integer>(name.size());
          name.push_back("element " + std::to_string(id) + " class=\"row\"");
          first.push_back(0);
          count.push_back(0);
          next.push_back(id);
        }
      }
      level.swap(next);
    }
    size.assign(name.size(), 1);
    for (Integer n = static_cast<Integer>(name.size()) - 1; n > 0; --n) {
      for (Integer k = 0; k < count[n]; ++k) size[n] += size[first[n] + k];
    }
  }
  Integer Nodes() const { return static_cast<Integer>(name.size()) - 1; }
};

// A node of the model as the list's rows carry it, as the XML tree view's rows do; its
// number in the model is kept as its source number.
Ref<Node> BenchNode(Integer i) {
  Ref<Node> node = New<ParentNode>();
  node->SetSourceNumber(static_cast<std::uint32_t>(i));
  return node;
}

// The list's owner: lists a node's children when it is expanded.
class BenchList : public TreeListView {
 public:
  const Model* model = nullptr;
  std::vector<Ref<Node>>* objects = nullptr;
  bool expandAll = false;

  Integer NodeOf(Integer row) { return static_cast<Integer>(RowTag[row]->SourceNumber()); }
  void AddNode(Integer at, Integer node, Integer depth) {
    InsertRowOrFolder(at, model->name[node], model->count[node] > 0);
    const Integer row = at > uBoundRows - 1 || at < 0 ? uBoundRows : at;
    RowDepth[row] = depth;
    RowTag[row] = (*objects)[node];
  }
  void Event_ExpandRow(Integer row) override {
    const Integer node = NodeOf(row);
    Integer at = row + 1;
    const Integer depth = RowDepth[row] + 1;
    for (Integer k = 0; k < model->count[node]; ++k) AddNode(at++, model->first[node] + k, depth);
    if (!expandAll) return;
    for (Integer r = row + 1; r < at;) {
      const Integer kid = NodeOf(r);
      if (model->count[kid] > 0) SetExpanded(r, true);
      at += model->size[kid] - 1;
      r += model->size[kid];
    }
  }
  void FillTopLevel() {
    TreeListLock lock(*this);
    DeleteAllRows();
    for (Integer k = 0; k < model->count[0]; ++k) AddNode(-1, model->first[0] + k, 0);
    lock.Unlock();
  }
};

class BenchWindow : public Window {
 public:
  BenchWindow() : Window(kFrameDocument, 460, 600) {
    sb = Add(New<TreeListScrollBar>(), "sb", 444, 0, 16, 600);
    lb = Add(New<BenchList>(), "lb", 0, 0, 444, 600);
    lb->onMyScrollBar = [this] { return sb; };
  }
  Ref<TreeListScrollBar> sb;
  Ref<BenchList> lb;
};

const Model& BigModel() {
  static Model m({100, 100, 99});
  return m;
}
const Model& WideModel() {
  static Model m({3, 100000});
  return m;
}
std::vector<Ref<Node>>& ObjectsOf(const Model& m) {
  static std::map<const Model*, std::vector<Ref<Node>>> all;
  std::vector<Ref<Node>>& v = all[&m];
  if (v.empty())
    for (Integer i = 0; i <= m.Nodes(); ++i) v.push_back(BenchNode(i));
  return v;
}

Ref<BenchWindow> MakeWindow(const Model& model) {
  EnsureApp();
  Ref<BenchWindow> w = NewWindow<BenchWindow>();
  w->Show();
  w->lb->model = &model;
  w->lb->objects = &ObjectsOf(model);
  w->lb->VisualUnlock();  // the list's opening lock
  w->lb->FillTopLevel();
  return w;
}

void ExpandEverything(BenchList& lb) {
  TreeListLock lock(lb);
  lb.expandAll = true;
  for (Integer r = 0; r <= lb.uBoundRows; r += 1 + lb.RowProgenyCount(r)) lb.SetExpanded(r, true);
  lb.expandAll = false;
  lock.Unlock();
  lb.TryCallExpansionChange();
}

// ---- The Qt side ----

void AddItems(const Model& m, Integer node, QStandardItem* parent) {
  for (Integer k = 0; k < m.count[node]; ++k) {
    const Integer kid = m.first[node] + k;
    auto* item = new QStandardItem(QString::fromStdString(m.name[kid]));
    item->setEditable(false);
    parent->appendRow(item);
    AddItems(m, kid, item);
  }
}

struct QtSide {
  QStandardItemModel model;
  QTreeView view;
  explicit QtSide(const Model& m) {
    EnsureApp();
    AddItems(m, 0, model.invisibleRootItem());
    view.setModel(&model);
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.resize(460, 600);
    view.show();
    QApplication::processEvents();
  }
  // Makes the view lay its rows out now (it does so lazily, before the next paint).
  void Layout() {
    const QModelIndex last = model.index(model.rowCount() - 1, 0);
    benchmark::DoNotOptimize(view.visualRect(last));
    benchmark::DoNotOptimize(view.indexAt(QPoint(5, 300)));
  }
  void Draw(QImage& image) { view.viewport()->render(&image); }
};

QtSide& BigQt() {
  static QtSide* q = new QtSide(BigModel());
  return *q;
}
QtSide& WideQt() {
  static QtSide* q = new QtSide(WideModel());
  return *q;
}

// ---- Benchmarks ----

void BM_Arbolet_ExpandAll(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow(BigModel());
  for (auto _ : state) {
    ExpandEverything(*w->lb);
    state.PauseTiming();
    if (w->lb->ListCount() != BigModel().Nodes()) state.SkipWithError("rows missing");
    w->lb->FillTopLevel();
    state.ResumeTiming();
  }
  state.counters["rows"] = BigModel().Nodes();
  w->Close();
}

void BM_Qt_ExpandAll(benchmark::State& state) {
  QtSide& q = BigQt();
  for (auto _ : state) {
    q.view.expandAll();
    q.Layout();
    state.PauseTiming();
    q.view.collapseAll();
    q.Layout();
    state.ResumeTiming();
  }
  state.counters["rows"] = BigModel().Nodes();
}

void BM_Arbolet_ExpandCollapseWide(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow(WideModel());
  for (auto _ : state) {
    w->lb->SetExpanded(1, true);
    w->lb->CustomRefresh();
    w->lb->SetExpanded(1, false);
    w->lb->CustomRefresh();
  }
  w->Close();
}

void BM_Qt_ExpandCollapseWide(benchmark::State& state) {
  QtSide& q = WideQt();
  const QModelIndex node = q.model.index(1, 0);
  QImage image(q.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    q.view.expand(node);
    q.Layout();
    q.Draw(image);
    q.view.collapse(node);
    q.Layout();
    q.Draw(image);
  }
}

void BM_Arbolet_DrawScreen(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow(BigModel());
  ExpandEverything(*w->lb);
  w->lb->SetScrollPos(w->lb->ListCount() / 2);
  for (auto _ : state) w->lb->CustomRefresh();
  w->Close();
}

void BM_Qt_DrawScreen(benchmark::State& state) {
  QtSide& q = BigQt();
  q.view.expandAll();
  q.Layout();
  q.view.verticalScrollBar()->setValue(q.view.verticalScrollBar()->maximum() / 2);
  QImage image(q.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) q.Draw(image);
  q.view.collapseAll();
}

void BM_Arbolet_SelectAllAndDraw(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow(BigModel());
  ExpandEverything(*w->lb);
  for (auto _ : state) {
    w->lb->SetAllSelected(true);
    w->lb->CustomRefresh();
    state.PauseTiming();
    w->lb->SetAllSelected(false);
    state.ResumeTiming();
  }
  w->Close();
}

void BM_Qt_SelectAllAndDraw(benchmark::State& state) {
  QtSide& q = BigQt();
  q.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  q.view.expandAll();
  q.Layout();
  QImage image(q.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    q.view.selectAll();
    q.Draw(image);
    state.PauseTiming();
    q.view.clearSelection();
    state.ResumeTiming();
  }
  q.view.collapseAll();
}

void BM_Arbolet_ScrollAndDraw(benchmark::State& state) {
  Ref<BenchWindow> w = MakeWindow(BigModel());
  ExpandEverything(*w->lb);
  w->lb->SetAllSelected(true);
  Integer page = w->lb->RowsInView();
  for (auto _ : state) {
    // The wheel redraws the list when the first row changes.
    w->lb->Event_MouseWheel(10, 10, 0, page);
    if (w->lb->ScrollPosition == w->lb->MaxScroll() || w->lb->ScrollPosition == 0) page = -page;
  }
  w->Close();
}

void BM_Qt_ScrollAndDraw(benchmark::State& state) {
  QtSide& q = BigQt();
  q.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  q.view.expandAll();
  q.Layout();
  QImage image(q.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = q.view.verticalScrollBar();
  Integer page = bar->pageStep();
  for (auto _ : state) {
    bar->setValue(bar->value() + page);
    q.Draw(image);
    if (bar->value() == bar->maximum() || bar->value() == 0) page = -page;
  }
  q.view.collapseAll();
}

}  // namespace

BENCHMARK(BM_Arbolet_ExpandAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Qt_ExpandAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Arbolet_ExpandCollapseWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_ExpandCollapseWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arbolet_DrawScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qt_DrawScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Arbolet_SelectAllAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_SelectAllAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arbolet_ScrollAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qt_ScrollAndDraw)->Unit(benchmark::kMicrosecond);
