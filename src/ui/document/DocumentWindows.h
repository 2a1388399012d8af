// DocumentWindows: plugs the document window into the application: the documents host
// through which the application object makes new documents and opens files, and the
// services the window needs of the application (the start-up flag, the recent files).
#pragma once

#include "app/AppWindowsHost.h"

class DocumentWindowsHost : public AppWindowsHost {
 public:
  // A new untitled document, unless 21 or more windows are open.
  void NewDoc() override;
  // Brings the file's window forward when it is open, else opens it in a new document
  // window; then closes the untouched untitled windows made at start-up.
  Boolean AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asHolder) override;
};

namespace DocumentWindows {
// Installs the documents host and the window's services; the program calls it at start.
void Install();
}  // namespace DocumentWindows
