// A popup of "System" and every installed font, in the desktop's order, that reports the
// chosen font's name (ChosenFont). The list is built when the control opens; the owner then
// selects the current font by name in its Open event.
#pragma once

#include <functional>

#include "widgets/QuietPopup.h"

class FontChooser : public QuietPopup {
 public:
  // The popup's text as read during the last rebuild of the list.
  String LastChosen;

  void Event_Open() override;
  void Event_MouseExit() override {}
  void Event_MouseMove(Integer x, Integer y) override { (void)x, (void)y; }
  void Event_MouseEnter() override {}
  virtual void ListFonts();
  // Selects the first row of that name, ignoring case; nothing when none has it.
  virtual void SelectFont(const String& name);

  virtual void Event_ChosenFont(const String& font);
  std::function<void(const String& font)> onChosenFont;

 protected:
  void RaiseChange() override;
};
