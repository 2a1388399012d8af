/*
 * Registers each utility window with AppWindowsHost under a kind name, together with a factory and
 * a type test, and supplies the factory for start-up's quit timer.
 */
#include "ui/utility/UtilityWindows.h"

#include "services/AppWindowsHost.h"
#include "ui/utility/ObjectCountWindow.h"
#include "ui/utility/AboutWindow.h"
#include "ui/utility/ClipBoardWindow.h"
#include "ui/utility/ComplexityWindow.h"
#include "ui/utility/GetInfoWindow.h"
#include "ui/utility/QuitTimer.h"

namespace {

// The type test given to the host with each kind: true when the window is a W.
template <class W>
bool Is(const Ref<Window>& window) {
  return TryCast<W>(window) != nullptr;
}

}  // namespace

namespace UtilityWindows {

void Install() {
  // The static flag makes every call after the first return at once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  AppWindowsHost::AddWindowKind(
      "WinClipBoard", [] { return Ref<Window>(ClipBoardWindow::Get()); }, Is<ClipBoardWindow>);
  AppWindowsHost::AddWindowKind(
      "WinAbout", [] { return Ref<Window>(AboutWindow::Get()); }, Is<AboutWindow>);
  AppWindowsHost::AddWindowKind(
      "WinGetInfo", [] { return Ref<Window>(GetInfoWindow::Get()); }, Is<GetInfoWindow>);
  AppWindowsHost::AddWindowKind(
      "WinComplexity", [] { return Ref<Window>(ComplexityWindow::Get()); }, Is<ComplexityWindow>);
  // Unlike the other kinds, this factory makes a new window on every call instead of reusing an
  // open one.
  AppWindowsHost::AddWindowKind(
      "ObjectCountWindow", [] { return Ref<Window>(NewWindow<ObjectCountWindow>()); }, Is<ObjectCountWindow>);
  AppWindowsHost::MakeQuitTimer = [] { return Ref<Timer>(New<QuitTimer>()); };
}

}  // namespace UtilityWindows
