/*
 * Wraps a QComboBox and keeps one tag per row in tags_, index-aligned with the combo's rows,
 * separators included. Change is raised only when the combo's current index differs from last_.
 * Edits made by code raise suppress_ so that the combo's own signal is ignored while they run, and
 * then call IndexMaybeChanged once. Choices the user makes arrive through the signal instead.
 */
#include "platform/gui/PopupMenu.h"

#include <QComboBox>

#include "platform/gui/detail/QtBridge.h"

PopupMenu::PopupMenu() : combo_(new QComboBox) {
  combo_->setEditable(false);
  QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int) {
    // This is ignored while an edit by code is in progress; that edit reports the change itself
    // afterwards.
    if (suppress_ == 0) gui::Guard("Change", [&] { IndexMaybeChanged(); });
  });
  SetWidget(combo_);
}

Integer PopupMenu::ListCount() const { return combo_->count(); }

void PopupMenu::AddRow(const String& text) { InsertRow(ListCount(), text); }

void PopupMenu::AddSeparator() {
  ++suppress_;
  combo_->insertSeparator(combo_->count());
  // A separator gets a null tag so that tags_ stays aligned with the rows. The index does not move
  // here, so Change is not checked.
  tags_.push_back(nullptr);
  --suppress_;
}

void PopupMenu::InsertRow(Integer row, const String& text) {
  // A row out of range appends.
  if (row < 0 || row > ListCount()) row = ListCount();
  ++suppress_;
  combo_->insertItem(row, gui::ToQString(text));
  tags_.insert(tags_.begin() + row, Ref<RefObject>());
  // A new pop-up chooses nothing until told to.
  if (combo_->count() == 1 && last_ < 0) combo_->setCurrentIndex(-1);
  --suppress_;
  IndexMaybeChanged();
}

void PopupMenu::RemoveRow(Integer row) {
  if (row < 0 || row >= ListCount()) return;
  ++suppress_;
  combo_->removeItem(row);
  tags_.erase(tags_.begin() + row);
  --suppress_;
  IndexMaybeChanged();
}

void PopupMenu::DeleteAllRows() {
  ++suppress_;
  combo_->clear();
  tags_.clear();
  --suppress_;
  IndexMaybeChanged();
}

String PopupMenu::List(Integer row) const {
  if (row < 0 || row >= ListCount()) return String();
  return gui::ToString(combo_->itemText(row));
}

Ref<RefObject> PopupMenu::RowTag(Integer row) const {
  if (row < 0 || row >= ListCount()) return nullptr;
  return tags_[static_cast<std::size_t>(row)];
}

void PopupMenu::SetRowTag(Integer row, const Ref<RefObject>& tag) {
  if (row >= 0 && row < ListCount()) tags_[static_cast<std::size_t>(row)] = tag;
}

Integer PopupMenu::ListIndex() const { return combo_->currentIndex(); }

void PopupMenu::SetListIndex(Integer row) {
  // Any row out of range, including -2, clears the choice.
  if (row < -1 || row >= ListCount()) row = -1;
  ++suppress_;
  combo_->setCurrentIndex(row);
  --suppress_;
  IndexMaybeChanged();
}

String PopupMenu::Text() const { return List(ListIndex()); }

void PopupMenu::IndexMaybeChanged() {
  const Integer now = combo_->currentIndex();
  if (now == last_) return;
  last_ = now;
  // Holds a reference so the control outlives a Change handler that drops every other reference to
  // it.
  Ref<PopupMenu> keep(this);
  Event_Change();
}

void PopupMenu::Event_Change() {
  if (onChange) onChange();
}
