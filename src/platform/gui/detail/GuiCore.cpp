#include "platform/gui/detail/GuiCore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"

namespace gui {

namespace {
Core* gCore = nullptr;

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

Qt::KeyboardModifier ModifierOf(int key) {
  switch (key) {
    case Qt::Key_Shift:
      return Qt::ShiftModifier;
    case Qt::Key_Control:
      return Qt::ControlModifier;
    case Qt::Key_Alt:
      return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return Qt::MetaModifier;
    default:
      return Qt::NoModifier;
  }
}
}  // namespace

Core::Core() {
  QApplication::instance()->installEventFilter(this);
  QObject::connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
    if (!now) return;
    Window* w = WindowOf(now);
    if (!w) return;
    Guard("focus", [&] { w->FocusMovedTo(ControlOf(now)); });
  });
}

Core& Core::Get() {
  if (!gCore) gCore = new Core();  // lives as long as the process; parentless on purpose
  return *gCore;
}

bool Core::Exists() { return gCore != nullptr; }

String KeyString(const QKeyEvent* e) {
  const int key = e->key();
  switch (key) {
    case Qt::Key_Return:
      return "\r";
    case Qt::Key_Enter:
      return "\x03";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return "\t";
    case Qt::Key_Backspace:
      return "\b";
    case Qt::Key_Delete:
      return "\x7f";
    case Qt::Key_Home:
      return "\x01";
    case Qt::Key_End:
      return "\x04";
    case Qt::Key_PageUp:
      return "\x0b";
    case Qt::Key_PageDown:
      return "\x0c";
    case Qt::Key_Left:
      return "\x1c";
    case Qt::Key_Right:
      return "\x1d";
    case Qt::Key_Up:
      return "\x1e";
    case Qt::Key_Down:
      return "\x1f";
    case Qt::Key_Escape:
      return "\x1b";
    default:
      break;
  }
  if (IsModifierKey(key)) return String();
  const Qt::KeyboardModifiers mods = e->modifiers();
  if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
    // With Command held the text is a control character; the key itself counts.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
      const char c = static_cast<char>((mods & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a');
      return String(1, c);
    }
    if (key >= 0x20 && key < 0x7F) return String(1, static_cast<char>(key));
  }
  const QString text = e->text();
  if (text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 0x20)) return String();
  return ToString(text);
}

void Core::TrackKey(QKeyEvent* e, bool down) {
  if (e->isAutoRepeat()) return;
  // The modifiers held are asked of the display server (Keyboard): a release taken elsewhere
  // would leave a record of them wrong.
  if (!IsModifierKey(e->key())) {
    if (down)
      pressedKeys.insert(e->key());
    else
      pressedKeys.remove(e->key());
  }
  currentModifiers = e->modifiers();
  const Qt::KeyboardModifier m = ModifierOf(e->key());
  if (m != Qt::NoModifier) currentModifiers.setFlag(m, down);
}

bool Core::RouteKey(QObject* receiver, QKeyEvent* e) {
  // A key the receiver ignores travels up to its parents; it is routed once.
  if (routedKey == e && routedReceiver && receiver != routedReceiver.data() && receiver->isWidgetType() &&
      routedReceiver->isWidgetType() &&
      static_cast<QWidget*>(receiver)->isAncestorOf(static_cast<QWidget*>(routedReceiver.data())))
    return false;
  routedKey = e;
  routedReceiver = receiver;
  Window* w = WindowOf(receiver);
  if (!w) return false;
  const String key = KeyString(e);
  if (key.empty()) return false;
  const bool ctrlPeriod = e->key() == Qt::Key_Period && (e->modifiers() & Qt::ControlModifier);
  Control* target = w->Focus();
  if (Control* c = ControlOf(receiver)) target = c;
  Ref<Window> keep(w);
  const bool wasShown = w->Visible() && !w->IsClosed();
  const bool handled = Guard("KeyDown", [&] { return w->RouteKey(target, key, ctrlPeriod); });
  if (handled && wasShown && (w->IsClosed() || !w->Visible())) closingKey = e->key();
  return handled;
}

