// The tool bar's scripts button: a popup of the files in the Scripts folder; choosing one
// saves the front document and runs the script on it (Option opens the script instead).
#pragma once

#include "platform/runtime/FileRef.h"
#include "widgets/MenuButton.h"

class ScriptsHandler : public MenuButton {
 public:
  static const char* const kShowFolder;
  // The folder (the Scripts folder of the user's data unless a test sets another).
  Ref<FileRef> ScriptFolder;

  void ReloadScripts();
  static bool IsBadScript(const Ref<FileRef>& item);
  // Runs the script on the front document; answers the message shown.
  String mExecuteScript(const Ref<FileRef>& script);

  void Event_BeforeMenuChoose() override;
  void Event_MenuChosen(const Ref<MenuTree>& menu) override;
  bool HandlesMenuChosen() const override { return true; }

 protected:
  void OpenSub() override;

 private:
  String scriptDate_;
};
