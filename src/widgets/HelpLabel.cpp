#include "widgets/HelpLabel.h"

#include "services/Settings.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/StrComp.h"

void HelpLabel::Event_Open() {
  UpdateFonts();
  StaticText::Event_Open();
}

namespace {

// The width of text (nothing: the height of a line) in that font and size.
Integer Measure(const String& font, Integer size, const String* text = nullptr) {
  Ref<Picture> surface = New<Picture>(1, 1);
  Ref<Graphics> g = surface->Graphics();
  g->SetTextFont(font);
  g->SetTextSize(size);
  return text ? static_cast<Integer>(g->StringWidth(*text)) + 1 : g->TextHeight();
}

}  // namespace

void HelpLabel::UpdateFonts() {
  Integer size = Settings::MainTextSize;
  // The largest size from 9 up whose line fits the room: a search by halves, a few
  // measures whatever the size asked for.
  if (RoomHeight > 0 && size > 9 && Measure(Settings::MainTextFont, size) > RoomHeight) {
    Integer fits = 9, tooLarge = size;
    while (tooLarge - fits > 1) {
      const Integer middle = fits + (tooLarge - fits) / 2;
      if (Measure(Settings::MainTextFont, middle) > RoomHeight)
        tooLarge = middle;
      else
        fits = middle;
    }
    size = fits;
  }
  bool changed = false;
  if (StrComp(TextFont(), Settings::MainTextFont, 1) != 0) {
    SetTextFont(Settings::MainTextFont);
    changed = true;
  }
  if (TextSize() != size) {
    SetTextSize(size);
    changed = true;
  }
  if (changed && onFontsChanged) onFontsChanged();
}

Integer HelpLabel::TextWidthOf(const String& text) const { return Measure(TextFont(), TextSize(), &text); }

Integer HelpLabel::LineHeight() const { return Measure(TextFont(), TextSize()); }

void HelpLabel::Event_MouseEnter() {
  if (MyToolTip) MyToolTip->ShowTip(this);
}

void HelpLabel::Event_MouseExit() {
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

void HelpLabel::SetTipManager(const Ref<ToolTipManager>& manager) { MyToolTip = manager; }

void HelpLabel::ClearTip() { MyToolTip = nullptr; }