bool Core::ContextualMenuKey(QObject* receiver, QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
  if (!menuKey || e->isAutoRepeat() || !receiver->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(receiver);
  if (widget != QApplication::focusWidget()) return false;
  // The caret or the selection the widget tells; else its top left corner.
  QRect place = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  if (!place.isValid() || !widget->rect().intersects(place)) place = QRect(0, 0, 1, 1);
  const QPoint at = place.bottomLeft();
  QContextMenuEvent ask(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), mods);
  // Menus open where the pointer was last: for this one, that is the place.
  const QPoint pointerWas = pointer;
  const bool knownWas = pointerKnown;
  pointer = widget->mapToGlobal(at);
  pointerKnown = true;
  menuByKey = true;
  QApplication::sendEvent(widget, &ask);
  menuByKey = false;
  pointer = pointerWas;
  pointerKnown = knownWas;
  return ask.isAccepted();
}

bool Core::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      // The key that closed an alert (its Return) never reaches the window behind it: the
      // repeats of the key held down are dropped until it is let go.
      if (closingKey != 0) {
        if (e->key() == closingKey && e->isAutoRepeat()) return true;
        closingKey = 0;
      }
      TrackKey(e, true);
      if (ContextualMenuKey(watched, e)) return true;
      return RouteKey(watched, e);
    }
    case QEvent::ContextMenu:
      // The desktop's own request for the Menu key: the key has been answered above.
      return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && !menuByKey;
    case QEvent::KeyRelease: {
      auto* e = static_cast<QKeyEvent*>(event);
      TrackKey(e, false);
      routedKey = nullptr;  // the next press is a new event, wherever it lives
      if (closingKey != 0 && e->key() == closingKey) {
        if (e->isAutoRepeat()) return true;
        closingKey = 0;
        return true;
      }
      return false;
    }
    case QEvent::WindowBlocked:
      // A modal window came up: the keys held over the window it blocks are let go where the
      // program never hears of it (the desktop drops input to a blocked window).
      pressedKeys.clear();
      return false;
    case QEvent::ApplicationStateChange:
      // Another application has the keyboard: what is let go there is not seen here.
      if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
        pressedKeys.clear();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      currentModifiers = e->modifiers();
      pointer = e->globalPosition().toPoint();
      pointerKnown = true;
      contextualClick = e->button() == Qt::RightButton ||
                        (e->button() == Qt::LeftButton && (e->modifiers() & Qt::MetaModifier));
      return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      currentModifiers = e->modifiers();
      pointer = e->globalPosition().toPoint();
      pointerKnown = true;
      break;
    }
    default:
      break;
  }
  const QEvent::Type t = event->type();
  if (t == QEvent::Enter || t == QEvent::Leave || t == QEvent::MouseMove) {
    const QVariant v = watched->property("arbolet.control");
    if (!v.isValid()) return false;
    auto* c = reinterpret_cast<Control*>(v.value<quintptr>());
    Guard("mouse", [&] {
      if (t == QEvent::Enter)
        c->Event_MouseEnter();
      else if (t == QEvent::Leave)
        c->Event_MouseExit();
      else {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        c->Event_MouseMove(p.x(), p.y());
      }
    });
  }
  return false;
}

QPoint PointerPosition() {
  if (gCore && gCore->pointerKnown) return gCore->pointer;
  return QCursor::pos();
}

Control* ControlOf(const QObject* o) {
  for (; o; o = o->parent()) {
    const QVariant v = o->property("arbolet.control");
    if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
    if (o->property("arbolet.window").isValid()) return nullptr;
  }
  return nullptr;
}

Window* WindowOf(const QObject* o) {
  for (; o; o = o->parent()) {
    const QVariant v = o->property("arbolet.window");
    if (v.isValid()) return reinterpret_cast<Window*>(v.value<quintptr>());
    // A dialog of Qt's own (a file dialog, a message box) is a window of its own even
    // when a window of ours is its parent: its keys and focus are not that window's.
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
  }
  return nullptr;
}

void ReportUnhandled(const char* context, const std::exception* e) {
  String kind = "Runtime", message;
  if (auto* re = dynamic_cast<const RuntimeException*>(e)) {
    kind = re->KindName();
    message = re->Message();
  } else if (e) {
    message = e->what();
  }
  if (Application* app = Application::Current())
    if (app->Event_UnhandledException(kind, message)) return;
  String text = kind + " exception in: " + context;
  if (!message.empty()) text += " (" + message + ")";
  MsgBox(text);
}

}  // namespace gui
