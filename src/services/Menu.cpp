/*
 * Builds the application's menu bar from one table of rows per menu and keeps a single shared
 * instance. The constructor calls the seven builders in order, each passing a title Name, a
 * caption and a table to BuildMenu. BuildMenu appends the title and then every row, routing rows
 * flagged inSubmenu into the most recent submenu. Made turns a row into a MenuItem of the subclass
 * its kind asks for. Instance makes the bar lazily, and ReleaseInstance drops it so that a later
 * call builds afresh.
 */
#include "services/Menu.h"

namespace {

using enum Menu::Kind;

// File
const Menu::Row kMenu1[] = {
    {"FileNew", "New...", "Cmd+N", kItem, false},
    {"FileClose", "Close", "Cmd+W", kItem, false},
    {"FileCloseAll", "Close All", "Cmd+Option+W", kItem, false},
    {"UntitledMenu21", "-", "", kItem, false},
    {"FileOpen", "Open...", "Cmd+O", kItem, false},
    {"FileOpenAny", "Open Any...", "Cmd+Option+O", kItem, false},
    {"MenuSelOpenFile", "Open File From Selection", "", kItem, false},
    {"FileRecent", "Recent", "", kSubmenu, false},
    {"MenuRecentArray", "RecentArray", "", kTemplate, true},
    {"UntitledMenu20", "-", "", kItem, false},
    {"FileSave", "Save", "Cmd+S", kItem, false},
    {"FileSaveAs", "Save As...", "Cmd+Shift+S", kItem, false},
    {"FileRevert", "Revert...", "Cmd+Option+S", kItem, false},
    {"FileReload", "Reload...", "", kItem, false},
    {"FileTouch", "Touch", "", kItem, false},
    {"UntitledMenu19", "-", "", kItem, false},
    {"FileGetInfo", "Get Info", "Cmd+I", kItem, false},
    {"FileShowFileInFinder", "Show File In File Manager...", "Cmd+Option+F", kItem, false},
    {"ToolsShowInBrowser", "Show In Browser", "Cmd+Option+B", kItem, false},
    {"UntitledMenu18", "-", "", kItem, false},
    {"ToolsSetFileType", "Set Creator To Arbolet", "", kItem, false},
    {"MenuFolderCreator", "Set Creator Of Folder...", "", kItem, false},
    {"UntitledMenu17", "-", "", kItem, false},
    {"FileCheckForUpdates", "Check For Updates", "", kItem, false},
    {"menusepquit", "-", "", kItem, false},
    {"MenuQuit", "Quit", "Cmd+Q", kItem, false},
};
// Edit
const Menu::Row kMenu2[] = {
    {"EditUndo", "Undo", "Cmd+Z", kItem, false},
    {"EditRedo", "Redo", "Cmd+Shift+Z", kItem, false},
    {"UntitledMenu15", "-", "", kItem, false},
    {"EditCut", "Cut", "Cmd+X", kItem, false},
    {"EditCopy", "Copy", "Cmd+C", kItem, false},
    {"EditPaste", "Paste", "Cmd+V", kItem, false},
    {"EditClear", "Clear", "", kItem, false},
    {"ToolsDuplicate", "Duplicate", "Cmd+D", kItem, false},
    {"EditShowClipboard", "Show Clipboard", "Cmd+B", kItem, false},
    {"UntitledMenu14", "-", "", kItem, false},
    {"EditSelectAll", "Select All", "Cmd+A", kItem, false},
    {"EditDeselect", "Deselect", "Cmd+Shift+A", kItem, false},
    {"UntitledMenu13", "-", "", kItem, false},
    {"EditFind", "Find / Replace", "Cmd+F", kItem, false},
    {"EditFindAgain", "Find Again", "Cmd+G", kItem, false},
    {"EditGoToLine", "Go To Line", "", kItem, false},
    {"EditGoToByte", "Go To Byte", "", kItem, false},
    {"EditScrollToSelection", "Scroll To Selection", "Cmd+`", kItem, false},
    {"menuseprefs", "-", "", kItem, false},
    {"EditPreferences", "Preferences...", "Cmd+;", kPrefs, false},
};
// New
const Menu::Row kMenu3[] = {
    {"ToolsNewElement", "Element", "Cmd+1", kItem, false},
    {"ToolsNewEmptyElement", "Empty Element", "Cmd+2", kItem, false},
    {"ToolsNewProcessingInstruction", "Processing Instruction", "Cmd+3", kItem, false},
    {"ToolsNewExclamEle", "'!' Tag", "Cmd+4", kItem, false},
    {"UntitledMenu11", "-", "", kItem, false},
    {"ToolsNewString", "String", "Cmd+5", kItem, false},
    {"ToolsNewComment", "Comment", "Cmd+6", kItem, false},
    {"ToolsNewCDataSection", "CData Section", "Cmd+7", kItem, false},
    {"UntitledMenu10", "-", "", kItem, false},
    {"NewDialogEntry", "Dialog Entry", "", kSubmenu, false},
    {"MenuEnterElement", "Element", "Cmd+Option+1", kItem, true},
    {"MenuEnterPI", "Processing Instruction", "Cmd+Option+3", kItem, true},
};
// Tools
const Menu::Row kMenu4[] = {
    {"ToolsExpandTag", "Toggle Expansion", "Cmd+[", kItem, false},
    {"ToolsExpandAll", "Full Expand", "Cmd+]", kItem, false},
    {"UntitledMenu9", "-", "", kItem, false},
    {"ToolsCleanXML", "Clean XML", "Cmd+L", kItem, false},
    {"ToolsValidateWithoutDTD", "Check Well-Formedness", "Cmd+Shift+R", kItem, false},
    {"ToolsVerify", "Validate", "Cmd+R", kItem, false},
    {"ToolsValidateSelection", "Validate Selection", "", kItem, false},
    {"ToolsBatchValidate", "Batch Validate...", "Cmd+Shift+Option+R", kItem, false},
    {"UntitledMenu8", "-", "", kItem, false},
    {"ToolsValidateAfterChange", "Validate After Change", "", kItem, false},
    {"ToolsValidateUnderMouse", "Validate Under Mouse", "", kItem, false},
    {"UntitledMenu7", "-", "", kItem, false},
    {"ToolsViewMode", "Toggle View Mode", "Cmd+U", kItem, false},
    {"ToolsViewSettings", "View Settings", "", kSubmenu, false},
    {"ViewSettingsAttributes", "Inline Attributes", "Cmd+Shift+A", kItem, true},
    {"ViewSettingsText", "Inline Text", "Cmd+Shift+T", kItem, true},
    {"ViewSettingsHideComments", "Hide Comments", "Cmd+Shift+C", kItem, true},
    {"ViewSettingsInlineElements", "Inline Elements", "Cmd+Shift+L", kItem, true},
    {"ViewSettingsHideNameSpaces", "Hide Name Spaces", "", kItem, true},
    {"ToolsViewRender", "View Render...", "Cmd+Shift+E", kItem, false},
    {"UntitledMenu6", "-", "", kItem, false},
    {"MenuComplexity", "Complexity...", "", kItem, false},
    {"ToolsSort", "Sort...", "", kItem, false},
};
// DTD
const Menu::Row kMenu5[] = {
    {"FileShowDTDFolder", "Show DTD Folder", "", kItem, false},
    {"FileDTDMatching", "DTD Matching...", "Cmd+=", kItem, false},
    {"DTDEditDTD", "Edit DTD", "", kSubmenu, false},
    {"MenuEditDocDTD", "Edit Document's DTD", "", kItem, true},
    {"UntitledMenu5", "-", "", kItem, true},
    {"MenuEditDTD", "Unnamed", "", kTemplate, true},
    {"UntitledMenu4", "-", "", kItem, false},
    {"MenuClearDTDCache", "Clear DTD Cache In RAM", "", kItem, false},
    {"DTDSaveDTDCacheToDisk", "Save DTD Cache To Disk", "", kItem, false},
};
// Holders
const Menu::Row kMenu6[] = {
    {"HoldersHolderTools", "Tools", "", kSubmenu, false},
    {"CustomTagsNew", "New Holder...", "Cmd+Shift+N", kItem, true},
    {"HoldersDTDToHolder", "DTD To Holder...", "Cmd+Shift+H", kItem, true},
    {"UntitledMenu3", "-", "", kItem, true},
    {"HolderToolsRebuildMenu", "Rebuild Holders Menu", "", kItem, true},
    {"TagsShowTagFolder", "Show Holder Folder...", "", kItem, true},
    {"HoldersEdit", "Edit", "", kSubmenu, false},
    {"HolderToolsNewHolderGroup", "New Group...", "", kItem, true},
    {"HolderToolsRenameHolderGroup", "Rename Group...", "", kItem, true},
    {"HolderToolsDeleteHolderGroup", "Delete Group...", "", kItem, true},
    {"UntitledMenu2", "-", "", kItem, true},
    {"MenuEditFrontHolder", "Edit Front Holder As XML...", "", kItem, true},
    {"ctagsep", "-", "", kItem, false},
    {"CustomTagArray", "None", "", kTemplate, false},
};
// Windows
const Menu::Row kMenu7[] = {
    {"WindowsTogglePropertyEditor", "Toggle Property Editor", "", kItem, false},
    {"WindowsToggleToolBar", "Toggle ToolBar", "", kItem, false},
    {"WindowsDetatchToolbar", "Detatch Toolbar", "", kItem, false},
    {"WindowsObjectCounts", "Object Counts", "", kItem, false},
    {"windowsep", "-", "", kItem, false},
    {"WindowsMenu", "Unnamed", "", kTemplate, false},
    {"MenuAbout", "About Tessel Arbolet...", "", kApple, false},
    {"AppleSupport", "Arbolet Support", "", kApple, false},
};

}  // namespace

