// Control setters of the validation windows: a control changes only when the value
// differs, so repeated updates do not redraw.
#pragma once

#include "platform/gui/Control.h"
#include "platform/gui/EditField.h"
#include "platform/gui/StaticText.h"
#include "platform/runtime/Types.h"

namespace WindowControlSetters {

inline void SetControlText(StaticText& control, const String& text) {
  if (control.Text() != text) control.SetText(text);
}

inline void SetControlText(EditField& control, const String& text) {
  if (control.Text() != text) control.SetText(text);
}

inline void SetControlEnabled(Control& control, bool enabled) {
  if (control.Enabled() != enabled) control.SetEnabled(enabled);
}

}  // namespace WindowControlSetters
