#include "widgets/SourceField.h"

#include <algorithm>

#include "services/Settings.h"
#include "services/SourceText.h"
#include "platform/gui/Keyboard.h"
#include "xml/BusyCursorOff.h"

bool SourceField::ReturnKey() {
  Ref<SourceField> keep(this);
  BusyCursorOff busyOff;
  String s = "\r";
  // The current line's leading spaces and tabs, taken whole (also past the insertion point).
  // Only that line is read, never the whole text.
  const Integer line = LineNumAtCharPos(SelStart());
  const Integer lineStart = CharPosAtLineNum(line);
  const Integer n = Length();
  for (Integer at = lineStart; at < n; at += 64) {
    const String piece = Mid(at, 64);
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    s.append(piece, 0, i);
    if (i < piece.size()) break;
  }
  if (KeyDownEvent("\r")) return true;
  if (Settings::SourceViewIndent > 0 && Keyboard::OptionKey()) s += SourceText::MakeSpacesAsTab();
  ChangeCameFromKeyDown = true;
  SetSelText(s);
  return true;
}

bool SourceField::TabKey() {
  if (!AcceptTabs()) return false;
  const String unit = SourceText::MakeSpacesAsTab();
  if (!unit.empty()) SetSelText(unit);
  return true;
}

void SourceField::SelectLine(Integer n) {
  const Integer lines = LineCount();
  const Integer line = std::clamp<Integer>(n, 1, std::max<Integer>(lines, 1)) - 1;
  const Integer start = CharPosAtLineNum(line);
  // The line ends before the next line's start, its line end one character.
  const Integer end = line + 1 < lines ? CharPosAtLineNum(line + 1) - 1 : Length();
  ChangeSelection(start, std::max<Integer>(end - start, 0));
}

void SourceField::CPMakeSelUpdateEvent() {
  const Integer start = SelStart();
  const Integer length = SelLength();
  const Integer line = LineNumAtCharPos(start);
  EvUpdateLabelSel(start, length, line + 1, LineNumAtCharPos(start + length) - line);
}

void SourceField::EvUpdateLabelSel(Integer selStart, Integer selLength, Integer firstLine,
                                        Integer lineSpan) {
  if (onEvUpdateLabelSel) onEvUpdateLabelSel(selStart, selLength, firstLine, lineSpan);
}

namespace {
// Milliseconds of each half blink.
constexpr Integer kHalfBlink = 100;
}  // namespace

void SourceField::SelectSilently(Integer start, Integer length) {
  // The caller's guard is put back afterwards, so a flash inside another silent change leaves
  // that change silent.
  const bool old = IgnoreTextChange;
  IgnoreTextChange = true;
  SetSelStart(start);
  SetSelLength(length);
  IgnoreTextChange = old;
}

void SourceField::CPFlashSelChange(Integer start, Integer length, Integer times) {
  Ref<SourceField> keep(this);
  StopFlash();
  const bool old = IgnoreTextChange;
  IgnoreTextChange = true;
  ChangeSelection(start, length);
  IgnoreTextChange = old;
  if (times <= 0) return;
  // The blinking is drawn between events, never by a wait here: a wait that lets the event
  // loop run would hand the keys typed meanwhile to a field that is not listening.
  flashStart_ = SelStart();
  flashLength_ = SelLength();
  flashSteps_ = 2 * times;
  flashContent_ = ContentGeneration();
  if (!flash_) {
    flash_ = New<Timer>();
    flash_->SetPeriod(kHalfBlink);
    flash_->onAction = [this] { FlashStep(); };
  }
  flash_->SetMode(Timer::kModeMultiple);
}

void SourceField::FlashStep() {
  Ref<SourceField> keep(this);
  // A change made silently meanwhile (the text set anew, say) ends the blinking too.
  const bool selected = flashSteps_ % 2 == 0;
  if (ContentGeneration() != flashContent_ || SelStart() != flashStart_ ||
      SelLength() != (selected ? flashLength_ : 0)) {
    StopFlash();
    return;
  }
  SelectSilently(flashStart_, selected ? 0 : flashLength_);
  if (--flashSteps_ <= 0) StopFlash();
}

void SourceField::Event_TextChange() {
  if (!IgnoreTextChange) StopFlash();
  TextField::Event_TextChange();
}

void SourceField::Event_SelChange() {
  if (!IgnoreTextChange) StopFlash();
  TextField::Event_SelChange();
}

void SourceField::StopFlash() {
  flashSteps_ = 0;
  if (flash_) flash_->SetMode(Timer::kModeOff);
}

void SourceField::Dispose() {
  StopFlash();
  flash_ = nullptr;
  TextField::Dispose();
}
