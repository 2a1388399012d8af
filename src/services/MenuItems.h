// The menu bar's items by Name: one accessor per item that code enables, checks, hides,
// renames or fills, named as the item, looking it up in the application's menu bar on
// every call (so a list entry that was closed is no longer found). Each throws
// NilObjectException when there is no application object or it has no menu bar, and
// answers nil when the bar has no such item. The four run-time lists (open windows,
// recent files, holder files, entries of the DTDs folder) have indexed accessors: Index 0
// is the hidden template, entries made at run time are numbered from 1.
#pragma once

#include "platform/gui/MenuItem.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

Ref<MenuItem> FileNew();
Ref<MenuItem> FileClose();
Ref<MenuItem> FileCloseAll();
Ref<MenuItem> FileOpen();
Ref<MenuItem> FileOpenAny();
Ref<MenuItem> FileCheckForUpdates();
Ref<MenuItem> MenuSelOpenFile();
Ref<MenuItem> FileRecent();
Ref<MenuItem> FileSave();
Ref<MenuItem> FileSaveAs();
Ref<MenuItem> FileRevert();
Ref<MenuItem> FileReload();
Ref<MenuItem> FileTouch();
Ref<MenuItem> FileGetInfo();
Ref<MenuItem> FileShowFileInFinder();
Ref<MenuItem> ToolsShowInBrowser();
Ref<MenuItem> ToolsSetFileType();
Ref<MenuItem> MenuFolderCreator();
Ref<MenuItem> menusepquit();
Ref<MenuItem> MenuQuit();
Ref<MenuItem> EditUndo();
Ref<MenuItem> EditRedo();
Ref<MenuItem> EditCut();
Ref<MenuItem> EditCopy();
Ref<MenuItem> EditPaste();
Ref<MenuItem> EditClear();
Ref<MenuItem> ToolsDuplicate();
Ref<MenuItem> EditShowClipboard();
Ref<MenuItem> EditSelectAll();
Ref<MenuItem> EditDeselect();
Ref<MenuItem> EditFind();
Ref<MenuItem> EditFindAgain();
Ref<MenuItem> EditGoToLine();
Ref<MenuItem> EditGoToByte();
Ref<MenuItem> EditScrollToSelection();
Ref<MenuItem> menuseprefs();
Ref<PrefsMenuItem> EditPreferences();
Ref<MenuItem> ToolsNewElement();
Ref<MenuItem> ToolsNewEmptyElement();
Ref<MenuItem> ToolsNewProcessingInstruction();
Ref<MenuItem> ToolsNewExclamEle();
Ref<MenuItem> ToolsNewString();
Ref<MenuItem> ToolsNewComment();
Ref<MenuItem> ToolsNewCDataSection();
Ref<MenuItem> ToolsExpandTag();
Ref<MenuItem> ToolsExpandAll();
Ref<MenuItem> ToolsValidateWithoutDTD();
Ref<MenuItem> ToolsVerify();
Ref<MenuItem> ToolsValidateSelection();
Ref<MenuItem> ToolsBatchValidate();
Ref<MenuItem> ToolsValidateAfterChange();
Ref<MenuItem> ToolsValidateUnderMouse();
Ref<MenuItem> ToolsViewMode();
Ref<MenuItem> ToolsViewSettings();
Ref<MenuItem> ViewSettingsAttributes();
Ref<MenuItem> ViewSettingsText();
Ref<MenuItem> ViewSettingsHideComments();
Ref<MenuItem> ViewSettingsInlineElements();
Ref<MenuItem> ViewSettingsHideNameSpaces();
Ref<MenuItem> ToolsViewRender();
Ref<MenuItem> MenuComplexity();
Ref<MenuItem> ToolsSort();
Ref<MenuItem> ToolsDTD();
Ref<MenuItem> FileShowDTDFolder();
Ref<MenuItem> FileDTDMatching();
Ref<MenuItem> DTDEditDTD();
Ref<MenuItem> MenuEditDocDTD();
Ref<MenuItem> MenuClearDTDCache();
Ref<MenuItem> DTDSaveDTDCacheToDisk();
Ref<MenuItem> HoldersHolderTools();
Ref<MenuItem> CustomTagsNew();
Ref<MenuItem> HoldersDTDToHolder();
Ref<MenuItem> HolderToolsRebuildMenu();
Ref<MenuItem> TagsShowTagFolder();
Ref<MenuItem> HoldersEdit();
Ref<MenuItem> HolderToolsNewHolderGroup();
Ref<MenuItem> HolderToolsRenameHolderGroup();
Ref<MenuItem> HolderToolsDeleteHolderGroup();
Ref<MenuItem> MenuEditFrontHolder();
Ref<MenuItem> ctagsep();
Ref<MenuItem> WindowsTogglePropertyEditor();
Ref<MenuItem> WindowsToggleToolBar();
Ref<MenuItem> WindowsDetachToolbar();
Ref<MenuItem> windowsep();
Ref<AppleMenuItem> MenuAbout();
Ref<AppleMenuItem> AppleSupport();

Ref<MenuItem> WindowsMenu(Integer index);
Ref<MenuItem> MenuRecentArray(Integer index);
Ref<MenuItem> CustomTagArray(Integer index);
Ref<MenuItem> MenuEditDTD(Integer index);

// The entries of the four run-time lists. Make() creates an entry (Name of the list, the
// template's caption, no shortcut, AutoEnable off) and installs it in the list after its
// last entry with the next Index; the caller then sets its Text and enables it.
namespace MenuListItems {

// What the four have in common: the list's Name and the template's caption.
class ListEntry : public MenuItem {
 protected:
  ListEntry(const char* name, const char* text);
  // Installs the entry in the application's menu bar and answers it.
  static Ref<MenuItem> Install(const Ref<MenuItem>& entry);
};

class WindowsMenu : public ListEntry {
 public:
  WindowsMenu() : ListEntry("WindowsMenu", "Unnamed") {}
  static Ref<MenuItem> Make();
};
class MenuRecentArray : public ListEntry {
 public:
  MenuRecentArray() : ListEntry("MenuRecentArray", "RecentArray") {}
  static Ref<MenuItem> Make();
};
class CustomTagArray : public ListEntry {
 public:
  CustomTagArray() : ListEntry("CustomTagArray", "None") {}
  static Ref<MenuItem> Make();
};
class MenuEditDTD : public ListEntry {
 public:
  MenuEditDTD() : ListEntry("MenuEditDTD", "Unnamed") {}
  static Ref<MenuItem> Make();
};

}  // namespace MenuListItems
