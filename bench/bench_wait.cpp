// Where a person waits on a large document: a real document window, offscreen, on generated
// XHTML pages of 1, 10 and 50 MB (and a one-line page for the long-line case):
// - Open/N: the file opened into a new window until its first paint; "rss_mb", the resident
//   size the open window adds;
// - ToSource/N: the tree (the window resized while it shows) switched to the source view,
//   until the view has painted; "peak_mb", the rise of the peak resident size during the
//   switch, and "held_mb", the heap the source view holds;
// - ToTree/N: the source (edited, so that it is parsed) switched back to the tree, with its
//   ratio to a parse of the same text in this run ("x_parse");
// - Key/N: one typed character in the source view, its events handled and the window
//   painted: the median ("median_ms") and the worst ("worst_ms") of KEYS keys (100 unless
//   the environment says otherwise);
// - KeyValidate/N: the same with validation after each change on (the program's default
//   period of one second: the run itself comes after a pause, not in the key);
// - Pauses/N/V: a person's typing on page N, with validation after each change (V 1) or
//   without: bursts of four keys into the middle of the text, each followed by a pause of
//   0.6 to 1.5 s. The pause is not slept: the work it brings is run at once (the typing
//   pause's snapshot, and with V the validation run when the pause reaches its period), and
//   "idle_ms" (median) and "idle_worst_ms" time it until the program is idle again.
//   "key_ms"/"key_worst_ms" time the first key after each pause; "key_in_run_ms"/"..._worst"
//   the wait of a key pressed as the validation run starts (queued before it: handled while
//   the run's job works on its own thread); "stretch_ms"/"stretch_worst_ms" the time the run
//   kept the event loop waiting (starting its job), the longest wait of a key pressed at any
//   moment of it; "rss_open_mb" and "rss_typed_mb"
//   are the resident size with the source shown, before and after the typing (the heap's
//   free blocks given back first); "idle_run_ms"/"..._worst", the time to idle of the pauses
//   that brought a validation run alone;
// - Batch/F/R: F small documents of a folder validated by the batch window (R 1: with a report
//   file chosen), from its button to the end of the run, the event loop turning as in the
//   program; "x_bare", its ratio to the same run of the validator without a window, and
//   "x_line", to the command line's work for the same files (each read and judged);
// - Rest/N/V: page N in the source view after one typed key (V 1: with Validate After Change),
//   the window active and the field focused, left alone for 3 s (the typing pause's work, and
//   the verdict) and then measured over REST_S
//   seconds (3 unless the environment says otherwise) with the event loop turning: "cpu_ms_per_s", the GUI thread's CPU time a second (the caret's
//   blinking and timers); "paints_per_s", the field's viewport paint events a second;
// - LongLine/N: a page of N hundred KB on one line opened as source text and painted, then
//   one key typed in the middle of the line.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchDocumentWindow.h"
#include "BenchMeasure.h"
#include "BenchWindowApp.h"
#include "services/Settings.h"
#include "services/SettingsTable.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/SmallBlocks.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "editor/DocumentWindow.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidatorThread.h"
#include "validation/BatchValidateWindow.h"
#include "xml/XML_Constants.h"

