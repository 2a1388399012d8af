#include "platform/gui/Keyboard.h"

#include <QGuiApplication>

#include "platform/gui/detail/GuiCore.h"

namespace {

Qt::KeyboardModifiers Current() {
  if (!QGuiApplication::instance()) return Qt::NoModifier;
  if (gui::Core::Exists()) return gui::Core::Get().currentModifiers;
  return QGuiApplication::keyboardModifiers();
}

// The modifiers the keyboard holds at the moment of the question, as the display server answers
// (on X a round trip to the server). No record of the keys received stands in for it: a release
// the program never receives (the window manager's Alt+Tab takes Alt's) would leave one held.
// Without a display server (offscreen) the platform answers the modifiers of its last input event.
Qt::KeyboardModifiers Held() {
  if (!QGuiApplication::instance()) return Qt::NoModifier;
  return QGuiApplication::queryKeyboardModifiers();
}

// Mac virtual key codes (US layout) and the keys they stand for here.
int QtKeyForMacCode(Integer code) {
  static const int letters[] = {
      Qt::Key_A,
      Qt::Key_S,
      Qt::Key_D,
      Qt::Key_F,
      Qt::Key_H,
      Qt::Key_G,
      Qt::Key_Z,
      Qt::Key_X,  // 0x00
      Qt::Key_C,
      Qt::Key_V,
      0,
      Qt::Key_B,
      Qt::Key_Q,
      Qt::Key_W,
      Qt::Key_E,
      Qt::Key_R,  // 0x08
      Qt::Key_Y,
      Qt::Key_T,
      Qt::Key_1,
      Qt::Key_2,
      Qt::Key_3,
      Qt::Key_4,
      Qt::Key_6,
      Qt::Key_5,  // 0x10
      Qt::Key_Equal,
      Qt::Key_9,
      Qt::Key_7,
      Qt::Key_Minus,
      Qt::Key_8,
      Qt::Key_0,
      Qt::Key_BracketRight,  // 0x18
      Qt::Key_O,
      Qt::Key_U,
      Qt::Key_BracketLeft,
      Qt::Key_I,
      Qt::Key_P,
      Qt::Key_Return,
      Qt::Key_L,
      Qt::Key_J,  // 0x1F
      Qt::Key_Apostrophe,
      Qt::Key_K,
      Qt::Key_Semicolon,
      Qt::Key_Backslash,
      Qt::Key_Comma,
      Qt::Key_Slash,  // 0x27
      Qt::Key_N,
      Qt::Key_M,
      Qt::Key_Period,
      Qt::Key_Tab,
      Qt::Key_Space,
      Qt::Key_QuoteLeft,
      Qt::Key_Backspace,  // 0x2D
      0,
      Qt::Key_Escape,
      0,
      0,
      Qt::Key_Shift,
      Qt::Key_CapsLock,
      Qt::Key_Alt,
      Qt::Key_Meta,  // 0x34
  };
  if (code >= 0 && code < static_cast<Integer>(sizeof letters / sizeof letters[0])) return letters[code];
  switch (code) {
    case 0x4C:
      return Qt::Key_Enter;
    case 0x73:
      return Qt::Key_Home;
    case 0x77:
      return Qt::Key_End;
    case 0x74:
      return Qt::Key_PageUp;
    case 0x79:
      return Qt::Key_PageDown;
    case 0x75:
      return Qt::Key_Delete;
    case 0x7B:
      return Qt::Key_Left;
    case 0x7C:
      return Qt::Key_Right;
    case 0x7D:
      return Qt::Key_Down;
    case 0x7E:
      return Qt::Key_Up;
    case 0x7A:
      return Qt::Key_F1;
    case 0x78:
      return Qt::Key_F2;
    case 0x63:
      return Qt::Key_F3;
    case 0x76:
      return Qt::Key_F4;
    case 0x60:
      return Qt::Key_F5;
    case 0x61:
      return Qt::Key_F6;
    case 0x62:
      return Qt::Key_F7;
    case 0x64:
      return Qt::Key_F8;
    case 0x65:
      return Qt::Key_F9;
    case 0x6D:
      return Qt::Key_F10;
    case 0x67:
      return Qt::Key_F11;
    case 0x6F:
      return Qt::Key_F12;
    default:
      return 0;
  }
}

}  // namespace

bool Keyboard::ShiftKey() { return Current() & Qt::ShiftModifier; }
bool Keyboard::OptionKey() { return Current() & Qt::AltModifier; }
bool Keyboard::CommandKey() { return Current() & Qt::ControlModifier; }
bool Keyboard::ControlKey() { return Current() & Qt::MetaModifier; }
bool Keyboard::IsCancelKey(const String& key) { return key == "\x1b" || (key == "." && CommandKey()); }
bool Keyboard::AsyncShiftKey() { return Held() & Qt::ShiftModifier; }
bool Keyboard::AsyncOptionKey() { return Held() & Qt::AltModifier; }
bool Keyboard::AsyncCommandKey() { return Held() & Qt::ControlModifier; }
bool Keyboard::AsyncControlKey() { return Held() & Qt::MetaModifier; }

bool Keyboard::AsyncKeyDown(Integer macKeyCode) {
  switch (macKeyCode) {
    case 0x37:
    case 0x36:
      return AsyncCommandKey();
    case 0x38:
    case 0x3C:
      return AsyncShiftKey();
    case 0x3A:
    case 0x3D:
      return AsyncOptionKey();
    case 0x3B:
    case 0x3E:
      return AsyncControlKey();
    default:
      break;
  }
  const int key = QtKeyForMacCode(macKeyCode);
  if (key == 0 || !gui::Core::Exists()) return false;
  return gui::Core::Get().pressedKeys.contains(key);
}
