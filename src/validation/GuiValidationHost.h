// The validation host of the running program: the open dialog, the DTD progress window. The settings, the yes/no question, the memory check
// and the preferences window are the application shell's: it sets the hooks below when
// it installs the host (a question without its hook is taken as declined).
#pragma once

#include <functional>

#include "validation/ValidationHost.h"

class GuiValidationHost : public ValidationHost {
 public:
  std::function<Boolean(const String&)> beepYesNo;
  std::function<Boolean()> fastDTDParse;
  std::function<Boolean()> viewIgnoreWhiteSpace;
  std::function<Boolean(Integer, Integer, const String&)> askUserFreeMemory;
  std::function<void()> showPreferences;

  Boolean FastDTDParse() override { return fastDTDParse ? fastDTDParse() : ValidationHost::FastDTDParse(); }
  Boolean ViewIgnoreWhiteSpace() override {
    return viewIgnoreWhiteSpace ? viewIgnoreWhiteSpace() : ValidationHost::ViewIgnoreWhiteSpace();
  }
  Boolean CanAsk() override { return true; }
  Boolean ShowsDTDCache() override { return true; }
  Boolean BeepYesNo(const String& question) override { return beepYesNo && beepYesNo(question); }
  Ref<FileRef> ChooseAnyFile(const Ref<FileRef>& offered) override;
  Boolean AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended, const String& action) override;
  void ProgressShow() override;
  void ProgressTitle(const String& title) override;
  void ProgressMsg(const String& text) override;
  void ProgressClose() override;
  void ProgressStops(std::function<void()> stop) override;
  void ShowPreferences() override {
    if (showPreferences) showPreferences();
  }
};