// The order of these calls is the order of the menus on the bar, since each builder appends its
// title at the end.
Menu::Menu() {
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
  Untitled5();
  Untitled6();
  Untitled7();
  // Redo also answers the key this desktop's programs use for it.
  if (Ref<MenuItem> redo = Lookup("EditRedo")) redo->SetAlternateShortcut("Cmd+Y");
}

namespace {

// A function-local static holding the shared bar; nil until Instance first runs and again after
// ReleaseInstance.
Ref<Menu>& Slot() {
  static Ref<Menu> instance;
  return instance;
}

}  // namespace

// Checks the slot on each call, so after ReleaseInstance the next call runs the whole constructor
// again and yields a different object.
Ref<Menu> Menu::Instance() {
  // Stored only once built, so a build that throws leaves no half-made bar behind.
  if (!Slot()) Slot() = New<Menu>();
  return Slot();
}

void Menu::ReleaseInstance() { Slot() = nullptr; }

// Title Names such as "UntitledMenu16" are the keys BuildMenu looks the title up by. "ToolsDTD" is
// also looked up in MenuItems.cpp, so renaming it means changing both.
void Menu::Untitled1() { BuildMenu("UntitledMenu16", "File", kMenu1); }
void Menu::Untitled2() { BuildMenu("UntitledMenu12", "Edit", kMenu2); }
void Menu::Untitled3() { BuildMenu("MenuNewTools", "New", kMenu3); }
void Menu::Untitled4() { BuildMenu("MenuTools", "Tools", kMenu4); }
void Menu::Untitled5() { BuildMenu("ToolsDTD", "DTD", kMenu5); }
void Menu::Untitled6() { BuildMenu("UntitledMenu1", "Holders", kMenu6); }
void Menu::Untitled7() { BuildMenu("UntitledMenu0", "Windows", kMenu7); }

