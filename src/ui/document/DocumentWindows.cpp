/*
 * Sends new-document and file-open requests to the XHTML editor window. An open as holder is left
 * to the base host.
 */
#include "ui/document/DocumentWindows.h"

#include "ui/document/WinXHTMLEditor.h"

void DocumentWindowsHost::NewDoc() { WinXHTMLEditor::NewDocument(); }

Boolean DocumentWindowsHost::AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asHolder) {
  if (asHolder) return AppWindowsHost::AttemptOpenWorked(file, asHolder);
  return static_cast<bool>(WinXHTMLEditor::OpenDocument(file));
}

namespace DocumentWindows {

void Install() {
  // The host is a function-local static, so it lives for the whole program run and the installed
  // pointer stays valid.
  static DocumentWindowsHost host;
  InstallAppWindowsHost(&host);
}

}  // namespace DocumentWindows
