// The interface of the program's own controls: through it a control takes the preference
// fonts (UpdateFonts, which the application runs on every window after the font settings
// change) and takes part in its window's table of help texts (ToolTipManager).
#pragma once

#include "services/AppWindowRoles.h"
#include "platform/runtime/Ref.h"

class ToolTipManager;

class UpdatableFont : public FontFollowingControl {
 public:
  // The control drops its reference to its manager.
  virtual void ClearTip() = 0;
  // The control keeps the manager as its one manager reference.
  virtual void SetTipManager(const Ref<ToolTipManager>& manager) = 0;
};
