// The tool bar's browser preview button: a popup of the browser list (the first entry is
// the default), each showing the front document's file in that browser, then a separator
// and "Edit Browser List...", which opens the list window BrowserOpenerWindow.
#pragma once

#include <vector>

#include "platform/runtime/FileRef.h"
#include "widgets/MenuButton.h"

class ListBox;

class BrowserOpener : public MenuButton {
 public:
  // The browser programs in list order: paths, or program names found in PATH.
  std::vector<String> Paths;
  // The list when the setting holds none: the desktop's default application for the file.
  static const char* const kDefaultBrowser;
  static const char* const kEditListItem;

  // The list from the setting "browseropener2" (CR between entries, each trimmed, empty
  // ones dropped); an empty setting gives the one entry kDefaultBrowser.
  void LoadFromPrefs();
  // The list into the setting; the preference file is written at quit.
  void SaveToPrefs();
  // The menu: one item per entry, a separator, "Edit Browser List...".
  void RebuildMenu();
  // Enables the browser items; "Edit Browser List..." stays enabled.
  void BOEnabled(bool enabled);
  // Opens the file with the browser at index (kDefaultBrowser: the desktop's default
  // application), started on its own with the file as its one argument; false for nil, an
  // index outside the list, or a file that is gone.
  bool ShowInBrowser(const Ref<FileRef>& file, Integer index);
  // Fills the list with the entries' captions and keeps the selected caption selected.
  void ReDisplay(const Ref<ListBox>& list);
  void RemoveItem(Integer index);
  // The caption of the entry: the name after the last "/", or the whole path when another
  // entry holds the very same path.
  String NameFromPath(Integer index) const;
  // The last index other than skip whose entry equals path byte for byte; -1 when none.
  Integer IndexOf(const String& path, Integer skip) const;
  // Moves the entry to the front of the list.
  void MakeDefault(Integer index);

  void Event_MenuChosen(const Ref<MenuTree>& menu) override;
  bool HandlesMenuChosen() const override { return true; }

 protected:
  void OpenSub() override;

 private:
  bool enabled_ = false;
};
