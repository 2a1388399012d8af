// What comes again on a large page: the validation's own CPU when a validation follows another
// (the run after each tree change with Validate After Change, Validate run again), the memory
// the program holds afterwards, and Undo and Redo after many changes. A real document window,
// offscreen, on a generated XHTML page of N MB that names a DTD beside it (valid).
//
// The file (and BenchDocumentWindow.h) builds against an older checkout too (it uses only window
// calls both have), so that bench/runs_again_beside.sh can run the same figures of the previous
// build beside this one's.
//
// - Jobs/N/0: six Duplicates of a paragraph in the tree with Validate After Change, each run to
//   its verdict before the next; Jobs/N/1: Validate (Ctrl+R) six times over (CHANGES in the
//   environment sets how many). "job_cpu_ms" and "job_cpu_worst_ms": the CPU time of the
//   validation's worker threads per run, to its verdict and what the worker puts away after it
//   (the process's but the main thread's and the undo packer's); "put_away_ms" and
//   "put_away_worst_ms", the part of it after the verdict was delivered (a build that puts the
//   tree away before its verdict shows none); "rss_verdict_mb": resident right after the last
//   verdict; "rss_settled_mb": once its worker has put away what it left; "rss_idle_mb":
//   resident once the program has been idle for kIdle.
// - Switch/N: CHANGES times a Duplicate in the tree (no validation), then the switch to the
//   source view: "switch_cpu_ms"/"switch_cpu_worst_ms", the main thread's CPU time from Ctrl+U
//   until the window has painted; then back to the tree (the text unedited).
// - Typing/N: the page in the source view with Validate After Change; 15 bursts of four keys,
//   each followed by the typing pause's validation run to its verdict; "job_cpu_ms" as above,
//   "rss_verdict_mb" and "rss_idle_mb" after the last.
// - UndoRedo/N: 20 Duplicates in the tree (no validation), then Undo as far as it goes and
//   Redo back: "undo_ms"/"redo_ms" (and "_worst_ms"), the time of each step until the window
//   has painted, "undo_cpu_ms"/"redo_cpu_ms" the main thread's CPU in it, "steps" how many
//   Undos there were (the undo memory budget sets it).
// - FirstUndo/N: the page opened and left to rest, one Duplicate in the tree, then Edit > Undo:
//   "steps" the Undos the first change leaves (1: it can be taken back), "undo_ms" the Undo's
//   time until the window has painted; "rss_open_mb" resident once the page rests after the
//   open, "rss_change_mb" once idle after the change, "rss_undo_mb" once idle after the Undo.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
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
#include "widgets/SourceField.h"

namespace {

// How long the program is left idle before "rss_idle_mb" is read: past the time a validation's
// worker waits for another job before it gives back the memory kept for it.
constexpr std::chrono::seconds kIdle{7};

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double WorstOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
void Spread(benchmark::State& state, const std::string& name, const std::vector<double>& ms) {
  state.counters[name + "_ms"] = MedianOf(ms);
  state.counters[name + "_worst_ms"] = WorstOf(ms);
}

// The program's own home and run-time folder (so that nothing reaches a copy already running),
// then the application.
void EnsureApp() {
  static const bool once = [] {
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR"}) {
      const std::filesystem::path folder = benchmeasure::Folder() / name;
      std::filesystem::create_directories(folder);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
      setenv(name, folder.c_str(), 1);
    }
    benchmeasure::EnsureApp();
    Settings::MaxXMLUndos = Settings::NewFileValue<Integer>("maxundos");
    return true;
  }();
  (void)once;
}

