/*
 * Property setters that read the current value first and write only a value that differs, plus
 * UnParent, which detaches a window's controls from their containers.
 */
#include "services/ControlSetters.h"

#include "platform/gui/EditField.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"

namespace ControlSetters {

void SetControlText(const Ref<Control>& control, const String& text) {
  if (!control) throw NilObjectException();
  // A static text is tried before an edit field; any other control type is ignored without error.
  if (Ref<StaticText> label = TryCast<StaticText>(control)) {
    if (label->Text() != text) label->SetText(text);
  } else if (Ref<EditField> field = TryCast<EditField>(control)) {
    if (field->Text() != text) field->SetText(text);
  }
}

void SetControlEnabled(const Ref<Control>& control, Boolean enabled) {
  if (control->Enabled() != enabled) control->SetEnabled(enabled);
}

void SetControlVis(const Ref<Control>& control, Boolean visible) {
  if (control->Visible() != visible) control->SetVisible(visible);
}

void SetControlWidth(const Ref<Control>& control, Integer width) {
  if (control->Width() != width) control->SetWidth(width);
}

void SetWinBackColorToFillColor(const Ref<Window>& window) {
  const Color fill = FillColor();
  if (!(window->BackColor() == fill)) window->SetBackColor(fill);
}

// Each of the four is compared on its own, so a move without a resize writes only left and top.
void SetWinSize(const Ref<Window>& window, Integer left, Integer top, Integer width, Integer height) {
  if (window->Left() != left) window->SetLeft(left);
  if (window->Top() != top) window->SetTop(top);
  if (window->Width() != width) window->SetWidth(width);
  if (window->Height() != height) window->SetHeight(height);
}

void SetWinTitle(const Ref<Window>& window, const String& title) {
  if (window->Title() != title) window->SetTitle(title);
}

void UnParent(const Ref<Window>& window) {
  // Walks indices from ControlCount() - 1 down to 0; a window with no controls runs no pass.
  for (Integer i = window->ControlCount() - 1; i >= 0; --i) {
    Ref<Control> control = window->ControlAt(i);
    Control* container = control->Parent();
    // Controls without a widget, controls with no container and controls whose container is a tab
    // panel keep their parent.
    if (control->Widget() && container && !dynamic_cast<TabPanel*>(container)) control->SetParent(nullptr);
  }
}

}  // namespace ControlSetters
