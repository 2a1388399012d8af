// What a widget of the layer accepts when something is dragged over it.
#pragma once

#include <QDragMoveEvent>
#include <QMimeData>

namespace gui {

struct DropTarget {
  bool text = false, files = false;

  bool Accepts(const QMimeData* data) const {
    return data && ((files && data->hasUrls()) || (text && data->hasText()));
  }
  // For drag-enter and drag-move events: accepts what the target takes.
  void Offer(QDragMoveEvent* e) const {
    if (Accepts(e->mimeData()))
      e->acceptProposedAction();
    else
      e->ignore();
  }
};

}  // namespace gui
