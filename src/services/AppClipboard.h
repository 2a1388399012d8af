// The clipboard's text, for the application object and the windows.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

// The application object's clipboard services. All members are static; the application
// object derives from AppClipboard.
struct AppClipboard {
  // The clipboard viewer while it is open (it sets and clears this itself); nil otherwise.
  static Ref<Window> OpenClip;
  // Puts the text on the clipboard and refreshes the open clipboard viewer; an empty text
  // changes nothing.
  static void SetClipBoard(const String& text);
  // The clipboard's text as UTF-8.
  static String GetClipBoard();
};
