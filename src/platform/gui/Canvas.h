// A drawing surface that the program paints and that takes the mouse.
//
// Paint(g) is raised when the canvas must be drawn anew (first shown, resized, enabled or
// disabled, Refresh); drawing on Graphics() at any other time goes straight to the
// canvas's pixels and shows at once. A press raises MouseDown; when it answers
// true, MouseDrag is raised repeatedly while the button is held (also when the
// pointer does not move) and MouseUp at the release. A double click arrives as
// a second press. The wheel raises MouseWheel with whole rows (positive deltaY:
// towards the end). Dropped text or files raise DropObject once accepted. The Menu key
// or Shift+F10 raises ContextualMenuKey (a right click is a MouseDown); a menu opened
// then shows at KeyboardPlace.
#pragma once

#include <QImage>

#include "platform/gui/Control.h"
#include "platform/gui/Picture.h"

class DragItem;
class Graphics;
namespace gui {
class CanvasWidget;
}

class Canvas : public Control {
 public:
  Canvas();
  ~Canvas() override;

  // Draws on the canvas now, outside a paint event.
  Ref<::Graphics> Graphics();
  // Asks for a Paint; eraseBackground clears the pixels first.
  void Refresh(bool eraseBackground = true);
  // A picture drawn under everything the program paints.
  Ref<Picture> Backdrop() const { return backdrop_; }
  void SetBackdrop(const Ref<Picture>& pic);
  void AcceptTextDrop();
  void AcceptFileDrop(const String& fileType = String());
  // Ends the press being handled without MouseDrag or MouseUp: for a press that ran a
  // modal menu, which took the release. May be called from MouseDown itself.
  void CancelPress();
  bool IsContainer() const override { return true; }
  // The canvas's pixels as last drawn (for the layer and tests).
  const QImage& Pixels() const { return pixels_; }

  virtual void Event_Paint(const Ref<::Graphics>& g);
  virtual bool Event_MouseDown(Integer x, Integer y);
  virtual void Event_MouseDrag(Integer x, Integer y);
  virtual void Event_MouseUp(Integer x, Integer y);
  virtual bool Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY);
  virtual void Event_DoubleClick(Integer x, Integer y);
  virtual void Event_DropObject(const Ref<DragItem>& item, Integer action);
  // The contextual menu asked for by a key while the canvas has the keyboard; true when
  // the canvas showed it.
  virtual bool Event_ContextualMenuKey();
  // The place of the keyboard in the canvas (a caret, the selected row); false for none.
  virtual bool KeyboardPlace(Integer& left, Integer& top, Integer& width, Integer& height);
  std::function<void(const Ref<::Graphics>& g)> onPaint;
  std::function<bool()> onContextualMenuKey;
  std::function<bool(Integer x, Integer y)> onMouseDown;
  std::function<void(Integer x, Integer y)> onMouseDrag, onMouseUp, onDoubleClick;
  std::function<bool(Integer x, Integer y, Integer deltaX, Integer deltaY)> onMouseWheel;
  std::function<void(const Ref<DragItem>& item, Integer action)> onDropObject;

 private:
  friend class gui::CanvasWidget;
  void PaintNow();
  void Redraw();

  gui::CanvasWidget* canvas_;
  QImage pixels_;
  Ref<::Graphics> graphics_;
  Ref<Picture> backdrop_;
  bool needsPaint_ = true;
};
