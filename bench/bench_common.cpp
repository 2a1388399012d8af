// The source editor field with a large document (50 KB and 5 MB of markup, multi-byte text on
// every line): one typed character (a key press through the whole key routing; its snapshot is
// deferred), the snapshot that the typing pause then takes, and one Undo plus one Redo. Beside
// them, the plain baselines of the same key press sent to a bare Qt text widget and of one copy
// of the document's bytes. Targets: a keystroke costs the same at 50 KB and at 5 MB (nothing in
// proportion to the document); a snapshot stays within a small factor of reading the text once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Window.h"
#include "widgets/SourceField.h"

namespace {

Application& App() {
  static Application* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_common";
    static char* argv[] = {name, nullptr};
    auto* a = new Application(argc, argv);
    a->AddRef();
    return a;
  }();
  return *app;
}

std::string Document(std::size_t bytes) {
  const std::string line =
      "   <entry id=\"e1\"><title>Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC</title></entry>\r";
  std::string s = "<catalogue>\r";
  while (s.size() < bytes) s += line;
  return s + "</catalogue>";
}

class Probe : public SourceField {
 public:
  Probe() : SourceField(true) {}
  void RunOutPause() {
    if (timer && timer->Mode() == Timer::kModeSingle) {
      timer->SetMode(Timer::kModeOff);
      timer->Event_Action();
    }
  }
};

class Holder : public Window {
 public:
  Holder() : Window(kFrameDocument, 600, 400) {
    field = Add(New<Probe>(), "sourceField", 0, 0, 600, 400, Control::kLockAll);
  }
  Ref<Probe> field;
};

struct Setup {
  explicit Setup(std::size_t bytes) {
    App();
    w = NewWindow<Holder>();
    w->Show();
    f = w->field;
    f->SetUndos(10);
    f->OpenWithText(Document(bytes));
    f->SetFocus();
    f->SetSelStart(f->Length() / 2);
  }
  ~Setup() { w->Close(); }
  void Key(char c) {
    const QString text(QChar::fromLatin1(c));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
    QApplication::sendEvent(f->Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
    QApplication::sendEvent(f->Widget(), &release);
  }
  Ref<Holder> w;
  Ref<Probe> f;
};

// Typing goes on within lines of ordinary length: after 24 keys the insertion point moves to
// the next line (untimed), as a person's typing does; one word typed on and on would make the
// widget's own wrapping re-measure every line of the document.
void BM_TypeOneCharacter(benchmark::State& state) {
  Setup s(static_cast<std::size_t>(state.range(0)));
  int typed = 0;
  for (auto _ : state) {
    s.Key(static_cast<char>('a' + typed % 26));
    if (++typed % 24 == 0) {
      state.PauseTiming();
      Integer line = s.f->LineNumAtCharPos(s.f->SelStart()) + 1;
      if (line >= s.f->LineNumAtCharPos(s.f->Length()) - 1) line = 1;  // back to the top at the end
      s.f->SetSelStart(s.f->CharPosAtLineNum(line) + 4);
      state.ResumeTiming();
    }
  }
  state.SetLabel(std::to_string(s.f->Length()) + " chars");
}

void BM_SnapshotAfterTyping(benchmark::State& state) {
  Setup s(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    s.Key('b');
    state.ResumeTiming();
    s.f->RunOutPause();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_UndoRedo(benchmark::State& state) {
  Setup s(static_cast<std::size_t>(state.range(0)));
  s.Key('c');
  s.f->RunOutPause();
  for (auto _ : state) {
    s.f->UndoMe(true);
    s.f->UndoMe(false);
  }
}

// Baselines: the same key press sent to a bare Qt text widget, and one copy of the bytes.
void BM_BaselineQtKey(benchmark::State& state) {
  App();
  QPlainTextEdit edit;
  edit.setUndoRedoEnabled(false);
  edit.setPlainText(QString::fromStdString(Document(static_cast<std::size_t>(state.range(0)))));
  edit.resize(600, 400);
  edit.show();
  QTextCursor c = edit.textCursor();
  c.setPosition(edit.document()->characterCount() / 2);
  edit.setTextCursor(c);
  int typed = 0;
  for (auto _ : state) {
    if (++typed % 24 == 0) {
      state.PauseTiming();
      QTextCursor next = edit.textCursor();
      if (next.block().next().next().isValid())
        next.movePosition(QTextCursor::NextBlock);
      else
        next.setPosition(edit.document()->firstBlock().next().position());
      next.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
      edit.setTextCursor(next);
      state.ResumeTiming();
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&edit, &release);
  }
}

void BM_BaselineCopyDocument(benchmark::State& state) {
  const std::string doc = Document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy = doc;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

constexpr int64_t kSmall = 50 << 10, kLarge = 5 << 20;

BENCHMARK(BM_TypeOneCharacter)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineQtKey)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotAfterTyping)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineCopyDocument)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
