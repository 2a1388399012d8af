/*
 * Implements Window on two Qt widgets: a top-level WindowWidget holds an optional menu bar above a
 * ContentWidget, which paints the window and turns pointer and drop events into the window's
 * Event_ methods, each run through Guard. Window keeps its own content-area geometry and pushes it
 * to the widget in ApplyGeometry. Moves and resizes made on the desktop come back through
 * WidgetMoved and WidgetResized, and every size change re-places each control from its reference
 * bounds and locks. Opening happens once through EnsureOpen and closing once through CloseWindow.
 * After the destructor calls Forget, the widgets route nothing to the window.
 */
#include "platform/gui/Window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cctype>

#include "platform/gui/Buttons.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/MenuTarget.h"
#include "platform/gui/WindowList.h"
#include "platform/gui/detail/DropTarget.h"
#include "platform/gui/detail/GuiCore.h"
#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeException.h"

namespace gui {

class ContentWidget : public QWidget {
 public:
  ContentWidget(Window* window, QWidget* parent) : QWidget(parent), window_(window) {
    // Mouse tracking delivers moves with no button held, which MouseMove needs. NoFocus leaves the
    // keyboard focus with the controls.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
  }
  DropTarget drops;
  Window* window_;

 protected:
  bool event(QEvent* e) override {
    // Once the window has gone, input reaches nothing.
    if (!window_) {
      switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
          return true;
        default:
          break;
      }
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    if (!window_) return;
    QPainter p(this);
    // The back color is filled before Event_Paint so the window draws over it. Without one, the
    // auto-filled palette background shows.
    if (window_->hasBackColor_) p.fillRect(rect(), window_->backColor_.ToQColor());
    Ref<Graphics> g = New<Graphics>(&p, width(), height());
    Guard("Paint", [&] { window_->Event_Paint(g); });
    // The Graphics wraps the stack QPainter p, so it is detached while p still lives, in case
    // Event_Paint kept the handle.
    g->Detach();
  }
  // True when a child widget lies under pos: that press or move belongs to the child, not to the
  // window.
  bool OnControl(const QPointF& pos) const {
    QWidget* child = childAt(pos.toPoint());
    return child != nullptr;
  }
  // window_ is non-null here because event() swallows pointer, enter and leave events once it is
  // cleared.
  void mousePressEvent(QMouseEvent* e) override {
    if (OnControl(e->position())) return;
    const QPoint p = e->position().toPoint();
    // The answer sets mouseCaptured_, which sends later moves with a button held to MouseDrag and
    // lets the release raise MouseUp.
    window_->mouseCaptured_ = Guard("MouseDown", [&] { return window_->Event_MouseDown(p.x(), p.y()); });
    e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    // With capture, a drag is reported even over a child widget. Without capture, moves over a
    // child are not reported.
    if (window_->mouseCaptured_ && e->buttons() != Qt::NoButton)
      Guard("MouseDrag", [&] { window_->Event_MouseDrag(p.x(), p.y()); });
    else if (!OnControl(e->position()))
      Guard("MouseMove", [&] { window_->Event_MouseMove(p.x(), p.y()); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A release with no capture raises nothing: either the press landed on a child, or MouseDown
    // answered false.
    if (!window_->mouseCaptured_) return;
    window_->mouseCaptured_ = false;
    const QPoint p = e->position().toPoint();
    Guard("MouseUp", [&] { window_->Event_MouseUp(p.x(), p.y()); });
  }
  void enterEvent(QEnterEvent*) override {
    Guard("MouseEnter", [&] { window_->Event_MouseEnter(); });
  }
  void leaveEvent(QEvent*) override {
    Guard("MouseExit", [&] { window_->Event_MouseExit(); });
  }
  void dragEnterEvent(QDragEnterEvent* e) override { drops.Offer(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { drops.Offer(e); }
  void dropEvent(QDropEvent* e) override {
    if (!window_ || !drops.Accepts(e->mimeData())) return;
    Ref<DragItem> item = DragItem::FromMimeData(e->mimeData());
    e->acceptProposedAction();
    // The drop is accepted now, but Event_DropObject runs later through AfterDrag. A Ref holds the
    // window until then, and IsClosed is checked at that point because the window may have closed
    // in between.
    DragItem::AfterDrag([window = Ref<Window>(window_), item] {
      if (!window->IsClosed()) window->Event_DropObject(item, 0);
    });
  }
};

class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(Window* window) : window_(window) {
    // The Window's address is stored as a widget property. Forget clears it.
    setProperty("arbolet.window", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(window)));
    content = new ContentWidget(window, this);
  }
  int MenuBarHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }
  // The menu bar takes its hinted height at the top and the content fills the rest. The content
  // height is floored at 0 when the widget is shorter than the bar.
  void LayOut() {
    const int mb = MenuBarHeight();
    if (menuBar) menuBar->setGeometry(0, 0, width(), mb);
    content->setGeometry(0, mb, width(), std::max(0, height() - mb));
  }
  ContentWidget* content;
  QWidget* menuBar = nullptr;
  Window* window_;

  // The window has gone: its widgets raise nothing more.
  void Forget() {
    window_ = nullptr;
    content->window_ = nullptr;
    setProperty("arbolet.window", QVariant());
  }

 protected:
  bool event(QEvent* e) override {
    if (!window_) return QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
      Guard("Activate", [&] { window_->Activated(true); });
    else if (e->type() == QEvent::WindowDeactivate)
      Guard("Deactivate", [&] { window_->Activated(false); });
    return QWidget::event(e);
  }
  // A forgotten or already closed window lets the widget close. Otherwise CloseWindow(false)
  // decides, and a refusal from Event_CancelClose ignores the event, so the widget stays up. keep
  // holds the window through handlers that may drop its last other handle.
  void closeEvent(QCloseEvent* e) override {
    if (!window_ || window_->closed_) {
      e->accept();
      return;
    }
    Ref<Window> keep(window_);
    const bool closed = Guard("CancelClose", [&] { return window_->CloseWindow(false); });
    if (closed)
      e->accept();
    else
      e->ignore();
  }
  // Layout runs even after Forget. The window hears the content-area size, which is the widget
  // height minus the menu bar.
  void resizeEvent(QResizeEvent*) override {
    LayOut();
    if (!window_) return;
    const int mb = MenuBarHeight();
    Guard("Resized", [&] { window_->WidgetResized(width(), height() - mb); });
  }
  void moveEvent(QMoveEvent*) override {
    if (!window_) return;
    const QRect g = geometry();
    const int mb = MenuBarHeight();
    // The content top is the widget top plus the bar. Example: top_ 100 with a 24-pixel bar places
    // the widget at y 76 (ApplyGeometry), so this reports 100 and WidgetMoved sees no change.
    Guard("Moved", [&] { window_->WidgetMoved(g.x(), g.y() + mb); });
  }
};

// Names of different lengths never match. Each byte is converted to unsigned char before tolower,
// as tolower requires for bytes above 127, and only letters that tolower folds compare equal.
bool SameNameIgnoringCase(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

}  // namespace gui

using gui::SameNameIgnoringCase;

namespace {
Window* gActiveWindow = nullptr;  // the window that last heard Activate
Window* gKeyWindow = nullptr;     // the same, passing over the window with the menu bar
}  // namespace

Ref<Window> Window::KeyWindow() {
  // gKeyWindow stays set while its window hides or after it closes; callers get nil in those
  // cases.
  if (!gKeyWindow || gKeyWindow->IsClosed() || !gKeyWindow->Visible()) return nullptr;
  return Ref<Window>(gKeyWindow);
}

Window::Window(Integer frame, Integer width, Integer height) : width_(width), height_(height), frame_(frame) {
  // Throws when no QApplication exists. The widgets are made only after gui::Core::Get().
  if (!QApplication::instance()) throw RuntimeException("no desktop application");
  gui::Core::Get();
  widget_ = std::make_unique<gui::WindowWidget>(this);
  content_ = widget_->content;
  // ApplyFlags also applies the initial bounds through ApplyGeometry.
  ApplyFlags();
}

Window::~Window() {
  // The subclass's part is destroyed already, and every handler its controls were given may
  // point into it. Before any widget hides (which moves the focus and the pointer's place),
  // the window's widgets stop routing to it and each control goes silent, so nothing of
  // the subclass runs from here on.
  widget_->Forget();
  focus_ = nullptr;
  if (gActiveWindow == this) gActiveWindow = nullptr;
  if (gKeyWindow == this) gKeyWindow = nullptr;
  for (const Ref<Control>& c : controls_) c->Detach();
  controls_.clear();
  // The widget may be inside one of its own events (a close box): it is deleted later.
  widget_->hide();
  widget_.release()->deleteLater();
}

QWidget* Window::Widget() const { return widget_.get(); }
QWidget* Window::ContentWidget() const { return content_; }
QWidget* Window::MenuBarWidget() const { return widget_->menuBar; }

// Setting the bar already in place does nothing, so a bar is never deleted while it is being
// installed. ApplyGeometry then makes the widget taller by the new bar's height, so the content
// area keeps its size.
void Window::SetMenuBar(QWidget* bar) {
  if (widget_->menuBar == bar) return;
  delete widget_->menuBar;
  widget_->menuBar = bar;
  if (bar) {
    bar->setParent(widget_.get());
    bar->show();
  }
  ApplyGeometry();
}

void Window::AddControl(Control* control, const String& name, Integer left, Integer top, Integer width,
                        Integer height, Integer locks, Integer index) {
  // The window holds a Ref to each control it registers. A null control throws.
  if (!control) throw NilObjectException("Window::Add");
  controls_.push_back(Ref<Control>(control));
  control->locks_ = locks;
  control->AttachTo(this, name, index);
  control->SetBounds(left, top, width, height);
  // A control added after opening gets Event_Open here, because EnsureOpen will not run again.
  if (opened_) {
    control->opened_ = true;
    control->Event_Open();
  }
}

Ref<Control> Window::ControlAt(Integer i) const {
  // An index out of range answers nil rather than throwing.
  if (i < 0 || i >= ControlCount()) return nullptr;
  return controls_[static_cast<std::size_t>(i)];
}

Ref<Control> Window::ControlNamed(const String& name, Integer index) const {
  // The first match in creation order wins.
  for (const Ref<Control>& c : controls_)
    if (SameNameIgnoringCase(c->Name(), name) && (index < 0 || c->Index() == index)) return c;
  return nullptr;
}

void Window::EnsureOpen() {
  // opening_ stops a reentrant call from a control's or placement's handler from opening the
  // window twice.
  if (opened_ || opening_ || closed_) return;
  Ref<Window> keep(this);
  opening_ = true;
  gui::WindowListAdd(this);
  ApplyPlacement();
  // The loop uses an index and re-reads the size, because an Open handler may Add controls and
  // grow controls_. Controls added during opening are not opened by AddControl, since opened_ is
  // still false, so this loop reaches them.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    Ref<Control> c = controls_[i];
    if (c->opened_) continue;
    c->opened_ = true;
    c->Event_Open();
  }
  opened_ = true;
  opening_ = false;
  Event_Open();
  // The window shows only if SetVisible(true) came before opening and nothing closed it during the
  // Open events.
  if (visible_ && !closed_) Show();
}

void Window::SetTitle(const String& title) {
  title_ = title;
  widget_->setWindowTitle(gui::ToQString(title));
}

void Window::ApplyGeometry() {
  // width_ and height_ describe the content area. The top-level widget is mb taller and starts mb
  // higher: with top_ 100, height_ 300 and mb 24, the widget sits at y 76 and is 324 high. Its
  // limits include mb the same way.
  const int mb = widget_->MenuBarHeight();
  if (resizable_) {
    widget_->setMinimumSize(minWidth_, minHeight_ + mb);
    widget_->setMaximumSize(maxWidth_, maxHeight_ + mb);
  } else {
    widget_->setFixedSize(width_, height_ + mb);
  }
  widget_->setGeometry(left_, top_ - mb, width_, height_ + mb);
  widget_->LayOut();
}

void Window::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // The upper bound is max(min, max), which keeps std::clamp's bounds in order. With min 64, max
  // 50 and width 40, the result is 64.
  width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
  height = std::clamp(height, minHeight_, std::max(minHeight_, maxHeight_));
  const bool moved = left != left_ || top != top_;
  const bool resized = width != width_ || height != height_;
  const Integer oldWidth = width_, oldHeight = height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyGeometry();
  // SizeChanged raises Resized itself, and only for an open window.
  if (resized) SizeChanged(oldWidth, oldHeight);
  if (moved && opened_ && !closed_) Event_Moved();
}

