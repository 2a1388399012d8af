/*
 * Shows a flat list of rows and columns in a QTreeWidget, and keeps a tag per row in tags_, which
 * each insert, removal, clear and drag move updates at the same index as the widget's rows.
 * Changes the code makes to the selection run with suppress_ raised, so the widget's selection
 * signal is ignored meanwhile; then SelectionMaybeChanged compares the selected rows with the last
 * ones and raises Change only when they differ. Text longer than kShownCellBytes is cut for
 * display, and the whole is kept in an item role for Cell. A row dragged within the list raises
 * DragReorderRows, which may refuse the move; drops from elsewhere go through the DropTarget and
 * raise DropObject.
 */
#include "platform/gui/ListBox.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/gui/DragItem.h"
#include "platform/gui/detail/DropTarget.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/bytes/Tessel.h"

// Lets a Tessel be stored in a QVariant, which SetCellText needs to keep a cell's full text.
Q_DECLARE_METATYPE(Tessel)

namespace gui {

// box_ points back to the owning ListBox; the ListBox's destructor clears it through Forget, so an
// event that comes later reaches no box.
class ListWidget : public QTreeWidget {
 public:
  explicit ListWidget(ListBox* box) : box_(box) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  DropTarget drops;
  void Forget() { box_ = nullptr; }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override {
    // A drag from the list itself takes the tree widget's own handling, which draws the drop
    // indicator; any other drag is offered to drops, which accepts or refuses it.
    if (e->source() == this)
      QTreeWidget::dragEnterEvent(e);
    else
      drops.Offer(e);
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (e->source() == this)
      QTreeWidget::dragMoveEvent(e);
    else
      drops.Offer(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (!box_) return;
    // The handler may drop the last reference to the box, so keep holds it until the drop is
    // handled.
    Ref<ListBox> keep(box_);
    if (e->source() == this) {
      // A row dragged within the list: the owner may refuse; else the row moves.
      const int from = indexOfTopLevelItem(currentItem());
      QTreeWidgetItem* over = itemAt(e->position().toPoint());
      // The target index before the row is taken out: over row 3 it is 3, below row 3 it is 4, and
      // over empty space it is the row count.
      int to = over ? indexOfTopLevelItem(over) : topLevelItemCount();
      if (over && dropIndicatorPosition() == QAbstractItemView::BelowItem) ++to;
      // The drop is accepted with no action, so the widget does not move anything itself; the rows
      // are moved below by hand.
      e->setDropAction(Qt::IgnoreAction);
      e->accept();
      if (from < 0) return;
      // Taking the row out shifts later rows up by one: from 1 to 4 gives 3, while from 4 to 1
      // stays 1.
      const int newPosition = to > from ? to - 1 : to;
      const bool refuse =
          Guard("DragReorderRows", [&] { return box_->Event_DragReorderRows(newPosition, -1); });
      if (!refuse && newPosition != from) {
        // Taking, inserting and reselecting the item each emit selection signals; suppress_ keeps
        // them from raising Change partway, and one SelectionMaybeChanged follows.
        ++box_->suppress_;
        QTreeWidgetItem* item = takeTopLevelItem(from);
        insertTopLevelItem(newPosition, item);
        // The tag is copied before erase destroys its slot, then reinserted so tags_ keeps the
        // rows' order.
        Ref<RefObject> tag = box_->tags_[static_cast<std::size_t>(from)];
        box_->tags_.erase(box_->tags_.begin() + from);
        box_->tags_.insert(box_->tags_.begin() + newPosition, tag);
        clearSelection();
        item->setSelected(true);
        setCurrentItem(item);
        --box_->suppress_;
        box_->SelectionMaybeChanged();
      }
      return;
    }
    if (!drops.Accepts(e->mimeData())) return;
    Ref<DragItem> item = DragItem::FromMimeData(e->mimeData());
    e->acceptProposedAction();
    // The box is held by a Ref inside the callback; the event is skipped when the widget is gone
    // by the time it runs.
    DragItem::AfterDrag([box = Ref<ListBox>(box_), widget = QPointer<QWidget>(this), item] {
      if (widget) box->Event_DropObject(item, 0);
    });
  }
  void resizeEvent(QResizeEvent* e) override {
    QTreeWidget::resizeEvent(e);
    // Percentage widths depend on the viewport's width, so they are worked out again at each
    // resize.
    if (box_) box_->ApplyWidths();
  }

 private:
  ListBox* box_;
};

// A cell shows at most this many bytes of its text: laying out a value of megabytes (a
// picture carried in an attribute) to size or draw its row takes seconds, and a row shows
// only its beginning. The cell keeps the whole text for Cell, shared with the caller's.
constexpr std::size_t kShownCellBytes = 4096;
constexpr int kFullTextRole = Qt::UserRole + 1;

// Up to kShownCellBytes the text is shown whole, and any full text an earlier long value left in
// the role is cleared.
void SetCellText(QTreeWidgetItem* item, int column, std::string_view text, const Tessel& shared) {
  if (text.size() <= kShownCellBytes) {
    item->setData(column, kFullTextRole, QVariant());
    item->setText(column, ToQString(text));
    return;
  }
  std::size_t cut = kShownCellBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a whole character
  // The caller's Tessel is shared when one is given; otherwise the text is copied into a new one.
  item->setData(column, kFullTextRole, QVariant::fromValue(shared.IsNil() ? Tessel(text) : shared));
  item->setText(column, ToQString(text.substr(0, cut)) + QChar(0x2026));
}

// Returns the full text when the role holds it, else the shown text.
String CellText(const QTreeWidgetItem* item, int column) {
  const QVariant full = item->data(column, kFullTextRole);
  if (full.isValid()) return full.value<Tessel>().ToString();
  return ToString(item->text(column));
}

}  // namespace gui

ListBox::ListBox() : list_(new gui::ListWidget(this)) {
  list_->setColumnCount(1);
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, [this] {
    // Signals raised while suppress_ is above zero are ignored; the code that raised suppress_
    // calls SelectionMaybeChanged itself.
    if (suppress_ == 0) gui::Guard("Change", [&] { SelectionMaybeChanged(); });
  });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem*, int) {
    Ref<ListBox> keep(this);
    gui::Guard("DoubleClick", [&] { Event_DoubleClick(); });
  });
  SetWidget(list_);
}

