/*
 * Routes the application's new-document and open-file requests to the document window, while
 * holder opens go to the base host; Install registers one static host instance.
 */
#include "editor/DocumentWindows.h"

#include "services/AppWindowList.h"
#include "editor/DocumentWindow.h"

void DocumentWindowsHost::NewDoc() { DocumentWindow::NewDocument(); }

Boolean DocumentWindowsHost::AttemptOpenWorked(const Ref<FileRef>& file, Boolean asHolder) {
  if (asHolder) return AppWindowsHost::AttemptOpenWorked(file, asHolder);
  return static_cast<bool>(DocumentWindow::OpenDocument(file));
}

void DocumentWindowsHost::SetOpenedAsHolder(const Ref<FileRef>& file) {
  // Only a document window showing the file is marked; any other window, or none found, is left
  // alone.
  if (auto* w = dynamic_cast<DocumentWindow*>(AppWindowList::FindDocumentWindowFile(file).Get()))
    w->OpenedAsHolder = true;
}

namespace DocumentWindows {

void Install() {
  static DocumentWindowsHost host;
  InstallAppWindowsHost(&host);
}

}  // namespace DocumentWindows
