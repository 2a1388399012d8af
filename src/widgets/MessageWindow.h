// The single message window: source errors, other errors and plain messages, one at a time,
// titled by their kind with the running count of messages since start, its height fitted to the
// text. A small floating window; a click on the strip below the text closes it. The application
// shell's message routines (ShowError, ShowSuccess, ShowGeneralError, LogErrWin) reach it.
#pragma once

#include "platform/gui/Window.h"
#include "widgets/SourceField.h"

class MessageWindow : public Window {
 public:
  // The key of its frame in the preferences.
  static const char* const kPrefKey;

  MessageWindow();
  // The single window, made (invisible) when none is open.
  static Ref<MessageWindow> Get();
  // The open window, or nil.
  static Ref<MessageWindow> Existing();
  // Whether the window is open (set when it opens, cleared when it closes).
  static bool ErrorWinOpen;

  void ShowError(const Ref<Window>& window, const String& text);
  void ShowSuccess(const Ref<Window>& window, const String& text);
  void ShowGeneralError(const Ref<Window>& window, const String& text);
  // Shows text as a message of that kind: the field's text, the count, the title "<kind> (<n>)",
  // the height, then the window in front, placed beside window and remembered as ShownFor.
  void ShowMainSub(const Ref<Window>& window, const String& kind, const String& text);
  // Sets the title when it differs from the current one, ignoring letter case.
  void SetTitle(const String& title);

  // A message has been shown in this window.
  bool Shown = false;
  // The window the message shown is about (compared only, never used), or nil.
  const Window* ShownFor = nullptr;
  Ref<SourceField> MainMsg;

  void Event_Open() override;
  void Event_Close() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Moved() override;
  void Event_Paint(const Ref<Graphics>& g) override;
  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
};
