#include "ui/document/DocumentWindows.h"

#include "app/Main.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/FolderStuff.h"
#include "ui/document/WinXHTMLEditor.h"

namespace {

constexpr Integer kMostWindows = 21;

// Set while the application's start-up makes its new document: that window is closed
// again when a file is opened before it was edited.
bool gStartupNewDoc = false;

void CloseFirstUntitledWindows() {
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<WinXHTMLEditor> w = TryCast<WinXHTMLEditor>(WindowAt(i));
    if (w && w->firstUntitled && !w->AlteredFromFile) w->Close();
  }
}

void PutRecentFile(const Ref<FolderItem>& file) {
  if (!file) return;
  Array<Ref<FolderItem>>& recent = MainCore::RecentFiles;
  for (Integer i = recent.Ubound(); i >= 0; --i)
    if (recent[i] && FolderStuff::FilesAreSame(recent[i], file)) recent.Remove(i);
  recent.Insert(0, file);
  if (Main* app = App()) app->BuildRecentMenu();
}

}  // namespace

void DocumentWindowsHost::NewDoc() {
  if (WindowCount() >= kMostWindows || !MainCore::FreeMemoryKBProceed(100)) {
    Beep();
    return;
  }
  const bool startup = gStartupNewDoc;
  gStartupNewDoc = false;
  Ref<WinXHTMLEditor> w = WinXHTMLEditor::NewDocument();
  if (w && startup) w->firstUntitled = true;
}

Boolean DocumentWindowsHost::AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asHolder) {
  if (asHolder) return AppWindowsHost::AttemptOpenWorked(file, asHolder);
  if (!file) return false;
  if (Ref<Window> open = MainWindowList::FindWinXHTMLEditorFile(file)) {
    open->Show();
    return true;
  }
  const Ref<WinXHTMLEditor> w = WinXHTMLEditor::OpenDocument(file);
  if (!w) return false;
  CloseFirstUntitledWindows();
  return true;
}

namespace DocumentWindows {

void Install() {
  static DocumentWindowsHost host;
  InstallAppWindowsHost(&host);
  WinXHTMLEditor::AddRecentFile = PutRecentFile;
  auto previous = Main::StartupStep;
  Main::StartupStep = [previous](const char* step) {
    if (String(step) == "NewDoc") gStartupNewDoc = true;
    if (previous) previous(step);
  };
}

}  // namespace DocumentWindows
