#include "ui/toolbar/BrowserOpener.h"

#include "app/AppEditorModulePrefs.h"
#include "app/AppEditorModuleShell.h"
#include "platform/runtime/Shell.h"
#include "text/FolderStuff.h"
#include "ui/toolbar/DocumentCommands.h"
#include "ui/toolbar/WinBar.h"

const char* const BrowserOpener::kDefaultBrowser = "xdg-open";

void BrowserOpener::OpenSub() {
  HCButton::OpenSub();
  LoadFromPrefs();
  RebuildMenu();
}

void BrowserOpener::LoadFromPrefs() {
  String text = AppEditorModule::GetPrefString("browseropener2");
  if (text.empty()) text = kDefaultBrowser;
  Paths.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == String::npos) end = text.size();
    String piece = text.substr(start, end - start);
    const size_t b = piece.find_first_not_of(" \t\n");
    const size_t e = piece.find_last_not_of(" \t\n");
    if (b != String::npos) Paths.push_back(piece.substr(b, e - b + 1));
    start = end + 1;
  }
}

void BrowserOpener::SaveToPrefs() {
  String text;
  for (size_t i = 0; i < Paths.size(); ++i) text += (i ? "\r" : "") + Paths[i];
  AppEditorModule::SetPrefString("browseropener2", text);
}

String BrowserOpener::NameFromPath(Integer index) const {
  const String& path = Paths.at(static_cast<size_t>(index));
  for (size_t i = 0; i < Paths.size(); ++i) {
    if (static_cast<Integer>(i) != index && Paths[i] == path) return path;
  }
  const size_t slash = path.rfind('/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

void BrowserOpener::RebuildMenu() {
  if (!HCRoot) return;
  HCRoot->RemoveItems();
  for (size_t i = 0; i < Paths.size(); ++i) HCRoot->AddItem(NameFromPath(static_cast<Integer>(i)));
  BOEnabled(enabled_);
}

void BrowserOpener::BOEnabled(bool enabled) {
  enabled_ = enabled;
  if (HCRoot) HCRoot->SetAllEnabled(enabled);
}

bool BrowserOpener::ShowInBrowser(const String& path, Integer index) {
  if (index < 0 || index >= static_cast<Integer>(Paths.size())) return false;
  Ref<Shell> shell = AppEditorModule::ExecuteScript(DocumentCommands::Preview(Paths[index], path), String());
  if (shell && shell->ErrorCode() == 0) return true;
  // Nothing shows: the person is told which program failed and why.
  String why;
  if (!shell || shell->ErrorCode() == Shell::kNotFound) {
    why = "the program was not found.";
  } else if (shell->ErrorCode() == Shell::kNotExecutable) {
    why = "it is not a program that can be started.";
  } else {
    why = "it ended with status " + std::to_string(shell->ErrorCode());
    const String& said = shell->Result();
    const size_t end = said.find_first_of("\r\n");
    why += said.empty() ? String(".") : " (" + said.substr(0, end) + ").";
  }
  FolderStuff::BeepBox("The document could not be shown in the browser '" + Paths[index] + "': " + why);
  return false;
}

void BrowserOpener::Event_MenuChosen(const Ref<HCMenu>& menu) {
  if (!menu || !menu->SelectedConItem()) return;
  const Integer index = menu->GetItemPos(menu->SelectedConItem());
  Ref<Window> w;
  ToolBarDocument* doc = WinBar::CanGetFrontDocWin(w);
  if (!doc || !doc->MyFile()) return;
  doc->NiceSave();
  ShowInBrowser(doc->MyFile()->NativePath(), index);
}
