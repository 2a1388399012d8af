// What is dragged: text, files, or both. A control makes one with NewDragItem
// over the rectangle the drag starts from; Drag() runs the desktop's drag and
// returns when it ends. A drop on a control that accepts it arrives as that
// control's DropObject event with a DragItem holding what was dropped.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class FileRef;
class QMimeData;
class QWidget;

class DragItem : public RefObject {
 public:
  DragItem() = default;
  DragItem(QWidget* source, Integer left, Integer top, Integer width, Integer height);

  bool TextAvailable() const { return hasText_; }
  const String& Text() const { return text_; }
  void SetText(const String& text) {
    text_ = text;
    hasText_ = true;
  }
  bool FileRefAvailable() const { return !paths_.empty(); }
  // The first file (nil when none); Paths() lists them all.
  Ref<::FileRef> FileRef() const;
  void SetFileRef(const Ref<::FileRef>& file);
  const std::vector<String>& Paths() const { return paths_; }
  void AddPath(const String& path) { paths_.push_back(path); }

  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }

  // Where the item was dropped, in the receiving control's coordinates (set on a drop).
  bool HasDropPoint() const { return hasDropPoint_; }
  Integer DropX() const { return dropX_; }
  Integer DropY() const { return dropY_; }
  void SetDropPoint(Integer x, Integer y) {
    dropX_ = x;
    dropY_ = y;
    hasDropPoint_ = true;
  }

  // Runs the drag; returns when the item is dropped or the drag abandoned. A drop of
  // this drag on one of the program's own controls raises its DropObject event after
  // the drag has ended (the handler may ask a question), before Drag returns.
  void Drag();

  // For the layer: how many drags have ended since the program started (a control whose
  // press started a drag knows by it that the button went up inside the drag); and f run
  // now, or once the drag that runs now has ended.
  static UInt64 DragsEnded();
  static void AfterDrag(std::function<void()> f);

  // For the layer: the item as mime data, and an item from dropped mime data.
  QMimeData* ToMimeData() const;
  static Ref<DragItem> FromMimeData(const QMimeData* data);

  // Replaces the desktop's drag loop (tests use it to drop the item where they want).
  using Runner = std::function<void(DragItem& item)>;
  static void SetDragRunner(Runner runner);

 private:
  QWidget* source_ = nullptr;
  Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool hasText_ = false;
  bool hasDropPoint_ = false;
  Integer dropX_ = 0, dropY_ = 0;
  String text_;
  std::vector<String> paths_;
};
