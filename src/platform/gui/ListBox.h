// A list of rows with one or more columns (cells), an optional heading, one or
// several selected rows, row tags, and reordering of rows by dragging.
// Change is raised once for each change of the selection, by the user or by code.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/gui/Control.h"

class DragItem;
class Tessel;
namespace gui {
class ListWidget;
}

class ListBox : public Control {
 public:
  ListBox();
  ~ListBox() override;

  Integer ColumnCount() const { return columns_; }
  void SetColumnCount(Integer n);
  // Widths separated by commas, in pixels or percent ("75%, 25%"); columns
  // without a width share what is left.
  void SetColumnWidths(const String& widths);
  bool HasHeading() const { return heading_; }
  void SetHasHeading(bool b);
  String Heading(Integer column) const;
  void SetHeading(Integer column, const String& text);

  Integer ListCount() const;
  // Appends a row; cells beyond the first go to the next columns.
  void AddRow(const String& text);
  void AddRow(const std::vector<String>& cells);
  void AddRow(std::initializer_list<String> cells) { AddRow(std::vector<String>(cells)); }
  // Inserts before row (past the end: appends).
  void InsertRow(Integer row, const String& text);
  void RemoveRow(Integer row);
  void DeleteAllRows();
  // A cell keeps its whole text; the list shows only the first few thousand bytes of a
  // longer one, followed by an ellipsis.
  // The first column's text of row.
  String List(Integer row) const { return Cell(row, 0); }
  String Cell(Integer row, Integer column) const;
  void SetCell(Integer row, Integer column, const String& text);
  // The same, the whole text kept shared with text rather than copied.
  void SetCell(Integer row, Integer column, const Tessel& text);
  Ref<RefObject> RowTag(Integer row) const;
  void SetRowTag(Integer row, const Ref<RefObject>& tag);

  // The first selected row; -1 when none. Setting it selects that row alone (-1: none).
  Integer ListIndex() const;
  void SetListIndex(Integer row);
  bool Selected(Integer row) const;
  void SetSelected(Integer row, bool selected);
  Integer SelCount() const;
  // 0 one row at a time, 1 several.
  Integer SelectionType() const { return selectionType_; }
  void SetSelectionType(Integer t);
  bool EnableDragReorder() const { return dragReorder_; }
  void SetEnableDragReorder(bool b);
  void AcceptTextDrop();
  void AcceptFileDrop(const String& fileType = String());
  Integer ScrollPosition() const;
  void SetScrollPosition(Integer row);

  virtual void Event_Change();
  virtual void Event_DoubleClick();
  // A row dragged to newPosition (the index it will have); true keeps the rows as they are.
  virtual bool Event_DragReorderRows(Integer newPosition, Integer parentRow);
  virtual void Event_DropObject(const Ref<DragItem>& item, Integer action);
  std::function<void()> onChange, onDoubleClick;
  std::function<bool(Integer newPosition, Integer parentRow)> onDragReorderRows;
  std::function<void(const Ref<DragItem>& item, Integer action)> onDropObject;

 private:
  friend class gui::ListWidget;
  void SelectionMaybeChanged();
  std::vector<Integer> SelectedRows() const;
  void ApplyWidths();

  gui::ListWidget* list_;
  Integer columns_ = 1;
  String widths_;
  bool heading_ = false;
  Integer selectionType_ = 0;
  bool dragReorder_ = false;
  int suppress_ = 0;
  std::vector<Integer> lastSelection_;
  std::vector<Ref<RefObject>> tags_;
};
