// Holds the person's input off one window while a job works on what it shows (a validation
// the person asked for): for as long as it lives, clicks, wheel turns and drops on that
// window go nowhere, its key presses wait, and the menu commands and tool bar buttons that
// would act on it find no window to act on (the window answers InputHeld). Every other
// window takes its input as usual. Text an input method or a dead key composes waits with the
// keys, in its place among them. The keys come back in order when the hold is released, each
// to the widget of its window that has the keyboard once the keys before it have acted (a key
// that switches the view sends the rest to the new view), so that nothing typed is lost,
// nothing edits the document meanwhile and nothing typed lands in another window. The cancel keys (Escape, or
// Control and the period key) typed in the window call onCancel instead and forget the keys
// that waited (a person who stops the work wants none of what was typed for after it), and
// the keys passes lets by (Quit, Close) go through at once. A modal question takes its input
// as usual. Closing the window from the window manager, painting and timers go on: this is no
// event loop of its own, only a filter on the application's.
#pragma once

#include <functional>
#include <memory>

class Window;

class InputHold {
 public:
  // A key as passes sees it: Qt's key code and whether Control is held.
  using KeyTest = std::function<bool(int key, bool control)>;
  InputHold(Window& window, std::function<void()> onCancel, KeyTest passes);
  // Ends the hold; keys still waiting go to their widgets (those still there) later, in order.
  ~InputHold();
  // The window's hold ends (its input goes to it again, the menus and the bar find it); the
  // keys that waited are kept for Release.
  void End();
  // Ends the hold now: the keys that waited go to their window's widget with the keyboard at
  // once, in order, before anything else is done (a key that a handler of theirs lets arrive goes after them). A key
  // given back that starts a new hold of the window waits in that one.
  void Release();
  // The keys that waited are forgotten (the window they were for closes).
  void DropWaiting();
  // Key presses wait to be given back (the release of the key that started the work does not count).
  bool Waiting() const;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 private:
  class Filter;
  Window* window_;
  std::unique_ptr<Filter> filter_;
};