namespace {

using benchmeasure::Folder;

void EnsureApp() {
  benchmeasure::EnsureApp();
  Settings::TreeViewKeepSelection = true;
  Settings::SourceValPeriod = Settings::NewFileValue<Integer>("sourceValPeriod");
  // The tree's undo as the program has it by default: its snapshots are part of the wait.
  Settings::MaxXMLUndos = Settings::NewFileValue<Integer>("maxundos");
}

const std::filesystem::path& Page(int megabytes) { return benchmeasure::XhtmlPage(Folder(), megabytes); }

// About hundredKB hundred KB of unclosed <a> on one line: not well-formed, so it opens as text.
const std::filesystem::path& LongLinePage(int hundredKB) {
  static std::map<int, std::filesystem::path> made;
  auto it = made.find(hundredKB);
  if (it != made.end()) return it->second;
  const std::filesystem::path path = Folder() / ("line" + std::to_string(hundredKB) + ".xml");
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < hundredKB * 100000 / 3; ++i) out << "<a>";
  return made.emplace(hundredKB, path).first->second;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using namespace benchmeasure;

Ref<DocumentWindow> OpenPage(const std::filesystem::path& path) {
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(New<FileRef>(path.string()));
  Settle(w);
  return w;
}

using benchwindow::TypeKey;
void Close(const Ref<DocumentWindow>& w) { benchwindow::CloseUnsaved(w); }

int Keys() {
  const char* env = std::getenv("KEYS");
  return env ? std::max(1, std::atoi(env)) : 100;
}

void BM_Open(benchmark::State& state) {
  EnsureApp();
  const std::filesystem::path& path = Page(static_cast<int>(state.range(0)));
  TrimHeap();
  const long before = ReadStatus("VmRSS:");
  Ref<DocumentWindow> measured = OpenPage(path);
  state.counters["rss_mb"] = static_cast<double>(ReadStatus("VmRSS:") - before) / 1e6;
  Close(measured);
  measured = nullptr;
  for (auto _ : state) {
    Ref<DocumentWindow> w;
    state.SetIterationTime(Timed([&] { w = OpenPage(path); }));
    Close(w);
  }
}

// Counts the paints of a widget.
class PaintCount : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

void BM_ToSource(benchmark::State& state) {
  EnsureApp();
  Ref<DocumentWindow> w = OpenPage(Page(static_cast<int>(state.range(0))));
  QWidget* view = qobject_cast<QAbstractScrollArea*>(w->sourceField->Widget())->viewport();
  double peak = 0, held = 0;
  int width = w->Widget()->width();
  for (auto _ : state) {
    // The window resized while the tree shows, as a person or the window manager does.
    width += width % 2 ? 31 : -29;
    w->Widget()->resize(width, w->Widget()->height());
    Settle(w);
    TrimHeap();
    const double heap = HeapBytes();
    const long rss = ReadStatus("VmRSS:");
    ResetPeak();
    PaintCount painted;
    view->installEventFilter(&painted);
    state.SetIterationTime(Timed([&] {
      w->FlipMode();
      Settle(w);
    }));
    view->removeEventFilter(&painted);
    peak = static_cast<double>(ReadStatus("VmHWM:") - rss) / 1e6;
    held = (HeapBytes() - heap) / 1e6;
    w->FlipMode();  // back, unedited: nothing to parse
    Settle(w);
  }
  state.counters["peak_mb"] = peak;
  state.counters["held_mb"] = held;
  Close(w);
}

void BM_ToTree(benchmark::State& state) {
  EnsureApp();
  const std::filesystem::path& path = Page(static_cast<int>(state.range(0)));
  Ref<DocumentWindow> w = OpenPage(path);
  const std::string text = ReadAll(path);
  double parse = 0, total = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w->FlipMode();
    w->sourceField->SetSelStart(w->sourceField->Length());
    w->sourceField->SetSelText(" ");
    Settle(w);
    MarkupNodeRef parsed = New<MarkupNode>();
    VerdictRef perr;
    parse += Timed([&] { parsed->Parse(Tessel(text), true, perr); });
    parsed->Dispose();
    state.ResumeTiming();
    const double s = Timed([&] {
      if (!w->FlipMode()) state.SkipWithError("the source did not parse");
      Settle(w);
    });
    state.SetIterationTime(s);
    total += s;
    ++runs;
  }
  state.counters["x_parse"] = total / parse;
  Close(w);
}

// Page N opened and shown as source text, with the insertion point in the middle of the text,
// as a person editing would have it.
Ref<DocumentWindow> OpenAsSource(int megabytes, bool validate) {
  EnsureApp();
  Ref<DocumentWindow> w = OpenPage(Page(megabytes));
  w->Validator().SetAfterChange(validate);
  w->FlipMode();
  Settle(w);
  w->sourceField->SetSelStart(w->sourceField->Length() / 2);
  Settle(w);
  return w;
}

