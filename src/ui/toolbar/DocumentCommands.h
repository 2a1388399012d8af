// The programs that the tool bar runs on the front document: the browser preview and the
// user scripts. Each runs as an argument list; the document's path and name reach a
// script only through environment variables, so no character in them is ever parsed.
#pragma once

#include "services/ShellCommands.h"
#include "platform/runtime/Types.h"

namespace DocumentCommands {

// The script run by its path, with DOCPATH, DOCPATHPREFIX, DOCNAME and DOCBASENAME set.
ShellCommands::ShellCommand Script(const String& scriptPath, const String& documentPath);
// Lets the owner run the file as a program (the user's execute bit).
bool MakeExecutable(const String& path);
// The message after a script ended: its output, or a success text, or the error report.
String ScriptReport(Integer exitStatus, const String& output, const ShellCommands::ShellCommand& command,
                    bool& failed);

}  // namespace DocumentCommands
