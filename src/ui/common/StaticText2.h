// A label in the preference text font that shows a help text in the tips line.
#pragma once

#include "platform/gui/StaticText.h"
#include "ui/common/ToolTipManager.h"
#include "ui/common/UpdatableFont.h"

class StaticText2 : public StaticText, public UpdatableFont {
 public:
  using StaticText::StaticText;

  Ref<ToolTipManager> MyToolTip;

  // Takes the fonts, then raises Open.
  void Event_Open() override;
  void Event_MouseExit() override;
  void Event_MouseEnter() override;
  // Assigns only what differs from the preference font and size.
  void UpdateFonts() override;
  void ClearTip() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
};
