// A window of the program. Its geometry is that of the content area, in
// desktop (global) pixels. A subclass builds its controls in its constructor
// with Add, in creation order, and implements the window's events as virtual
// Event_<event> methods. The window opens (each control's Open in creation
// order, then the window's Event_Open) through EnsureOpen, which NewWindow,
// Show and ShowModal call; never from a constructor.
//
//   class AboutWindow : public Window {
//    public:
//     AboutWindow() : Window(Window::kFrameDocument, 300, 120) {
//       pbOK = Add(New<PushButton>("OK"), "pbOK", 220, 88, 69, 20, Control::kLockRight |
//       Control::kLockBottom); pbOK->SetDefault(true); pbOK->onAction = [this] { Close(); };
//     }
//     Ref<PushButton> pbOK;
//   };
//   Ref<AboutWindow> w = NewWindow<AboutWindow>();
//   w->Show();
//
// An open window stays alive while it is open (the window list holds it);
// Close takes it out. A closed window whose handle is still held is inert.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Color.h"
#include "platform/gui/Control.h"
#include "platform/gui/MenuTarget.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class DragItem;
class Graphics;
class QEventLoop;
class QWidget;
namespace gui {
class WindowWidget;
class ContentWidget;
}  // namespace gui

class Window : public RefObject, public MenuHandlerTarget {
 public:
  // Frame kinds.
  static constexpr Integer kFrameDocument = 0, kFrameMovableModal = 1, kFrameModal = 2, kFrameFloating = 3,
                           kFramePlainBox = 4;
  // Placements applied when the window first opens.
  static constexpr Integer kPlacementDefault = 0, kPlacementParent = 1, kPlacementMainScreen = 2,
                           kPlacementParentScreen = 3, kPlacementStagger = 4;

  explicit Window(Integer frame = kFrameDocument, Integer width = 300, Integer height = 300);
  ~Window() override;

  // Places a control on the window (coordinates in the content area) and
  // registers it after the controls made before it. index >= 0 makes it a
  // member of the control array of that name.
  template <class T>
  Ref<T> Add(const Ref<T>& control, const String& name, Integer left, Integer top, Integer width,
             Integer height, Integer locks = Control::kLockLeft | Control::kLockTop, Integer index = -1) {
    AddControl(control.Get(), name, left, top, width, height, locks, index);
    return control;
  }
  // Registers a control that has no place (a timer).
  template <class T>
  Ref<T> Add(const Ref<T>& control, const String& name) {
    AddControl(control.Get(), name, 0, 0, 0, 0, Control::kLockLeft | Control::kLockTop, -1);
    return control;
  }

  // Opens the controls in creation order, then raises Event_Open; once only.
  void EnsureOpen();
  bool IsOpen() const { return opened_; }
  bool IsClosed() const { return closed_; }

  // The registry, in creation order.
  Integer ControlCount() const { return static_cast<Integer>(controls_.size()); }
  Ref<Control> ControlAt(Integer i) const;
  // The control of that name (letter case ignored) and array index (-1: any).
  Ref<Control> ControlNamed(const String& name, Integer index = -1) const;

