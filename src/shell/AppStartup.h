// The way from the process's entry to the event loop and back: the file types, the one
// application object with its menu bar, the binding of its menu handlers, then the event
// loop; an exception that escapes is reported once and ends the run. A second start of
// the program hands its files to the one already running, over the local event socket.
#pragma once

#include <functional>
#include <vector>

#include "shell/EditorApp.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationEvents.h"

namespace AppStartup {

// Makes the application object (the program's own EditorApp, or a test's).
using MainFactory = std::function<Ref<EditorApp>()>;

// The start-up callback, in this order: the file types, the application object, its
// handlers. Answers the registered object. Throws what a step throws, leaving the
// remaining steps undone.
Ref<EditorApp> _Startup(const MainFactory& factory);
void _InitFileTypes();
// Makes the object (NilObjectException when the factory gives none), gives it the menu
// bar and registers it.
Ref<EditorApp> _NewAppInstance(const MainFactory& factory);
void _ApplicationAddMenuHandlers();

// Start-up, then the event loop; answers the exit status (1 when start-up failed).
// beforeRun runs once the application object is registered, before the event loop opens
// (the executable installs the windows of the higher libraries there); atEnd runs after
// the event loop, while the application object still exists; then the menu bar is
// released, and every window and picture kept between uses (Application::ReleaseKept),
// before the application object and the desktop application go.
int _Main(const MainFactory& factory, const std::function<void()>& beforeRun = nullptr,
          const std::function<void()>& atEnd = nullptr);
// _Main in its two halves around the event loop: start-up with beforeRun and the
// hand-over events installed (nil when start-up failed, reported already), then, once
// the loop has ended, atEnd and the release of the menu bar.
Ref<EditorApp> _Assemble(const MainFactory& factory, const std::function<void()>& beforeRun = nullptr);
void _Disassemble(const Ref<EditorApp>& app, const std::function<void()>& atEnd = nullptr);

// Hands the files (absolute paths) to the program already running, one "open document"
// event each, or a "reopen" event when there are none. kNoProgram: nothing runs, this
// start goes on; kFailed: a program is there but did not take every event (why says why).
enum class HandOverResult { kHandedOver, kNoProgram, kFailed };
HandOverResult HandOver(const std::vector<String>& paths, String& why);

// The events a running program takes from a second start: "aevt"/"odoc" (open the file
// as a document) and "aevt"/"rapp" (come forward). _Main installs it for the event loop.
Boolean HandleHandOverEvent(const Ref<AppleEvent>& event);

}  // namespace AppStartup
