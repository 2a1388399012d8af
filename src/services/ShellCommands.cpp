/*
 * Renders a command as text, runs it through the platform Shell after refusing bytes above ASCII
 * when a kind is given, and opens the download page.
 */
#include "services/ShellCommands.h"

#include "services/Messages.h"
#include "services/Numbers.h"
#include "services/Settings.h"
#include "platform/gui/Launch.h"

namespace ShellCommands {

String ShellCommand::Display() const {
  String text;
  for (const auto& [name, value] : environment) text += name + "=" + value + " ";
  for (const String& arg : argv) text += arg + " ";
  // Removes the one trailing blank the loops leave; a command with no variables and no arguments
  // gives empty text.
  if (!text.empty()) text.pop_back();
  return text;
}

Ref<Shell> ExecuteScript(const ShellCommand& command, const String& kind) {
  if (!kind.empty()) {
    const String shown = command.Display();
    // Scans the displayed form, so variable names and values are checked as well as the arguments.
    // The first byte of 128 or more stops the scan; a byte 0xE9, for example, is reported as ASCII
    // value 233.
    for (unsigned char byte : shown) {
      if (byte < 128) continue;
      Messages::ShowGeneralError(nullptr, "This " + kind + " contained high ASCII: '" +
                                              String(1, static_cast<char>(byte)) + "', ASCII value " +
                                              Numbers::IntStr(byte) +
                                              ", and so cannot be passed to the unix shell.\r\r" + shown);
      return nullptr;
    }
  }
  Ref<Shell> shell = New<Shell>();
  // The variables are set before Execute so that they are in place when the program starts.
  for (const auto& [name, value] : command.environment) shell->SetEnvironment(name, value);
  shell->Execute(command.argv);
  return shell;
}

void OnlineDownload() { ShowURL(Settings::DownloadPage); }

}  // namespace ShellCommands