void Window::SizeChanged(Integer oldWidth, Integer oldHeight) {
  (void)oldWidth, (void)oldHeight;
  for (const Ref<Control>& c : controls_) {
    // Each control is placed from its reference bounds and the window size recorded with them, not
    // from its current bounds, so resizing away and back restores it. Example: reference window
    // width 300, refLeft 220, locked right only, window now 400, so dw is 100 and left becomes
    // 320. A control locked both left and right instead grows 100 wider. Unlocked sides keep their
    // reference values.
    const Integer dw = width_ - c->refWinWidth_, dh = height_ - c->refWinHeight_;
    Integer l = c->refLeft_, t = c->refTop_, w = c->refWidth_, h = c->refHeight_;
    if (c->LockRight()) {
      if (c->LockLeft())
        w += dw;
      else
        l += dw;
    }
    if (c->LockBottom()) {
      if (c->LockTop())
        h += dh;
      else
        t += dh;
    }
    c->left_ = l;
    c->top_ = t;
    c->width_ = w;
    c->height_ = h;
    c->PlaceWidget();
    c->GeometryChanged();
  }
  if (opened_ && !closed_) Event_Resized();
}

void Window::WidgetMoved(Integer left, Integer top) {
  // Equal values raise nothing, such as those coming back from this window's own setGeometry.
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  if (opened_ && !closed_) Event_Moved();
}

