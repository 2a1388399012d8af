// Keeps windows from hiding under the tool bar while it is docked as a strip at the top of
// the screen: a window that opens or moves with its top edge in the bar's band (and its
// left edge over the bar) is pushed down to WindowFrames::toolBarBottom, and shortened when
// it would then reach past the bottom of the usable screen. Runs only while the setting
// AutoRePosWindows is on. Also re-places all windows at once, tells whether a window is
// still open, and sets a window's modified mark.
//
// The usable screen is the main screen's available geometry (without panels and docks).
// Where the desktop does not let a program place its windows (Wayland), the moves are
// asked for and the compositor decides.
#pragma once

#include <functional>

#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

namespace WindowPlacement {

// True only while the placement itself moves or resizes a window.
extern bool IgnoreWindowPlace;

// From a window's Open event.
void PlaceWindow(const Ref<Window>& window);
// From a window's Moved event (and Resized, for windows that want it).
void PlaceWindowAsOld(const Ref<Window>& window);
void PlaceWindowMainSub(const Ref<Window>& window);
// Every open window, front-most first.
void PlaceAllWindows();
// Whether the window is one of the open windows.
bool WindowExists(const Ref<Window>& window);

// The main screen's usable area (without panels and docks); nil without a screen.
struct Area {
  Integer left = 0, top = 0, width = 0, height = 0;
};
Area UsableArea();
// A document window's size for the screen: about half its width and three quarters of
// its height, never less than minWidth x minHeight nor more than the usable area.
void SizeForScreen(Window& window, Integer minWidth, Integer minHeight);
// Moves the window into the usable area, shortening or narrowing it when it is larger.
void FitInsideScreen(Window& window);
// Puts the window one step down and right of from (back at the area's top left when that
// would leave the area), so that two new windows never lie exactly on each other.
void Cascade(Window& window, const Window& from);
// Puts the window beside the document: to its right when the area has room, else to its
// left, else below it, else at the area's right edge; always inside the area.
// With belowFirst, below the document is tried before its sides.
void PlaceBeside(Window& window, const Window& document, bool belowFirst = false);
// Whether the two windows' frames share any point.
bool Overlaps(const Window& a, const Window& b);

// The main screen (screen 0) as the placement and the screen check see it; tests
// install a fake one (nullptr restores the desktop's). Answers the source it replaces.
using ScreenSource = std::function<Ref<DisplayScreen>()>;
ScreenSource SetScreenSource(ScreenSource source);
Ref<DisplayScreen> MainScreen();
// The bottom edge of the usable part of the main screen, in desktop pixels; 0 without
// a screen.
Integer UsableScreenBottom();

}  // namespace WindowPlacement
