// The rows of a tree list: parallel columns (text, icon, depth, triangle, expanded,
// selected, and the owner's tag) that share one gap. Rows are inserted and removed where the
// gap is, so the runs of insertions and removals that expanding and collapsing a
// row make (ascending inserts after the row, descending removals of its
// descendants) cost O(1) each, whatever the list's length; moving the gap costs
// the distance it moves. Indexing is O(1) and bounds-checked.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/gui/Picture.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"

// Where the gap of the row columns lies (physical slots gapStart .. gapStart + gapLen - 1).
struct TreeListGap {
  Integer count = 0;
  Integer gapStart = 0;
  Integer gapLen = 0;
  Integer Physical(Integer i) const { return i < gapStart ? i : i + gapLen; }
};

// One column of the rows, indexed 0 .. Ubound() like the framework's arrays.
template <class T>
class RowColumn {
 public:
  explicit RowColumn(const TreeListGap* gap) : gap_(gap) {}
  RowColumn(const RowColumn&) = delete;
  RowColumn& operator=(const RowColumn&) = delete;

  T& operator[](Integer i) { return data_[Slot(i)]; }
  const T& operator[](Integer i) const { return data_[Slot(i)]; }
  Integer Ubound() const { return gap_->count - 1; }

 private:
  friend class TreeListRows;
  std::size_t Slot(Integer i) const {
    if (i < 0 || i >= gap_->count) throw OutOfBoundsException("row " + std::to_string(i));
    return static_cast<std::size_t>(gap_->Physical(i));
  }
  // Moves the gap so that it starts at start (its length unchanged).
  void MoveGap(Integer start) {
    const Integer from = gap_->gapStart, len = gap_->gapLen;
    if (start < from) {
      std::move_backward(data_.get() + start, data_.get() + from, data_.get() + from + len);
    } else if (start > from) {
      std::move(data_.get() + from + len, data_.get() + start + len, data_.get() + from);
    }
  }
  // A fresh buffer of capacity slots with the gap at the current gap start.
  void Regrow(Integer capacity) {
    const Integer start = gap_->gapStart, count = gap_->count, len = gap_->gapLen;
    std::unique_ptr<T[]> fresh(new T[static_cast<std::size_t>(capacity)]());
    std::move(data_.get(), data_.get() + start, fresh.get());
    const Integer tail = count - start;
    std::move(data_.get() + start + len, data_.get() + start + len + tail, fresh.get() + capacity - tail);
    data_ = std::move(fresh);
  }
  void Put(Integer slot, T value) { data_[static_cast<std::size_t>(slot)] = std::move(value); }
  void Clear(Integer slot) { data_[static_cast<std::size_t>(slot)] = T(); }

  const TreeListGap* gap_;
  std::unique_ptr<T[]> data_;
};

class TreeListRows {
 public:
  TreeListRows()
      : Cell(&gap_),
        RowPicture(&gap_),
        RowDepth(&gap_),
        RowTriangle(&gap_),
        pExpanded(&gap_),
        pSelected(&gap_),
        RowTag(&gap_) {}
  TreeListRows(const TreeListRows&) = delete;
  TreeListRows& operator=(const TreeListRows&) = delete;

  RowColumn<String> Cell;
  RowColumn<Ref<Picture>> RowPicture;
  RowColumn<Integer> RowDepth;
  RowColumn<Boolean> RowTriangle;
  RowColumn<Boolean> pExpanded;
  RowColumn<Boolean> pSelected;
  RowColumn<NodeRef> RowTag;

  Integer Count() const { return gap_.count; }

  // A new row at index row (0 .. Count()).
  void Insert(Integer row, String text, Boolean isFolder) {
    if (row < 0 || row > gap_.count) throw OutOfBoundsException("insert at row " + std::to_string(row));
    if (gap_.gapLen == 0) Grow();
    ForEach([&](auto& c) { c.MoveGap(row); });
    gap_.gapStart = row;
    Cell.Put(row, std::move(text));
    RowPicture.Put(row, nullptr);
    RowDepth.Put(row, 0);
    RowTriangle.Put(row, isFolder);
    pExpanded.Put(row, false);
    pSelected.Put(row, false);
    RowTag.Put(row, nullptr);
    ++gap_.gapStart;
    --gap_.gapLen;
    ++gap_.count;
  }

  void Remove(Integer row) {
    if (row < 0 || row >= gap_.count) throw OutOfBoundsException("remove row " + std::to_string(row));
    ForEach([&](auto& c) { c.MoveGap(row + 1); });
    gap_.gapStart = row + 1;
    // The slot joins the gap; its values are dropped now (texts and pictures).
    ForEach([&](auto& c) { c.Clear(row); });
    gap_.gapStart = row;
    ++gap_.gapLen;
    --gap_.count;
  }

  // n rows: the first min(n, Count()) keep their values, new ones are blank.
  void Resize(Integer n) {
    if (n < 0) n = 0;
    while (gap_.count > n) Remove(gap_.count - 1);
    if (n > gap_.count) {
      Reserve(n);
      while (gap_.count < n) Insert(gap_.count, String(), false);
    }
  }

  // No rows, and the storage released.
  void Clear() {
    ForEach([](auto& c) { c.data_.reset(); });
    gap_ = TreeListGap();
  }

  void Reserve(Integer n) {
    if (n <= gap_.count + gap_.gapLen) return;
    Regrow(n);
  }

 private:
  template <class F>
  void ForEach(F&& f) {
    f(Cell);
    f(RowPicture);
    f(RowDepth);
    f(RowTriangle);
    f(pExpanded);
    f(pSelected);
    f(RowTag);
  }
  void Grow() { Regrow(std::max<Integer>(16, (gap_.count + gap_.gapLen) * 2)); }
  void Regrow(Integer capacity) {
    ForEach([&](auto& c) { c.Regrow(capacity); });
    gap_.gapLen = capacity - gap_.count;
  }

  TreeListGap gap_;
};
