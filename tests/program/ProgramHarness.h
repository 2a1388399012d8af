// Tests of the program as a person runs it: the same assembly as main(), offscreen, with
// the user's folders (preferences, data, cache, home, desktop, run time) in a fresh
// temporary folder and the real shipped data. Documents open as a person opens them,
// menu items are chosen by name through the same routing as a click, keys go to the
// focused widget through the application's key filter, and the outcome is read where a
// person sees or keeps it: windows and titles, enabled items, files on disk, the
// preference file after Quit, the request to end the process.
//
// One program per process: ctest runs each test in a process of its own. A second
// program in the same process is refused (the test is skipped with the reason).
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/EditorApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace program {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- Folders and files -------------------------------------------------------------------

  // The temporary folder everything of this test lives in.
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ConfigDir() const { return root_ / "config" / "arbolet"; }
  std::filesystem::path PrefPath() const { return ConfigDir() / "Arbolet"; }
  std::filesystem::path UserDataDir() const { return root_ / "data" / "arbolet"; }
  std::filesystem::path HomeDir() const { return root_ / "home"; }
  std::filesystem::path DesktopDir() const { return root_ / "Desktop"; }
  // A folder for the test's documents.
  std::filesystem::path DocsDir() const { return root_ / "docs"; }
  // Writes the bytes to DocsDir()/name and answers the path.
  std::filesystem::path WriteDoc(const std::string& name, const std::string& bytes);
  static std::string ReadFile(const std::filesystem::path& path);
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes);

  // ---- The program -------------------------------------------------------------------------

  // Starts the program as main() does (no program runs yet for these folders), with these
  // command-line arguments after the program's name; then lets the events of start-up run.
  // False when start-up failed or another program already ran in this process.
  bool Start(const std::vector<std::string>& args = {});
  EditorApp& App() const { return *app_; }
  bool Started() const { return static_cast<bool>(app_); }
  // Runs the pending events, then again for ms milliseconds (timers, deferred opens). Unless
  // told not to, it first lets every validation job end and shows what each answered.
  void Pump(int ms = 0);
  // Whether Pump waits for the validation jobs (not while a test holds one at a known point).
  void SettleJobs(bool on) { settleJobs_ = on; }
  // A quit has asked the event loop to end (the process would end now).
  bool ExitRequested() const;

  // ---- Menus -------------------------------------------------------------------------------

  // The menu bar's item of that name (letter case ignored; index for run-time lists), nil
  // when none.
  Ref<MenuItem> Item(const String& name, Integer index = -1) const;
  // Runs the enabling pass, as showing a menu does, and answers whether the item is enabled.
  bool IsEnabled(const String& name, Integer index = -1);
  // Chooses the item as a click does: the enabling pass, then, when the item is enabled and
  // visible, the routing to the focused control, the front window and the application.
  // False when the item is missing, disabled or nothing took it. Events are pumped after.
  bool Choose(const String& name, Integer index = -1);

  // ---- Keys --------------------------------------------------------------------------------

  // Sends a key press and release to the widget with the keyboard focus (or the front
  // window's widget, or the active modal widget), through the application's key filter, as
  // typing does; then pumps. text is what the key types (empty for command keys).
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString());
  // Types each character of text into the focused widget.
  void Type(const QString& text);

  // ---- Windows -----------------------------------------------------------------------------

  // The visible windows' titles, front to back (floating ones included).
  std::vector<String> VisibleTitles() const;
  // The front-most visible window that is not floating; nil when none.
  Ref<Window> Front() const;
  // The visible window whose title is title; nil when none.
  Ref<Window> WindowTitled(const String& title) const;
  // Brings the window to the front and gives it the keyboard, as a click on it does.
  void Activate(const Ref<Window>& window);
  // Writes the document to DocsDir()/name, starts the program on it and activates its window;
  // nil when the program did not start or shows no window of that title.
  Ref<Window> StartOnDocument(const std::string& name, const std::string& bytes);

  // The dialog seam: questions, messages and file dialogs are answered from its queue and
  // recorded in its requests; an unanswered one takes its default (OK, Cancel).
  ScriptedDialogs dialogs;

 private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  Ref<EditorApp> app_;
  std::vector<std::string> argStore_;
  bool settleJobs_ = true;
  std::vector<char*> argv_;
  int argc_ = 0;
};

// The messages shown through the dialog seam so far, in order (the request's message
// text).
std::vector<String> Messages(const ScriptedDialogs& dialogs);

}  // namespace program
