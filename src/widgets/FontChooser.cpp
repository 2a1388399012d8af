/*
 * Rebuilds the popup's rows when it opens, before raising Open, and reports each change of choice
 * through Event_ChosenFont with the popup's text.
 */
#include "widgets/FontChooser.h"

#include "platform/gui/Fonts.h"
#include "platform/runtime/StrComp.h"

void FontChooser::Event_Open() {
  ListFonts();
  Control::Event_Open();
}

void FontChooser::ListFonts() {
  DeleteAllRows();
  LastChosen = Text();
  AddRow("System");
  bool chosen = false;
  for (Integer i = 0; i < FontCount(); ++i) {
    const String name = Font(i);
    AddRow(name);
    if (!chosen && StrComp(name, LastChosen, 1) == 0) {
      // Each font sits one row below its index because row 0 holds "System". Only the first name
      // matching the old text, ignoring case, is chosen.
      SilentChoose(i + 1);
      chosen = true;
    }
  }
}

void FontChooser::SelectFont(const String& name) {
  for (Integer i = 0; i < ListCount(); ++i)
    if (StrComp(List(i), name, 1) == 0) {
      SetListIndex(i);
      return;
    }
}

void FontChooser::RaiseChange() { Event_ChosenFont(Text()); }

void FontChooser::Event_ChosenFont(const String& font) {
  if (onChosenFont) onChosenFont(font);
}