void Window::WidgetResized(Integer width, Integer height) {
  // No clamping happens here: the widget's minimum and maximum sizes from ApplyGeometry keep a
  // size the person drags within range.
  if (width == width_ && height == height_) return;
  const Integer oldWidth = width_, oldHeight = height_;
  width_ = width;
  height_ = height;
  SizeChanged(oldWidth, oldHeight);
}

void Window::SetMinSize(Integer width, Integer height) {
  minWidth_ = width;
  minHeight_ = height;
  ApplyGeometry();
}

void Window::SetMaxSize(Integer width, Integer height) {
  maxWidth_ = width;
  maxHeight_ = height;
  ApplyGeometry();
}

void Window::SetResizable(bool b) {
  resizable_ = b;
  if (b) {
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ApplyGeometry();
}

void Window::ApplyFlags() {
  Qt::WindowFlags flags;
  // Floating windows become Qt tool windows and both modal frames become dialogs. Every other
  // frame value is a plain window.
  switch (frame_) {
    case kFrameFloating:
      flags = Qt::Tool;
      break;
    case kFrameMovableModal:
    case kFrameModal:
      flags = Qt::Dialog;
      break;
    default:
      flags = Qt::Window;
      break;
  }
  if (frame_ == kFramePlainBox || frame_ == kFrameModal || macProcID_ == 2) {
    flags |= Qt::FramelessWindowHint;
  } else if (!closeButton_ || !maximizeButton_ || !minimizeButton_) {
    // Naming the buttons one by one leaves out the ones this window has not.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (closeButton_) flags |= Qt::WindowCloseButtonHint;
    if (maximizeButton_) flags |= Qt::WindowMaximizeButtonHint;
    if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
  }
  // setWindowFlags hides a shown widget, so visibility is read before the call and restored after
  // it.
  const bool wasVisible = widget_->isVisible();
  widget_->setWindowFlags(flags);
  const bool modal = frame_ == kFrameMovableModal || frame_ == kFrameModal;
  // Modality comes from the frame alone, so ApplyFlags also undoes a modality that ShowModal set
  // on another frame.
  widget_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  ApplyGeometry();
  if (wasVisible) widget_->show();
}

void Window::SetFrame(Integer frame) {
  if (frame == frame_) return;
  frame_ = frame;
  ApplyFlags();
}

// button refers to one of the three title-bar flags. An unchanged value rebuilds nothing.
void Window::SetTitleBarButton(bool& button, bool b) {
  if (b == button) return;
  button = b;
  ApplyFlags();
}

void Window::SetCloseButton(bool b) { SetTitleBarButton(closeButton_, b); }
void Window::SetMaximizeButton(bool b) { SetTitleBarButton(maximizeButton_, b); }
void Window::SetMinimizeButton(bool b) { SetTitleBarButton(minimizeButton_, b); }

void Window::SetMacProcID(Integer id) {
  if (id == macProcID_) return;
  macProcID_ = id;
  ApplyFlags();
}

void Window::SetBackColor(Color c) {
  backColor_ = c;
  hasBackColor_ = true;
  content_->update();
}

void Window::SetHasBackColor(bool b) {
  hasBackColor_ = b;
  content_->update();
}

void Window::ApplyPlacement() {
  // Placement applies once, at the first opening. Later Show calls keep wherever the window is.
  if (placed_) return;
  placed_ = true;
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024 by 768 area at 0,0 is assumed.
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  Integer placement = placement_;
  // Modal frames with the default placement are centred on the main screen. Other default windows
  // keep left_ and top_ as set.
  if (placement == kPlacementDefault && (frame_ == kFrameMovableModal || frame_ == kFrameModal))
    placement = kPlacementMainScreen;
  if (placement == kPlacementParent || placement == kPlacementParentScreen) {
    Ref<Window> front = FrontVisibleWindow(false);
    if (front && front.Get() != this) {
      // Centred horizontally on the front visible window and a third of the way down. If no such
      // window exists, or the front window is this one, the main screen is used.
      left_ = front->Left() + (front->Width() - width_) / 2;
      top_ = front->Top() + (front->Height() - height_) / 3;
    } else {
      placement = kPlacementMainScreen;
    }
  }
  if (placement == kPlacementMainScreen) {
    // Example: an area of 1920 by 1080 at 0,0 and a 300 by 300 window give left 810 and top 260.
    left_ = avail.x() + (avail.width() - width_) / 2;
    top_ = avail.y() + (avail.height() - height_) / 3;
  } else if (placement == kPlacementStagger) {
    Integer k = 0;
    for (Integer i = 0; i < WindowCount(); ++i) {
      Ref<Window> w = WindowAt(i);
      if (w.Get() != this && w->Visible() && !w->IsFloating()) ++k;
    }
    // k counts the other visible non-floating windows and wraps every ten. With k 12, the offset
    // is 2 steps of 22, giving left 64 and top 84 from the area's corner.
    left_ = avail.x() + 20 + (k % 10) * 22;
    top_ = avail.y() + 40 + (k % 10) * 22;
  }
  ApplyGeometry();
}

void Window::SetVisible(bool v) {
  if (!opened_) {
    visible_ = v;
    return;
  }
  if (v)
    Show();
  else
    Hide();
}

void Window::Show() { ShowActivating(true); }

void Window::ShowWithoutActivating() { ShowActivating(false); }

void Window::ShowActivating(bool activate) {
  Ref<Window> keep(this);
  // EnsureOpen may close the window from an Open handler; closed_ is checked after it for that
  // reason.
  EnsureOpen();
  if (closed_) return;
  visible_ = true;
  gui::WindowListToFront(this);
  // The no-activate attribute is set only for this show and cleared right after, so a later show
  // activates normally.
  widget_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  // A window the person minimized comes back with its frame: shown is on the screen.
  if (widget_->windowState() & Qt::WindowMinimized)
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  widget_->show();
  widget_->setAttribute(Qt::WA_ShowWithoutActivating, false);
  // raise is skipped on the offscreen platform.
  if (QGuiApplication::platformName() != "offscreen") widget_->raise();
  if (activate) widget_->activateWindow();
}

void Window::Hide() {
  visible_ = false;
  widget_->hide();
  // Ends a ShowModal waiting on this window, so hiding it returns that call.
  EndModal();
}

void Window::ShowModal() {
  Ref<Window> keep(this);
  EnsureOpen();
  if (closed_) return;
  const bool wasModal = widget_->windowModality() == Qt::ApplicationModal;
  // Qt applies a modality change only when the widget is next shown. A shown window is therefore
  // hidden before switching to ApplicationModal, and Show shows it again.
  if (!wasModal) {
    const bool shown = widget_->isVisible();
    if (shown) widget_->hide();
    widget_->setWindowModality(Qt::ApplicationModal);
  }
  Show();
  QEventLoop loop;
  // The previous loop is saved and restored, so a nested ShowModal on the same window leaves the
  // outer wait intact. EndModal quits only the innermost loop.
  QEventLoop* previous = modalLoop_;
  modalLoop_ = &loop;
  // A modal window's own loop: input reaches this window only (the others are blocked), and
  // the caller waits for its answer.
  if (visible_ && !closed_) loop.exec(QEventLoop::DialogExec);
  modalLoop_ = previous;
  // Modality is returned to NonModal with another hide and show, but only when this call turned it
  // on.
  if (!wasModal && !closed_) {
    const bool shown = widget_->isVisible();
    if (shown) widget_->hide();
    widget_->setWindowModality(Qt::NonModal);
    if (shown) widget_->show();
  }
}

void Window::EndModal() {
  if (modalLoop_) modalLoop_->quit();
}

bool Window::CloseWindow(bool quitting) {
  if (closed_) return true;
  Ref<Window> keep(this);
  // Only an open window is asked. A window that never opened closes without CancelClose or Close
  // events.
  if (opened_ && Event_CancelClose(quitting)) return false;
  if (closed_) return true;  // closed again from inside its own CancelClose
  closed_ = true;
  if (opened_) {
    // Controls get Close in creation order, by index because handlers may add controls. Timers
    // stop here through their own Event_Close.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      Ref<Control> c = controls_[i];
      c->Event_Close();
    }
    Event_Close();
  }
  focus_ = nullptr;
  visible_ = false;
  widget_->hide();
  EndModal();
  // Removing the window from the list drops that list's hold; keep holds the window until this
  // call returns.
  gui::WindowListRemove(this);
  return true;
}

