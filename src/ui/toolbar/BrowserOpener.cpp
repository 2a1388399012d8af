/*
 * Keeps the browser list in Paths, reads it again from the "browseropener2" setting each time the
 * popup opens, and rebuilds the menu from it; the first entry is the default. A chosen browser
 * item saves the front document and opens its file in that browser. The item whose UserData is the
 * button itself opens the list window. That window changes Paths through RemoveItem and
 * MakeDefault, redraws it with ReDisplay, and SaveToPrefs joins the list back into the setting.
 */
#include "ui/toolbar/BrowserOpener.h"

#include "services/PreferenceStore.h"
#include "platform/gui/ListBox.h"
#include "platform/runtime/DesktopHost.h"
#include "platform/bytes/TesselFields.h"
#include "platform/runtime/StrComp.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/toolbar/BrowserOpenerWindow.h"

const char* const BrowserOpener::kDefaultBrowser = "xdg-open";
const char* const BrowserOpener::kEditListItem = "Edit Browser List...";

void BrowserOpener::OpenSub() {
  MenuButton::OpenSub();
  LoadFromPrefs();
  RebuildMenu();
}

void BrowserOpener::LoadFromPrefs() {
  String text = PreferenceStore::GetPrefString("browseropener2");
  // An empty setting yields the single default entry, so the menu is never without a browser.
  if (text.empty()) text = kDefaultBrowser;
  Paths.clear();
  // One path a field between CRs, white space around it trimmed (a list written with CR LF
  // line ends keeps no LF).
  TesselFields fields(Tessel(text), Tessel("\r"));
  while (fields.MoveNext())
    if (const Tessel path = fields.Field().Trim(); path.Length() > 0) Paths.push_back(path.ToString());
}

void BrowserOpener::SaveToPrefs() {
  String text;
  // Entries are joined with a CR between them and none at the end, the form LoadFromPrefs splits;
  // for example, ["a", "b"] becomes "a\rb".
  for (size_t i = 0; i < Paths.size(); ++i) text += (i ? "\r" : "") + Paths[i];
  PreferenceStore::SetPrefString("browseropener2", text);
}

// Searches from the end; a skip of -1 lets every index match.
Integer BrowserOpener::IndexOf(const String& path, Integer skip) const {
  for (Integer i = static_cast<Integer>(Paths.size()) - 1; i >= 0; --i)
    if (i != skip && Paths[static_cast<size_t>(i)] == path) return i;
  return -1;
}

// For example, "/usr/bin/firefox" gives "firefox", but two entries both holding that path each
// show the full path. A path with no "/" is its own caption.
String BrowserOpener::NameFromPath(Integer index) const {
  const String& path = Paths.at(static_cast<size_t>(index));
  if (IndexOf(path, index) >= 0) return path;
  const size_t slash = path.rfind('/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

// The edit item carries the button itself as UserData, which Event_MenuChosen tests to tell it
// from a browser. The saved enabled state is applied again because the items are new.
void BrowserOpener::RebuildMenu() {
  if (!MenuRoot) return;
  MenuRoot->RemoveItems();
  for (size_t i = 0; i < Paths.size(); ++i) MenuRoot->AddItem(NameFromPath(static_cast<Integer>(i)));
  MenuRoot->AddItem("-");
  Ref<MenuTreeItem> edit = MenuRoot->NewItem(kEditListItem);
  edit->UserData = Ref<RefObject>(this);
  BOEnabled(enabled_);
}

void BrowserOpener::BOEnabled(bool enabled) {
  enabled_ = enabled;
  if (!MenuRoot) return;
  // The last two items are the separator and the edit item; for example, with 5 items the first 3
  // follow enabled. With fewer than 2 items every item stays enabled.
  const size_t browsers = MenuRoot->Items.size() >= 2 ? MenuRoot->Items.size() - 2 : 0;
  for (size_t i = 0; i < MenuRoot->Items.size(); ++i) MenuRoot->Items[i]->Enabled = i < browsers ? enabled : true;
}

void BrowserOpener::RemoveItem(Integer index) {
  if (index >= 0 && index < static_cast<Integer>(Paths.size())) Paths.erase(Paths.begin() + index);
}

// Index 0 is already the default and out-of-range indexes are ignored; for example, [a, b, c] with
// index 2 becomes [c, a, b].
void BrowserOpener::MakeDefault(Integer index) {
  if (index <= 0 || index >= static_cast<Integer>(Paths.size())) return;
  const String path = Paths[static_cast<size_t>(index)];
  Paths.erase(Paths.begin() + index);
  Paths.insert(Paths.begin(), path);
}

// Remembers the selected caption, refills the list, then selects the last row showing that caption
// (compared with StrComp mode 1). When no row shows it, the old index is kept, clamped to the last
// row. An empty list ends with row -1.
void BrowserOpener::ReDisplay(const Ref<ListBox>& list) {
  if (!list) return;
  Integer row = list->ListIndex();
  const String caption = row >= 0 ? list->List(row) : String();
  list->DeleteAllRows();
  for (size_t i = 0; i < Paths.size(); ++i) list->AddRow(NameFromPath(static_cast<Integer>(i)));
  if (row >= 0) {
    for (Integer i = list->ListCount() - 1; i >= 0; --i) {
      if (StrComp(list->List(i), caption, 1) == 0) {
        row = i;
        break;
      }
    }
    // After the last row was removed, the new last row takes its place.
    if (row >= list->ListCount()) row = list->ListCount() - 1;
  }
  list->SetListIndex(row);
}

bool BrowserOpener::ShowInBrowser(const Ref<FileRef>& file, Integer index) {
  if (!file || !file->Exists() || index < 0 || index >= static_cast<Integer>(Paths.size())) return false;
  // Started on its own, with the file as its one argument: nothing waits for the browser
  // and no shell reads the path.
  const String& browser = Paths[static_cast<size_t>(index)];
  if (browser == kDefaultBrowser)
    CurrentDesktopHost().Open(file);
  else
    CurrentDesktopHost().OpenWith(file, browser);
  return true;
}

void BrowserOpener::Event_MenuChosen(const Ref<MenuTree>& menu) {
  if (!menu || menu->SelectedItem < 0) return;
  Ref<MenuTreeItem> chosen = menu->SelectedMenuTreeItem();
  if (!chosen) return;
  if (chosen->UserData.Get() == this) {
    BrowserOpenerWindow::Get(Ref<BrowserOpener>(this))->Show();
    return;
  }
  // The item's position is the Paths index, because the browser items come first in the menu.
  const Integer index = menu->GetItemPos(chosen);
  Ref<Window> w;
  ToolBarDocument* doc = ToolBarWindow::CanGetFrontDocWin(w);
  if (!doc || !doc->File()) return;
  // A save that fails or is cancelled leaves the browser closed.
  if (!doc->NiceSave()) return;
  ShowInBrowser(doc->File(), index);
}
