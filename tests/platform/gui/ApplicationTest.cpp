/*
 * Tests the application's quit sequence and how it handles exceptions thrown from control
 * handlers. QuitWindow logs each Event_CancelClose call into a shared vector, so the quit test can
 * check the order in which windows were asked. The handler test swaps the application's
 * messageBoxHandler for a collecting lambda and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

class QuitWindow : public Window {
 public:
  QuitWindow(std::vector<String>* log, const char* name, bool refuse)
      : refuse_(refuse), log_(log), name_(name) {}
  // Returning true (refuse_) cancels the close; the log entry tells whether the call came from
  // quitting or from a plain close.
  bool Event_CancelClose(bool quitting) override {
    log_->push_back(name_ + (quitting ? " quitting" : " closing"));
    return refuse_;
  }
  bool refuse_;

 private:
  std::vector<String>* log_;
  String name_;
};

TEST(ApplicationTest, QuitClosesFrontToBackAndStopsAtARefusal) {
  std::vector<String> log;
  Ref<QuitWindow> back = NewWindow<QuitWindow>(&log, "back", false);
  Ref<QuitWindow> middle = NewWindow<QuitWindow>(&log, "middle", true);
  Ref<QuitWindow> front = NewWindow<QuitWindow>(&log, "front", false);
  back->Show();
  middle->Show();
  front->Show();
  // Windows are asked from front (last shown) to back. Middle refuses, so Quit returns false, back
  // is never asked, and quitting is over.
  EXPECT_FALSE(guitest::App().Quit());
  EXPECT_EQ(log, (std::vector<String>{"front quitting", "middle quitting"}));
  EXPECT_TRUE(front->IsClosed());
  EXPECT_FALSE(middle->IsClosed());
  EXPECT_FALSE(back->IsClosed());
  EXPECT_FALSE(guitest::App().IsQuitting());
  // Middle must stop refusing before Close, or its close would be cancelled again.
  middle->refuse_ = false;
  middle->Close();
  back->Close();
}

TEST(ApplicationTest, ExceptionsInHandlersAreReportedNotThrownIntoTheEventLoop) {
  Application& app = guitest::App();
  auto previous = app.messageBoxHandler;
  std::vector<String> messages;
  app.messageBoxHandler = [&](const String& m) { messages.push_back(m); };
  Ref<Window> w = NewWindow<Window>(Window::kFrameDocument, 100, 50);
  Ref<PushButton> pb = w->Add(New<PushButton>("Go"), "pb", 0, 0, 60, 20);
  pb->onAction = [] { throw NilObjectException(); };
  w->Show();
  static_cast<QAbstractButton*>(pb->Widget())->click();
  EXPECT_EQ(messages, std::vector<String>{"NilObject exception in: Action"});
  MsgBox("through the host");
  EXPECT_EQ(messages.back(), "through the host");
  app.messageBoxHandler = previous;
  w->Close();
}

}  // namespace
