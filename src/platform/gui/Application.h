// The application object and its event loop. One exists per process; it makes
// the desktop application (when none exists yet) and installs the run time's
// host (beep, busy cursor, message box, yield). The program subclasses it for
// its own application events.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/MenuTarget.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class QApplication;
class Window;
class RuntimeHost;

class Application : public RefObject, public MenuHandlerTarget {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // The application object; nullptr before one is made.
  static Application* Current();

  // Raises Event_Open, then runs the event loop until Quit; answers the exit code. An exit()
  // meanwhile (the windowing library's, when the display's connection breaks) ends the process
  // at once with status 1: no exit handler tears down the windows that still stand.
  int Run();
  // What Run does before the event loop: Event_Open, then the files named on the
  // command line open as documents. False when the program quit meanwhile.
  bool Start();
  // A quit has asked the event loop to end (a loop that is not running yet ends at
  // once when entered).
  bool ExitRequested() const { return exitRequested_; }
  // The documents named on the command line (the arguments that are no option), byte for
  // byte as given: a file name need not be UTF-8. The program's shell reads the command
  // line and hands them down once the application exists (Qt has then taken its own
  // options out of argv); Start opens them.
  const std::vector<String>& DocumentArguments() const { return documentArguments_; }
  void SetDocumentArguments(std::vector<String> paths) { documentArguments_ = std::move(paths); }
  // Closes every window, front to back, with the quitting flag; when one
  // refuses, the quit stops there and false is answered. Otherwise raises
  // Event_Close and leaves the event loop.
  bool Quit();
  bool IsQuitting() const { return quitting_; }
  // Drops every handle kept in a Kept<T> (and the windows still listed, when
  // withWindows), then deletes the widgets whose deletion was put off. The end of the run
  // calls it while the desktop application still exists, so that no window, control or
  // picture is left for the exit handlers to tear down after it. Kept handles fill again
  // on their next use.
  static void ReleaseKept(bool withWindows = false);

  // Where a menu command goes, first asked first: a floating window that has the
  // keyboard (Window::KeyWindow) with its focused control, the front window's focused
  // control, the front window, the application (installed as the menus' chain).
  static std::vector<MenuHandlerTarget*> MenuTargets();

  // The front-most visible window that is not floating (nil: none).
  static Ref<Window> FrontWindow();
  // The front-most visible window, floating windows included.
  static Ref<Window> FrontWindowOrFloater();

  // Events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}
  virtual void Event_OpenDocument(const String& path) { (void)path; }
  // An exception that escaped an event handler; answers true when handled.
  // Unhandled ones are reported through the run time's message box.
  virtual bool Event_UnhandledException(const String& kind, const String& message);

  // How the run time's MsgBox is shown (the dialogs of the layer set it);
  // without one, messages go to standard error.
  std::function<void(const String& message)> messageBoxHandler;

  // Shows or removes the busy cursor.
  void SetBusyCursor(bool busy);

 private:
  class Host;
  std::unique_ptr<QApplication> ownedApp_;
  std::unique_ptr<Host> host_;
  RuntimeHost* previousHost_ = nullptr;
  bool quitting_ = false;
  bool exitRequested_ = false;
  bool busy_ = false;
  std::vector<String> documentArguments_;
};

// A handle kept for the rest of the run in a variable of its own: the one window of a kind,
// made on first use and shown again later, a picture loaded once. Declare it static where
// it is used (static Kept<FooWindow> window; window.handle ...); Application::ReleaseKept
// drops it at the end of the run.
class KeptBase {
 public:
  KeptBase();
  virtual ~KeptBase();
  KeptBase(const KeptBase&) = delete;
  KeptBase& operator=(const KeptBase&) = delete;
  virtual void Release() = 0;
};

template <class T>
class Kept final : public KeptBase {
 public:
  Ref<T> handle;
  void Release() override { handle = nullptr; }
};

// The main screen and the pointer, in desktop pixels.
class DisplayScreen : public RefObject {
 public:
  DisplayScreen(Integer left, Integer top, Integer width, Integer height, Integer availLeft, Integer availTop,
                Integer availWidth, Integer availHeight)
      : left_(left),
        top_(top),
        width_(width),
        height_(height),
        availLeft_(availLeft),
        availTop_(availTop),
        availWidth_(availWidth),
        availHeight_(availHeight) {}
  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }
  Integer AvailableLeft() const { return availLeft_; }
  Integer AvailableTop() const { return availTop_; }
  Integer AvailableWidth() const { return availWidth_; }
  Integer AvailableHeight() const { return availHeight_; }

 private:
  Integer left_, top_, width_, height_, availLeft_, availTop_, availWidth_, availHeight_;
};
Integer ScreenCount();
// Screen i (0 = the main screen); nil outside the list.
Ref<DisplayScreen> Screen(Integer i);
// The pointer: where the last pointer event was, else the desktop's cursor.
Integer MouseX();
Integer MouseY();
// Whether the press being handled is a contextual click (secondary button, or
// the primary button with the Mac Control key, Meta here).
bool IsContextualClick();
