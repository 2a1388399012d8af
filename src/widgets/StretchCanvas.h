// A canvas that paints one picture stretched to its own size (each direction on its own)
// and takes no mouse or drop input.
#pragma once

#include "services/DisposableObject.h"
#include "platform/gui/Canvas.h"

class StretchCanvas : public Canvas, public DisposableObject {
 public:
  Ref<Picture> mypic;

  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_Paint(const Ref<::Graphics>& g) override;
  void Event_MouseDrag(Integer x, Integer y) override { (void)x, (void)y; }
  void Event_MouseUp(Integer x, Integer y) override { (void)x, (void)y; }
  void Event_MouseMove(Integer x, Integer y) override { (void)x, (void)y; }
  void Event_MouseEnter() override {}
  void Event_MouseExit() override {}
  void Event_Open() override {}
  void Event_Close() override {}
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override { (void)item, (void)action; }
  // Shows the picture (repainting with the background erased); the same picture again
  // does nothing.
  virtual void SetPic(const Ref<Picture>& pic);
  void Dispose() override;
};
