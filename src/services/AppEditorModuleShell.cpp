/*
 * Builds the readable form of a command and runs commands through Shell, optionally after refusing
 * any byte of 128 or more. Also opens the download page and defines AppClipboard's members.
 * Clipboard text is read through a Tessel marked as UTF-8 and then converted to UTF-8.
 */
#include "services/AppEditorModuleShell.h"

#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleValues.h"
#include "services/AppWindowRoles.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Launch.h"
#include "platform/bytes/Tessel.h"

namespace AppEditorModule {

String ShellCommand::Display() const {
  String text;
  // For example, environment {NAME, "a b"} with argv {sh, run} gives "NAME=a b sh run"; the
  // trailing blank is cut.
  for (const auto& [name, value] : environment) text += name + "=" + value + " ";
  for (const String& arg : argv) text += arg + " ";
  if (!text.empty()) text.pop_back();
  return text;
}

Ref<Shell> ExecuteScript(const ShellCommand& command, const String& kind) {
  if (!kind.empty()) {
    const String shown = command.Display();
    // The check runs over the displayed form, so variable names and values are covered as well as
    // arguments. The first high byte found is the one reported.
    for (unsigned char byte : shown) {
      if (byte < 128) continue;
      ShowGeneralError(nullptr, "This " + kind + " contained high ASCII: '" +
                                    String(1, static_cast<char>(byte)) + "', ASCII value " + IntStr(byte) +
                                    ", and so cannot be passed to the unix shell.\r\r" + shown);
      return nullptr;
    }
  }
  Ref<Shell> shell = New<Shell>();
  // Variables are set before Execute, so the program starts with them.
  for (const auto& [name, value] : command.environment) shell->SetEnvironment(name, value);
  shell->Execute(command.argv);
  return shell;
}

void OnlineDownload() { ShowURL(DownloadPage); }

}  // namespace AppEditorModule

Ref<Window> AppClipboard::OpenClip;

void AppClipboard::SetClipBoard(const String& text) {
  if (text.empty()) return;
  Clipboard clipboard;
  clipboard.SetText(text);
  clipboard.Close();
  const Ref<Window> viewer = OpenClip;
  if (auto* role = dynamic_cast<ClipboardViewerRole*>(viewer.Get())) role->ShowClip();
}

String AppClipboard::GetClipBoard() {
  Clipboard clipboard;
  const Tessel text(clipboard.Text());
  clipboard.Close();
  // The desktop hands text over as UTF-8; the conversion only mends bytes that are not.
  text.SetUTF(8);
  return text.ConvertToUTF8().ToString();
}
