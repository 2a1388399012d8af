// Gateways to the system that several windows use: running a command (a program with its
// arguments, never a command line for a shell interpreter) and opening the program's
// download page in the desktop's browser. The clipboard's text is in AppClipboard.h.
#pragma once

#include <utility>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Shell.h"
#include "platform/runtime/Types.h"

namespace ShellCommands {

// A command to run: the program and its arguments, each passed to it literally, and
// variables added to its environment. Paths and names of documents go in variables (the
// script reads "$NAME"), so that no quote, blank or dollar sign in them is ever parsed.
struct ShellCommand {
  std::vector<String> argv;
  std::vector<std::pair<String, String>> environment;

  // How the command reads in messages: each variable as NAME=value, then the program and
  // its arguments, separated by blanks.
  String Display() const;
};

// Runs the command to its end and answers the shell object (exit status and output), or
// nil when it is refused. kind names what the command carries ("'shell script
// directory/name'", "'document directory/name'"); with a kind, a command holding a byte
// of 128 or more is refused with a message in the message window. An empty kind skips
// the check.
Ref<Shell> ExecuteScript(const ShellCommand& command, const String& kind);

// Opens the download page (Settings::DownloadPage) in the desktop's browser.
void OnlineDownload();

}  // namespace ShellCommands
