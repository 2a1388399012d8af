/*
 * Scans rows from last to first and returns the first case-insensitive hit, so with matches in
 * rows 2 and 5 it answers 5.
 */
#include "services/ListBoxes.h"

#include "platform/gui/ListBox.h"
#include "platform/bytes/Tessel.h"

namespace ListBoxes {

Integer IndexOf(const Ref<ListBox>& list, const String& text, Integer column) {
  for (Integer row = list->ListCount() - 1; row >= 0; --row)
    if (Tessel(list->Cell(row, column)).CompareIgnoringCase(text) == 0) return row;
  return -1;
}

}  // namespace ListBoxes
