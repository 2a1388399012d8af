/*
 * Runs drags and delivers their drops. One process-wide state counts the running drags and the
 * ended ones, and holds the drop handlers queued by AfterDrag until the outermost drag ends. Drag
 * either hands the item to a runner set by SetDragRunner or runs a QDrag. FromMimeData rebuilds an
 * item from dropped data.
 */
#include "platform/gui/DragItem.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/FileRef.h"

namespace {
DragItem::Runner& TheRunner() {
  static DragItem::Runner runner;
  return runner;
}

// running counts nested drags; ended counts every drag that has finished, and never goes down.
struct DragState {
  int running = 0;
  UInt64 ended = 0;
  std::vector<std::function<void()>> afterDrag;
};
DragState& State() {
  static DragState state;
  return state;
}

// Marks a drag as running for its lifetime; at its end the drops it made are delivered.
class RunningDrag {
 public:
  RunningDrag() { ++State().running; }
  ~RunningDrag() {
    DragState& s = State();
    ++s.ended;
    // Only the outermost drag delivers. The queue is swapped out first, so a handler that calls
    // AfterDrag or starts a drag does not change the vector being looped over.
    if (--s.running > 0) return;
    std::vector<std::function<void()>> queued;
    queued.swap(s.afterDrag);
    for (auto& f : queued) gui::Guard("DropObject", f);
  }
};
}  // namespace

UInt64 DragItem::DragsEnded() { return State().ended; }

void DragItem::AfterDrag(std::function<void()> f) {
  if (State().running > 0)
    State().afterDrag.push_back(std::move(f));
  else
    gui::Guard("DropObject", f);
}

DragItem::DragItem(QWidget* source, Integer left, Integer top, Integer width, Integer height)
    : source_(source), left_(left), top_(top), width_(width), height_(height) {}

Ref<FileRef> DragItem::FileRef() const {
  if (paths_.empty()) return nullptr;
  return ::FileRef::At(paths_.front());
}

void DragItem::SetFileRef(const Ref<::FileRef>& file) {
  paths_.clear();
  // Replaces every path with this one file's, or with none for nil.
  if (file) paths_.push_back(file->NativePath());
}

void DragItem::SetDragRunner(Runner runner) { TheRunner() = std::move(runner); }

QMimeData* DragItem::ToMimeData() const {
  auto* data = new QMimeData;
  if (hasText_) data->setText(gui::ToQString(text_));
  if (!paths_.empty()) {
    QList<QUrl> urls;
    for (const String& p : paths_) urls.append(QUrl::fromLocalFile(gui::ToQString(p)));
    data->setUrls(urls);
  }
  return data;
}

Ref<DragItem> DragItem::FromMimeData(const QMimeData* data) {
  auto item = New<DragItem>();
  if (!data) return item;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) item->AddPath(gui::ToString(url.toLocalFile()));
  }
  if (data->hasText() && !(data->hasUrls() && !item->paths_.empty() && data->text().startsWith("file:")))
    item->SetText(gui::ToString(data->text()));
  return item;
}

void DragItem::Drag() {
  // keep is declared before running, so the item is still alive while the queued drops run at the
  // end of Drag.
  Ref<DragItem> keep(this);
  RunningDrag running;
  if (TheRunner()) {
    TheRunner()(*this);
    return;
  }
  // With no runner and no source, nothing is shown, but an ended drag is still counted.
  if (!source_) return;
  auto* drag = new QDrag(source_);
  drag->setMimeData(ToMimeData());
  if (width_ > 0 && height_ > 0) {
    QPixmap image(width_, height_);
    image.fill(QColor(128, 128, 128, 96));
    drag->setPixmap(image);
  }
  // The drag's own loop: the pointer and Escape drive the drag only, until the drop.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
