#include "platform/gui/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <utility>

class InputHold::Filter : public QObject {
 public:
  Filter(std::function<void()> onCancel, KeyTest passes)
      : onCancel_(std::move(onCancel)), passes_(std::move(passes)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride: {
        const auto& key = static_cast<QKeyEvent&>(*e);
        const bool control = key.modifiers() & Qt::ControlModifier;
        if (passes_ && passes_(key.key(), control)) return false;
        if (e->type() == QEvent::KeyPress &&
            (key.key() == Qt::Key_Escape || (key.key() == Qt::Key_Period && control)) && onCancel_)
          onCancel_();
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
};

InputHold::InputHold(std::function<void()> onCancel, KeyTest passes)
    : filter_(std::make_unique<Filter>(std::move(onCancel), std::move(passes))) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
}

InputHold::~InputHold() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}
