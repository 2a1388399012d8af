/*
 * Gives the default behaviour of the shell host seam. Questions go to the current dialog host as
 * caution alerts with button 1 as default and button 2 as cancel. The message window is kept as
 * two strings. Sounds, the cursor and quitting act only on the main thread.
 */
#include "services/AppShellHost.h"

#include "services/Messages.h"
#include "services/Numbers.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/desktop/ThemeSounds.h"

Boolean AppShellHost::BeepYesNo(const String& text) {
  Beep();
  DialogRequest request;
  request.kind = DialogRequest::Kind::Question;
  request.message = text;
  request.icon = DialogRequest::kCaution;
  request.buttons = {"Yes", "No"};
  request.defaultButton = 1;
  request.cancelButton = 2;
  const DialogAnswer answer = CurrentDialogHost().Present(request);
  // A dismissed dialog counts as No, whatever button number it reports.
  return !answer.cancelled && answer.button == 1;
}

String AppShellHost::Ask2ButtonsAlert(const String& message, const String& a, const String& b) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::Question;
  request.message = message;
  request.icon = DialogRequest::kCaution;
  request.buttons = {a, b};
  request.defaultButton = 1;
  request.cancelButton = 2;
  const DialogAnswer answer = CurrentDialogHost().Present(request);
  // Any answer but a confirmed press of the first button, dismissal included, gives b.
  return !answer.cancelled && answer.button == 1 ? a : b;
}

void AppShellHost::ShowInMessageWindow(const Ref<Window>&, const String& title, const String& text) {
  // What the stand-in shows is the main thread's: a worker that installed no host shows nothing.
  if (!MainThread::IsMain()) return;
  messageText_ = text;
  // The shared counter goes up before it is formatted: with it at 4, the title "Error" becomes
  // "Error (5)".
  ++Messages::ErrorWinMsgCount;
  messageTitle_ = title + " (" + Numbers::IntStr(Messages::ErrorWinMsgCount) + ")";
}

String AppShellHost::MessageWindowText() { return messageText_; }

String AppShellHost::MessageWindowTitle() { return messageTitle_; }

void AppShellHost::ViewXMLInViewer(const Ref<Window>&, const NodeRef&) {}

void AppShellHost::PlaySound(const Ref<FileRef>& file) {
  if (MainThread::IsMain()) ThemeSounds::PlaySoundFile(file);
}

void AppShellHost::SetWaitCursor(Boolean wait) {
  // Nothing happens when Application::Current() is nil.
  if (Application* app = Application::Current(); app && MainThread::IsMain()) app->SetBusyCursor(wait);
}

void AppShellHost::QuitApplication() {
  if (Application* app = Application::Current(); app && MainThread::IsMain()) app->Quit();
}