void Window::Activated(bool active) {
  // A duplicate activation or deactivation is ignored, as is any activation change after close.
  if (closed_ || active == active_) return;
  Ref<Window> keep(this);
  if (active) {
    // The desktop may report the new window first; the old one deactivates before.
    if (gActiveWindow && gActiveWindow != this) gActiveWindow->Activated(false);
    active_ = true;
    gActiveWindow = this;
    // A window with a menu bar becomes active without becoming the key window, so KeyWindow keeps
    // naming the window typed in before.
    if (!MenuBarWidget()) gKeyWindow = this;
    gui::WindowListToFront(this);
    Event_Activate();
  } else {
    active_ = false;
    if (gActiveWindow == this) gActiveWindow = nullptr;
    Event_Deactivate();
  }
}

void Window::Refresh() { widget_->update(); }

void Window::FocusMovedTo(Control* control) {
  if (control == focus_ || closed_) return;
  // Refs hold both controls across their events. GotFocus is skipped when LostFocus moved the
  // focus on, leaving focus_ pointing somewhere else.
  Ref<Control> old(focus_), now(control);
  focus_ = control;
  if (old) old->Event_LostFocus();
  if (now && focus_ == now.Get()) now->Event_GotFocus();
}

void Window::SetTabOrder(const std::vector<Ref<Control>>& controls) {
  // Order is set pair by pair. A pair in which either control has no widget, such as a timer, is
  // skipped, which breaks the chain at that point.
  for (std::size_t i = 1; i < controls.size(); ++i)
    if (controls[i - 1]->Widget() && controls[i]->Widget())
      QWidget::setTabOrder(controls[i - 1]->Widget(), controls[i]->Widget());
}

