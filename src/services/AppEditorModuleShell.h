// Gateways to the system that several windows use: running a command (a program with its
// arguments, never a command line for a shell interpreter), opening the program's
// download page in the desktop's browser, and the clipboard's text.
#pragma once

#include <utility>
#include <vector>

#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Shell.h"
#include "platform/runtime/Types.h"

namespace AppEditorModule {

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

// Opens the download page (AppEditorModule::DownloadPage) in the desktop's browser.
void OnlineDownload();

}  // namespace AppEditorModule

// The application object's clipboard services. All members are static; the application
// object derives from AppClipboard.
struct AppClipboard {
  // The clipboard viewer while it is open (it sets and clears this itself); nil otherwise.
  static Ref<Window> OpenClip;
  // Puts the text on the clipboard and refreshes the open clipboard viewer; an empty text
  // changes nothing.
  static void SetClipBoard(const String& text);
  // The clipboard's text as UTF-8.
  static String GetClipBoard();
};
