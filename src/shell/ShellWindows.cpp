/*
 * Routes the application object's window requests to concrete windows: documents to
 * DocumentWindow, holder requests to HolderWindows or to a HolderWindow found by downcast, and the
 * update check to the tool bar. A window that is not a holder makes holder calls do nothing or
 * answer nil; other requests fall back to AppWindowsHost.
 */
#include "shell/ShellWindows.h"

#include "editor/DocumentWindow.h"
#include "holders/HolderWindows.h"
#include "services/AppWindowList.h"
#include "services/HolderFileNames.h"
#include "ui/toolbar/ToolBarWindow.h"

void ShellWindowsHost::NewDoc() { DocumentWindow::NewDocument(); }

// The order matters: a document request loads even a custom tag file as a document, and only after
// that does a tag file go to a holder.
Boolean ShellWindowsHost::OpenWindowFor(const Ref<FileRef>& file, OpenAs how) {
  if (how == OpenAs::kDocument) return static_cast<bool>(DocumentWindow::OpenDocument(file));
  if (HolderFileNames::IsCustomTagFile(file)) return HolderWindows::OpenHolder(file);
  return AppWindowsHost::OpenWindowFor(file, how);
}

Ref<Window> ShellWindowsHost::FrontHolder() { return HolderWindows::FrontHolder(); }

// Commands match by exact name; any other command does nothing.
void ShellWindowsHost::HolderCommand(const Ref<Window>& holder, const String& command) {
  auto* w = dynamic_cast<HolderWindow*>(holder.Get());
  if (!w) return;
  if (command == "mNewGroup")
    w->mNewGroup();
  else if (command == "mRenameGroup")
    w->mRenameGroup();
  else if (command == "mDeleteGroup")
    w->mDeleteGroup();
}

void ShellWindowsHost::EnableHolderMenus(const Ref<Window>& holder) {
  if (auto* w = dynamic_cast<HolderWindow*>(holder.Get())) w->EnableTheMenus();
}

Ref<FileRef> ShellWindowsHost::HolderFile(const Ref<Window>& holder) {
  if (auto* w = dynamic_cast<HolderWindow*>(holder.Get())) return w->File;
  return nullptr;
}

Array<String> ShellWindowsHost::OpenHolderTitles() { return HolderWindows::OpenHolderTitles(); }

Boolean ShellWindowsHost::NewHolder() { return HolderWindows::NewHolder(); }

// Only a document window already showing the file is marked; with none, nothing happens.
void ShellWindowsHost::SetOpenedAsHolder(const Ref<FileRef>& file) {
  if (auto* w = dynamic_cast<DocumentWindow*>(AppWindowList::FindDocumentWindowFile(file).Get()))
    w->OpenedAsHolder = true;
}

void ShellWindowsHost::CheckForUpdates() {
  if (ToolBar::Installed())
    ToolBar::Bar()->UpdateChecker1->Check(true);
  else
    AppWindowsHost::CheckForUpdates();
}

namespace ShellWindows {

void Install() {
  // A function-local static lives for the rest of the process, so the pointer handed over stays
  // valid.
  static ShellWindowsHost host;
  InstallAppWindowsHost(&host);
}

}  // namespace ShellWindows
