// Plain windows for the tests of the window services: a window that shows a document (with
// or without a file), one that refuses to close unless the program quits, and a fixture
// that closes every window a test left open.
#pragma once

#include <functional>

#include "AppTestSupport.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"

namespace apptest {

class TestDocument : public Window, public DocumentWindowRole {
 public:
  explicit TestDocument(const String& title, Ref<FileRef> file = nullptr) : file_(std::move(file)) {
    SetTitle(title);
  }
  Ref<FileRef> DocumentFile() const override { return file_; }
  void ReshowTree() override { ++reshown; }
  void UpdateFonts() override { ++fontUpdates; }
  Boolean FirstUntitled() const override { return firstUntitled; }
  Boolean ReadyToQuit() override {
    if (onAsked) onAsked();
    return !keepOpen;
  }
  bool Event_CancelClose(bool) override { return keepOpen; }
  int reshown = 0, fontUpdates = 0;
  bool firstUntitled = false;
  // The user keeps the document open: it refuses to quit and to close.
  bool keepOpen = false;
  std::function<void()> onAsked;

 private:
  Ref<FileRef> file_;
};

// A window of the given frame kind and title.
class PlainWindow : public Window {
 public:
  explicit PlainWindow(const String& title, Integer frame = kFrameDocument) : Window(frame, 200, 100) {
    SetTitle(title);
  }
};

class RefusingWindow : public PlainWindow {
 public:
  using PlainWindow::PlainWindow;
  bool Event_CancelClose(bool quitting) override { return !quitting; }
};

class WindowsTest : public AppTest {
 protected:
  void TearDown() override {
    for (int guard = 0; WindowCount() > 0 && guard < 100; ++guard) WindowAt(0)->CloseWindow(true);
    AppTest::TearDown();
  }

  // Makes, opens and shows a window (it comes to the front).
  template <class T, class... Args>
  Ref<T> Shown(Args&&... args) {
    Ref<T> w = NewWindow<T>(std::forward<Args>(args)...);
    w->Show();
    return w;
  }
};

}  // namespace apptest
