#include "platform/gui/Application.h"

#include "platform/runtime/MainThread.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include <QCursor>
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>

#include "platform/gui/LayerServices.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"
#include "platform/gui/detail/GuiCore.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeHost.h"

namespace {
Application* gApplication = nullptr;
QtMessageHandler gQtMessages = nullptr;

// The X windows of ours that another program destroyed (the latest few).
std::deque<quint32> gDestroyedElsewhere;

// Qt's X11 layer reports a race of its own: a menu hidden and popped up again before the X
// server has told it of the unmapping (keys faster than the server under load). The menu
// still shows; the line on the error output means nothing to the person, so it is dropped, as
// are Qt's complaints about its own calls on a window another program destroyed.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && context.category && qstrcmp(context.category, "qt.qpa.xcb") == 0) {
    if (message.contains(QLatin1String("setNetWmStateOnUnmappedWindow"))) return;
    if (message.contains(QLatin1String("(BadWindow)")))
      for (const quint32 gone : gDestroyedElsewhere)
        if (message.contains(QLatin1String("resource id: ") + QString::number(gone) + QLatin1Char(','))) return;
  }
  if (gQtMessages) gQtMessages(type, context, message);
}

// The top-level widget whose native window is the X window id; nullptr when none holds it (the
// toolkit's own destruction of a window lets go of it first).
QWidget* HolderOfWindow(quint32 id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->testAttribute(Qt::WA_WState_Created) && static_cast<quint32>(w->internalWinId()) == id) return w;
  return nullptr;
}

// A window of ours whose X window another program destroyed (`xdotool windowclose`, a tool
// gone wrong) stays shown as far as the toolkit knows, so showing it again would do nothing: a
// palette would keep its submenus with no window behind them. Its native window is made anew,
// and shown again where it was when it was shown, so the windows the program holds are those
// the screen shows and nothing of their content is lost.
void RemakeDestroyedWindow(quint32 gone) {
  if (QWidget* w = HolderOfWindow(gone)) {
    const bool shown = w->isVisible();
    const QRect where = w->geometry();
    w->hide();
    if (QWindow* native = w->windowHandle()) native->destroy();
    if (shown) {
      w->setGeometry(where);
      w->show();
      w->raise();
    }
  }
}

class DestroyedWindowWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const quint32 gone = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
    // Only a window a widget still holds was destroyed by another program.
    if (!HolderOfWindow(gone)) return false;
    gDestroyedElsewhere.push_back(gone);
    if (gDestroyedElsewhere.size() > 16) gDestroyedElsewhere.pop_front();
    // After the event: the toolkit's handling of it and of what came before it is done.
    QMetaObject::invokeMethod(qApp, [gone] { RemakeDestroyedWindow(gone); }, Qt::QueuedConnection);
    return false;
  }
};

// While Run runs, the process ends only by leaving the event loop. The windowing library
// ends it itself with exit() when the display's connection breaks (the X server went, the
// session ended): the windows, the documents and the desktop application all stand then,
// and the exit handlers would tear them down over a connection that is gone. Such an exit
// ends the process at once with status 1, the status those libraries give, and writes
// nothing: no preference file, no buffered output, nothing of a half-done state.
std::atomic<bool> gRunning{false};

void EndAtOnceIfRunning() {
  if (gRunning.load()) std::_Exit(1);
}

// exit() on the main thread destroys the thread's own objects before anything else (the
// objects with static storage, whenever they were made, and the exit handlers come after):
// this one is the first thing it does there. An exit handler, registered before the
// objects made from then on, catches an exit from another thread.
struct EndsAnExitFromTheLoop {
  EndsAnExitFromTheLoop() { std::atexit(EndAtOnceIfRunning); }
  ~EndsAnExitFromTheLoop() { EndAtOnceIfRunning(); }
};

// Marks the span of Run, however it ends.
class RunningSpan {
 public:
  RunningSpan() {
    static thread_local EndsAnExitFromTheLoop watch;
    (void)watch;
    gRunning.store(true);
  }
  ~RunningSpan() { gRunning.store(false); }
  RunningSpan(const RunningSpan&) = delete;
  RunningSpan& operator=(const RunningSpan&) = delete;
};

std::vector<KeptBase*>& KeptList() {
  static std::vector<KeptBase*> list;
  return list;
}
}  // namespace

KeptBase::KeptBase() { KeptList().push_back(this); }

