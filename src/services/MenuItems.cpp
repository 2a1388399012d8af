/*
 * Reaches menu bar items by Name through the application's current bar, and installs the run-time
 * list templates. Every accessor calls Bar, which takes the bar from CurrentAppRequests and throws
 * NilObjectException when there is no application object or no bar, and then looks the Name up.
 * The typed accessors pass the result through TryCast, and the indexed ones pick one member of a
 * list by index. The ListEntry classes each build a fresh template item, and Install hands it to
 * the bar's InstallClone.
 */
#include "services/MenuItems.h"

#include "services/AppRequests.h"
#include "platform/runtime/RuntimeException.h"

namespace {

// The application's menu bar; NilObjectException when there is none.
Ref<Menu> Bar(const char* who) {
  // who is the Name being sought, so the exception's text tells which item's lookup had no bar to
  // search.
  AppRequests* app = CurrentAppRequests();
  if (!app) throw NilObjectException(who);
  Ref<Menu> bar = app->MenuBar();
  if (!bar) throw NilObjectException(who);
  return bar;
}

template <class T>
Ref<T> Find(const char* name) {
  // The Name serves twice, as the lookup key and as the error text. Nothing is cached, so each
  // call repeats the lookup against whatever bar is current.
  return TryCast<T>(Bar(name)->Lookup(name));
}

}  // namespace

