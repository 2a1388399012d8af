// Changes of a large page in the tree view, as a person makes them: a real document window,
// offscreen, on a generated XHTML page of N MB that names a DTD beside it (valid, so that no
// message window comes); six times a paragraph is duplicated (Duplicate, its undo snapshot
// and, with V 1, the run of Validate After Change) and Down is pressed at once (posted to the
// tree as the keyboard would):
// - Changes/N/V: "change_ms"/"change_worst_ms", the main thread's time from the Duplicate
//   until the window has painted the duplicate, "change_cpu_ms"/"change_cpu_worst_ms" the main
//   thread's CPU time in it; "key_ms"/"key_worst_ms", the wait of the Down
//   posted right after it, until it has moved the selection; "idle_ms", the time until the run's
//   verdict is in (the change alone without V); "rss_open_mb", the resident size with the page
//   open, "rss_six_mb" after the six changes (their runs and packs ended; nothing trimmed),
//   "x_open" their ratio, and "peak_mb" the resident peak meanwhile.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchDocumentWindow.h"
#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "editor/DocumentWindow.h"
#include "platform/runtime/FileRef.h"
#include "services/Settings.h"
#include "services/SettingsTable.h"
#include "validation/ValidationJob.h"

namespace {

using namespace benchmeasure;

const std::filesystem::path& Page(int megabytes) { return benchwindow::ValidPage(megabytes); }

void EnsureApp() {
  benchmeasure::EnsureApp();
  // The tree's undo as the program has it by default: its snapshots are part of the change.
  Settings::MaxXMLUndos = Settings::NewFileValue<Integer>("maxundos");
}

// The CPU time of the calling thread: the main thread's busy time, whatever else the machine runs.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Integer SelectedRow(const Ref<DocumentWindow>& w) {
  for (Integer row = 0; row <= w->treeView->uBoundRows; ++row)
    if (w->treeView->RowSelected(row)) return row;
  return -1;
}

using benchwindow::SelectParagraph;

void BM_Changes(benchmark::State& state) {
  EnsureApp();
  const bool validate = state.range(1) != 0;
  const std::filesystem::path& path = Page(static_cast<int>(state.range(0)));
  std::vector<double> changes, changesCpu, keys, idle;
  double rssOpen = 0, rssSix = 0, peak = 0;
  for (auto _ : state) {
    TrimHeap();
    Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(path.string()));
    Settle(w);
    w->Validator().SetAfterChange(validate);
    if (!w->ModeIsXML || !SelectParagraph(w)) {
      state.SkipWithError("the page did not open in the tree");
      break;
    }
    // The window in front, its tree taking the keys.
    w->Show();
    w->Widget()->raise();
    w->Widget()->activateWindow();
    QApplication::setActiveWindow(w->Widget());
    w->treeView->SetFocus();
    Settle(w);
    QWidget* tree = QApplication::focusWidget() ? QApplication::focusWidget() : w->treeView->Widget();
    const long open = ReadStatus("VmRSS:");
    ResetPeak();
    for (int change = 0; change < 6; ++change) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = ThreadCpuSeconds();
      changes.push_back(Timed([&] {
        w->mDuplicateSelectedXML();
        Settle(w);
      }) * 1e3);
      changesCpu.push_back((ThreadCpuSeconds() - cpu) * 1e3);
      // Down, pressed as soon as the duplicate shows; it has acted once the selected row moved.
      const Integer row = SelectedRow(w);
      const auto posted = std::chrono::steady_clock::now();
      QApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
      QApplication::postEvent(tree, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
      const auto limit = posted + std::chrono::seconds(60);
      auto moved = posted;
      for (;;) {
        QApplication::processEvents();
        moved = std::chrono::steady_clock::now();
        if (!w->treeView->RowSelected(row) || moved > limit) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      keys.push_back(std::chrono::duration<double, std::milli>(moved - posted).count());
      w->Validator().Finish();
      Settle(w);
      idle.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      SelectParagraph(w);
    }
    // The snapshots left are packed on a thread of their own, within a moment of each change;
    // the last run's tree is put away on its worker once its verdict is in.
    w->Doc().SettleHistory();
    ValidationJobs::Settle();
    QApplication::processEvents();
    rssOpen = static_cast<double>(open) / 1e6;
    rssSix = static_cast<double>(ReadStatus("VmRSS:")) / 1e6;
    peak = static_cast<double>(ReadStatus("VmHWM:")) / 1e6;
    state.SetIterationTime(Median(changes) / 1e3);
    benchwindow::CloseUnsaved(w);
  }
  SetSpread(state, "change", changes);
  SetSpread(state, "change_cpu", changesCpu);
  SetSpread(state, "key", keys);
  state.counters["idle_ms"] = Median(idle);
  state.counters["rss_open_mb"] = rssOpen;
  state.counters["rss_six_mb"] = rssSix;
  state.counters["x_open"] = rssOpen > 0 ? rssSix / rssOpen : 0;
  state.counters["peak_mb"] = peak;
}

// The 5 MB page: the same changes small enough to count the main thread's instructions under
// valgrind --tool=callgrind --separate-threads=yes, which no load changes.
BENCHMARK(BM_Changes)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
