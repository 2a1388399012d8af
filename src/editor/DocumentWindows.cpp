#include "editor/DocumentWindows.h"

#include "services/MainWindowList.h"
#include "editor/WinXHTMLEditor.h"

void DocumentWindowsHost::NewDoc() { WinXHTMLEditor::NewDocument(); }

Boolean DocumentWindowsHost::AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asHolder) {
  if (asHolder) return AppWindowsHost::AttemptOpenWorked(file, asHolder);
  return static_cast<bool>(WinXHTMLEditor::OpenDocument(file));
}

void DocumentWindowsHost::SetOpenedAsHolder(const Ref<FolderItem>& file) {
  if (auto* w = dynamic_cast<WinXHTMLEditor*>(MainWindowList::FindWinXHTMLEditorFile(file).Get()))
    w->OpenedAsHolder = true;
}

namespace DocumentWindows {

void Install() {
  static DocumentWindowsHost host;
  InstallAppWindowsHost(&host);
}

}  // namespace DocumentWindows