// Each accessor below passes the Name spelled exactly as in Menu.cpp's tables; a misspelt Name
// does not throw but gives whatever Lookup answers for an unknown Name.
Ref<MenuItem> FileNew() { return Find<MenuItem>("FileNew"); }
Ref<MenuItem> FileCheckForUpdates() { return Find<MenuItem>("FileCheckForUpdates"); }
Ref<MenuItem> FileClose() { return Find<MenuItem>("FileClose"); }
Ref<MenuItem> FileCloseAll() { return Find<MenuItem>("FileCloseAll"); }
Ref<MenuItem> FileOpen() { return Find<MenuItem>("FileOpen"); }
Ref<MenuItem> FileOpenAny() { return Find<MenuItem>("FileOpenAny"); }
Ref<MenuItem> MenuSelOpenFile() { return Find<MenuItem>("MenuSelOpenFile"); }
Ref<MenuItem> FileRecent() { return Find<MenuItem>("FileRecent"); }
Ref<MenuItem> FileSave() { return Find<MenuItem>("FileSave"); }
Ref<MenuItem> FileSaveAs() { return Find<MenuItem>("FileSaveAs"); }
Ref<MenuItem> FileRevert() { return Find<MenuItem>("FileRevert"); }
Ref<MenuItem> FileReload() { return Find<MenuItem>("FileReload"); }
Ref<MenuItem> FileTouch() { return Find<MenuItem>("FileTouch"); }
Ref<MenuItem> FileGetInfo() { return Find<MenuItem>("FileGetInfo"); }
Ref<MenuItem> FileShowFileInFinder() { return Find<MenuItem>("FileShowFileInFinder"); }
Ref<MenuItem> ToolsShowInBrowser() { return Find<MenuItem>("ToolsShowInBrowser"); }
Ref<MenuItem> ToolsSetFileType() { return Find<MenuItem>("ToolsSetFileType"); }
Ref<MenuItem> MenuFolderCreator() { return Find<MenuItem>("MenuFolderCreator"); }
// Separators have Names too ("menusepquit", "menuseprefs", "ctagsep", "windowsep") and are reached
// like any other item.
Ref<MenuItem> menusepquit() { return Find<MenuItem>("menusepquit"); }
Ref<MenuItem> MenuQuit() { return Find<MenuItem>("MenuQuit"); }
Ref<MenuItem> EditUndo() { return Find<MenuItem>("EditUndo"); }
Ref<MenuItem> EditRedo() { return Find<MenuItem>("EditRedo"); }
Ref<MenuItem> EditCut() { return Find<MenuItem>("EditCut"); }
Ref<MenuItem> EditCopy() { return Find<MenuItem>("EditCopy"); }
Ref<MenuItem> EditPaste() { return Find<MenuItem>("EditPaste"); }
Ref<MenuItem> EditClear() { return Find<MenuItem>("EditClear"); }
Ref<MenuItem> ToolsDuplicate() { return Find<MenuItem>("ToolsDuplicate"); }
Ref<MenuItem> EditShowClipboard() { return Find<MenuItem>("EditShowClipboard"); }
Ref<MenuItem> EditSelectAll() { return Find<MenuItem>("EditSelectAll"); }
Ref<MenuItem> EditDeselect() { return Find<MenuItem>("EditDeselect"); }
Ref<MenuItem> EditFind() { return Find<MenuItem>("EditFind"); }
Ref<MenuItem> EditFindAgain() { return Find<MenuItem>("EditFindAgain"); }
Ref<MenuItem> EditGoToLine() { return Find<MenuItem>("EditGoToLine"); }
Ref<MenuItem> EditGoToByte() { return Find<MenuItem>("EditGoToByte"); }
Ref<MenuItem> EditScrollToSelection() { return Find<MenuItem>("EditScrollToSelection"); }
Ref<MenuItem> menuseprefs() { return Find<MenuItem>("menuseprefs"); }
// Typed as PrefsMenuItem because the "EditPreferences" row is of kind kPrefs and is made as that
// subclass in Menu.cpp.
Ref<PrefsMenuItem> EditPreferences() { return Find<PrefsMenuItem>("EditPreferences"); }
Ref<MenuItem> ToolsNewElement() { return Find<MenuItem>("ToolsNewElement"); }
Ref<MenuItem> ToolsNewEmptyElement() { return Find<MenuItem>("ToolsNewEmptyElement"); }
Ref<MenuItem> ToolsNewProcessingInstruction() { return Find<MenuItem>("ToolsNewProcessingInstruction"); }
Ref<MenuItem> ToolsNewExclamEle() { return Find<MenuItem>("ToolsNewExclamEle"); }
Ref<MenuItem> ToolsNewString() { return Find<MenuItem>("ToolsNewString"); }
Ref<MenuItem> ToolsNewComment() { return Find<MenuItem>("ToolsNewComment"); }
Ref<MenuItem> ToolsNewCDataSection() { return Find<MenuItem>("ToolsNewCDataSection"); }
Ref<MenuItem> ToolsExpandTag() { return Find<MenuItem>("ToolsExpandTag"); }
Ref<MenuItem> ToolsExpandAll() { return Find<MenuItem>("ToolsExpandAll"); }
Ref<MenuItem> ToolsValidateWithoutDTD() { return Find<MenuItem>("ToolsValidateWithoutDTD"); }
Ref<MenuItem> ToolsVerify() { return Find<MenuItem>("ToolsVerify"); }
Ref<MenuItem> ToolsValidateSelection() { return Find<MenuItem>("ToolsValidateSelection"); }
Ref<MenuItem> ToolsBatchValidate() { return Find<MenuItem>("ToolsBatchValidate"); }
Ref<MenuItem> ToolsValidateAfterChange() { return Find<MenuItem>("ToolsValidateAfterChange"); }
Ref<MenuItem> ToolsValidateUnderMouse() { return Find<MenuItem>("ToolsValidateUnderMouse"); }
Ref<MenuItem> ToolsViewMode() { return Find<MenuItem>("ToolsViewMode"); }
Ref<MenuItem> ToolsViewSettings() { return Find<MenuItem>("ToolsViewSettings"); }
Ref<MenuItem> ViewSettingsAttributes() { return Find<MenuItem>("ViewSettingsAttributes"); }
Ref<MenuItem> ViewSettingsText() { return Find<MenuItem>("ViewSettingsText"); }
Ref<MenuItem> ViewSettingsHideComments() { return Find<MenuItem>("ViewSettingsHideComments"); }
Ref<MenuItem> ViewSettingsInlineElements() { return Find<MenuItem>("ViewSettingsInlineElements"); }
Ref<MenuItem> ViewSettingsHideNameSpaces() { return Find<MenuItem>("ViewSettingsHideNameSpaces"); }
Ref<MenuItem> ToolsViewRender() { return Find<MenuItem>("ToolsViewRender"); }
Ref<MenuItem> MenuComplexity() { return Find<MenuItem>("MenuComplexity"); }
Ref<MenuItem> ToolsSort() { return Find<MenuItem>("ToolsSort"); }
// "ToolsDTD" is the Name of the DTD menu's title, so this answers the menu itself rather than an
// item in it.
Ref<MenuItem> ToolsDTD() { return Find<MenuItem>("ToolsDTD"); }
Ref<MenuItem> FileShowDTDFolder() { return Find<MenuItem>("FileShowDTDFolder"); }
Ref<MenuItem> FileDTDMatching() { return Find<MenuItem>("FileDTDMatching"); }
// Like FileRecent, ToolsViewSettings, HoldersHolderTools and HoldersEdit, this answers a submenu
// row, whose members are its children.
Ref<MenuItem> DTDEditDTD() { return Find<MenuItem>("DTDEditDTD"); }
Ref<MenuItem> MenuEditDocDTD() { return Find<MenuItem>("MenuEditDocDTD"); }
Ref<MenuItem> MenuClearDTDCache() { return Find<MenuItem>("MenuClearDTDCache"); }
Ref<MenuItem> DTDSaveDTDCacheToDisk() { return Find<MenuItem>("DTDSaveDTDCacheToDisk"); }
Ref<MenuItem> HoldersHolderTools() { return Find<MenuItem>("HoldersHolderTools"); }
Ref<MenuItem> CustomTagsNew() { return Find<MenuItem>("CustomTagsNew"); }
Ref<MenuItem> HoldersDTDToHolder() { return Find<MenuItem>("HoldersDTDToHolder"); }
Ref<MenuItem> HolderToolsRebuildMenu() { return Find<MenuItem>("HolderToolsRebuildMenu"); }
Ref<MenuItem> TagsShowTagFolder() { return Find<MenuItem>("TagsShowTagFolder"); }
Ref<MenuItem> HoldersEdit() { return Find<MenuItem>("HoldersEdit"); }
Ref<MenuItem> HolderToolsNewHolderGroup() { return Find<MenuItem>("HolderToolsNewHolderGroup"); }
Ref<MenuItem> HolderToolsRenameHolderGroup() { return Find<MenuItem>("HolderToolsRenameHolderGroup"); }
Ref<MenuItem> HolderToolsDeleteHolderGroup() { return Find<MenuItem>("HolderToolsDeleteHolderGroup"); }
Ref<MenuItem> MenuEditFrontHolder() { return Find<MenuItem>("MenuEditFrontHolder"); }
Ref<MenuItem> ctagsep() { return Find<MenuItem>("ctagsep"); }
Ref<MenuItem> WindowsTogglePropertyEditor() { return Find<MenuItem>("WindowsTogglePropertyEditor"); }
Ref<MenuItem> WindowsToggleToolBar() { return Find<MenuItem>("WindowsToggleToolBar"); }
// The function name is spelled "Detach", but the Name it looks up keeps the table's spelling,
// "WindowsDetatchToolbar"; the two must not be brought into line on one side only.
Ref<MenuItem> WindowsDetachToolbar() { return Find<MenuItem>("WindowsDetatchToolbar"); }
Ref<MenuItem> windowsep() { return Find<MenuItem>("windowsep"); }
// AppleMenuItem matches the kApple kind of the "MenuAbout" and "AppleSupport" rows.
Ref<AppleMenuItem> MenuAbout() { return Find<AppleMenuItem>("MenuAbout"); }
Ref<AppleMenuItem> AppleSupport() { return Find<AppleMenuItem>("AppleSupport"); }

