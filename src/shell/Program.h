// The whole program put together: every library's windows installed in the order they
// need, the application object started, the tool bar that carries the menus. main() and
// the tests of the assembled program go through these same functions, so what a test
// drives is what a person runs.
#pragma once

#include <string>
#include <vector>

#include "shell/EditorApp.h"
#include "platform/runtime/Ref.h"

namespace Program {

// The process's entry once the command line is known: a verdict request
// ("--validate ..."), a hand-over to a program already running, or the program itself
// until it quits. Answers the exit status.
int Run(int argc, char** argv);

// The one reading of the command line's documents: the arguments that are not options
// (nor empty), byte for byte as given.
std::vector<String> DocumentArguments(int argc, char** argv);

// The paths a second start hands over: DocumentArguments made absolute.
std::vector<String> HandOverPaths(int argc, char** argv);

// Installs the windows of every library (once per process; later calls do nothing).
void InstallWindows();

// Installs the windows, makes the application object and runs start-up up to the
// event loop: the application's Event_Open and the files named in argv open as
// documents. Nil when start-up failed (reported already). argc and argv must outlive
// the program (the desktop application keeps them).
Ref<EditorApp> Assemble(int& argc, char** argv);

// What follows the event loop: the tool bar goes, then the menu bar.
void Disassemble(const Ref<EditorApp>& app);

}  // namespace Program
