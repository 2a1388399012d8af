// The About box: names the product, credits its author and shows the program's version; a
// click in the window closes it.
#pragma once

#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"

class AboutWindow : public Window {
 public:
  // The text of the layout: the product name, an empty line and the credit line.
  static const char* const kLayoutText;

  AboutWindow();

  // The open About box, or a new one (shown).
  static Ref<AboutWindow> Get();
  static Ref<AboutWindow> Existing();
  // The program's version (the project's, as the build states it), at most four decimals.
  static String VersionText();

  Ref<StaticText> StaticText3;

  void StaticText3_Open();

  void Event_Open() override;
  void Event_Moved() override;
  bool Event_CancelClose(bool quitting) override;
  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
};
