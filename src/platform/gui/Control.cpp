/*
 * Keeps a control's geometry, visibility, enabling, focus and font in fields and mirrors them onto
 * the Qt widget that stands for it; that widget carries a property pointing back to the control.
 * The widget may be set before or after the control is attached to a window, and whichever comes
 * second parents it to the window's content widget and applies placement, enabling and showing.
 * Once attached, changes to visibility, enabling and parent go through the window's
 * ControlsChanged. The shown and enabled states combine the control's own flag with those of its
 * container chain. Each Event_ method calls its on<Event> handler when one is set.
 */
#include "platform/gui/Control.h"

#include <QCursor>
#include <QVariant>
#include <QWidget>

#include "platform/gui/DragItem.h"
#include "platform/gui/Window.h"
#include "platform/gui/detail/GuiCore.h"
#include "platform/gui/detail/QtBridge.h"

Control::Control() = default;

Control::~Control() {
  if (!widget_) return;
  // The widget may be inside one of its own signals right now (a button whose
  // action dropped the last handle): it goes quiet at once and is deleted later.
  Silence();
  widget_->hide();
  widget_->setParent(nullptr);
  widget_->deleteLater();
}

// Clears the back-pointer property and blocks signals on the widget and on every QObject below it,
// so nothing emitted from now on reaches this control's handlers.
void Control::Silence() {
  if (!widget_) return;
  widget_->setProperty("arbolet.control", QVariant());
  widget_->blockSignals(true);
  for (QObject* child : widget_->findChildren<QObject*>()) child->blockSignals(true);
}

// The focus policy, tooltip and font kept while there was no widget are applied here. The widget
// starts hidden and only shows through UpdateShown once a window exists.
void Control::SetWidget(QWidget* widget) {
  widget_ = widget;
  if (!widget) return;
  gui::Core::Get();
  // The control's address is stored as an integer property, so code that reaches the widget can
  // find its control; Silence clears it again.
  widget->setProperty("arbolet.control", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
  widget->setMouseTracking(true);
  widget->hide();
  if (!acceptFocus_) widget->setFocusPolicy(Qt::NoFocus);
  if (!helpTag_.empty()) widget->setToolTip(gui::ToQString(helpTag_));
  ApplyFont();
  if (window_) {
    widget->setParent(window_->ContentWidget());
    PlaceWidget();
    UpdateEnabled();
    UpdateShown();
  }
}

void Control::AttachTo(Window* window, const String& name, Integer index) {
  window_ = window;
  name_ = name;
  index_ = index;
  if (widget_) {
    widget_->setParent(window->ContentWidget());
    PlaceWidget();
    UpdateEnabled();
    UpdateShown();
  }
  // Attached runs even when there is no widget yet (a control without one), so subclasses hook
  // attaching here rather than in SetWidget.
  Attached();
}

void Control::Detach() {
  // The window's own part is gone: hiding the widget (a focused field, one under the
  // pointer) must report nothing to handlers that belong to it.
  Silence();
  if (widget_) {
    widget_->hide();
    widget_->setParent(nullptr);
  }
  // parent_ is cleared too, so a control that is attached again starts at the top level with no
  // container.
  window_ = nullptr;
  parent_ = nullptr;
}

void Control::PlaceWidget() {
  // Nothing is placed until both a widget and a window exist. Negative sizes are clamped to zero
  // for the widget only, while width_ and height_ keep the value given.
  if (widget_ && window_) widget_->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0));
}

void Control::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // The offset is taken before the fields change so that a container can move its contents; for
  // example, a move from (10,10) to (30,15) gives dx 20 and dy 5.
  const Integer dx = left - left_, dy = top - top_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The new bounds, with the window's size at this moment, become the reference that the edge
  // locks measure later window resizes from.
  refLeft_ = left;
  refTop_ = top;
  refWidth_ = width;
  refHeight_ = height;
  if (window_) {
    refWinWidth_ = window_->Width();
    refWinHeight_ = window_->Height();
  }
  PlaceWidget();
  GeometryChanged();
  // Each control whose parent is this container moves by dx and dy through its own SetBounds, so
  // nested containers carry their contents along too. A resize alone moves nothing.
  if (IsContainer() && window_ && (dx || dy)) {
    for (Integer i = 0; i < window_->ControlCount(); ++i) {
      Ref<Control> c = window_->ControlAt(i);
      if (c->parent_ == this) c->SetBounds(c->left_ + dx, c->top_ + dy, c->width_, c->height_);
    }
  }
}

void Control::SetLocks(Integer locks) {
  locks_ = locks;
  // Re-applies the current bounds only to record them and the window's present size as the new
  // reference for the new locks.
  SetBounds(left_, top_, width_, height_);
}

