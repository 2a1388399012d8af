// Puts the shared windows behind the seams that lower parts of the program call through: the
// application shell's message window, text viewer and questions (AppShellHost), the dialog
// seam's messages, buttons and text questions (answered by the question window, QuestionWindow), the
// batch validator's report viewer and the placement of the validation windows. The executable calls
// InstallCommonWindows once at start-up, after the application object exists and before any window opens.
#pragma once

#include "platform/gui/Dialogs.h"

// Installs the shared windows; a second call does nothing.
void InstallCommonWindows();

// The dialog seam's host with the program's question window: messages (with the one button
// "OK"), buttons questions and one-line text questions are asked in a QuestionWindow; every
// other dialog goes to the desktop's own.
class CommonDialogHost : public DialogHost {
 public:
  DialogAnswer Present(const DialogRequest& request) override;

 private:
  QtDialogHost desktop_;
};
