/*
 * Exercises Window through small subclasses that log their events: the order of Open and Close for
 * a window and its controls, the CancelClose veto from code and from the desktop, the
 * front-to-back window list, edge locks on resize, modal runs, default and cancel keys, focus and
 * activation events, teardown of a window still open, and the title bar flags. Most tests compare
 * the log with the order they expect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/EditField.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"

using guitest::Spin;

namespace {

// A window that records its events and its controls' Open events.
class LogWindow : public Window {
 public:
  // Adds three StaticText controls named first, second and third, each logging its Open and Close
  // under its name; the frame defaults to a document window of 200 by 100.
  explicit LogWindow(std::vector<String>* log, Integer frame = kFrameDocument)
      : Window(frame, 200, 100), log_(log) {
    for (const char* name : {"first", "second", "third"}) {
      auto label = Add(New<StaticText>(name), name, 0, 0, 50, 20);
      label->onOpen = [this, name] { log_->push_back(String(name) + ".Open"); };
      label->onClose = [this, name] { log_->push_back(String(name) + ".Close"); };
    }
  }
  void Event_Open() override { log_->push_back("Open"); }
  void Event_Close() override { log_->push_back("Close"); }
  // Returning true vetoes the close; the argument only changes the text logged.
  bool Event_CancelClose(bool quitting) override {
    log_->push_back(quitting ? "CancelClose(quitting)" : "CancelClose");
    return refuseClose;
  }
  void Event_Resized() override { log_->push_back("Resized"); }
  void Event_Moved() override { log_->push_back("Moved"); }
  bool refuseClose = false;

 private:
  std::vector<String>* log_;
};

TEST(WindowTest, ControlsOpenInCreationOrderBeforeTheWindowOnce) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log);
  // EnsureOpen followed by Show raises Open only once, and the controls' Open events come first,
  // in the order they were added.
  w->EnsureOpen();
  w->Show();
  EXPECT_EQ(log, (std::vector<String>{"first.Open", "second.Open", "third.Open", "Open"}));
  // A control added to an open window opens at once.
  auto late = w->Add(New<StaticText>("late"), "late", 0, 0, 10, 10);
  bool opened = false;
  late->onOpen = [&] { opened = true; };
  EXPECT_FALSE(opened);  // already opened before the handler was set
  // ControlNamed matches the name regardless of case, and ControlAt counts from 0 in adding order.
  EXPECT_EQ(w->ControlNamed("SECOND").Get(), w->ControlAt(1).Get());
  w->Close();
}

TEST(WindowTest, CloseAsksFirstRaisesCloseOnceAndLeavesAnInertWindow) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log);
  w->Show();
  const Integer before = WindowCount();
  log.clear();

  // A vetoing CancelClose makes Close return false and leaves the window open and in the list.
  w->refuseClose = true;
  EXPECT_FALSE(w->Close());
  EXPECT_FALSE(w->IsClosed());
  EXPECT_EQ(WindowCount(), before);

  w->refuseClose = false;
  EXPECT_TRUE(w->Close());
  // The log's two CancelClose entries come from the refused attempt and the accepted one; the
  // repeated Close asks nothing and raises no second Close.
  EXPECT_TRUE(w->Close());  // closing twice does nothing more
  EXPECT_EQ(log, (std::vector<String>{"CancelClose", "CancelClose", "first.Close", "second.Close",
                                      "third.Close", "Close"}));
  EXPECT_EQ(WindowCount(), before - 1);
  EXPECT_FALSE(w->Visible());
  // The handle still works on the closed window and its controls.
  w->SetTitle("after");
  Ref<StaticText> label = Cast<StaticText>(w->ControlAt(0));
  label->SetText("still here");
  EXPECT_EQ(label->Text(), "still here");
  // Show no longer makes the closed window visible.
  w->Show();
  EXPECT_FALSE(w->Visible());
}

TEST(WindowTest, ClosingTheWindowFromTheDesktopAsksCancelClose) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log);
  w->Show();
  w->refuseClose = true;
  log.clear();
  // Closing the widget as the desktop would goes through the same CancelClose, and a veto keeps
  // the window shown.
  w->Widget()->close();
  EXPECT_EQ(log, std::vector<String>{"CancelClose"});
  EXPECT_TRUE(w->Visible());
  w->refuseClose = false;
  w->Widget()->close();
  EXPECT_TRUE(w->IsClosed());
}

TEST(WindowTest, WindowListIsFrontToBack) {
  std::vector<String> log;
  Ref<LogWindow> a = NewWindow<LogWindow>(&log), b = NewWindow<LogWindow>(&log),
                 c = NewWindow<LogWindow>(&log);
  a->Show();
  b->Show();
  c->Show();
  // Index 0 is the front and each Show brings its window there: showing a, b, c gives c, b, a, and
  // showing a again gives a, c, b.
  EXPECT_EQ(WindowAt(0).Get(), c.Get());
  EXPECT_EQ(WindowAt(1).Get(), b.Get());
  a->Show();
  EXPECT_EQ(WindowAt(0).Get(), a.Get());
  EXPECT_EQ(WindowAt(1).Get(), c.Get());
  b->Hide();
  EXPECT_EQ(FrontVisibleWindow(false).Get(), a.Get());
  c->Close();
  // After c closes the list is a then b; an index equal to WindowCount is past the end and gives
  // nil.
  EXPECT_EQ(WindowAt(1).Get(), b.Get());
  EXPECT_TRUE(WindowAt(WindowCount()).IsNil());
  a->Close();
  b->Close();
}

TEST(WindowTest, FloatingWindowsAreSkippedByFrontWindow) {
  std::vector<String> log;
  Ref<LogWindow> doc = NewWindow<LogWindow>(&log);
  Ref<LogWindow> palette = NewWindow<LogWindow>(&log, Window::kFrameFloating);
  doc->Show();
  palette->Show();
  // FrontWindow passes over the floating palette even though it was shown last;
  // FrontWindowOrFloater does not.
  EXPECT_EQ(Application::FrontWindow().Get(), doc.Get());
  EXPECT_EQ(Application::FrontWindowOrFloater().Get(), palette.Get());
  doc->Close();
  palette->Close();
}

TEST(WindowTest, LockedEdgesFollowTheWindowOnResize) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log);
  w->SetMinSize(50, 50);
  struct Case {
    Integer locks, left, top, width, height;
  };
  // Each case is a control's locks and its starting bounds in the 200 by 100 window: locking both
  // opposite edges stretches the control, a lock on the right or bottom edge alone moves it, and
  // no lock keeps its place.
  const Case cases[] = {
      {Control::kLockLeft | Control::kLockTop, 10, 10, 20, 20},
      {Control::kLockAll, 10, 10, 180, 80},
      {Control::kLockRight | Control::kLockBottom, 150, 70, 20, 20},
      {Control::kLockLeft | Control::kLockRight | Control::kLockBottom, -1, 80, 202, 14},
      {0, 90, 40, 20, 20},
  };
  std::vector<Ref<StaticText>> controls;
  for (const Case& c : cases)
    controls.push_back(w->Add(New<StaticText>(), "c", c.left, c.top, c.width, c.height, c.locks));
  log.clear();
  w->SetBounds(w->Left(), w->Top(), 300, 160);  // 100 wider, 60 taller
  w->SetBounds(w->Left(), w->Top(), 150, 70);   // and back below the start, through the locks' reference
  w->SetBounds(w->Left(), w->Top(), 300, 160);
  // With the window 100 wider and 60 taller: kLockAll goes from 180 by 80 to 280 by 140; right and
  // bottom moves 150,70 to 250,130; left, right and bottom keeps left -1, widens 202 to 302 and
  // moves top 80 to 140. Going down to 150 by 70 in between changes none of these results.
  const Case expected[] = {{0, 10, 10, 20, 20},
                           {0, 10, 10, 280, 140},
                           {0, 250, 130, 20, 20},
                           {0, -1, 140, 302, 14},
                           {0, 90, 40, 20, 20}};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(controls[i]->Left(), expected[i].left);
    EXPECT_EQ(controls[i]->Top(), expected[i].top);
    EXPECT_EQ(controls[i]->Width(), expected[i].width);
    EXPECT_EQ(controls[i]->Height(), expected[i].height);
    EXPECT_EQ(controls[i]->Widget()->geometry(),
              QRect(expected[i].left, expected[i].top, expected[i].width, expected[i].height));
  }
  // Each of the three SetBounds calls changed the size, so each raised Resized once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Resized"), 3);
  w->SetWidth(10);  // below the minimum
  EXPECT_EQ(w->Width(), 50);
  w->Close();
}

TEST(WindowTest, ShowModalReturnsWhenHiddenWithTimersRunningInside) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log, Window::kFrameMovableModal);
  Ref<Timer> ticker = New<Timer>();
  int ticks = 0;
  ticker->onAction = [&] {
    ++ticks;
    if (ticks == 3) w->Hide();
  };
  ticker->SetPeriod(5);
  ticker->SetMode(Timer::kModeMultiple);
  // ShowModal returns only once the window is hidden; the ticker keeps firing inside the modal
  // run, and its third tick hides the window without closing it.
  w->ShowModal();
  ticker->SetMode(Timer::kModeOff);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(w->IsClosed());

  // Closing ends the modal run as well; a timer on the window stops with it.
  auto onWindow = w->Add(New<Timer>(), "tmClose");
  onWindow->SetPeriod(5);
  onWindow->onAction = [&] { w->Close(); };
  onWindow->SetMode(Timer::kModeMultiple);
  // Closing the window also ends the modal run, and the timer added to the window is switched off
  // with the close.
  w->ShowModal();
  EXPECT_TRUE(w->IsClosed());
  EXPECT_EQ(onWindow->Mode(), Timer::kModeOff);
}

// A modal window with a one-line and a several-line field, OK as the default button and Cancel as
// the cancel button, each logging its action.
class ButtonWindow : public Window {
 public:
  ButtonWindow() : Window(kFrameMovableModal, 300, 120) {
    single = Add(New<EditField>(false), "single", 4, 4, 200, 22);
    multi = Add(New<EditField>(true), "multi", 4, 30, 200, 50);
    ok = Add(New<PushButton>("OK"), "ok", 4, 90, 60, 20);
    cancel = Add(New<PushButton>("Cancel"), "cancel", 70, 90, 60, 20);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    ok->onAction = [this] { log.push_back("ok"); };
    cancel->onAction = [this] { log.push_back("cancel"); };
  }
  // Returns true for every key, so keys no control takes end here and are logged with a window
  // prefix.
  bool Event_KeyDown(const String& key) override {
    log.push_back("window:" + key);
    return true;
  }
  Ref<EditField> single, multi;
  Ref<PushButton> ok, cancel;
  std::vector<String> log;
};

TEST(WindowTest, DefaultAndCancelButtonsTakeTheirKeys) {
  Ref<ButtonWindow> w = NewWindow<ButtonWindow>();
  w->Show();
  QWidget* single = w->single->Widget();
  QWidget* multi = w->multi->Widget();

  // With the one-line field focused, Return and Enter push the default button, Escape and
  // Control-period push the cancel button, and none of these keys reaches the field's text.
  w->single->SetFocus();
  guitest::Key(single, Qt::Key_Return, "\r");
  guitest::Key(single, Qt::Key_Enter, "\r");
  guitest::Key(single, Qt::Key_Escape, "\x1b");
  guitest::Key(single, Qt::Key_Period, ".", Qt::ControlModifier);
  EXPECT_EQ(w->log, (std::vector<String>{"ok", "ok", "cancel", "cancel"}));
  EXPECT_EQ(w->single->Text(), "");

  // A field of several lines takes Return as a line end.
  w->log.clear();
  w->multi->SetFocus();
  guitest::Key(multi, Qt::Key_A, "a");
  guitest::Key(multi, Qt::Key_Return, "\r");
  EXPECT_TRUE(w->log.empty());
  // The line end is stored in the text as a carriage return.
  EXPECT_EQ(w->multi->Text(), "a\r");

  // A field that consumes the key in its KeyDown keeps it from the default button.
  w->single->onKeyDown = [](const String& key) { return key == "\r"; };
  w->single->SetFocus();
  guitest::Key(single, Qt::Key_Return, "\r");
  EXPECT_TRUE(w->log.empty());

  // A disabled default button is not pushed; keys nobody takes reach the window.
  w->ok->SetEnabled(false);
  w->ok->SetFocus();
  guitest::Key(w->cancel->Widget(), Qt::Key_Return, "\r");
  guitest::Key(w->cancel->Widget(), Qt::Key_N, "n");
  EXPECT_EQ(w->log, (std::vector<String>{"window:\r", "window:n"}));
  w->Close();
}

TEST(WindowTest, FocusEventsAreSynchronous) {
  Ref<ButtonWindow> w = NewWindow<ButtonWindow>();
  w->Show();
  // Waiting for the desktop's activation first keeps its own late focus changes out of the log.
  ASSERT_TRUE(guitest::WaitActive(w->Widget()));  // the desktop's own focus move has arrived
  w->ClearFocus();
  std::vector<String> log;
  w->single->onGotFocus = [&] { log.push_back("single+"); };
  w->single->onLostFocus = [&] { log.push_back("single-"); };
  w->multi->onGotFocus = [&] { log.push_back("multi+"); };
  w->multi->onLostFocus = [&] { log.push_back("multi-"); };
  w->single->SetFocus();
  w->multi->SetFocus();
  EXPECT_TRUE(w->multi->HasFocus());
  w->ClearFocus();
  // SetFocus and ClearFocus raise the focus events before they return, each lost event before the
  // next got event.
  EXPECT_EQ(log, (std::vector<String>{"single+", "single-", "multi+", "multi-"}));
  EXPECT_EQ(w->Focus(), nullptr);
  Spin(10);
  EXPECT_EQ(log, (std::vector<String>{"single+", "single-", "multi+", "multi-"}));
  w->Close();
}

// A window whose controls' handlers use the window's own part: each records a call that
// arrives after that part was destroyed.
struct TeardownProbe {
  // Set by FieldsWindow's destructor; from then on each handler call is recorded in lateCalls.
  bool derivedGone = false;
  std::vector<String> lateCalls;
};

class FieldsWindow : public Window {
 public:
  explicit FieldsWindow(TeardownProbe* probe) : Window(kFrameDocument, 300, 120), probe_(probe) {
    first = Add(New<EditField>(false), "first", 4, 4, 200, 22);
    second = Add(New<EditField>(false), "second", 4, 30, 200, 22);
    for (const Ref<EditField>& field : {first, second}) {
      const String name = field->Name();
      // Each handler captures this, so a call after the derived part is gone would reach destroyed
      // state; Use records only such calls.
      field->onLostFocus = [this, name] { Use(name + " lost focus"); };
      field->onGotFocus = [this, name] { Use(name + " got focus"); };
      field->onTextChange = [this, name] { Use(name + " text"); };
      field->onMouseExit = [this, name] { Use(name + " exit"); };
    }
  }
  ~FieldsWindow() override { probe_->derivedGone = true; }
  Ref<EditField> first, second;

 private:
  void Use(const String& what) {
    if (probe_->derivedGone) probe_->lateCalls.push_back(what);
  }
  TeardownProbe* probe_;
};

// The program ends with a window open and a field of it focused (the window list lets the
// window go without a close): the focus leaving the hidden field reaches no handler.
TEST(WindowTest, ControlsOfAWindowTornDownOpenCallNothingOfIt) {
  TeardownProbe probe;
  {
    Ref<FieldsWindow> w = NewWindow<FieldsWindow>(&probe);
    w->Show();
    ASSERT_TRUE(guitest::WaitActive(w->Widget()));
    w->first->SetFocus();
    ASSERT_TRUE(w->first->Widget()->hasFocus());
    // Removing the window from the list and leaving the scope destroys it while it is shown with a
    // field focused; no handler may run during that or in the events spun afterwards.
    gui::WindowListRemove(w.Get());  // as the list does when the program ends
  }
  EXPECT_TRUE(probe.derivedGone);
  EXPECT_EQ(probe.lateCalls, std::vector<String>{});
  Spin(10);
  EXPECT_EQ(probe.lateCalls, std::vector<String>{});
}

// Built with Window's default constructor; logs only activation changes, as its name followed by +
// or -.
class ActiveWindow : public Window {
 public:
  ActiveWindow(std::vector<String>* log, const char* name) : log_(log), name_(name) {}
  void Event_Activate() override { log_->push_back(name_ + "+"); }
  void Event_Deactivate() override { log_->push_back(name_ + "-"); }

 private:
  std::vector<String>* log_;
  String name_;
};

TEST(WindowTest, ActivationFollowsTheWindowBroughtToTheFront) {
  std::vector<String> log;
  Ref<ActiveWindow> a = NewWindow<ActiveWindow>(&log, "a"), b = NewWindow<ActiveWindow>(&log, "b");
  a->Show();
  ASSERT_TRUE(guitest::WaitActive(a->Widget()));
  b->Show();
  ASSERT_TRUE(guitest::WaitActive(b->Widget()));
  a->Show();
  ASSERT_TRUE(guitest::WaitActive(a->Widget()));
  // The old window's Deactivate always comes before the new one's Activate.
  EXPECT_EQ(log, (std::vector<String>{"a+", "a-", "b+", "b-", "a+"}));
  EXPECT_EQ(WindowAt(0).Get(), a.Get());
  a->Close();
  b->Close();
}

TEST(WindowTest, ProgramMovesAndResizesRaiseTheirEvents) {
  std::vector<String> log;
  Ref<LogWindow> w = NewWindow<LogWindow>(&log);
  w->Show();
  log.clear();
  w->SetLeft(w->Left() + 7);
  w->SetHeight(w->Height() + 7);
  w->SetBounds(w->Left(), w->Top(), w->Width(), w->Height());  // no change, no event
  // Spin lets the queued events arrive: one Moved from SetLeft and one Resized from SetHeight.
  Spin(10);
  EXPECT_EQ(log, (std::vector<String>{"Moved", "Resized"}));
  w->Close();
}

}  // namespace

// The title bar asks for exactly the buttons the window has; a visible window keeps showing
// when they change.
TEST(WindowTest, TitleBarAsksForTheButtonsTheWindowHas) {
  // Each case gives a frame and the close, maximize and minimize buttons asked for after the
  // window is already shown.
  struct Case {
    Integer frame;
    bool close, maximize, minimize;
  };
  for (const Case& c : {Case{Window::kFrameDocument, true, true, true}, Case{Window::kFrameDocument, false, false, true},
                        Case{Window::kFrameDocument, true, false, true},
                        Case{Window::kFrameMovableModal, false, false, false},
                        Case{Window::kFrameFloating, true, false, true}}) {
    auto w = New<Window>(c.frame, 120, 80);
    w->Show();
    w->SetCloseButton(c.close);
    w->SetMaximizeButton(c.maximize);
    w->SetMinimizeButton(c.minimize);
    const Qt::WindowFlags flags = w->Widget()->windowFlags();
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " close " << c.close << " max " << c.maximize);
    const bool all = c.close && c.maximize && c.minimize;
    // With all three buttons the default title bar is kept; with any missing, CustomizeWindowHint
    // is set and each button hint matches exactly what was asked.
    EXPECT_EQ(flags.testFlag(Qt::CustomizeWindowHint), !all);
    if (!all) {
      EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
      EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
      EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
    }
    // Qt hides a widget whose window flags change, so this checks the window is shown again
    // afterwards.
    EXPECT_TRUE(w->Widget()->isVisible());
    w->Close();
  }
}
