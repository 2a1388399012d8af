/*
 * Gives the windows host's default answers: most hooks do nothing or answer nil, false or an empty
 * list, and some beep. Window kinds added by libraries sit in one process-wide map, which
 * MakeWindow and IsWindowOf consult before their built-in case for the batch validation window.
 */
#include "services/AppWindowsHost.h"

#include <map>
#include <utility>

#include "platform/gui/Dialogs.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "validation/BatchValidateWindow.h"

namespace {

struct WindowKind {
  AppWindowsHost::WindowMaker make;
  AppWindowsHost::WindowTest isOf;
};

// A function-local static is built on first use, so a kind registered from another file's static
// initialiser finds the map ready.
std::map<String, WindowKind>& Kinds() {
  static std::map<String, WindowKind> kinds;
  return kinds;
}

const WindowKind* KindOf(const String& kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : &it->second;
}

}  // namespace

std::function<Ref<Timer>()> AppWindowsHost::MakeQuitTimer;

void AppWindowsHost::AddWindowKind(const String& kind, WindowMaker make, WindowTest isOf) {
  // operator[] inserts or overwrites, so a second registration replaces both functions.
  Kinds()[kind] = WindowKind{std::move(make), std::move(isOf)};
}

void AppWindowsHost::RemoveWindowKind(const String& kind) { Kinds().erase(kind); }

void AppWindowsHost::NewDoc() {}

Boolean AppWindowsHost::OpenWindowFor(const Ref<FileRef>&, OpenAs) { return false; }

Ref<Window> AppWindowsHost::MakeWindow(const String& kind) {
  // Windows are the main thread's.
  if (!MainThread::IsMain()) return nullptr;
  // A kind registered with an empty make falls through to the built-in case below.
  if (const WindowKind* registered = KindOf(kind); registered && registered->make) return registered->make();
  if (kind == "WinBatchValidate") return NewWindow<BatchValidateWindow>();
  // Only an unknown kind beeps; a call off the main thread answers nil silently.
  Beep();
  return nullptr;
}

Boolean AppWindowsHost::IsWindowOf(const Ref<Window>& window, const String& kind) {
  if (const WindowKind* registered = KindOf(kind); registered && registered->isOf)
    return window && registered->isOf(window);
  if (kind == "WinBatchValidate") return window && dynamic_cast<BatchValidateWindow*>(window.Get());
  return false;
}

Ref<Window> AppWindowsHost::FrontHolder() { return nullptr; }
void AppWindowsHost::HolderCommand(const Ref<Window>&, const String&) {}
void AppWindowsHost::EnableHolderMenus(const Ref<Window>&) {}
Ref<FileRef> AppWindowsHost::HolderFile(const Ref<Window>&) { return nullptr; }
Array<String> AppWindowsHost::OpenHolderTitles() { return {}; }

Boolean AppWindowsHost::NewHolder() {
  Beep();
  return false;
}

void AppWindowsHost::SetOpenedAsHolder(const Ref<FileRef>&) {}

void AppWindowsHost::CheckForUpdates() { Beep(); }
