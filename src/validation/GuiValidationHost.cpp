#include "validation/GuiValidationHost.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Thread.h"
#include "validation/WinProgressFeedBack.h"

Ref<FileRef> GuiValidationHost::ChooseAnyFile(const Ref<FileRef>& offered) {
  return GetOpenFileRef("any", offered);
}

Boolean GuiValidationHost::AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended,
                                                      const String& action) {
  return askUserFreeMemory ? askUserFreeMemory(minimum, recommended, action)
                           : ValidationHost::AskUserFreeMemoryKBProceed(minimum, recommended, action);
}

void GuiValidationHost::ProgressShow() { WinProgressFeedBack::Get()->Show(); }

void GuiValidationHost::ProgressTitle(const String& title) { WinProgressFeedBack::Get()->SetTitle(title); }

void GuiValidationHost::ProgressMsg(const String& text) { WinProgressFeedBack::Get()->Msg(text); }

void GuiValidationHost::ProgressClose() {
  if (Ref<WinProgressFeedBack> w = WinProgressFeedBack::Existing()) w->Close();
}

const void* GuiValidationHost::CurrentThread() { return Thread::Current(); }
