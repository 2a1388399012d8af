// The running program's windows host: the application object's documents, holders and
// update check go straight to the windows that show them (document windows, holder
// windows, the tool bar). Window kinds asked for by name still answer through the kinds
// the window libraries register (AppWindowsHost::AddWindowKind). Tests install hosts of
// their own in its place.
#pragma once

#include "services/AppWindowsHost.h"

class ShellWindowsHost : public AppWindowsHost {
 public:
  // A new untitled document window (the application object has counted it).
  void NewDoc() override;
  // A holder file opens in its holder window (the one that shows it, else a new one); any
  // other file in a new document window that loads it.
  Boolean OpenWindowFor(const Ref<FileRef>& file, OpenAs how) override;
  Ref<Window> FrontHolder() override;
  void HolderCommand(const Ref<Window>& holder, const String& command) override;
  void EnableHolderMenus(const Ref<Window>& holder) override;
  Ref<FileRef> HolderFile(const Ref<Window>& holder) override;
  Array<String> OpenHolderTitles() override;
  Boolean NewHolder() override;
  // The document window showing the file opens it as a holder again when it closes.
  void SetOpenedAsHolder(const Ref<FileRef>& file) override;
  // The tool bar's update check (a beep while the program has no tool bar).
  void CheckForUpdates() override;
};

namespace ShellWindows {
// Installs the program's windows host; the program calls it at start.
void Install();
}  // namespace ShellWindows
