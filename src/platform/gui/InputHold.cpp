#include "platform/gui/InputHold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <utility>
#include <vector>

class InputHold::Filter : public QObject {
 public:
  Filter(std::function<void()> onCancel, KeyTest passes)
      : onCancel_(std::move(onCancel)), passes_(std::move(passes)) {}

  void Forget() { waiting_.clear(); }
  // The keys that waited, to their widgets, in order.
  void GiveBack() {
    for (auto& [to, key] : waiting_)
      if (to) QCoreApplication::postEvent(to, key.release());
    waiting_.clear();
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
        // the keyboard: it is held there, once.
        if (!watched->isWidgetType()) return false;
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

 private:
  std::function<void()> onCancel_;
  KeyTest passes_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> waiting_;
};

InputHold::InputHold(std::function<void()> onCancel, KeyTest passes)
    : filter_(std::make_unique<Filter>(std::move(onCancel), std::move(passes))) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
}

InputHold::~InputHold() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
  filter_->GiveBack();
}

void InputHold::DropWaiting() { filter_->Forget(); }