ListBox::~ListBox() { list_->Forget(); }

void ListBox::SetColumnCount(Integer n) {
  // A list always has at least one column.
  columns_ = std::max<Integer>(n, 1);
  list_->setColumnCount(columns_);
  ApplyWidths();
}

void ListBox::SetColumnWidths(const String& widths) {
  widths_ = widths;
  ApplyWidths();
}

// widths_ lists one value per column, in pixels or as a percentage of the viewport's width;
// columns with no value, or one that does not parse, share what is left equally. With a total of
// 400 and "100,25%" over 3 columns: 100, 100, and 200 for the third. When the set widths exceed
// the total, the unset columns get 0.
void ListBox::ApplyWidths() {
  const int total = list_->viewport()->width();
  const QStringList parts = gui::ToQString(widths_).split(',', Qt::SkipEmptyParts);
  std::vector<int> w(static_cast<std::size_t>(columns_), -1);
  int used = 0, unset = 0;
  for (int c = 0; c < columns_; ++c) {
    if (c < parts.size()) {
      QString p = parts[c].trimmed();
      bool ok = false;
      const double v = p.endsWith('%') ? p.chopped(1).toDouble(&ok) * total / 100.0 : p.toDouble(&ok);
      if (ok) {
        w[static_cast<std::size_t>(c)] = static_cast<int>(v);
        used += static_cast<int>(v);
      }
    }
    if (w[static_cast<std::size_t>(c)] < 0) ++unset;
  }
  for (int c = 0; c < columns_; ++c) {
    int width = w[static_cast<std::size_t>(c)];
    if (width < 0) width = unset ? std::max(0, total - used) / unset : 0;
    list_->setColumnWidth(c, width);
  }
}

void ListBox::SetHasHeading(bool b) {
  heading_ = b;
  list_->setHeaderHidden(!b);
}

String ListBox::Heading(Integer column) const { return gui::ToString(list_->headerItem()->text(column)); }

void ListBox::SetHeading(Integer column, const String& text) {
  list_->headerItem()->setText(column, gui::ToQString(text));
}

Integer ListBox::ListCount() const { return list_->topLevelItemCount(); }

void ListBox::AddRow(const String& text) { InsertRow(ListCount(), text); }

void ListBox::AddRow(const std::vector<String>& cells) {
  AddRow(cells.empty() ? String() : cells.front());
  for (std::size_t c = 1; c < cells.size(); ++c) SetCell(ListCount() - 1, static_cast<Integer>(c), cells[c]);
}

void ListBox::InsertRow(Integer row, const String& text) {
  // A row out of range is added at the end.
  if (row < 0 || row > ListCount()) row = ListCount();
  auto* item = new QTreeWidgetItem;
  gui::SetCellText(item, 0, text, Tessel());
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // New rows take the drag flag from dragReorder_; SetEnableDragReorder sets it on rows already
  // there.
  if (dragReorder_) flags |= Qt::ItemIsDragEnabled;
  item->setFlags(flags);
  ++suppress_;
  list_->insertTopLevelItem(row, item);
  // The new row gets an empty tag at the same index.
  tags_.insert(tags_.begin() + row, Ref<RefObject>());
  --suppress_;
  SelectionMaybeChanged();
}

