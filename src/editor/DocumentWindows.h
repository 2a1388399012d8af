// DocumentWindows: plugs the document window into the application: the documents host
// through which the application object makes new documents and opens files.
#pragma once

#include "services/AppWindowsHost.h"

class DocumentWindowsHost : public AppWindowsHost {
 public:
  // A new untitled document window (the application object has counted it).
  void NewDoc() override;
  // A new document window that loads the file (the application object has checked it and
  // brought forward a window that shows it already); holders go to the holder windows.
  Boolean AttemptOpenWorked(const Ref<FileRef>& file, Boolean asHolder) override;
  // The document window showing the file opens it as a holder again when it closes.
  void SetOpenedAsHolder(const Ref<FileRef>& file) override;
};

namespace DocumentWindows {
// Installs the documents host; the program calls it at start.
void Install();
}  // namespace DocumentWindows
