// Shared by the layer's GUI tests: one application object for the whole test
// binary (offscreen), and small helpers that feed input events to widgets.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"

namespace guitest {

// The application object of the test binary (made by GuiTestMain.cpp).
Application& App();

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until done() holds, at most ms milliseconds (a bound for a broken build,
// never the expected wait); answers done().
template <class Done>
bool SpinUntil(Done done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Runs the event loop until the window is the active one (at most a second).
inline bool WaitActive(QWidget* window) {
  QElapsedTimer t;
  t.start();
  while (!window->isActiveWindow() && t.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  Spin(5);
  return window->isActiveWindow();
}

inline void Key(QWidget* w, int key, const QString& text = QString(),
                Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

inline void KeyDownOnly(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, QString());
  QApplication::sendEvent(w, &press);
}

inline void KeyUpOnly(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent release(QEvent::KeyRelease, key, mods, QString());
  QApplication::sendEvent(w, &release);
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

// The clock of a job's question (JobQuestions::Clock) in the test's hands while it lives.
class JobQuestionClock {
 public:
  JobQuestionClock() : previous_(JobQuestions::Clock) {
    JobQuestions::Clock = [this] { return now; };
  }
  ~JobQuestionClock() { JobQuestions::Clock = previous_; }
  JobQuestionClock(const JobQuestionClock&) = delete;
  JobQuestionClock& operator=(const JobQuestionClock&) = delete;
  double now = 100;

 private:
  std::function<double()> previous_;
};

// When a key reaches a job's question that came up at 100: at once (meant for the window the
// person typed in: dropped), or after a look (an answer).
struct EarlyKeyCase {
  const char* name;
  double typedAt;
  bool answers;
};
inline constexpr EarlyKeyCase kEarlyKeyCases[] = {{"typed at once", 100.2, false},
                                                  {"typed after a look", 100.6, true}};

}  // namespace guitest