void ListBox::RemoveRow(Integer row) {
  if (row < 0 || row >= ListCount()) return;
  ++suppress_;
  // takeTopLevelItem hands the item over, so it is deleted here.
  delete list_->takeTopLevelItem(row);
  tags_.erase(tags_.begin() + row);
  --suppress_;
  SelectionMaybeChanged();
}

void ListBox::DeleteAllRows() {
  ++suppress_;
  list_->clear();
  tags_.clear();
  --suppress_;
  SelectionMaybeChanged();
}

String ListBox::Cell(Integer row, Integer column) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  return item ? gui::CellText(item, static_cast<int>(column)) : String();
}

void ListBox::SetCell(Integer row, Integer column, const String& text) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row))
    gui::SetCellText(item, static_cast<int>(column), text, Tessel());
}

void ListBox::SetCell(Integer row, Integer column, const Tessel& text) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row))
    gui::SetCellText(item, static_cast<int>(column), text.IsNil() ? std::string_view() : text.View(), text);
}

Ref<RefObject> ListBox::RowTag(Integer row) const {
  if (row < 0 || row >= ListCount()) return nullptr;
  return tags_[static_cast<std::size_t>(row)];
}

void ListBox::SetRowTag(Integer row, const Ref<RefObject>& tag) {
  if (row >= 0 && row < ListCount()) tags_[static_cast<std::size_t>(row)] = tag;
}

std::vector<Integer> ListBox::SelectedRows() const {
  std::vector<Integer> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

// The first selected row, or -1 when none is selected.
Integer ListBox::ListIndex() const {
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) return i;
  return -1;
}

void ListBox::SetListIndex(Integer row) {
  ++suppress_;
  list_->clearSelection();
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setSelected(true);
    // NoUpdate moves the current item without touching the selection just set.
    list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    list_->scrollToItem(item);
  }
  --suppress_;
  SelectionMaybeChanged();
}

bool ListBox::Selected(Integer row) const {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  return item && item->isSelected();
}

void ListBox::SetSelected(Integer row, bool selected) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  ++suppress_;
  // Selection type 0 allows one row, so selecting a row first clears the others.
  if (selected && selectionType_ == 0) list_->clearSelection();
  item->setSelected(selected);
  --suppress_;
  SelectionMaybeChanged();
}

Integer ListBox::SelCount() const { return static_cast<Integer>(SelectedRows().size()); }

void ListBox::SetSelectionType(Integer t) {
  selectionType_ = t;
  // Type 1 allows extended selection; any other value allows a single row.
  list_->setSelectionMode(t == 1 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListBox::SetEnableDragReorder(bool b) {
  dragReorder_ = b;
  list_->setDragEnabled(b);
  // Drops stay enabled with reordering off when text or file drops are accepted.
  list_->setAcceptDrops(b || list_->drops.text || list_->drops.files);
  list_->setDropIndicatorShown(b);
  list_->setDragDropMode(b ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    item->setFlags(b ? item->flags() | Qt::ItemIsDragEnabled : item->flags() & ~Qt::ItemIsDragEnabled);
  }
}

void ListBox::AcceptTextDrop() {
  list_->drops.text = true;
  list_->setAcceptDrops(true);
}

void ListBox::AcceptFileDrop(const String& fileType) {
  (void)fileType;
  list_->drops.files = true;
  list_->setAcceptDrops(true);
}

Integer ListBox::ScrollPosition() const { return list_->verticalScrollBar()->value(); }
void ListBox::SetScrollPosition(Integer row) { list_->verticalScrollBar()->setValue(row); }

// Change is raised only when the selected rows differ from the last ones seen; keep holds the box
// while the handler runs.
void ListBox::SelectionMaybeChanged() {
  std::vector<Integer> now = SelectedRows();
  if (now == lastSelection_) return;
  lastSelection_ = std::move(now);
  Ref<ListBox> keep(this);
  Event_Change();
}

void ListBox::Event_Change() {
  if (onChange) onChange();
}
void ListBox::Event_DoubleClick() {
  if (onDoubleClick) onDoubleClick();
}
// With no handler the move is allowed.
bool ListBox::Event_DragReorderRows(Integer newPosition, Integer parentRow) {
  return onDragReorderRows ? onDragReorderRows(newPosition, parentRow) : false;
}
void ListBox::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  if (onDropObject) onDropObject(item, action);
}
