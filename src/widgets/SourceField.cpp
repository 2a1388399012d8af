#include "widgets/SourceField.h"

#include <algorithm>

#include "services/Media.h"
#include "services/Settings.h"
#include "services/SourceText.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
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

void SourceField::CPFlashSelChange(Integer start, Integer length, Integer times) {
  Ref<SourceField> keep(this);
  // The caller's guard is put back afterwards, so a flash inside another silent change leaves
  // that change silent.
  const bool old = IgnoreTextChange;
  IgnoreTextChange = true;
  for (Integer i = 0; i < times; ++i) {
    ChangeSelection(start, length);
    Media::FreezeFor(6);
    ChangeSelection(start, 0);
    Media::FreezeFor(6);
    YieldToBackground();
  }
  ChangeSelection(start, length);
  IgnoreTextChange = old;
}
