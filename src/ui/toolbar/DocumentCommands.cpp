/*
 * Builds the argument list and environment for running a user script on a document, adds the owner
 * execute bit to a script file, and composes the message shown after the script exits. The
 * document path never enters argv.
 */
#include "ui/toolbar/DocumentCommands.h"

#include <filesystem>

#include "text/Files.h"

namespace DocumentCommands {

ShellCommands::ShellCommand Script(const String& scriptPath, const String& documentPath) {
  const std::filesystem::path doc(documentPath);
  const String name = doc.filename().string();
  ShellCommands::ShellCommand c;
  c.argv = {scriptPath};
  // For example, "/home/u/a.xml" gives DOCPATHPREFIX "/home/u" and DOCNAME "a.xml"; DOCBASENAME is
  // DOCNAME passed through Files::TrimSuffix.
  c.environment = {{"DOCPATH", documentPath},
                   {"DOCPATHPREFIX", doc.parent_path().string()},
                   {"DOCNAME", name},
                   {"DOCBASENAME", Files::TrimSuffix(name)}};
  return c;
}

bool MakeExecutable(const String& path) {
  std::error_code error;
  // The error_code overload reports failure through error rather than by throwing, so the result
  // is simply false.
  std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add,
                               error);
  return !error;
}

String ScriptReport(Integer exitStatus, const String& output, const ShellCommands::ShellCommand& command,
                    bool& failed) {
  // A zero status returns the output, or the success text when there is none. Any other status
  // returns the number, then the output if any, then the command, separated by blank CR lines.
  failed = exitStatus != 0;
  if (!failed) return output.empty() ? String("Script sucessful.") : output;
  String report = "The script produced an error number: " + std::to_string(exitStatus) + "\r\r";
  if (!output.empty()) report += output + "\r\r";
  report += "The shell command was:\r\r" + command.Display();
  return report;
}

}  // namespace DocumentCommands
