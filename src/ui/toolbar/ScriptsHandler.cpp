/*
 * Lists the files of the Scripts folder as the button's popup, each entry carrying its FileRef as
 * UserData, followed by a separator and "Show Scripts Folder...". The list is rebuilt when the
 * popup opens, and again before a choice whenever the folder's modification time in seconds
 * differs from the stamp saved at the last build. Choosing a script saves the front document and
 * runs it through DocumentCommands, with the document given only through the environment.
 */
#include "ui/toolbar/ScriptsHandler.h"

#include "services/AppDataFolders.h"
#include "services/AppRequests.h"
#include "services/Messages.h"
#include "services/ShellCommands.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/Date.h"
#include "platform/runtime/StrComp.h"
#include "text/Files.h"
#include "widgets/MenuTreeItem.h"
#include "ui/toolbar/DocumentCommands.h"
#include "ui/toolbar/ToolBarWindow.h"

const char* const ScriptsHandler::kShowFolder = "Show Scripts Folder...";

void ScriptsHandler::OpenSub() {
  MenuButton::OpenSub();
  ReloadScripts();
}

bool ScriptsHandler::IsBadScript(const Ref<FileRef>& item) {
  // Excludes nil, missing, folder, invisible, nameless and dot-prefixed items.
  return !item || !item->Exists() || item->Directory() || !item->Visible() || item->Name().empty() ||
         item->Name()[0] == '.';
}

void ScriptsHandler::ReloadScripts() {
  // The stamp is cleared first, so any early return below forces a reload before the next choice.
  scriptDate_.clear();
  if (!MenuRoot) return;
  MenuRoot->RemoveItems();
  if (!ScriptFolder) ScriptFolder = AppDataFolders::Item("Scripts");
  if (!ScriptFolder) return;
  if (!ScriptFolder->Exists()) ScriptFolder->CreateAsFolder();
  if (!ScriptFolder->Directory()) {
    Files::BeepBox(
        "Can't create scripts folder because there exists a file in it's place! Please delete or move this "
        "file.");
    return;
  }
  // The folder's items are numbered from 1.
  for (Integer i = 1; i <= ScriptFolder->Count(); ++i) {
    Ref<FileRef> item = ScriptFolder->Item(i);
    if (IsBadScript(item)) continue;
    Ref<MenuTreeItem> entry = MenuRoot->NewItem(item->Name());
    if (entry) entry->UserData = item;
  }
  MenuRoot->AddSep();
  MenuRoot->AddItem(kShowFolder);
  if (Ref<Date> d = ScriptFolder->ModificationDate()) scriptDate_ = std::to_string(d->TotalSeconds());
}

void ScriptsHandler::Event_BeforeMenuChoose() {
  Ref<Date> d = ScriptFolder ? ScriptFolder->ModificationDate() : nullptr;
  // Reloads when the folder is gone, no stamp was saved, or the seconds differ.
  if (!ScriptFolder || !ScriptFolder->Exists() || scriptDate_.empty() || !d ||
      scriptDate_ != std::to_string(d->TotalSeconds())) {
    ReloadScripts();
  }
  if (!MenuRoot) return;
  Ref<Window> w;
  ToolBarDocument* doc = ToolBarWindow::CanGetFrontDocWin(w);
  // Items are enabled only when the front document has a file.
  MenuRoot->SetAllEnabled(doc && doc->File());
  if (MenuRoot->UboundItems() >= 0) {
    std::vector<Ref<MenuTreeItem>> items;
    MenuRoot->ListProgeny(items);
    // The last item is "Show Scripts Folder...", kept usable without a document.
    if (!items.empty()) items.back()->Enabled = true;
  }
}

void ScriptsHandler::Event_MenuChosen(const Ref<MenuTree>& menu) {
  if (!menu) return;
  Ref<MenuTreeItem> item = menu->SelectedMenuTreeItem();
  if (!item) return;
  if (StrComp(item->Text, kShowFolder, 1) == 0) {
    Files::ShowFolder(ScriptFolder);
    return;
  }
  Ref<FileRef> script = TryCast<FileRef>(item->UserData);
  // An entry whose file has vanished since the menu was built reloads the menu instead of running.
  if (IsBadScript(script)) {
    ReloadScripts();
    return;
  }
  // With Option held, the script opens as a document instead of running.
  if (Keyboard::OptionKey() || Keyboard::AsyncOptionKey()) {
    if (AppRequests* app = CurrentAppRequests()) app->OpenFile(script, OpenAs::kDocument);
    return;
  }
  mExecuteScript(script);
}

String ScriptsHandler::mExecuteScript(const Ref<FileRef>& script) {
  if (!script || !script->Exists()) return String();
  Ref<Window> w;
  ToolBarDocument* doc = ToolBarWindow::CanGetFrontDocWin(w);
  if (!doc || !doc->File()) return String();
  doc->NiceSave();
  const String docPath = doc->File()->NativePath();
  // The execute bit is added again before every run, so a script copied into the folder without it
  // can still start.
  DocumentCommands::MakeExecutable(script->NativePath());
  const ShellCommands::ShellCommand command = DocumentCommands::Script(script->NativePath(), docPath);
  Ref<Shell> shell = ShellCommands::ExecuteScript(command, "'document directory/name'");
  if (!shell) return String();
  bool failed = false;
  const String report = DocumentCommands::ScriptReport(shell->ErrorCode(), shell->Result(), command, failed);
  if (failed) {
    Messages::ShowGeneralError(nullptr, report);
  } else {
    Messages::ShowSuccess(nullptr, report);
  }
  return report;
}
