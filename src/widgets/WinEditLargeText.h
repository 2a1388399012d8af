// The large-text window: one long text edited in a field of many lines, with "OK" and
// "Cancel". A single window made on first use and closed after every use; the property viewer
// may install a richer one behind AskDialog::SetLargeTextEditor.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/Window.h"
#include "widgets/TextField.h"

class WinEditLargeText : public Window {
 public:
  WinEditLargeText();
  // The single window, made when none is open (a new one starts with Cancelled false).
  static Ref<WinEditLargeText> Get();
  // Shows title and text modally: true with result := the edited text after "OK", false with
  // result untouched after "Cancel". The window is closed afterwards.
  static Boolean Edit(const String& title, const String& text, String& result);

  Ref<TextField> sourceField;
  Ref<PushButton> pbOK, pbCancel;
  Boolean Cancelled = false;

  void pbOK_Action();
  void pbCancel_Action();
  bool Event_CancelClose(bool quitting) override;
};