// How many changes (or validations) a case makes: CHANGES in the environment, else 6.
int Changes() {
  const char* text = std::getenv("CHANGES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 6;
}

using benchwindow::CloseUnsaved;
using benchwindow::SelectParagraph;
using benchwindow::TypeKey;

const std::filesystem::path& Page(int megabytes) { return benchwindow::ValidPage(megabytes); }
void Settle(const Ref<DocumentWindow>& w) { benchwindow::Paint(w); }

double MainCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time of the process's threads named name (the document's "packer"), from their
// scheduler figures; ended ones left out.
double NamedThreadsCpuSeconds(const std::string& name) {
  double sum = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::string comm;
    std::getline(std::ifstream(task + "/comm"), comm);
    if (comm != name) continue;
    double ns = 0;
    std::ifstream(task + "/schedstat") >> ns;
    sum += ns * 1e-9;
  }
  closedir(dir);
  return sum;
}

// The CPU time of the validation's workers: the whole process's (ended threads included) but
// the main thread's and the undo packer's. Older builds name no worker thread, so they are not
// looked up by name; the few other threads (the toolkit's) sleep throughout.
double JobCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime) - MainCpuSeconds() - NamedThreadsCpuSeconds("packer");
}

double RssMb() { return static_cast<double>(benchmeasure::ReadStatus("VmRSS:")) / 1e6; }

// The resident size once the program has been idle for kIdle, its event loop turning.
double IdleRssMb() {
  const auto until = std::chrono::steady_clock::now() + kIdle;
  while (std::chrono::steady_clock::now() < until) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return RssMb();
}

Ref<DocumentWindow> OpenInTree(benchmark::State& state, bool validate) {
  EnsureApp();
  benchmeasure::TrimHeap();
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(Page(static_cast<int>(state.range(0))).string()));
  Settle(w);
  w->Validator().SetAfterChange(validate);
  if (!w->ModeIsXML || !SelectParagraph(w)) {
    state.SkipWithError("the page did not open in the tree");
    return nullptr;
  }
  return w;
}

// The job's CPU time per run (milliseconds) as the iteration's time, with its spread, and the
// memory at the last verdict and once idle.
void ReportJobRuns(benchmark::State& state, const std::vector<double>& cpu) {
  state.SetIterationTime(MedianOf(cpu) / 1e3);
  Spread(state, "job_cpu", cpu);
  state.counters["rss_verdict_mb"] = RssMb();
  state.counters["rss_idle_mb"] = IdleRssMb();
}

void BM_Jobs(benchmark::State& state) {
  const bool again = state.range(1) != 0;
  for (auto _ : state) {
    Ref<DocumentWindow> w = OpenInTree(state, !again);
    if (!w) break;
    std::vector<double> cpu, putAway;
    double rssVerdict = 0;
    for (int run = 0; run < Changes(); ++run) {
      const double before = JobCpuSeconds();
      if (again) {
        w->Validator().Validate(true);
      } else {
        w->mDuplicateSelectedXML();
        Settle(w);
      }
      w->Validator().Finish();
      Settle(w);
      rssVerdict = RssMb();
      const double verdict = JobCpuSeconds();
      ValidationJobs::Settle();
      const double settled = JobCpuSeconds();
      putAway.push_back((settled - verdict) * 1e3);
      cpu.push_back((settled - before) * 1e3);
      if (!again) SelectParagraph(w);
    }
    state.SetIterationTime(MedianOf(cpu) / 1e3);
    Spread(state, "job_cpu", cpu);
    Spread(state, "put_away", putAway);
    state.counters["rss_verdict_mb"] = rssVerdict;
    state.counters["rss_settled_mb"] = RssMb();
    state.counters["rss_idle_mb"] = IdleRssMb();
    CloseUnsaved(w);
  }
}

void BM_Switch(benchmark::State& state) {
  for (auto _ : state) {
    Ref<DocumentWindow> w = OpenInTree(state, false);
    if (!w) break;
    std::vector<double> cpu;
    for (int change = 0; change < Changes(); ++change) {
      w->mDuplicateSelectedXML();
      Settle(w);
      const double before = MainCpuSeconds();
      w->FlipMode();
      Settle(w);
      cpu.push_back((MainCpuSeconds() - before) * 1e3);
      w->FlipMode();
      Settle(w);
      SelectParagraph(w);
    }
    state.SetIterationTime(MedianOf(cpu) / 1e3);
    Spread(state, "switch_cpu", cpu);
    CloseUnsaved(w);
  }
}

