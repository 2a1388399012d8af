// The keyboard: the modifier keys of the event being handled, and the keys held
// down now. Command is the Control key here, Option is Alt, and the Mac Control
// key is Meta (the "Windows" key).
//
// The modifiers held down now are the display server's, asked at each question. Other keys
// held down follow the key events the program has received; a long loop sees new presses
// after it yields to the event loop, and a key held when a modal window comes up or the
// application loses the keyboard counts as let go.
#pragma once

#include "platform/runtime/Types.h"

class Keyboard {
 public:
  // Modifiers of the current (or last) input event.
  static bool ShiftKey();
  static bool OptionKey();
  static bool CommandKey();
  static bool ControlKey();
  // Modifiers held down now.
  static bool AsyncShiftKey();
  static bool AsyncOptionKey();
  static bool AsyncCommandKey();
  static bool AsyncControlKey();
  // Whether the key of the event being handled, as its KeyDown string, is a cancel key:
  // Escape, or Command (the Control key) and the period key.
  static bool IsCancelKey(const String& key);
  // Whether the key of that Mac virtual key code (0x35 Escape, 0x37 Command,
  // 0x2F period, 0x24 Return, ...) is held down now.
  static bool AsyncKeyDown(Integer macKeyCode);

  // Key codes of the program's KeyDown strings.
  static constexpr char kReturn = 13, kEnter = 3, kTab = 9, kLineFeed = 10, kBackspace = 8, kDelete = 127, kHome = 1,
                        kEnd = 4, kPageUp = 11, kPageDown = 12, kLeft = 28, kRight = 29, kUp = 30, kDown = 31,
                        kEscape = 27, kBackquote = '`';
};
