/*
 * Connects a list box to the Edit menu and the keyboard. The constructor registers one handler for
 * each Edit command, and Event_EnableMenuItems turns those items on to match the selection and
 * CanPaste. Removals and pastes reach the owner through Event_DeleteRow and Event_PasteRow, whose
 * default forms call onDeleteRow and onPasteRow when these are set. MoveSelection keeps pLastMoved
 * between calls, so that extended stepping carries on from where it stopped.
 */
#include "widgets/EditableList.h"

#include "services/Disposal.h"
#include "services/Settings.h"
#include "services/AppClipboard.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MenuDispatch.h"

namespace {

// Only ever turns an item on: with enabled false, with no menu bar, or with no item of that name,
// the item stays as it was.
void EnableItem(const char* name, bool enabled) {
  if (!enabled) return;
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (Ref<MenuItem> item = bar ? bar->Lookup(name) : nullptr) item->Enable();
}

}  // namespace

EditableList::EditableList() {
  AddMenuHandler("EditClear", [this] {
    mClear();
    return true;
  });
  AddMenuHandler("EditCopy", [this] {
    mCopy();
    return true;
  });
  // Cut copies first, because clearing removes the rows whose text is copied.
  AddMenuHandler("EditCut", [this] {
    mCopy();
    mClear();
    return true;
  });
  // With no owner handling PasteRow, the command still reports itself handled and does nothing.
  AddMenuHandler("EditPaste", [this] {
    if (HandlesPasteRow()) Event_PasteRow(AppClipboard::GetClipBoard());
    return true;
  });
  AddMenuHandler("EditSelectAll", [this] {
    for (Integer row = ListCount() - 1; row >= 0; --row) SetSelected(row, true);
    return true;
  });
  AddMenuHandler("EditDeselect", [this] {
    SetListIndex(-1);
    return true;
  });
}

void EditableList::Event_Open() {
  UpdateFonts();
  ListBox::Event_Open();
}

void EditableList::UpdateFonts() {
  SetTextFont(Settings::MainTextFont);
  SetTextSize(Settings::MainTextSize);
}

void EditableList::SetTipManager(const Ref<ToolTipManager>& manager) { MyToolTip = manager; }

void EditableList::ClearTip() { MyToolTip = nullptr; }

void EditableList::Event_MouseEnter() {
  if (MyToolTip && Enabled() && Visible()) MyToolTip->ShowTip(this);
}

void EditableList::Event_MouseExit() {
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

bool EditableList::Event_KeyDown(const String& key) {
  // Only a one-character key equal to Backspace or Delete clears, and it is consumed even when no
  // row is selected.
  if (key.size() == 1 && (key[0] == Keyboard::kBackspace || key[0] == Keyboard::kDelete)) {
    mClear();
    return true;
  }
  return ListBox::Event_KeyDown(key);
}

void EditableList::Event_EnableMenuItems() {
  const bool hasSelection = ListIndex() >= 0;
  EnableItem("EditCopy", hasSelection);
  EnableItem("EditClear", hasSelection && CanPaste);
  EnableItem("EditCut", hasSelection && CanPaste);
  EnableItem("EditPaste", CanPaste);
  EnableItem("EditSelectAll", SelectionType() == 1);
  EnableItem("EditDeselect", hasSelection);
}

// The keep reference holds the list alive while the owner's handlers run. Rows go last first, so
// each removal leaves the lower indices valid. The bound is checked again each round because a
// DeleteRow handler may remove rows itself.
void EditableList::mClear() {
  Ref<EditableList> keep(this);
  for (Integer row = ListCount() - 1; row >= 0; --row) {
    if (row >= ListCount() || !Selected(row)) continue;
    RemoveRow(row);
    Event_DeleteRow(row);
  }
}

String EditableList::CopyText() const {
  String text;
  for (Integer row = 0; row < ListCount(); ++row)
    if (Selected(row)) text += List(row) + '\n';
  // Drops the final line feed; with no row selected the text stays empty.
  if (!text.empty()) text.pop_back();
  return text;
}

void EditableList::mCopy() { AppClipboard::SetClipBoard(CopyText()); }

void EditableList::DeleteSelected() {
  if (ListIndex() >= 0) RemoveRow(ListIndex());
}

void EditableList::Add2Rows(const String& first, const String& second) { AddRow({first, second}); }

// Example with 5 rows: row 4 selected and step 1 gives target 5, past the last row, so row 0. With
// nothing selected (-1) and step -1, the target -2 wraps to row 4.
void EditableList::MoveSelection(Integer step) {
  const Integer last = ListCount() - 1;
  if (last < 0) return;
  const bool extend = Keyboard::ShiftKey() || Keyboard::CommandKey();
  // Extending steps on from the row the last step reached while it is still selected,
  // so that repeated Shift+Down keeps going.
  const Integer from =
      extend && pLastMoved >= 0 && pLastMoved <= last && Selected(pLastMoved) ? pLastMoved : ListIndex();
  Integer target = from + step;
  if (target < 0)
    target = last;
  else if (target > last)
    target = 0;
  if (extend)
    SetSelected(target, true);
  else
    SetListIndex(target);
  pLastMoved = target;
}

void EditableList::Dispose() { MyToolTip = Disposal::DisposeProperty(MyToolTip); }

void EditableList::Event_DeleteRow(Integer row) {
  if (onDeleteRow) onDeleteRow(row);
}

void EditableList::Event_PasteRow(const String& text) {
  if (onPasteRow) onPasteRow(text);
}
