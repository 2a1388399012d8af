// The tool bar's browser preview button: a popup of the browser list (the first entry is
// the default), each showing the front document's file in that browser.
#pragma once

#include <vector>

#include "ui/common/HCButton.h"

class BrowserOpener : public HCButton {
 public:
  // The browser programs in list order.
  std::vector<String> Paths;
  // The list when the setting holds none: the desktop's opener.
  static const char* const kDefaultBrowser;

  void LoadFromPrefs();
  void SaveToPrefs();
  void RebuildMenu();
  void BOEnabled(bool enabled);
  // Opens the file with the browser at index; false when it could not be started.
  bool ShowInBrowser(const String& path, Integer index);
  String NameFromPath(Integer index) const;

  void Event_MenuChosen(const Ref<HCMenu>& menu) override;
  bool HandlesMenuChosen() const override { return true; }

 protected:
  void OpenSub() override;

 private:
  bool enabled_ = false;
};
