/*
 * Every message kind passes through one helper that drops empty text and hands the title and text
 * to the current app shell host's message window. InstallMessageWindowLog sends the encoding
 * services' error log into that same window.
 */
#include "services/Messages.h"

#include "services/AppShellHost.h"
#include "platform/runtime/RuntimeException.h"
#include "text/EncodingServices.h"
#include "text/Files.h"

namespace Messages {

Integer ErrorWinMsgCount = 0;

const char* const kTitleSourceError = "Source Error Found";
const char* const kTitleMessage = "Message";
const char* const kTitleGeneralError = "Error";

namespace {

void Show(const Ref<Window>& window, const char* title, const String& text) {
  if (text.empty()) return;
  CurrentAppShellHost().ShowInMessageWindow(window, title, text);
}

}  // namespace

void ShowError(const Ref<Window>& window, const String& text) { Show(window, kTitleSourceError, text); }

void ShowSuccess(const Ref<Window>& window, const String& text) { Show(window, kTitleMessage, text); }

void ShowGeneralError(const Ref<Window>& window, const String& text) {
  Show(window, kTitleGeneralError, text);
}

void InstallMessageWindowLog() {
  // Taken and cleared before the hook is set, then replayed through LogErrWin after it, so text
  // logged earlier also reaches the window through the hook.
  const String pending = EncodingServices::CollectedErrWinText();
  EncodingServices::ClearCollectedErrWinText();
  EncodingServices::SetLogErrWinHook([](const String& text) {
    const String shown = CurrentAppShellHost().MessageWindowText();
    // A new log text is appended to what the window already shows: shown "A" and new "B" give
    // "A\r\rB"; an empty window shows just "B".
    ShowError(nullptr, shown.empty() ? text : shown + "\r\r" + text);
  });
  if (!pending.empty()) EncodingServices::LogErrWin(pending);
}

void MsgExType(const std::exception& exception, const String& label) {
  Files::BeepBox(Diagnostics::GetExType(exception, label));
}

void ViewXMLInViewer(const Ref<Window>& documentWindow, const NodeRef& node) {
  if (!node) return;
  CurrentAppShellHost().ViewXMLInViewer(documentWindow, node);
}

}  // namespace Messages