void TypeKeys(benchmark::State& state, bool validate) {
  Ref<DocumentWindow> w = OpenAsSource(static_cast<int>(state.range(0)), validate);
  std::vector<double> times;
  for (auto _ : state) {
    const int keys = Keys();
    times.clear();
    for (int i = 0; i < keys; ++i) times.push_back(Timed([&] { TypeKey(w, static_cast<char>('a' + i % 26)); }));
    double sum = 0;
    for (double t : times) sum += t;
    state.SetIterationTime(sum / keys);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2] * 1e3;
  state.counters["worst_ms"] = times.back() * 1e3;
  Close(w);
}

void BM_Key(benchmark::State& state) { TypeKeys(state, false); }
void BM_KeyValidate(benchmark::State& state) { TypeKeys(state, true); }

void BM_Pauses(benchmark::State& state) {
  const bool validate = state.range(1) != 0;
  Ref<DocumentWindow> w = OpenAsSource(static_cast<int>(state.range(0)), validate);
  TrimHeap();
  const double rssOpen = static_cast<double>(ReadStatus("VmRSS:")) / 1e6;
  const int pausesMs[] = {600, 900, 1200, 1500};
  std::vector<double> idle, keys, inRun, stretches, idleRun;
  QWidget* target = w->sourceField->Widget();
  for (auto _ : state) {
    for (int burst = 0; burst < 12; ++burst) {
      for (int k = 0; k < 4; ++k) {
        const double t = Timed([&] { TypeKey(w, static_cast<char>('a' + (burst + k) % 26)); });
        if (k == 0 && burst > 0) keys.push_back(t * 1e3);
      }
      // The pause: what would run in it, at once.
      const bool runs = validate && pausesMs[burst % 4] >= Settings::SourceValPeriod &&
                        w->Validator().TypingTimer().Mode() != Timer::kModeOff;
      KeyStamp stamp;
      if (runs) {
        target->installEventFilter(&stamp);
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
      }
      const auto start = std::chrono::steady_clock::now();
      if (w->sourceField->SnapshotPending()) w->sourceField->AddToCache();
      if (runs) {
        // What the run costs the event loop: starting its job (the text taken as it is).
        stretches.push_back(Timed([&] { w->Validator().TypingTimer().onAction(); }) * 1e3);
      }
      // The key pressed as the run starts is handled now, while the job works.
      QApplication::processEvents();
      if (runs) {
        target->removeEventFilter(&stamp);
        w->Validator().Finish();  // idle once the verdict is shown
        QApplication::processEvents();
      }
      const auto end = std::chrono::steady_clock::now();
      idle.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      if (runs) {
        idleRun.push_back(idle.back());
        inRun.push_back(
            std::chrono::duration<double, std::milli>((stamp.seen ? stamp.at : end) - start).count());
      }
    }
    state.SetIterationTime(Median(idle) / 1e3);
  }
  SetSpread(state, "idle", idle);
  SetSpread(state, "key", keys);
  if (validate) {
    SetSpread(state, "key_in_run", inRun);
    SetSpread(state, "stretch", stretches);
    SetSpread(state, "idle_run", idleRun);
  }
  state.counters["rss_open_mb"] = rssOpen;
  TrimHeap();
  state.counters["rss_typed_mb"] = static_cast<double>(ReadStatus("VmRSS:")) / 1e6;
  Close(w);
}

// A folder of files small documents that name the DTD beside them (a few hundred rules, as a
// real one has).
const std::filesystem::path& SmallDocuments(int files) {
  static std::map<int, std::filesystem::path> made;
  auto it = made.find(files);
  if (it != made.end()) return it->second;
  const std::filesystem::path folder = Folder() / ("small" + std::to_string(files));
  std::filesystem::create_directories(folder);
  {
    std::ofstream dtd(folder / "small.dtd", std::ios::binary);
    dtd << "<!ELEMENT a (b|e0)*>\n<!ELEMENT b (#PCDATA)>\n<!ATTLIST b id ID #IMPLIED class CDATA #IMPLIED>\n";
    for (int i = 0; i < 300; ++i)
      dtd << "<!ELEMENT e" << i << " (#PCDATA|b)*>\n<!ATTLIST e" << i
          << " kind (x|y|z) \"x\" note CDATA #IMPLIED>\n";
  }
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "s%05d.xml", i);
    std::ofstream(folder / name, std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"small.dtd\">\n<a><b id=\"n" << i
        << "\">text</b><e0 kind=\"y\">more <b>words</b></e0></a>\n";
  }
  return made.emplace(files, folder).first->second;
}

