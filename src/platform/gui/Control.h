// The base of every control: its place on the window (pixels in the window's
// content area, also for controls inside a container), edge locks that keep
// its distances to the window's edges when the window is resized, visibility,
// enabling, focus, font, and the events every control has.
//
// Events are virtual methods named Event_<event>; a subclass overrides them,
// or the window that owns the control sets the matching on<Event> handler:
//   pbOK->onAction = [this] { pbOK_Action(); };
// An event with neither answers as not handled (false, nothing).
//
// A control belongs to one window (Window::Add), which keeps it in a registry
// in creation order and opens it, in that order, before the window's own Open.
#pragma once

#include <functional>

#include "platform/gui/MenuTarget.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class DragItem;
class Window;
class QWidget;

class Control : public RefObject, public MenuHandlerTarget {
 public:
  enum Lock : Integer { kLockLeft = 1, kLockTop = 2, kLockRight = 4, kLockBottom = 8, kLockAll = 15 };

  Control();
  ~Control() override;

  const String& Name() const { return name_; }
  // The member index of a control array; -1 for a single control.
  Integer Index() const { return index_; }
  // The window the control is on; nullptr before Add and after the window is gone.
  Window* TrueWindow() const { return window_; }

  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }
  void SetLeft(Integer v) { SetBounds(v, top_, width_, height_); }
  void SetTop(Integer v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(Integer v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(Integer v) { SetBounds(left_, top_, width_, v); }
  // Moving a container moves the controls inside it by the same amount.
  void SetBounds(Integer left, Integer top, Integer width, Integer height);

  Integer Locks() const { return locks_; }
  void SetLocks(Integer locks);
  bool LockLeft() const { return locks_ & kLockLeft; }
  bool LockTop() const { return locks_ & kLockTop; }
  bool LockRight() const { return locks_ & kLockRight; }
  bool LockBottom() const { return locks_ & kLockBottom; }

  // The control's own flags; it shows only while its containers show too.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  const String& HelpTag() const { return helpTag_; }
  void SetHelpTag(const String& text);

  // The container (canvas, group box, tab panel) the control lies in; nullptr
  // for the window itself. panel is the tab panel's page (-1 otherwise).
  Control* Parent() const { return parent_; }
  Integer PanelIndex() const { return panel_; }
  void SetParent(Control* container, Integer panel = -1);
  // Whether the control is shown now (its own flag and its containers').
  bool IsShown() const;

  const String& TextFont() const { return textFont_; }
  void SetTextFont(const String& name);
  Integer TextSize() const { return textSize_; }
  void SetTextSize(Integer size);
  bool Bold() const { return bold_; }
  void SetBold(bool b);
  bool Italic() const { return italic_; }
  void SetItalic(bool b);
  bool Underline() const { return underline_; }
  void SetUnderline(bool b);

  void SetFocus();
  bool HasFocus() const;
  // Whether the control takes the keyboard focus when clicked or tabbed to.
  bool AcceptFocus() const { return acceptFocus_; }
  void SetAcceptFocus(bool b);

  void Refresh();
  // The pointer's position (that of the last pointer event), relative to the control.
  Integer MouseX() const;
  Integer MouseY() const;
  // A drag item over a rectangle in window coordinates, to be dragged from this control.
  Ref<DragItem> NewDragItem(Integer left, Integer top, Integer width, Integer height);

  // Events.
  virtual void Event_Open();
  virtual void Event_Close();
  virtual void Event_GotFocus();
  virtual void Event_LostFocus();
  virtual void Event_MouseEnter();
  virtual void Event_MouseExit();
  virtual void Event_MouseMove(Integer x, Integer y);
  // A key typed while the control has the focus, before it applies; the key is
  // the character (Return 13, Enter 3, Tab 9, arrows 28-31, ...). true consumes it.
  virtual bool Event_KeyDown(const String& key);
  // The enabling pass reached this control (it has the focus): enable the
  // items it serves. Runs after the control's own built-in enabling.
  virtual void Event_EnableMenuItems();
  void EnableMenuItems() override;

  std::function<void()> onOpen, onEnableMenuItems, onClose, onGotFocus, onLostFocus, onMouseEnter,
      onMouseExit;
  std::function<void(Integer x, Integer y)> onMouseMove;
  std::function<bool(const String& key)> onKeyDown;

  // For the layer and tests: the control's widget (nullptr for a timer).
  QWidget* Widget() const { return widget_; }
  // Whether the control lays out other controls inside it.
  virtual bool IsContainer() const { return false; }
  // Whether the control applies typed keys itself (edit fields), and whether
  // it takes Return as typing (a field of several lines).
  virtual bool TakesTyping() const { return false; }
  virtual bool TakesReturn() const { return false; }
  // A tab panel's current page; -1 for other controls.
  virtual Integer CurrentPanel() const;

 protected:
  // Takes ownership of the widget that stands for the control.
  void SetWidget(QWidget* widget);
  // Called after the window placed or re-showed the control.
  virtual void GeometryChanged() {}
  // Applies the font properties to the widget (controls with inner widgets may override).
  virtual void ApplyFont();
  // The control is being attached to or removed from a window.
  virtual void Attached() {}
  // The items the control enables by itself (edit fields: the Edit menu).
  virtual void EnableBuiltInItems() {}

 private:
  friend class Window;
  void AttachTo(Window* window, const String& name, Integer index);
  // Leaves the window, silent: the widget reaches no handler any more (its signals
  // blocked, the widget no longer names the control).
  void Detach();
  void Silence();
  void UpdateShown();
  void UpdateEnabled();
  void PlaceWidget();
  bool EffectiveEnabled() const;

  String name_;
  Integer index_ = -1;
  Window* window_ = nullptr;
  QWidget* widget_ = nullptr;  // owned; detached from the window before it goes
  Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Integer locks_ = kLockLeft | kLockTop;
  // The control's bounds when the window had refWidth_ x refHeight_ (for locks).
  Integer refLeft_ = 0, refTop_ = 0, refWidth_ = 0, refHeight_ = 0, refWinWidth_ = 0, refWinHeight_ = 0;
  bool visible_ = true, enabled_ = true, acceptFocus_ = true;
  String helpTag_;
  Control* parent_ = nullptr;
  Integer panel_ = -1;
  String textFont_ = "System";
  Integer textSize_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
  bool opened_ = false;
};
