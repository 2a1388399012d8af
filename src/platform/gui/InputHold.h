// Holds the person's input off while a job works on what a window shows (a validation of the
// document's tree): for as long as it lives, key presses, clicks, wheel turns, shortcuts and
// drops go nowhere, except the cancel keys (Escape, or Control and the period key), which
// call onCancel, and the keys passes lets by (Quit, Close). Closing a window from the window
// manager, painting and timers go on: this is no event loop of its own, only a filter on the
// application's.
#pragma once

#include <functional>
#include <memory>

class InputHold {
 public:
  // A key as passes sees it: Qt's key code and whether Control is held.
  using KeyTest = std::function<bool(int key, bool control)>;
  InputHold(std::function<void()> onCancel, KeyTest passes);
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};
