// The program's list box: a list with the Edit menu wired in (copy the selected rows'
// first column as text, cut, paste through the owner, clear, select all, deselect),
// Backspace and Delete removing the selected rows, stepping the selection with wrap-around,
// two-column rows, the preference text font and a help text in the tips line. The list
// never interprets its rows: removals and pastes are reported to the owner, which keeps
// its own data in step.
#pragma once

#include <functional>

#include "services/DisposableObject.h"
#include "platform/gui/ListBox.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"

class EditableList : public ListBox, public UpdatableFont, public DisposableObject {
 public:
  EditableList();

  Ref<ToolTipManager> MyToolTip;
  // The owner accepts edits of the rows through the Edit menu (Paste, Cut, Clear).
  bool CanPaste = false;

  // Backspace and Delete clear the selected rows; other keys go to the owner's KeyDown.
  bool Event_KeyDown(const String& key) override;
  void Event_MouseExit() override;
  void Event_MouseEnter() override;
  void Event_EnableMenuItems() override;
  // Takes the fonts, then raises Open.
  void Event_Open() override;

  void UpdateFonts() override;
  // Steps the selection by step rows, wrapping at both ends. With Shift or Command held
  // the row is added to the selection, stepping on from the row the last step reached.
  virtual void MoveSelection(Integer step);
  void ClearTip() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
  // Removes the first selected row only, without raising DeleteRow.
  virtual void DeleteSelected();
  virtual void Add2Rows(const String& first, const String& second);
  void Dispose() override;
  // Removes the selected rows, last first, raising DeleteRow with each row's index.
  virtual void mClear();
  // Puts the selected rows' first columns on the clipboard, joined by line feeds.
  virtual void mCopy();

  // The text mCopy puts on the clipboard.
  String CopyText() const;

  virtual void Event_DeleteRow(Integer row);
  virtual void Event_PasteRow(const String& text);
  // Whether the owner handles PasteRow; a subclass that overrides Event_PasteRow answers true.
  virtual bool HandlesPasteRow() const { return static_cast<bool>(onPasteRow); }
  std::function<void(Integer row)> onDeleteRow;
  std::function<void(const String& text)> onPasteRow;

 private:
  // The row the last MoveSelection reached; -1 before any.
  Integer pLastMoved = -1;
};
