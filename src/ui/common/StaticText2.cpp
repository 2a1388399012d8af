/*
 * Keeps the label in the preference font and size, and passes pointer entry and exit to the tip
 * manager when one is set.
 */
#include "ui/common/StaticText2.h"

#include "app/AppEditorModuleSettings.h"
#include "platform/runtime/StrComp.h"

void StaticText2::Event_Open() {
  UpdateFonts();
  StaticText::Event_Open();
}

void StaticText2::UpdateFonts() {
  // Sets the font or size only when it differs from the preference.
  if (StrComp(TextFont(), AppEditorModule::MainTextFont, 1) != 0) SetTextFont(AppEditorModule::MainTextFont);
  if (TextSize() != AppEditorModule::MainTextSize) SetTextSize(AppEditorModule::MainTextSize);
}

void StaticText2::Event_MouseEnter() {
  // With no manager there is no tip; ClearTip drops the reference.
  if (MyToolTip) MyToolTip->ShowTip(this);
}

void StaticText2::Event_MouseExit() {
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

void StaticText2::SetTipManager(const Ref<ToolTipManager>& manager) { MyToolTip = manager; }

void StaticText2::ClearTip() { MyToolTip = nullptr; }