namespace {

// kSubmenu, kTemplate and kItem rows all give a plain MenuItem; only kPrefs and kApple get
// subclasses.
Ref<MenuItem> NewItem(Menu::Kind kind) {
  if (kind == kPrefs) return New<PrefsMenuItem>();
  if (kind == kApple) return New<AppleMenuItem>();
  return New<MenuItem>();
}

// Applies the same settings for every row: the row's Name, caption and shortcut, AutoEnable off,
// and index 0 for templates, so a template is the index-0 item of its Name.
Ref<MenuItem> Made(const Menu::Row& row) {
  Ref<MenuItem> item = NewItem(row.kind);
  item->SetName(row.name);
  item->AutoEnable = false;
  if (row.kind == kTemplate) item->SetIndex(0);
  item->SetText(row.text);
  item->SetKeyboardShortcut(row.shortcut);
  // The item is returned unattached; the caller appends it, so Made itself never touches the bar.
  return item;
}

}  // namespace

// The title is appended through Made as a plain item and then fetched back with Child(titleName),
// so a title Name must not clash with another direct child of the bar. Rows go onto the title
// unless inSubmenu is set, in which case they go into the latest submenu. A flagged row must
// therefore follow a kSubmenu row in the same table, since submenu starts nil.
template <std::size_t N>
void Menu::BuildMenu(const char* titleName, const char* titleText, const Row (&rows)[N]) {
  Append(Made(Row{titleName, titleText, "", kItem, false}));
  Ref<MenuItem> title = Child(titleName);
  Ref<MenuItem> submenu;
  for (const Row& row : rows) {
    // In the Holders table, "HoldersHolderTools" becomes the submenu and takes the next five rows.
    // "HoldersEdit" goes back on the title and takes the following five, and "ctagsep" and
    // "CustomTagArray" land on the title again.
    if (row.inSubmenu)
      submenu->Append(Made(row));
    else
      title->Append(Made(row));
    // Set after the append so that Child can find the row just added; the submenu row itself has
    // already gone to the title, or to the earlier submenu if it too was flagged.
    if (row.kind == kSubmenu) submenu = title->Child(row.name);
  }
}
