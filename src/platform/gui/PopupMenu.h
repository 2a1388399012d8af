// A pop-up menu of rows (a separator is a row too) with row tags. Change is
// raised once whenever ListIndex changes, by the user or by code.
#pragma once

#include <vector>

#include "platform/gui/Control.h"

class QComboBox;

class PopupMenu : public Control {
 public:
  PopupMenu();
  Integer ListCount() const;
  void AddRow(const String& text);
  void AddSeparator();
  void InsertRow(Integer row, const String& text);
  void RemoveRow(Integer row);
  void DeleteAllRows();
  String List(Integer row) const;
  Ref<RefObject> RowTag(Integer row) const;
  void SetRowTag(Integer row, const Ref<RefObject>& tag);
  // The chosen row; -1 when none.
  Integer ListIndex() const;
  void SetListIndex(Integer row);
  // The chosen row's text (empty when none).
  String Text() const;

  virtual void Event_Change();
  std::function<void()> onChange;

 private:
  void IndexMaybeChanged();
  QComboBox* combo_;
  std::vector<Ref<RefObject>> tags_;
  Integer last_ = -1;
  int suppress_ = 0;
};
