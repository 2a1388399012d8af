// The property viewer on an element whose attribute holds a picture carried as a data: URL
// of N MB, offscreen, in a document window:
// - Select/N: the element's tree row selected alone (from its parent's row), until the viewer
//   has loaded the element;
// - Copy/N: one copy of the value in memory, the baseline measured in the same run; "x_copy"
//   is the selection's time over it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "services/ViewerLink.h"
#include "platform/runtime/FileRef.h"
#include "editor/DocumentWindow.h"
#include "ui/properties/PropertyViewerInstall.h"

namespace {

using namespace benchmeasure;

std::string Value(int megabytes) {
  return "data:image/svg+xml," + std::string(static_cast<std::size_t>(megabytes) * 1024 * 1024, 'a');
}

std::filesystem::path Page(int megabytes) {
  const std::filesystem::path path = Folder() / ("pic" + std::to_string(megabytes) + ".xml");
  if (!std::filesystem::exists(path))
    std::ofstream(path, std::ios::binary) << "<doc><img src=\"" << Value(megabytes) << "\"/></doc>";
  return path;
}

Integer RowOf(const Ref<DocumentWindow>& w, const std::string& name) {
  for (Integer row = 0; row <= w->treeView->uBoundRows; ++row)
    if (const NodeRef node = w->treeView->NodeOfRow(row); node && node->Text.ToString() == name) return row;
  return -1;
}

void SelectOnly(const Ref<DocumentWindow>& w, Integer row) {
  for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
  w->treeView->SetSelected(row, true);
}

std::map<int, double> copySeconds;

void BM_Copy(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  const std::string value = Value(mb);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    std::string copy;
    const double s = Timed([&] { copy = value; });
    benchmark::DoNotOptimize(copy.data());
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  copySeconds[mb] = total / static_cast<double>(runs);
}

void BM_Select(benchmark::State& state) {
  EnsureApp();
  InstallPropertyViewer();
  const Ref<Window> viewer = ViewerLink::PropertyViewer();
  viewer->Show();
  const int mb = static_cast<int>(state.range(0));
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(Page(mb).string()));
  w->treeView->SetExpanded(RowOf(w, "doc"), true);
  const Integer parent = RowOf(w, "doc");
  const Integer img = RowOf(w, "img");
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    SelectOnly(w, parent);
    QApplication::processEvents();
    const double s = Timed([&] {
      SelectOnly(w, img);
      QApplication::processEvents();
    });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  if (copySeconds.count(mb)) state.counters["x_copy"] = total / static_cast<double>(runs) / copySeconds[mb];
  w->Close();
}

}  // namespace

BENCHMARK(BM_Copy)->Arg(5)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Select)->Arg(5)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
