#include "platform/gui/InputHold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/gui/Window.h"

class InputHold::Filter : public QObject {
 public:
  Filter(QWidget* window, std::function<void()> onCancel, KeyTest passes)
      : window_(window), onCancel_(std::move(onCancel)), passes_(std::move(passes)) {}

  void Forget() { waiting_.clear(); }
  bool Waiting() const {
    for (const auto& held : waiting_) {
      if (held.second->type() == QEvent::KeyPress) return true;
      if (held.second->type() == QEvent::InputMethod &&
          !static_cast<const QInputMethodEvent&>(*held.second).commitString().isEmpty())
        return true;
    }
    return false;
  }
  // The input that waited, in order; posted to the widgets it was typed in, or sent at once,
  // each to the widget that has the keyboard once the input before it has acted.
  void GiveBack(bool now) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [to, input] : waiting) {
      if (!to) continue;
      if (now)
        QCoreApplication::sendEvent(Receiver(to), input.get());
      else
        QCoreApplication::postEvent(to, input.release());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // A question the job asks comes up over the held window: it takes its answer as usual.
    if (QApplication::activeModalWidget()) return QObject::eventFilter(watched, e);
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride: {
        // A key comes to the window system's window first, which hands it to its widget with
        // the keyboard: it is held there, once, when that widget is the held window's.
        if (!Held(watched)) return false;
        const auto& key = static_cast<QKeyEvent&>(*e);
        const bool control = key.modifiers() & Qt::ControlModifier;
        if (passes_ && passes_(key.key(), control)) return false;
        const bool cancel = key.key() == Qt::Key_Escape || (key.key() == Qt::Key_Period && control);
        if (cancel) {
          // Stopping the work forgets what was typed for after it.
          if (e->type() == QEvent::KeyPress) {
            waiting_.clear();
            if (onCancel_) onCancel_();
          }
          return true;
        }
        if (e->type() != QEvent::ShortcutOverride)
          waiting_.emplace_back(QPointer<QObject>(watched),
                                std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.text(),
                                                            key.isAutoRepeat(), key.count()));
        return true;
      }
      case QEvent::InputMethod:
        // Text an input method or a dead key composed is typed like a key: it waits with the
        // keys, in its place among them.
        if (!Held(watched)) return false;
        waiting_.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(e->clone()));
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::Drop:
      case QEvent::ContextMenu:
        return Held(watched);
      default:
        return QObject::eventFilter(watched, e);
    }
  }

 private:
  // Where input typed in typedIn goes back: the widget of its window that has the keyboard now
  // (a key given back before it may have moved it, switching the view), else typedIn itself.
  static QObject* Receiver(QObject* typedIn) {
    if (!typedIn->isWidgetType()) return typedIn;
    QWidget* window = static_cast<QWidget*>(typedIn)->window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    return focus && focus->isVisible() && focus->isEnabled() ? focus : typedIn;
  }
  // The event is for a widget of the held window (a pop-up or a dialog is a window of its own).
  bool Held(QObject* watched) const {
    return window_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_;
  }

  QPointer<QWidget> window_;
  std::function<void()> onCancel_;
  KeyTest passes_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> waiting_;
};

InputHold::InputHold(Window& window, std::function<void()> onCancel, KeyTest passes)
    : window_(&window),
      filter_(std::make_unique<Filter>(window.Widget(), std::move(onCancel), std::move(passes))) {
  ++window.inputHolds_;
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
}

InputHold::~InputHold() {
  End();
  filter_->GiveBack(false);
}

void InputHold::End() {
  if (!window_) return;
  --window_->inputHolds_;
  window_ = nullptr;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}

void InputHold::Release() {
  // The filter goes first: the keys given back pass it, and nothing else can come between
  // them (no event loop runs here).
  End();
  filter_->GiveBack(true);
}

void InputHold::DropWaiting() { filter_->Forget(); }

bool InputHold::Waiting() const { return filter_->Waiting(); }