// Turns the event loop until the validator's run has ended.
void RunBatch(ValidatorThread& v, const std::function<void()>& start) {
  start();
  while (v.Busy) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_Batch(benchmark::State& state) {
  EnsureApp();
  const Ref<FileRef> folder = New<FileRef>(SmallDocuments(static_cast<int>(state.range(0))).string());
  const bool report = state.range(1) != 0;
  const Ref<FileRef> reportFile = New<FileRef>((Folder() / "batch-report.txt").string());
  Ref<ValidatorThread> bare = New<ValidatorThread>(nullptr);
  bare->XMLFolder = folder;
  bare->DontAskForResources = true;
  if (report) bare->SetOutPutFile(reportFile);
  Ref<BatchValidateWindow> w = BatchValidateWindow::Get();
  w->Show();
  w->UseXMLFolder(folder);
  w->Val->DontAskForResources = true;
  if (report) w->UseOutPutFile(reportFile);
  std::vector<Ref<FileRef>> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(SmallDocuments(static_cast<int>(state.range(0)))))
    if (entry.path().extension() == ".xml") files.push_back(New<FileRef>(entry.path().string()));
  double window = 0, alone = 0, line = 0;
  for (auto _ : state) {
    window = Timed([&] { RunBatch(*w->Val, [&] { w->pbValidate->Push(); }); });
    alone = Timed([&] { RunBatch(*bare, [&] { bare->CallRun(); }); });
    line = Timed([&] {
      for (const Ref<FileRef>& file : files) {
        Ref<Encoding> encoding;
        VerdictRef error;
        const Tessel text = Files::ReadDocumentText(file, encoding, error);
        if (!error) ValidationEvents::SourceVerdict(text, file, encoding, true);
      }
    });
    state.SetIterationTime(window);
  }
  state.counters["x_bare"] = window / alone;
  state.counters["x_line"] = window / line;
  state.counters["line_ms"] = line * 1e3;
  w->Close();
  QApplication::processEvents();
}

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void BM_Rest(benchmark::State& state) {
  const bool validate = state.range(1) != 0;
  Ref<DocumentWindow> w = OpenAsSource(static_cast<int>(state.range(0)), validate);
  TypeKey(w, 'a');
  auto* edit = static_cast<QAbstractScrollArea*>(w->sourceField->Widget());
  edit->window()->activateWindow();
  edit->setFocus();
  Settle(w);
  const char* env = std::getenv("REST_S");
  const double seconds = env ? std::max(1.0, std::atof(env)) : 3.0;
  // The typing pause's work (its undo snapshot, and with Validate After Change its run) is done
  // before the rest is measured.
  {
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (validate) {
    w->Validator().Finish();
    Settle(w);
  }
  PaintCounter counter;
  edit->viewport()->installEventFilter(&counter);
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpu();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1e3), &loop, &QEventLoop::quit);
    state.SetIterationTime(Timed([&] { loop.exec(); }));
    cpu = ThreadCpu() - c0;
  }
  edit->viewport()->removeEventFilter(&counter);
  state.counters["cpu_ms_per_s"] = cpu * 1e3 / seconds;
  state.counters["paints_per_s"] = counter.paints / seconds;
  Close(w);
}

void BM_LongLine(benchmark::State& state) {
  EnsureApp();
  const std::filesystem::path& path = LongLinePage(static_cast<int>(state.range(0)));
  double key = 0;
  for (auto _ : state) {
    Ref<DocumentWindow> w;
    state.SetIterationTime(Timed([&] { w = OpenPage(path); }));
    w->sourceField->SetSelStart(w->sourceField->Length() / 2);
    Settle(w);
    key = Timed([&] { TypeKey(w, 'x'); });
    Close(w);
  }
  state.counters["key_ms"] = key * 1e3;
}

BENCHMARK(BM_Open)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToSource)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToTree)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Key)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeyValidate)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pauses)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({50, 0})
    ->Args({50, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Batch)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Rest)->Args({1, 0})->Args({1, 1})->Args({50, 0})->Args({50, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongLine)->Arg(9)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
