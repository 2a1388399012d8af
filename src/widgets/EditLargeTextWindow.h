// The modal dialog in which one long text (an element name, an attribute name or value) is
// edited in a large field of many lines, with "OK" and "Cancel". Each use works on a fresh
// instance: the driver (AskLargeString) fills it, runs it modally, reads it and closes it.
// AskDialog::AskLargeString opens it unless a test installs another editor.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/Window.h"
#include "widgets/SourceField.h"
#include "widgets/EntEquivEditControl.h"
#include "widgets/ToolTipManager.h"

class EditLargeTextWindow : public Window {
 public:
  EditLargeTextWindow();
  // The single instance, made (hidden) when there is none.
  static Ref<EditLargeTextWindow> Get();
  // The driver: true with result := the edited text after "OK"; false, result untouched,
  // after "Cancel" (or Escape).
  static Boolean AskLargeString(const String& title, const String& text, String& result);

  Boolean Cancelled = false;
  Ref<SourceField> sourceField;
  Ref<PushButton> pbOK, pbCancel;
  Ref<EntEquivEditControl> ckUseEntities;
  Ref<ToolTipManager> ToolTipManager1;

  void Event_Open() override;
  void Event_Moved() override;
  bool Event_CancelClose(bool quitting) override;
  bool sourceField_KeyDown(const String& key);
  bool sourceField_EnterKey();
  void pbOK_Action();
  void pbCancel_Action();
};
