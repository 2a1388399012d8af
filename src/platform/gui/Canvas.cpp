/*
 * Draws a canvas from an image it keeps. Event_Paint fills the pixels only when a repaint is
 * flagged or the size has changed, and the widget copies the image to the screen. A press that
 * Event_MouseDown takes becomes a held press: mouse moves, plus a timer every 16 ms, report
 * MouseDrag at the last point until the release raises MouseUp, CancelPress drops the press, or a
 * drag started from it ends it. Wheel notches become rows, and drops are checked by DropTarget and
 * reported after the drag. Canvas's destructor calls Forget, and after that the widget's handlers
 * do nothing.
 */
#include "platform/gui/Canvas.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/gui/detail/DropTarget.h"
#include "platform/gui/detail/GuiCore.h"
#include "platform/gui/detail/QtBridge.h"

namespace gui {

class CanvasWidget : public QWidget {
 public:
  explicit CanvasWidget(Canvas* canvas) : canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Takes keyboard focus by a click, not by Tab.
    setFocusPolicy(Qt::ClickFocus);
    repeat_.setInterval(16);  // about once a tick while the button is held
    // The timer repeats the last position, so the program keeps getting MouseDrag while the
    // pointer stands still.
    QObject::connect(&repeat_, &QTimer::timeout, [this] { Drag(last_); });
  }
  DropTarget drops;
  // Called by Canvas's destructor: every handler checks canvas_, and the held-press timer stops
  // here.
  void Forget() {
    canvas_ = nullptr;
    repeat_.stop();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!canvas_) return;
    // Event_Paint runs only when a repaint is flagged (Refresh, a resize, an enable change) or the
    // image no longer matches the widget. Otherwise the kept pixels are copied as they are,
    // including drawings made through Graphics().
    if (canvas_->needsPaint_ || canvas_->pixels_.size() != size()) canvas_->PaintNow();
    QPainter p(this);
    p.drawImage(0, 0, canvas_->pixels_);
  }
  void resizeEvent(QResizeEvent*) override {
    if (!canvas_) return;
    canvas_->needsPaint_ = true;
    update();
  }
  // The program paints the enabled and the disabled look itself: the kept pixels are of
  // the old state, so the canvas is painted anew.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::EnabledChange || !canvas_) return;
    canvas_->needsPaint_ = true;
    update();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!canvas_) return;
    // Only the left and right buttons start a press, and both go to MouseDown; other buttons are
    // left unaccepted.
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
    Ref<Canvas> keep(canvas_);
    const QPoint p = e->position().toPoint();
    // A press that comes during a held press is ignored.
    if (pressed_) return;
    // Reset here so that a CancelPress made inside MouseDown leaves this press untracked, even
    // when the handler answers true.
    cancelled_ = false;
    const bool taken = Guard("MouseDown", [&] { return canvas_->Event_MouseDown(p.x(), p.y()); });
    pressed_ = taken && !cancelled_;
    e->accept();
    if (pressed_) {
      last_ = p;
      repeat_.start();
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!canvas_) return;
    // A double click is a second press; the program times it itself.
    mousePressEvent(e);
    // DoubleClick follows only when MouseDown took the second press.
    if (!pressed_) return;
    const QPoint p = e->position().toPoint();
    Guard("DoubleClick", [&] { canvas_->Event_DoubleClick(p.x(), p.y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Moves with no held press are not reported.
    if (pressed_) Drag(e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!canvas_) return;
    // The release of an untaken or cancelled press raises no MouseUp.
    if (!pressed_) return;
    pressed_ = false;
    repeat_.stop();
    Ref<Canvas> keep(canvas_);
    const QPoint p = e->position().toPoint();
    Guard("MouseUp", [&] { canvas_->Event_MouseUp(p.x(), p.y()); });
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!canvas_) return;
    // Three rows for each notch of 120; parts of a notch add up.
    wheel_ -= e->angleDelta() * 3;
    // One notch up (angleDelta y 120) makes wheel_ y -360 and dy -3; half a notch (60) makes -180,
    // so dy is -1 and -60 waits for the next event.
    const int dx = wheel_.x() / 120, dy = wheel_.y() / 120;
    wheel_ -= QPoint(dx * 120, dy * 120);
    if (dx == 0 && dy == 0) return;
    const QPoint p = e->position().toPoint();
    const bool taken = Guard("MouseWheel", [&] { return canvas_->Event_MouseWheel(p.x(), p.y(), dx, dy); });
    // An ignored wheel event goes on to the parent widget.
    if (taken)
      e->accept();
    else
      e->ignore();
  }
  // A click's menu comes with its press (MouseDown); the keyboard's comes here.
  void contextMenuEvent(QContextMenuEvent* e) override {
    // Context menu events made by the mouse are ignored.
    if (!canvas_ || e->reason() != QContextMenuEvent::Keyboard) return e->ignore();
    Ref<Canvas> keep(canvas_);
    e->setAccepted(Guard("ContextualMenuKey", [&] { return canvas_->Event_ContextualMenuKey(); }));
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    // Only the input method's cursor rectangle is answered here, from KeyboardPlace; the answer is
    // empty when the canvas gives no place.
    if (query != Qt::ImCursorRectangle || !canvas_) return QWidget::inputMethodQuery(query);
    Integer left = 0, top = 0, width = 0, height = 0;
    if (!canvas_->KeyboardPlace(left, top, width, height)) return QRect();
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
  }
  // DropTarget decides about the drag, using the text and files flags that AcceptTextDrop and
  // AcceptFileDrop set.
  void dragEnterEvent(QDragEnterEvent* e) override { drops.Offer(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { drops.Offer(e); }
  void dropEvent(QDropEvent* e) override {
    if (!canvas_) return;
    if (!drops.Accepts(e->mimeData())) return;
    Ref<DragItem> item = DragItem::FromMimeData(e->mimeData());
    // The drop point is in the canvas's own coordinates.
    item->SetDropPoint(static_cast<Integer>(e->position().x()), static_cast<Integer>(e->position().y()));
    e->acceptProposedAction();
    // DropObject waits until the drag is over. The QPointer and the canvas_ check skip the event
    // when the widget was deleted or forgotten meanwhile, and the action passed is 0.
    DragItem::AfterDrag([canvas = Ref<Canvas>(canvas_), widget = QPointer<CanvasWidget>(this), item] {
      if (widget && widget->canvas_) canvas->Event_DropObject(item, 0);
    });
  }

 public:
  // Ends the held press without a MouseUp, because the release then finds pressed_ false.
  void CancelPress() {
    cancelled_ = true;
    pressed_ = false;
    repeat_.stop();
  }

 private:
  void Drag(const QPoint& p) {
    if (!pressed_ || !canvas_) return;
    Ref<Canvas> keep(canvas_);
    last_ = p;
    // A change in DragsEnded across MouseDrag means the handler ran a drag.
    const UInt64 drags = DragItem::DragsEnded();
    Guard("MouseDrag", [&] { canvas_->Event_MouseDrag(p.x(), p.y()); });
    // A drag started from this press took the button's release: the press is over, and
    // no release will come to end it.
    if (DragItem::DragsEnded() != drags) {
      pressed_ = false;
      repeat_.stop();
    }
  }
  Canvas* canvas_;
  QTimer repeat_{this};
  bool pressed_ = false, cancelled_ = false;
  QPoint last_;
  QPoint wheel_;
};

}  // namespace gui

Canvas::Canvas() : canvas_(new gui::CanvasWidget(this)) { SetWidget(canvas_); }

void Canvas::CancelPress() { canvas_->CancelPress(); }

Canvas::~Canvas() {
  // Forget comes first, so events that reach the widget after this leave the canvas alone.
  canvas_->Forget();
  if (graphics_) graphics_->Detach();
}

void Canvas::PaintNow() {
  Ref<Canvas> keep(this);
  needsPaint_ = false;
  // At least 1×1, so a canvas with zero size still has a non-empty image.
  const QSize size(std::max(Width(), 1), std::max(Height(), 1));
  if (pixels_.size() != size) {
    // Same object, new pixels: a Graphics handed out earlier keeps drawing here.
    pixels_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  }
  // Every Paint starts from transparent pixels with the backdrop drawn on them.
  pixels_.fill(Qt::transparent);
  if (backdrop_) {
    QPainter p(&pixels_);
    p.drawImage(0, 0, backdrop_->Composed());
  }
  // Each Paint gets a fresh Graphics, detached right after it and separate from the one that
  // Graphics() hands out.
  Ref<::Graphics> g = New<::Graphics>(&pixels_, FillColor(), true);
  gui::Guard("Paint", [&] { Event_Paint(g); });
  g->Detach();
}

Ref<Graphics> Canvas::Graphics() {
  // Brings the image to the current size first, so drawing lands in pixels of the right size.
  if (pixels_.size() != QSize(std::max(Width(), 1), std::max(Height(), 1))) PaintNow();
  // Made once. Drawing through it calls Redraw, which shows the pixels without running Paint, so
  // the drawing stays until the next Refresh or resize.
  if (!graphics_) graphics_ = New<::Graphics>(&pixels_, FillColor(), true, [this] { Redraw(); });
  return graphics_;
}

void Canvas::Redraw() {
  if (canvas_) canvas_->update();
}

void Canvas::Refresh(bool eraseBackground) {
  (void)eraseBackground;  // every Paint starts from cleared pixels
  // The next paintEvent runs Event_Paint, which wipes whatever was drawn through Graphics().
  needsPaint_ = true;
  if (canvas_) canvas_->update();
}

void Canvas::SetBackdrop(const Ref<Picture>& pic) {
  // A null picture removes the backdrop.
  backdrop_ = pic;
  Refresh();
}

void Canvas::AcceptTextDrop() {
  canvas_->drops.text = true;
  canvas_->setAcceptDrops(true);
}

void Canvas::AcceptFileDrop(const String& fileType) {
  (void)fileType;
  canvas_->drops.files = true;
  canvas_->setAcceptDrops(true);
}

void Canvas::Event_Paint(const Ref<::Graphics>& g) {
  if (onPaint) onPaint(g);
}
// Without a handler the press is refused, so no drag, release or double click follows it.
bool Canvas::Event_MouseDown(Integer x, Integer y) { return onMouseDown ? onMouseDown(x, y) : false; }
bool Canvas::Event_ContextualMenuKey() { return onContextualMenuKey ? onContextualMenuKey() : false; }
bool Canvas::KeyboardPlace(Integer& left, Integer& top, Integer& width, Integer& height) {
  (void)left, (void)top, (void)width, (void)height;
  // By default the canvas gives the input method no cursor place.
  return false;
}
void Canvas::Event_MouseDrag(Integer x, Integer y) {
  if (onMouseDrag) onMouseDrag(x, y);
}
void Canvas::Event_MouseUp(Integer x, Integer y) {
  if (onMouseUp) onMouseUp(x, y);
}
bool Canvas::Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY) {
  return onMouseWheel ? onMouseWheel(x, y, deltaX, deltaY) : false;
}
void Canvas::Event_DoubleClick(Integer x, Integer y) {
  if (onDoubleClick) onDoubleClick(x, y);
}
void Canvas::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  if (onDropObject) onDropObject(item, action);
}
