/*
 * Screen geometry and window placement. All geometry comes from MainScreen, which asks an
 * installed ScreenSource or else falls back to screen 0. UsableArea and UsableScreenBottom are
 * derived from it, and SizeForScreen, FitInsideScreen, Cascade and PlaceBeside work inside that
 * area with fixed margins for the frame and the title bar. PlaceWindowMainSub, which sits behind
 * both PlaceWindow and PlaceWindowAsOld, pushes windows below the docked tool bar. While it moves
 * a window, Placing holds IgnoreWindowPlace true, so any call back into it during those changes
 * returns at once.
 */
#include "widgets/WindowPlacement.h"

#include <algorithm>
#include <vector>

#include "services/WindowFrames.h"
#include "services/ControlSetters.h"
#include "services/Settings.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/WindowList.h"

namespace WindowPlacement {

bool IgnoreWindowPlace = false;

namespace {

// The installed screen source, a function-local static that starts empty.
ScreenSource& Source() {
  static ScreenSource source;
  return source;
}

// Clears IgnoreWindowPlace however the placement ends.
struct Placing {
  Placing() { IgnoreWindowPlace = true; }
  ~Placing() { IgnoreWindowPlace = false; }
};

}  // namespace

// Swaps in the new source and hands back the old one, so a caller can put it back later.
ScreenSource SetScreenSource(ScreenSource source) {
  ScreenSource previous = std::move(Source());
  Source() = std::move(source);
  return previous;
}

// An empty source, the default or one set from nullptr, falls back to screen 0.
Ref<DisplayScreen> MainScreen() { return Source() ? Source()() : Screen(0); }

Integer UsableScreenBottom() {
  Ref<DisplayScreen> screen = MainScreen();
  // The bottom is the available top plus the available height, e.g. 25 + 743 = 768.
  return screen ? screen->AvailableTop() + screen->AvailableHeight() : 0;
}

Area UsableArea() {
  Ref<DisplayScreen> screen = MainScreen();
  // Without a screen, the area is taken as 1024 by 768 at the origin.
  if (!screen) return {0, 0, 1024, 768};
  return {screen->AvailableLeft(), screen->AvailableTop(), screen->AvailableWidth(),
          screen->AvailableHeight()};
}

namespace {
// Room kept for the frame the window manager draws round the content.
constexpr Integer kFrameRoom = 8;
// Room kept above a window for its title bar, and the offset from one cascaded window to the next.
constexpr Integer kTitleRoom = 28;
constexpr Integer kCascadeStep = 22;
}  // namespace

// On a 1280x800 area the width is 1280*55/100 = 704, under the maximum of 1264, and the height is
// 800*3/4 = 600, under the maximum of 764.
void SizeForScreen(Window& window, Integer minWidth, Integer minHeight) {
  const Area a = UsableArea();
  // Raising each maximum to at least the minimum keeps std::clamp's lower bound from going above
  // its upper bound on small screens.
  const Integer maxWidth = std::max<Integer>(minWidth, a.width - 2 * kFrameRoom);
  const Integer maxHeight = std::max<Integer>(minHeight, a.height - kTitleRoom - kFrameRoom);
  window.SetWidth(std::clamp<Integer>(a.width * 55 / 100, minWidth, maxWidth));
  window.SetHeight(std::clamp<Integer>(a.height * 3 / 4, minHeight, maxHeight));
}

void FitInsideScreen(Window& window) {
  const Area a = UsableArea();
  const Integer right = a.left + a.width - kFrameRoom, bottom = a.top + a.height - kFrameRoom;
  const Integer left = a.left + kFrameRoom, top = a.top + kTitleRoom;
  // A window larger than the bounds shrinks to fit them, but never below 64 pixels, so a very
  // small area can still leave it hanging over.
  if (window.Width() > right - left) window.SetWidth(std::max<Integer>(right - left, 64));
  if (window.Height() > bottom - top) window.SetHeight(std::max<Integer>(bottom - top, 64));
  // The right and bottom edges are pulled in first and the left and top edges last, so a window
  // still larger than the area keeps its top-left corner visible.
  if (window.Left() + window.Width() > right) window.SetLeft(right - window.Width());
  if (window.Top() + window.Height() > bottom) window.SetTop(bottom - window.Height());
  if (window.Left() < left) window.SetLeft(left);
  if (window.Top() < top) window.SetTop(top);
}

void Cascade(Window& window, const Window& from) {
  const Area a = UsableArea();
  Integer left = from.Left() + kCascadeStep, top = from.Top() + kCascadeStep;
  // When the step would leave the area, the left edge comes from where from began, e.g.
  // from.Left() 90 on an area starting at 0 gives 8 + 90 % 88 + 11 = 21.
  if (left + window.Width() > a.left + a.width || top + window.Height() > a.top + a.height) {
    // Start a new run of the cascade, one step further right than the last one began.
    left = a.left + kFrameRoom + (from.Left() - a.left) % (kCascadeStep * 4) + kCascadeStep / 2;
    top = a.top + kTitleRoom;
  }
  window.SetLeft(left);
  window.SetTop(top);
  FitInsideScreen(window);
  // If fitting put the window exactly over from, it moves one step left, or one step right when it
  // already sits at the left margin.
  if (window.Left() == from.Left() && window.Top() == from.Top())
    window.SetLeft(window.Left() > a.left + kFrameRoom ? window.Left() - kCascadeStep
                                                       : window.Left() + kCascadeStep);
}

// Edges that only touch, e.g. a.Left() + a.Width() == b.Left(), do not count as an overlap.
bool Overlaps(const Window& a, const Window& b) {
  return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
         a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height();
}

void PlaceBeside(Window& window, const Window& document, bool belowFirst) {
  const Area a = UsableArea();
  // Sideways the window is kept 16 pixels from the document; below it, the gap is kTitleRoom.
  const Integer gap = 2 * kFrameRoom;
  const Integer right = a.left + a.width;
  // With a document at top 100 and 400 high, a window 200 high and an area 768 high, 100 + 400 +
  // 28 + 200 = 728 fits, so the window's top becomes 528.
  if (belowFirst && document.Top() + document.Height() + kTitleRoom + window.Height() <= a.top + a.height) {
    window.SetLeft(document.Left());
    window.SetTop(document.Top() + document.Height() + kTitleRoom);
  } else if (document.Left() + document.Width() + gap + window.Width() <= right) {
    window.SetLeft(document.Left() + document.Width() + gap);
    window.SetTop(document.Top());
  } else if (document.Left() - gap - window.Width() >= a.left) {
    window.SetLeft(document.Left() - gap - window.Width());
    window.SetTop(document.Top());
  } else if (document.Top() + document.Height() + kTitleRoom + window.Height() <= a.top + a.height) {
    window.SetLeft(document.Left());
    window.SetTop(document.Top() + document.Height() + kTitleRoom);
  } else {
    // With no room anywhere, the window goes to the area's right edge at the document's top, and
    // FitInsideScreen then clamps it.
    window.SetLeft(right - window.Width() - kFrameRoom);
    window.SetTop(document.Top());
  }
  FitInsideScreen(window);
}

// Window opening and window moving are handled the same way, by PlaceWindowMainSub.
void PlaceWindow(const Ref<Window>& window) { PlaceWindowMainSub(window); }

void PlaceWindowAsOld(const Ref<Window>& window) { PlaceWindowMainSub(window); }

void PlaceWindowMainSub(const Ref<Window>& window) {
  // Does nothing while a placement is in progress, while the setting is off, or without a window.
  if (IgnoreWindowPlace || !Settings::AutoRePosWindows || !window) return;
  ControlSetters::UnParent(window);
  // The tool bar window itself is set up instead of being moved.
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(window)) {
    bar->Setup();
    return;
  }
  Ref<Window> bar = AppWindowRoles::ToolBarWindow();
  if (!bar || !bar->Visible()) return;
  const Integer screenBottom = UsableScreenBottom();
  // The window is moved only when its left edge lies over the bar's width and its top lies between
  // the bar's top and the bottom of the usable screen.
  const bool overBar = bar->Left() <= window->Left() && window->Left() < bar->Left() + bar->Width();
  const bool inBand = bar->Top() <= window->Top() && window->Top() <= screenBottom;
  if (!overBar || !inBand) return;
  Placing placing;
  const Integer k = WindowFrames::toolBarBottom;
  // With toolBarBottom at 60, a screen bottom of 768 and a window 720 high, 768 <= 780 holds, so
  // the height becomes 688 and the top 60. A window whose top is already below 60 is left alone.
  if (window->Top() <= k) {
    if (screenBottom <= window->Height() + k) window->SetHeight(screenBottom - 20 - k);
    window->SetTop(k);
  }
}

void PlaceAllWindows() {
  // The windows are collected before any of them is placed, so the loop runs over a fixed list.
  std::vector<Ref<Window>> windows;
  for (Integer i = 0; i < WindowCount(); ++i) windows.push_back(WindowAt(i));
  for (const Ref<Window>& w : windows)
    if (w && !w->IsClosed()) PlaceWindowAsOld(w);
}

bool WindowExists(const Ref<Window>& window) {
  // Compares the references of the open windows, from the last index down.
  for (Integer i = WindowCount() - 1; i >= 0; --i)
    if (WindowAt(i) == window) return true;
  return false;
}

}  // namespace WindowPlacement
