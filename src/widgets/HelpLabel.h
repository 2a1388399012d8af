// A label in the preference text font that shows a help text in the tips line.
#pragma once

#include <functional>

#include "platform/gui/StaticText.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"

class HelpLabel : public StaticText, public UpdatableFont {
 public:
  using StaticText::StaticText;

  Ref<ToolTipManager> MyToolTip;
  // The height the window's layout leaves for the label (0: any): a larger preference size
  // is lowered until a line fits, so that no text is cut.
  Integer RoomHeight = 0;
  // Raised after the font or size changed, so that the window can lay its labels out anew.
  std::function<void()> onFontsChanged;

  // The width of text (one line) and the height of a line, in the label's font now.
  Integer TextWidthOf(const String& text) const;
  Integer LineHeight() const;

  // Takes the fonts, then raises Open.
  void Event_Open() override;
  void Event_MouseExit() override;
  void Event_MouseEnter() override;
  // Assigns only what differs from the preference font and size.
  void UpdateFonts() override;
  void ClearTip() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
};