void Window::ClearFocus() {
  Ref<Control> old(focus_);
  if (!old) return;
  // focus_ is cleared before Qt's focus. If the layer then reports the change through
  // FocusMovedTo(nullptr), that call finds focus_ already null, so LostFocus comes once.
  focus_ = nullptr;
  if (QWidget* w = old->Widget()) {
    QWidget* f = QApplication::focusWidget();
    // Qt's focus is cleared only when it lies in the control's widget or a widget inside it.
    if (f && (f == w || w->isAncestorOf(f))) f->clearFocus();
  }
  old->Event_LostFocus();
}

Control* Window::DefaultButton() const {
  // The first qualifying button in creation order wins. A default button that is hidden or
  // disabled is passed over for a later one.
  for (const Ref<Control>& c : controls_)
    if (auto* b = dynamic_cast<PushButton*>(c.Get()); b && b->Default() && b->IsShown() && b->Enabled())
      return b;
  return nullptr;
}

Control* Window::CancelButton() const {
  for (const Ref<Control>& c : controls_)
    if (auto* b = dynamic_cast<PushButton*>(c.Get()); b && b->Cancel() && b->IsShown() && b->Enabled())
      return b;
  return nullptr;
}

bool Window::RouteKey(Control* target, const String& key, bool ctrlPeriod) {
  Ref<Window> keep(this);
  Ref<Control> hold(target);
  // The focused, enabled control hears the key first. True from it ends the routing.
  if (target && target->Enabled() && target->Event_KeyDown(key)) return true;
  // Return and "\x03" both count as a line end. Escape and Ctrl-period both count as cancel.
  const bool isReturn = key == "\r" || key == "\x03";
  const bool isCancel = key == "\x1b" || ctrlPeriod;
  auto push = [](Control* c) {
    if (!c) return false;
    static_cast<PushButton*>(c)->Push();
    return true;
  };
  // A typing control keeps every other key: false lets the field insert it. Only a line end it
  // does not take and the cancel keys go to the window's buttons.
  if (target && target->TakesTyping()) {
    if (isReturn && !target->TakesReturn()) {
      push(DefaultButton());
      return true;  // a field of one line never takes a line end
    }
    if (isCancel) return push(CancelButton()) || CloseOnEscape(key);
    return false;
  }
  // Without a typing control, the order is: default or cancel button, then the window's
  // Event_KeyDown, then Escape closing the window.
  if (isReturn && push(DefaultButton())) return true;
  if (isCancel && push(CancelButton())) return true;
  return Event_KeyDown(key) || CloseOnEscape(key);
}

bool Window::CloseOnEscape(const String& key) {
  // Only Escape itself closes the window; Ctrl-period does not.
  if (!escapeCloses_ || key != "\x1b" || closed_) return false;
  Close();
  return true;
}

void Window::AcceptFileDrop(const String& fileType) {
  (void)fileType;
  content_->drops.files = true;
  content_->setAcceptDrops(true);
}

void Window::AcceptTextDrop() {
  content_->drops.text = true;
  content_->setAcceptDrops(true);
}

// The pointer's global position is mapped to the content area, so it can be negative or beyond the
// size when the pointer is outside.
Integer Window::MouseX() const { return content_->mapFromGlobal(gui::PointerPosition()).x(); }
Integer Window::MouseY() const { return content_->mapFromGlobal(gui::PointerPosition()).y(); }

void Window::ControlsChanged() {
  for (const Ref<Control>& c : controls_) {
    // Each control's shown and enabled state is applied again, in creation order.
    c->UpdateShown();
    c->UpdateEnabled();
  }
}
