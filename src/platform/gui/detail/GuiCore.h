// The layer's watcher of the desktop application: it follows the keyboard and
// the pointer's buttons, routes typed keys through the program's KeyDown
// events, raises pointer enter and leave on controls and keeps each window's
// focused control in step with the desktop's focus.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

#include "platform/runtime/Types.h"

class QKeyEvent;

namespace gui {

class Core : public QObject {
 public:
  // The watcher; made on first use (a desktop application must exist).
  static Core& Get();
  static bool Exists();

  bool eventFilter(QObject* watched, QEvent* event) override;

  Qt::KeyboardModifiers currentModifiers;  // of the event being handled
  // Qt key codes held now, modifier keys aside (the display server is asked for those); emptied
  // when a modal window comes up and when the application loses the keyboard, since the releases
  // of then are never seen here.
  QSet<int> pressedKeys;
  bool contextualClick = false;            // the press being handled
  QPoint pointer;                          // where the last pointer event was (global)
  bool pointerKnown = false;
  const QEvent* routedKey = nullptr;  // the key event routed last
  QPointer<QObject> routedReceiver;   // (the widget may have gone since)
  int closingKey = 0;                 // a key whose press closed its window, until let go
  bool menuByKey = false;             // a contextual menu asked for by a key is being sent

 private:
  Core();
  bool RouteKey(QObject* receiver, QKeyEvent* event);
  // The Menu key or Shift+F10 on the focused widget: its contextual menu, as a right click
  // there asks for it, shown at the caret or the selection. True when the widget took it.
  bool ContextualMenuKey(QObject* receiver, QKeyEvent* event);
  void TrackKey(QKeyEvent* event, bool down);
};

// The pointer's position (global): where the last pointer event was, else the desktop's cursor.
QPoint PointerPosition();

// The program's KeyDown string for a key event; empty for a modifier key alone.
String KeyString(const QKeyEvent* event);

}  // namespace gui
