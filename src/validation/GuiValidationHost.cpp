/*
 * Sends the running program's validation host calls to its GUI: file choice goes through the open
 * dialog, progress calls go to the single progress window, and the memory question uses the
 * shell's hook when one is set, else the base host's answer.
 */
#include "validation/GuiValidationHost.h"

#include "platform/gui/Dialogs.h"
#include "validation/ProgressFeedBackWindow.h"

Ref<FileRef> GuiValidationHost::ChooseAnyFile(const Ref<FileRef>& offered) {
  return GetOpenFileRef("any", offered);
}

Boolean GuiValidationHost::AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended,
                                                      const String& action) {
  return askUserFreeMemory ? askUserFreeMemory(minimum, recommended, action)
                           : ValidationHost::AskUserFreeMemoryKBProceed(minimum, recommended, action);
}

void GuiValidationHost::ProgressShow() { ProgressFeedBackWindow::Get()->ShowWithoutActivating(); }

void GuiValidationHost::ProgressTitle(const String& title) { ProgressFeedBackWindow::Get()->SetTitle(title); }

void GuiValidationHost::ProgressMsg(const String& text) { ProgressFeedBackWindow::Get()->Msg(text); }

// Closing and setting the stop action act only on a window already open; neither makes a new one.
void GuiValidationHost::ProgressClose() {
  if (Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing()) w->Close();
}

void GuiValidationHost::ProgressStops(std::function<void()> stop) {
  if (Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing()) w->onCancel = std::move(stop);
}