void BM_Typing(benchmark::State& state) {
  EnsureApp();
  for (auto _ : state) {
    benchmeasure::TrimHeap();
    Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(Page(static_cast<int>(state.range(0))).string()));
    Settle(w);
    w->Validator().SetAfterChange(true);
    if (w->ModeIsXML) w->FlipMode();
    Settle(w);
    w->sourceField->SetSelStart(w->sourceField->Length() / 2);
    Settle(w);
    std::vector<double> cpu;
    for (int burst = 0; burst < 15; ++burst) {
      for (int k = 0; k < 4; ++k) TypeKey(w, static_cast<char>('a' + (burst + k) % 26));
      const double before = JobCpuSeconds();
      // The typing pause's run, at once.
      w->Validator().TypingPaused(false);
      w->Validator().Finish();
      Settle(w);
      cpu.push_back((JobCpuSeconds() - before) * 1e3);
    }
    ReportJobRuns(state, cpu);
    CloseUnsaved(w);
  }
}

void BM_UndoRedo(benchmark::State& state) {
  for (auto _ : state) {
    Ref<DocumentWindow> w = OpenInTree(state, false);
    if (!w) break;
    for (int change = 0; change < 20; ++change) {
      w->mDuplicateSelectedXML();
      Settle(w);
      SelectParagraph(w);
    }
    // The packs of the states left behind have ended, as they have a moment after a change.
    IdleRssMb();
    std::vector<double> undo, undoCpu, redo, redoCpu;
    for (auto* steps : {&undo, &redo}) {
      for (;;) {
        const bool back = steps == &undo;
        const Integer from = w->Doc().Position();
        if ((back ? w->Doc().UndoIndex() : w->Doc().RedoIndex()) < 0) break;
        const double cpu = MainCpuSeconds();
        const double t = benchmeasure::Timed([&] {
          back ? w->_EditUndo_Action() : w->_EditRedo_Action();
          Settle(w);
        });
        if (w->Doc().Position() == from) break;
        steps->push_back(t * 1e3);
        (back ? undoCpu : redoCpu).push_back((MainCpuSeconds() - cpu) * 1e3);
      }
    }
    state.SetIterationTime(MedianOf(redo) / 1e3);
    Spread(state, "undo", undo);
    Spread(state, "undo_cpu", undoCpu);
    Spread(state, "redo", redo);
    Spread(state, "redo_cpu", redoCpu);
    state.counters["steps"] = static_cast<double>(undo.size());
    CloseUnsaved(w);
  }
}

void BM_FirstUndo(benchmark::State& state) {
  for (auto _ : state) {
    Ref<DocumentWindow> w = OpenInTree(state, false);
    if (!w) break;
    state.counters["rss_open_mb"] = IdleRssMb();
    w->mDuplicateSelectedXML();
    Settle(w);
    state.counters["rss_change_mb"] = IdleRssMb();
    const bool undoable = w->Doc().UndoIndex() >= 0;
    state.counters["steps"] = undoable ? 1 : 0;
    double undo = 0;
    if (undoable) {
      undo = benchmeasure::Timed([&] {
        w->_EditUndo_Action();
        Settle(w);
      });
      if (w->Doc().Modified()) state.SkipWithError("the Undo did not bring the file back");
    }
    state.counters["undo_ms"] = undo * 1e3;
    state.counters["rss_undo_mb"] = IdleRssMb();
    state.SetIterationTime(undo);
    CloseUnsaved(w);
  }
}

BENCHMARK(BM_Jobs)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({200, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Switch)->Arg(10)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Typing)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoRedo)->Arg(20)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstUndo)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
