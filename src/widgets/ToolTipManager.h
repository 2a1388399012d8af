// A window's table of help texts for its controls. While the pointer is over a registered
// control of an activated manager, the control's text is written into the one status line
// that all windows share: the static text "stToolTips" of the tool-bar window. Leaving the
// control clears the line only while it still shows that control's text.
//
// The owning window calls Init from its Open event and registers its controls with
// ChangeTip in the manager's Open event; it disposes the manager when it closes.
#pragma once

#include <functional>
#include <vector>

#include "services/DisposableObject.h"
#include "platform/gui/Control.h"
#include "platform/runtime/Ref.h"

class ToolTipManager : public RefObject, public DisposableObject {
 public:
  // Texts show only while true (the window's activation, or always for floating windows).
  bool Activated = false;
  // Entry i is the help text of entry i of Objs.
  std::vector<String> Tips;
  std::vector<Ref<Control>> Objs;

  // Writes the idle text (empty) to the line.
  virtual void ClearHelp();
  // Lets every registered control go (their ClearTip), empties the shared line when it shows
  // one of their texts, and empties the table.
  void Dispose() override;
  // Empties the table, then raises Open.
  virtual void Init();
  // Registers a control (a control of the program's own gets this manager as its manager)
  // or changes its text, writing the new text to the line at once when the line shows the
  // old one. nil is ignored.
  virtual void ChangeTip(const Ref<Control>& control, const String& text);
  virtual void ShowTip(const Control* control);
  // The index of the control in Objs, searched from the last; -1 when absent.
  virtual Integer FindObjNum(const Control* control) const;
  // Writes text to the shared line, only while tips are enabled in the settings.
  virtual void SetTipsTo(const String& text);
  virtual void ClearMyTip(const Control* control);

  virtual void Event_Open();
  std::function<void()> onOpen;

  // The shared line's text now; empty when there is no tool bar.
  static String CurrentTipsText();
};