// The index picks among the items sharing this Name; index 0 is the template that Menu.cpp builds.
Ref<MenuItem> WindowsMenu(Integer index) { return Bar("WindowsMenu")->Lookup("WindowsMenu", index); }
Ref<MenuItem> MenuRecentArray(Integer index) {
  return Bar("MenuRecentArray")->Lookup("MenuRecentArray", index);
}
Ref<MenuItem> CustomTagArray(Integer index) { return Bar("CustomTagArray")->Lookup("CustomTagArray", index); }
Ref<MenuItem> MenuEditDTD(Integer index) { return Bar("MenuEditDTD")->Lookup("MenuEditDTD", index); }

namespace MenuListItems {

// Sets up a list template the way Made in Menu.cpp does for a kTemplate row: Name, AutoEnable off,
// index 0, caption and no shortcut.
ListEntry::ListEntry(const char* name, const char* text) {
  SetName(name);
  AutoEnable = false;
  SetIndex(0);
  SetText(text);
  SetKeyboardShortcut("");
}

Ref<MenuItem> ListEntry::Install(const Ref<MenuItem>& entry) {
  // The entry's own Name is the error text should the bar be missing. The entry given is what is
  // answered, not anything InstallClone makes.
  Bar(entry->Name().c_str())->InstallClone(entry);
  return entry;
}

// Each Make builds a new entry of its list's class and installs it, answering that entry.
Ref<MenuItem> WindowsMenu::Make() { return Install(New<WindowsMenu>()); }
Ref<MenuItem> MenuRecentArray::Make() { return Install(New<MenuRecentArray>()); }
Ref<MenuItem> CustomTagArray::Make() { return Install(New<CustomTagArray>()); }
Ref<MenuItem> MenuEditDTD::Make() { return Install(New<MenuEditDTD>()); }

}  // namespace MenuListItems
