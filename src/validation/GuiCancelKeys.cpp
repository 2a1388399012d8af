#include "validation/GuiCancelKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "platform/gui/Keyboard.h"
#include "platform/gui/Thread.h"
#include "platform/runtime/RuntimeHost.h"

namespace {
// Ticks between two looks at the events.
constexpr Integer kLookPeriod = 6;
// Mac key codes of Escape and the period key.
constexpr Integer kEscapeCode = 0x35, kPeriodCode = 0x2F;

bool IsCancelKey(const QKeyEvent& e) {
  return e.key() == Qt::Key_Escape || (e.key() == Qt::Key_Period && (e.modifiers() & Qt::ControlModifier));
}
}  // namespace

// Sees the events while the host looks at them.
class GuiCancelKeys::Filter : public QObject {
 public:
  bool cancelled = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        if (IsCancelKey(static_cast<QKeyEvent&>(*e))) cancelled = true;
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::Drop:
        return true;
      default:
        return QObject::eventFilter(watched, e);
    }
  }
};

GuiCancelKeys::GuiCancelKeys() : filter_(std::make_unique<Filter>()) {}
GuiCancelKeys::~GuiCancelKeys() = default;

Boolean GuiCancelKeys::CancelKeysDown() {
  // The keys held are known from the events received; the modifiers are asked of the display
  // (on X, a round trip to the server): only while the period key is held. A batch checks
  // the keys at every document, and would wait for the server a thousand times.
  return Keyboard::AsyncKeyDown(kEscapeCode) ||
         (Keyboard::AsyncKeyDown(kPeriodCode) && Keyboard::AsyncCommandKey());
}

Boolean GuiCancelKeys::CancelKeysHeld() {
  if (CancelKeysDown()) return true;
  QCoreApplication* app = QCoreApplication::instance();
  // Events are handled on the main stack only, and never inside work that is not ready for it.
  if (!app || Thread::Current() || NoNestedLoop::Refuse()) return false;
  const Integer now = Ticks();
  if (now < nextLook_) return false;
  nextLook_ = now + kLookPeriod;
  filter_->cancelled = false;
  app->installEventFilter(filter_.get());
  // A nested event loop the long DTD parse needs for its cancel keys. The input it takes: a
  // cancel key only; every other key press, click, wheel turn, shortcut and drop is taken
  // away by the filter. Paints, timers and the window system's own events run.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(filter_.get());
  return filter_->cancelled;
}
