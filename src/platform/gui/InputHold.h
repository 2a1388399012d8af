// Holds the person's input off while a job works on what a window shows (a validation the
// person asked for): for as long as it lives, clicks, wheel turns and drops go nowhere, and
// key presses wait; the keys come back in order when the hold ends, so that nothing typed is
// lost and nothing edits the document meanwhile. The cancel keys (Escape, or Control and the
// period key) call onCancel instead and forget the keys that waited (a person who stops the work
// wants none of what was typed for after it), and the keys passes lets by (Quit, Close) go through at
// once. A modal question (one the job asks) takes its input as usual. Closing a window from the
// window manager, painting and timers go on: this is no event loop of its own, only a filter on
// the application's.
#pragma once

#include <functional>
#include <memory>

class InputHold {
 public:
  // A key as passes sees it: Qt's key code and whether Control is held.
  using KeyTest = std::function<bool(int key, bool control)>;
  InputHold(std::function<void()> onCancel, KeyTest passes);
  // Ends the hold: the keys that waited go to their widgets (those still there), in order.
  ~InputHold();
  // The keys that waited are forgotten (the window they were for closes).
  void DropWaiting();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};