  const String& Title() const { return title_; }
  void SetTitle(const String& title);
  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }
  void SetLeft(Integer v) { SetBounds(v, top_, width_, height_); }
  void SetTop(Integer v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(Integer v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(Integer v) { SetBounds(left_, top_, width_, v); }
  // Sizes are kept within the minimum and maximum. Raises Moved and Resized.
  void SetBounds(Integer left, Integer top, Integer width, Integer height);
  Integer MinWidth() const { return minWidth_; }
  Integer MinHeight() const { return minHeight_; }
  Integer MaxWidth() const { return maxWidth_; }
  Integer MaxHeight() const { return maxHeight_; }
  void SetMinSize(Integer width, Integer height);
  void SetMaxSize(Integer width, Integer height);
  bool Resizable() const { return resizable_; }
  void SetResizable(bool b);

  Integer Frame() const { return frame_; }
  void SetFrame(Integer frame);
  // 0 a titled window, 2 a plain box without title bar (other values: titled).
  Integer MacProcID() const { return macProcID_; }
  void SetMacProcID(Integer id);
  bool IsFloating() const { return frame_ == kFrameFloating; }
  // The title bar's buttons (all present by default). The desktop's window manager is
  // asked for them; one that ignores the request keeps its own.
  bool CloseButton() const { return closeButton_; }
  void SetCloseButton(bool b);
  bool MaximizeButton() const { return maximizeButton_; }
  void SetMaximizeButton(bool b);
  bool MinimizeButton() const { return minimizeButton_; }
  void SetMinimizeButton(bool b);
  // The window the person types in: the one that came to the front of the desktop last,
  // passing over the window that carries the menu bar (its menus in use make it active);
  // nil when that window has closed or hides.
  static Ref<Window> KeyWindow();
  // A job works on what the window shows and an InputHold keeps its input meanwhile: menu
  // commands and tool bar buttons pass the window over.
  bool InputHeld() const { return inputHolds_ > 0; }
  Integer Placement() const { return placement_; }
  void SetPlacement(Integer p) { placement_ = p; }

  bool HasBackColor() const { return hasBackColor_; }
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  void SetHasBackColor(bool b);

  bool Visible() const { return visible_; }
  // Before the window opens this only records whether it shows once open.
  void SetVisible(bool v);
  // Opens the window if needed, shows it (a minimized one restored), brings it to the front and
  // activates it.
  void Show();
  // Shows the window without taking the keyboard: the window that has it keeps it, and the
  // window manager is asked not to give it to this one.
  void ShowWithoutActivating();
  void Hide();
  // Shows the window modally and returns when it is hidden or closed.
  void ShowModal();
  // Asks the window to close: Event_CancelClose may refuse (answer false).
  // Closing a closed window does nothing and answers true.
  bool Close() { return CloseWindow(false); }
  bool CloseWindow(bool quitting);
  bool IsModalRunning() const { return modalLoop_ != nullptr; }
  // A tool window closes on Escape when no control or cancel button took the key.
  bool EscapeCloses() const { return escapeCloses_; }
  void SetEscapeCloses(bool b) { escapeCloses_ = b; }

  void Refresh();

  // The focused control (nullptr: none).
  Control* Focus() const { return focus_; }
  // Tab moves through these controls in this order (the others keep their places after them);
  // without it the order is the creation order.
  void SetTabOrder(const std::vector<Ref<Control>>& controls);
  // Takes the focus away; the control losing it gets LostFocus before this returns.
  void ClearFocus();
  // The window's default and cancel push buttons (first shown and enabled one).
  Control* DefaultButton() const;
  Control* CancelButton() const;

  // Dropped files and texts reach Event_DropObject once accepted.
  void AcceptFileDrop(const String& fileType = String());
  void AcceptTextDrop();

  // The pointer's position (that of the last pointer event), relative to the content area.
  Integer MouseX() const;
  Integer MouseY() const;

  // A widget above the content area (a menu bar); the window owns it. nullptr removes it.
  void SetMenuBar(QWidget* bar);
  QWidget* MenuBarWidget() const;
  // For the layer and tests: the top-level widget and the content-area widget.
  QWidget* Widget() const;
  QWidget* ContentWidget() const;

  // Events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  // true refuses the close; quitting tells a quit from a user's close.
  virtual bool Event_CancelClose(bool quitting) {
    (void)quitting;
    return false;
  }
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}
  virtual void Event_Moved() {}
  virtual void Event_Resized() {}
  virtual void Event_Paint(const Ref<Graphics>& g) { (void)g; }
  // Keys no control took; true consumes.
  virtual bool Event_KeyDown(const String& key) {
    (void)key;
    return false;
  }
  // A press on the content area outside any control; true asks for MouseDrag and MouseUp.
  virtual bool Event_MouseDown(Integer x, Integer y) {
    (void)x, (void)y;
    return false;
  }
  virtual void Event_MouseDrag(Integer x, Integer y) { (void)x, (void)y; }
  virtual void Event_MouseUp(Integer x, Integer y) { (void)x, (void)y; }
  virtual void Event_MouseMove(Integer x, Integer y) { (void)x, (void)y; }
  virtual void Event_MouseEnter() {}
  virtual void Event_MouseExit() {}
  virtual void Event_DropObject(const Ref<DragItem>& item, Integer action) { (void)item, (void)action; }

  // For the layer: keeps focus_ in step with the desktop's focus.
  void FocusMovedTo(Control* control);
  // For the layer: runs the key routing of a key typed in this window.
  bool RouteKey(Control* target, const String& key, bool ctrlPeriod);
  // For the layer: re-applies every control's shown and enabled state.
  void ControlsChanged();

 private:
  friend class Control;
  friend class gui::WindowWidget;
  friend class gui::ContentWidget;
  void AddControl(Control* control, const String& name, Integer left, Integer top, Integer width,
                  Integer height, Integer locks, Integer index);
  void ApplyFlags();
  void SetTitleBarButton(bool& button, bool b);
  void ShowActivating(bool activate);
  void ApplyPlacement();
  void ApplyGeometry();
  void SizeChanged(Integer oldWidth, Integer oldHeight);
  void WidgetMoved(Integer left, Integer top);
  void WidgetResized(Integer width, Integer height);
  void EndModal();
  bool CloseOnEscape(const String& key);
  void Activated(bool active);

  std::unique_ptr<gui::WindowWidget> widget_;
  gui::ContentWidget* content_ = nullptr;
  std::vector<Ref<Control>> controls_;
  Control* focus_ = nullptr;
  String title_;
  Integer left_ = 100, top_ = 100, width_, height_;
  Integer minWidth_ = 64, minHeight_ = 64, maxWidth_ = 32000, maxHeight_ = 32000;
  Integer frame_, macProcID_ = 0, placement_ = kPlacementDefault;
  bool resizable_ = true;
  bool closeButton_ = true, maximizeButton_ = true, minimizeButton_ = true;
  bool hasBackColor_ = false;
  Color backColor_ = RGB(255, 255, 255);
  bool visible_ = false, opened_ = false, opening_ = false, closed_ = false, placed_ = false;
  bool active_ = false;
  bool escapeCloses_ = false;
  int inputHolds_ = 0;
  friend class InputHold;
  QEventLoop* modalLoop_ = nullptr;
  bool mouseCaptured_ = false;
};

// Makes a window and opens it (its controls' Open events, then its own).
template <class T, class... Args>
Ref<T> NewWindow(Args&&... args) {
  Ref<T> w = New<T>(std::forward<Args>(args)...);
  w->EnsureOpen();
  return w;
}