KeptBase::~KeptBase() {
  auto& list = KeptList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The run time's host on the desktop.
class Application::Host : public RuntimeHost {
 public:
  explicit Host(Application* app) : app_(app) {}
  void Beep() override { QApplication::beep(); }
  void MsgBox(const String& message) override {
    if (app_->messageBoxHandler)
      app_->messageBoxHandler(message);
    else
      RuntimeHost::MsgBox(message);
  }
  void SetAutoWaitCursor(bool enabled) override {
    if (!enabled) app_->SetBusyCursor(false);
  }

 private:
  Application* app_;
};

Application::Application(int& argc, char** argv) {
  static const bool filtering = [] {
    gQtMessages = qInstallMessageHandler(FilterQtMessages);
    return true;
  }();
  (void)filtering;
  if (!QApplication::instance()) ownedApp_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    static DestroyedWindowWatch watch;
    static const bool installed = [] {
      qApp->installNativeEventFilter(&watch);
      return true;
    }();
    (void)installed;
  }
  // Qt's shared pool serves its own image work (the style's scaled pictures): the window's
  // pictures are small, and a helper thread per core, each with its stack and heap, would
  // cost more than they save.
  QThreadPool::globalInstance()->setMaxThreadCount(2);
  gApplication = this;
  gui::Core::Get();
  host_ = std::make_unique<Host>(this);
  previousHost_ = InstallRuntimeHost(host_.get());
  MenuDispatch::SetTargetChain(&Application::MenuTargets);
  ConnectLayerServices(*this);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
    gui::Guard("Activate", [&] {
      if (state == Qt::ApplicationActive)
        Event_Activate();
      else if (state == Qt::ApplicationInactive)
        Event_Deactivate();
    });
  });
}

Application::~Application() {
  SetBusyCursor(false);
  // Work posted from now on waits for the next application (or nobody).
  MainThread::InstallPoster(nullptr);
  InstallRuntimeHost(previousHost_);
  if (gApplication == this) gApplication = nullptr;
  // What the run left behind goes before the desktop application it belongs to.
  if (ownedApp_) ReleaseKept(true);
}

Application* Application::Current() { return gApplication; }

bool Application::Start() {
  Ref<Application> keep(this);
  Event_Open();
  // Files handed over on the command line open as documents.
  for (const String& path : std::vector<String>(documentArguments_)) Event_OpenDocument(path);
  return !quitting_ && !exitRequested_;
}

int Application::Run() {
  Ref<Application> keep(this);
  const RunningSpan running;
  if (!Start()) return 0;
  return QApplication::exec();
}

bool Application::Quit() {
  Ref<Application> keep(this);
  quitting_ = true;
  while (WindowCount() > 0) {
    Ref<Window> w = WindowAt(0);
    if (!w->CloseWindow(true)) {
      quitting_ = false;
      return false;
    }
  }
  Event_Close();
  exitRequested_ = true;
  QCoreApplication::exit(0);
  return true;
}

void Application::ReleaseKept(bool withWindows) {
  // A window torn down may drop other handles: each is released from a copy of the list.
  for (KeptBase* kept : std::vector<KeptBase*>(KeptList())) kept->Release();
  if (withWindows)
    while (WindowCount() > 0) gui::WindowListRemove(WindowAt(0).Get());
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<MenuHandlerTarget*> Application::MenuTargets() {
  std::vector<MenuHandlerTarget*> chain;
  const auto add = [&chain](Window* w) {
    // A window whose input is held (a job works on what it shows) takes no commands meanwhile:
    // they go on to the application.
    if (!w || w->InputHeld()) return;
    if (Control* focus = w->Focus()) chain.push_back(focus);
    chain.push_back(w);
  };
  // A shortcut acts on the window it was typed in, whichever is in front by the time it runs
  // (keys held for a job's verdict come back later).
  Window* typed = gui::WindowOf(MenuDispatch::KeyTypedIn());
  if (typed && !typed->IsClosed() && typed->Visible() && !typed->IsFloating() && !typed->MenuBarWidget()) {
    add(typed);
  } else {
    // A floating window the person types in (the message window, a palette) is asked before
    // the front window: its own field copies, its own Close closes it.
    const Ref<Window> key = Window::KeyWindow();
    if (key && key->IsFloating()) add(key.Get());
    add(FrontWindow().Get());
  }
  if (gApplication) chain.push_back(gApplication);
  return chain;
}

Ref<Window> Application::FrontWindow() { return FrontVisibleWindow(false); }
Ref<Window> Application::FrontWindowOrFloater() { return FrontVisibleWindow(true); }

bool Application::Event_UnhandledException(const String& kind, const String& message) {
  (void)kind, (void)message;
  return false;
}

void Application::SetBusyCursor(bool busy) {
  if (busy == busy_ || !QApplication::instance()) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

Integer ScreenCount() {
  if (!QGuiApplication::instance()) return 0;
  return static_cast<Integer>(QGuiApplication::screens().size());
}

Ref<DisplayScreen> Screen(Integer i) {
  if (i < 0 || i >= ScreenCount()) return nullptr;
  QScreen* s = i == 0 ? QGuiApplication::primaryScreen() : QGuiApplication::screens().at(i);
  const QRect g = s->geometry(), a = s->availableGeometry();
  return New<DisplayScreen>(g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height());
}

Integer MouseX() { return gui::PointerPosition().x(); }
Integer MouseY() { return gui::PointerPosition().y(); }

bool IsContextualClick() { return gui::Core::Exists() && gui::Core::Get().contextualClick; }
