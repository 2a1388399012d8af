#include "platform/gui/DragItem.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/FolderItem.h"

namespace {
DragItem::Runner& TheRunner() {
  static DragItem::Runner runner;
  return runner;
}
}  // namespace

DragItem::DragItem(QWidget* source, Integer left, Integer top, Integer width, Integer height)
    : source_(source), left_(left), top_(top), width_(width), height_(height) {}

Ref<FolderItem> DragItem::FolderItem() const {
  if (paths_.empty()) return nullptr;
  return ::FolderItem::At(paths_.front());
}

void DragItem::SetFolderItem(const Ref<::FolderItem>& file) {
  paths_.clear();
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
  Ref<DragItem> keep(this);
  if (TheRunner()) {
    TheRunner()(*this);
    return;
  }
  if (!source_) return;
  auto* drag = new QDrag(source_);
  drag->setMimeData(ToMimeData());
  if (width_ > 0 && height_ > 0) {
    QPixmap image(width_, height_);
    image.fill(QColor(128, 128, 128, 96));
    drag->setPixmap(image);
  }
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
