// Rows of a document window's tree view found by their node's name, and a selection of
// one row, for the tests of the document window in the part and in the assembled program.
#pragma once

#include <string>

#include "editor/DocumentWindow.h"

namespace treerows {

// The first row whose node's text is name; -1 when none shows it.
inline Integer RowOf(const Ref<DocumentWindow>& w, const std::string& name) {
  for (Integer row = 0; row <= w->treeView->uBoundRows; ++row)
    if (const NodeRef node = w->treeView->NodeOfRow(row); node && node->Text.ToString() == name) return row;
  return -1;
}

// Selects that row alone (row -1: nothing).
inline void SelectOnly(const Ref<DocumentWindow>& w, Integer row) {
  for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
  if (row >= 0) w->treeView->SetSelected(row, true);
}

}  // namespace treerows
