/*
 * Holds parallel lists of controls and their help texts, and writes a control's text into the
 * status line found on the tool-bar window. ShowTip writes on hover while the manager is activated
 * and help descriptions are on. ClearMyTip and ChangeTip compare against the line's current text,
 * so they change it only while it shows that text. Every write goes through SetTipsTo, which does
 * nothing while tool tips are disabled.
 */
#include "widgets/ToolTipManager.h"

#include "services/ControlSetters.h"
#include "services/Settings.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "widgets/UpdatableFont.h"

namespace {

Ref<StaticText> TipsLine() {
  Ref<Window> bar = AppWindowRoles::ToolBarWindow();
  // Gives nil when there is no tool-bar window or its "stToolTips" control is not a StaticText.
  return bar ? TryCast<StaticText>(bar->ControlNamed("stToolTips")) : nullptr;
}

}  // namespace

String ToolTipManager::CurrentTipsText() {
  Ref<StaticText> line = TipsLine();
  return line ? line->Text() : String();
}

void ToolTipManager::Init() {
  Tips.clear();
  Objs.clear();
  Event_Open();
}

void ToolTipManager::Event_Open() {
  if (onOpen) onOpen();
}

void ToolTipManager::ChangeTip(const Ref<Control>& control, const String& text) {
  const Integer i = FindObjNum(control.Get());
  if (i < 0) {
    // FindObjNum returns -1 for nil, so a nil control reaches this point and is dropped here.
    if (!control) return;
    // Only UpdatableFont controls are told their manager.
    if (auto* updatable = dynamic_cast<UpdatableFont*>(control.Get()))
      updatable->SetTipManager(Ref<ToolTipManager>(this));
    Objs.push_back(control);
    Tips.push_back(text);
    return;
  }
  String& tip = Tips[static_cast<size_t>(i)];
  // Texts are compared, not owners: the line is rewritten whenever it shows the old text,
  // whichever control put it there.
  if (CurrentTipsText() == tip) SetTipsTo(text);
  tip = text;
}

void ToolTipManager::ShowTip(const Control* control) {
  const Integer i = FindObjNum(control);
  if (i >= 0 && Activated && Settings::ShowHelpDescs) SetTipsTo(Tips[static_cast<size_t>(i)]);
}

void ToolTipManager::ClearMyTip(const Control* control) {
  const Integer i = FindObjNum(control);
  if (i >= 0 && CurrentTipsText() == Tips[static_cast<size_t>(i)]) SetTipsTo(String());
}

void ToolTipManager::ClearHelp() { SetTipsTo(String()); }

void ToolTipManager::SetTipsTo(const String& text) {
  if (!Settings::ToolTipsEnabled) return;
  if (Ref<StaticText> line = TipsLine()) ControlSetters::SetControlText(line, text);
}

Integer ToolTipManager::FindObjNum(const Control* control) const {
  if (!control) return -1;
  for (Integer i = static_cast<Integer>(Objs.size()) - 1; i >= 0; --i)
    if (Objs[static_cast<size_t>(i)].Get() == control) return i;
  return -1;
}

void ToolTipManager::Dispose() {
  // Holds this manager for the loop, because a control's ClearTip may drop its reference to the
  // manager (TreeListView's ClearTip resets MyToolTip).
  Ref<ToolTipManager> keep(this);
  // The line does not keep the text of a control that goes away with its window.
  for (Integer i = static_cast<Integer>(Objs.size()) - 1; i >= 0; --i) {
    ClearMyTip(Objs[static_cast<size_t>(i)].Get());
    if (auto* updatable = dynamic_cast<UpdatableFont*>(Objs[static_cast<size_t>(i)].Get()))
      updatable->ClearTip();
  }
  Tips.clear();
  Objs.clear();
}