bool Control::IsShown() const {
  if (!visible_) return false;
  if (!parent_) return true;
  if (!parent_->IsShown()) return false;
  // A control on a tab panel shows only while that panel's current page equals panel_. A panel_ of
  // -1 means the control lies on no page, and every container up the chain must show as well.
  return panel_ < 0 || parent_->CurrentPanel() == panel_;
}

Integer Control::CurrentPanel() const { return -1; }

void Control::UpdateShown() {
  if (widget_ && window_) widget_->setVisible(IsShown());
}

// False if any container up the chain is disabled; for example, a field in a disabled group box
// reports disabled while its own enabled_ stays true.
bool Control::EffectiveEnabled() const { return enabled_ && (!parent_ || parent_->EffectiveEnabled()); }

void Control::UpdateEnabled() {
  if (widget_) widget_->setEnabled(EffectiveEnabled());
}

void Control::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  // When attached, the window recomputes its controls instead of this one setting its widget.
  // Before attaching only the flag changes, and AttachTo applies it later.
  if (window_) window_->ControlsChanged();
}

void Control::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  // Unlike SetVisible, an unattached control updates its widget straight away, since UpdateEnabled
  // needs no window.
  if (window_)
    window_->ControlsChanged();
  else
    UpdateEnabled();
}

void Control::SetHelpTag(const String& text) {
  helpTag_ = text;
  if (widget_) widget_->setToolTip(gui::ToQString(text));
}

void Control::SetParent(Control* container, Integer panel) {
  parent_ = container;
  // Without a container the panel is ignored, so a top-level control is never on a tab page.
  panel_ = container ? panel : -1;
  if (window_) window_->ControlsChanged();
}

void Control::ApplyFont() {
  if (widget_) widget_->setFont(gui::MakeFont(textFont_, textSize_, bold_, italic_, underline_));
}

void Control::SetTextFont(const String& name) {
  textFont_ = name;
  ApplyFont();
}
void Control::SetTextSize(Integer size) {
  textSize_ = size;
  ApplyFont();
}
void Control::SetBold(bool b) {
  bold_ = b;
  ApplyFont();
}
void Control::SetItalic(bool b) {
  italic_ = b;
  ApplyFont();
}
void Control::SetUnderline(bool b) {
  underline_ = b;
  ApplyFont();
}

void Control::SetAcceptFocus(bool b) {
  acceptFocus_ = b;
  if (widget_) widget_->setFocusPolicy(b ? Qt::StrongFocus : Qt::NoFocus);
}

void Control::SetFocus() {
  if (!window_) return;
  // The window records the focus first, so HasFocus is true even for a control that has no widget.
  window_->FocusMovedTo(this);
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const { return window_ && window_->Focus() == this; }

void Control::Refresh() {
  if (widget_) widget_->update();
}

// Maps the pointer's global position into the widget's coordinates; the result is 0 when there is
// no widget.
Integer Control::MouseX() const { return widget_ ? widget_->mapFromGlobal(gui::PointerPosition()).x() : 0; }
Integer Control::MouseY() const { return widget_ ? widget_->mapFromGlobal(gui::PointerPosition()).y() : 0; }

Ref<DragItem> Control::NewDragItem(Integer left, Integer top, Integer width, Integer height) {
  // The drag starts from the control's own widget, else from the window's content widget, else
  // from nullptr for a control that has neither.
  QWidget* source = widget_ ? widget_ : (window_ ? window_->ContentWidget() : nullptr);
  return New<DragItem>(source, left, top, width, height);
}

void Control::Event_Open() {
  if (onOpen) onOpen();
}
void Control::Event_Close() {
  if (onClose) onClose();
}
void Control::Event_GotFocus() {
  if (onGotFocus) onGotFocus();
}
void Control::Event_LostFocus() {
  if (onLostFocus) onLostFocus();
}
void Control::Event_MouseEnter() {
  if (onMouseEnter) onMouseEnter();
}
void Control::Event_MouseExit() {
  if (onMouseExit) onMouseExit();
}
void Control::Event_MouseMove(Integer x, Integer y) {
  if (onMouseMove) onMouseMove(x, y);
}
bool Control::Event_KeyDown(const String& key) { return onKeyDown ? onKeyDown(key) : false; }
void Control::Event_EnableMenuItems() {
  if (onEnableMenuItems) onEnableMenuItems();
}
void Control::EnableMenuItems() {
  // The built-in pass runs first, so whatever the event handler enables or disables comes after
  // it.
  EnableBuiltInItems();
  Event_EnableMenuItems();
}
