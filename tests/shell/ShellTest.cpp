// The application shell: the menu bar against its table, the accessors and run-time lists,
// the application's handlers reached by item name, the enabling pass, the file types, and
// start-up (its order, and a damaged preference file).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>
#include <set>

#include "ShellTestSupport.h"
#include "shell/AppStartup.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/AppWindowsHost.h"
#include "shell/EditorApp.h"
#include "services/Menu.h"
#include "services/MenuItems.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/FileType.h"
#include "text/EntityConv.h"
#include "validation/DtdResolver.h"
#include "validation/ValidationEvents.h"

namespace {

// The menu bar as the program defines it: depth 0 a menu, 1 its items, 2 a submenu's.
struct Row {
  int depth;
  const char* name;
  const char* text;
  const char* shortcut;
};
const Row kMenuTable[] = {
    {0, "UntitledMenu16", "File", ""},
    {1, "FileNew", "New...", "Cmd+N"},
    {1, "FileClose", "Close", "Cmd+W"},
    {1, "FileCloseAll", "Close All", "Cmd+Option+W"},
    {1, "UntitledMenu21", "-", ""},
    {1, "FileOpen", "Open...", "Cmd+O"},
    {1, "FileOpenAny", "Open Any...", "Cmd+Option+O"},
    {1, "MenuSelOpenFile", "Open File From Selection", ""},
    {1, "FileRecent", "Recent", ""},
    {2, "MenuRecentArray", "RecentArray", ""},
    {1, "UntitledMenu20", "-", ""},
    {1, "FileSave", "Save", "Cmd+S"},
    {1, "FileSaveAs", "Save As...", "Cmd+Shift+S"},
    {1, "FileRevert", "Revert...", "Cmd+Option+S"},
    {1, "FileReload", "Reload...", ""},
    {1, "FileTouch", "Touch", ""},
    {1, "UntitledMenu19", "-", ""},
    {1, "FileGetInfo", "Get Info", "Cmd+I"},
    {1, "FileShowFileInFinder", "Show File In File Manager...", "Cmd+Option+F"},
    {1, "ToolsShowInBrowser", "Show In Browser", "Cmd+Option+B"},
    {1, "UntitledMenu18", "-", ""},
    {1, "ToolsSetFileType", "Set Creator To Arbolet", ""},
    {1, "MenuFolderCreator", "Set Creator Of Folder...", ""},
    {1, "UntitledMenu17", "-", ""},
    {1, "FileCheckForUpdates", "Check For Updates", ""},
    {1, "menusepquit", "-", ""},
    {1, "MenuQuit", "Quit", "Cmd+Q"},
    {0, "UntitledMenu12", "Edit", ""},
    {1, "EditUndo", "Undo", "Cmd+Z"},
    {1, "EditRedo", "Redo", "Cmd+Shift+Z"},
    {1, "UntitledMenu15", "-", ""},
    {1, "EditCut", "Cut", "Cmd+X"},
    {1, "EditCopy", "Copy", "Cmd+C"},
    {1, "EditPaste", "Paste", "Cmd+V"},
    {1, "EditClear", "Clear", ""},
    {1, "ToolsDuplicate", "Duplicate", "Cmd+D"},
    {1, "EditShowClipboard", "Show Clipboard", "Cmd+B"},
    {1, "UntitledMenu14", "-", ""},
    {1, "EditSelectAll", "Select All", "Cmd+A"},
    {1, "EditDeselect", "Deselect", "Cmd+Shift+A"},
    {1, "UntitledMenu13", "-", ""},
    {1, "EditFind", "Find / Replace", "Cmd+F"},
    {1, "EditFindAgain", "Find Again", "Cmd+G"},
    {1, "EditGoToLine", "Go To Line", ""},
    {1, "EditGoToByte", "Go To Byte", ""},
    {1, "EditScrollToSelection", "Scroll To Selection", "Cmd+`"},
    {1, "menuseprefs", "-", ""},
    {1, "EditPreferences", "Preferences...", "Cmd+;"},
    {0, "MenuNewTools", "New", ""},
    {1, "ToolsNewElement", "Element", "Cmd+1"},
    {1, "ToolsNewEmptyElement", "Empty Element", "Cmd+2"},
    {1, "ToolsNewProcessingInstruction", "Processing Instruction", "Cmd+3"},
    {1, "ToolsNewExclamEle", "'!' Tag", "Cmd+4"},
    {1, "UntitledMenu11", "-", ""},
    {1, "ToolsNewString", "String", "Cmd+5"},
    {1, "ToolsNewComment", "Comment", "Cmd+6"},
    {1, "ToolsNewCDataSection", "CData Section", "Cmd+7"},
    {1, "UntitledMenu10", "-", ""},
    {1, "NewDialogEntry", "Dialog Entry", ""},
    {2, "MenuEnterElement", "Element", "Cmd+Option+1"},
    {2, "MenuEnterPI", "Processing Instruction", "Cmd+Option+3"},
    {0, "MenuTools", "Tools", ""},
    {1, "ToolsExpandTag", "Toggle Expansion", "Cmd+["},
    {1, "ToolsExpandAll", "Full Expand", "Cmd+]"},
    {1, "UntitledMenu9", "-", ""},
    {1, "ToolsCleanXML", "Clean XML", "Cmd+L"},
    {1, "ToolsValidateWithoutDTD", "Check Well-Formedness", "Cmd+Shift+R"},
    {1, "ToolsVerify", "Validate", "Cmd+R"},
    {1, "ToolsValidateSelection", "Validate Selection", ""},
    {1, "ToolsBatchValidate", "Batch Validate...", "Cmd+Shift+Option+R"},
    {1, "UntitledMenu8", "-", ""},
    {1, "ToolsValidateAfterChange", "Validate After Change", ""},
    {1, "ToolsValidateUnderMouse", "Validate Under Mouse", ""},
    {1, "UntitledMenu7", "-", ""},
    {1, "ToolsViewMode", "Toggle View Mode", "Cmd+U"},
    {1, "ToolsViewSettings", "View Settings", ""},
    {2, "ViewSettingsAttributes", "Inline Attributes", "Cmd+Shift+A"},
    {2, "ViewSettingsText", "Inline Text", "Cmd+Shift+T"},
    {2, "ViewSettingsHideComments", "Hide Comments", "Cmd+Shift+C"},
    {2, "ViewSettingsInlineElements", "Inline Elements", "Cmd+Shift+L"},
    {2, "ViewSettingsHideNameSpaces", "Hide Name Spaces", ""},
    {1, "ToolsViewRender", "View Render...", "Cmd+Shift+E"},
    {1, "UntitledMenu6", "-", ""},
    {1, "MenuComplexity", "Complexity...", ""},
    {1, "ToolsSort", "Sort...", ""},
    {0, "ToolsDTD", "DTD", ""},
    {1, "FileShowDTDFolder", "Show DTD Folder", ""},
    {1, "FileDTDMatching", "DTD Matching...", "Cmd+="},
    {1, "DTDEditDTD", "Edit DTD", ""},
    {2, "MenuEditDocDTD", "Edit Document's DTD", ""},
    {2, "UntitledMenu5", "-", ""},
    {2, "MenuEditDTD", "Unnamed", ""},
    {1, "UntitledMenu4", "-", ""},
    {1, "MenuClearDTDCache", "Clear DTD Cache In RAM", ""},
    {1, "DTDSaveDTDCacheToDisk", "Save DTD Cache To Disk", ""},
    {0, "UntitledMenu1", "Holders", ""},
    {1, "HoldersHolderTools", "Tools", ""},
    {2, "CustomTagsNew", "New Holder...", "Cmd+Shift+N"},
    {2, "HoldersDTDToHolder", "DTD To Holder...", "Cmd+Shift+H"},
    {2, "UntitledMenu3", "-", ""},
    {2, "HolderToolsRebuildMenu", "Rebuild Holders Menu", ""},
    {2, "TagsShowTagFolder", "Show Holder Folder...", ""},
    {1, "HoldersEdit", "Edit", ""},
    {2, "HolderToolsNewHolderGroup", "New Group...", ""},
    {2, "HolderToolsRenameHolderGroup", "Rename Group...", ""},
    {2, "HolderToolsDeleteHolderGroup", "Delete Group...", ""},
    {2, "UntitledMenu2", "-", ""},
    {2, "MenuEditFrontHolder", "Edit Front Holder As XML...", ""},
    {1, "ctagsep", "-", ""},
    {1, "CustomTagArray", "None", ""},
    {0, "UntitledMenu0", "Windows", ""},
    {1, "WindowsTogglePropertyEditor", "Toggle Property Editor", ""},
    {1, "WindowsToggleToolBar", "Toggle ToolBar", ""},
    {1, "WindowsDetatchToolbar", "Detatch Toolbar", ""},
    {1, "WindowsObjectCounts", "Object Counts", ""},
    {1, "windowsep", "-", ""},
    {1, "WindowsMenu", "Unnamed", ""},
    {1, "MenuAbout", "About Tessel Arbolet...", ""},
    {1, "AppleSupport", "Arbolet Support", ""},
};

// Counts the ancestors strictly between the item and the bar: a top menu, whose parent is the bar
// itself, gets 0; an item of a submenu gets 2 (its submenu, then that submenu's menu). An item
// outside the bar counts every ancestor up to the root.
int Depth(const MenuItem& item, const MenuItem& bar) {
  int depth = 0;
  for (const MenuItem* up = item.Parent(); up && up != &bar; up = up->Parent()) ++depth;
  return depth;
}

// The bar's descendants are compared row by row with the table, so the table order must match the
// order Descendants returns, each parent before its children. A Menu made here is compared, not
// the application's bar.
TEST(MenuBarTest, TitlesItemsSeparatorsAndShortcutsAsTheTable) {
  Ref<Menu> bar = New<Menu>();
  const std::vector<Ref<MenuItem>> items = bar->Descendants();
  // Stops here on a size mismatch, so the loop below can index the table by the item's position
  // without running past either array.
  ASSERT_EQ(items.size(), std::size(kMenuTable));
  std::set<String> names;
  int separators = 0, submenus = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& row = kMenuTable[i];
    const MenuItem& item = *items[i];
    // Labels each failure with the row's name, since a shift of one row makes every later row
    // fail.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(item.Name(), row.name);
    EXPECT_EQ(item.Text(), row.text);
    EXPECT_EQ(item.KeyboardShortcut(), row.shortcut);
    EXPECT_EQ(Depth(item, *bar), row.depth);
    // Every item starts with auto-enabling off, visible, unchecked and at index 0; enabling is
    // left to the explicit enabling pass.
    EXPECT_FALSE(item.AutoEnable);
    EXPECT_TRUE(item.Visible());
    EXPECT_FALSE(item.Checked());
    EXPECT_EQ(item.Index(), 0);
    names.insert(item.Name());
    // A bool adds as 0 or 1; the table has 22 rows whose text is "-", and these must be exactly
    // the separators.
    separators += item.IsSeparator();
    // Only depth-1 items with children count as submenus. Top menus also have children but are not
    // counted. The table has six: Recent, Dialog Entry, View Settings, Edit DTD, Holders' Tools
    // and Holders' Edit.
    submenus += row.depth == 1 && item.Count() > 0;
    // Every shortcut becomes a key of this desktop: Cmd is Ctrl, Option is Alt.
    if (*row.shortcut) {
      // Only whether the string parses is checked here; the mapping of the parsed key is checked
      // once below.
      int key = 0, modifiers = 0;
      EXPECT_TRUE(ParseMenuShortcut(row.shortcut, key, modifiers));
    }
  }
  // The table has 119 rows, so 119 distinct names means no name appears twice. Texts and shortcuts
  // may repeat: Cmd+Shift+A belongs to both Deselect and Inline Attributes.
  EXPECT_EQ(names.size(), 119u);
  EXPECT_EQ(separators, 22);
  EXPECT_EQ(submenus, 6);
  // Seven top menus: File, Edit, New, Tools, DTD, Holders and Windows.
  EXPECT_EQ(bar->Count(), 7);
  // These items are made as their own subclasses; Quit is checked as a plain item.
  EXPECT_TRUE(IsA<PrefsMenuItem>(bar->Lookup("EditPreferences")));
  EXPECT_TRUE(IsA<AppleMenuItem>(bar->Lookup("MenuAbout")));
  EXPECT_TRUE(IsA<AppleMenuItem>(bar->Lookup("AppleSupport")));
  EXPECT_FALSE(IsA<AppleMenuItem>(bar->Lookup("MenuQuit")));

  int key = 0, modifiers = 0;
  // All three modifiers together. The string's order (Shift before Option) differs from the
  // expected sequence's order (Shift before Alt), so the comparison is on the combined key value,
  // not the text.
  ASSERT_TRUE(ParseMenuShortcut("Cmd+Shift+Option+R", key, modifiers));
  EXPECT_EQ(QKeySequence(key | modifiers), QKeySequence("Ctrl+Shift+Alt+R"));

  // Instance hands back the same bar object on each call, which lets the fixture and start-up
  // install one shared bar.
  EXPECT_EQ(Menu::Instance().Get(), Menu::Instance().Get());
}

// Records what the application asks of the windows it does not own.
class RecordingWindowsHost : public AppWindowsHost {
 public:
  // Installs itself as the host on construction and puts back the host it replaced on destruction,
  // so the recording lasts exactly as long as the fixture that owns it.
  RecordingWindowsHost() : previous_(InstallAppWindowsHost(this)) {}
  ~RecordingWindowsHost() override { InstallAppWindowsHost(previous_); }
  void NewDoc() override { calls.push_back("NewDoc"); }
  // Records "holder " or "open " followed by the file's native path, and reports success without
  // opening anything.
  Boolean OpenWindowFor(const Ref<FileRef>& file, OpenAs how) override {
    calls.push_back(String(how == OpenAs::kHolder ? "holder " : "open ") + file->NativePath());
    return true;
  }
  // Records the requested kind and returns no window, so the tests see only which window was asked
  // for.
  Ref<Window> MakeWindow(const String& kind) override {
    calls.push_back("make " + kind);
    return nullptr;
  }
  void CheckForUpdates() override { calls.push_back("CheckForUpdates"); }
  // Every request in the order it arrived; Called searches this list.
  std::vector<String> calls;

 private:
  AppWindowsHost* previous_;
};

class ShellTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Starts the application only if none is running yet; after that, each test shares the same
    // main object.
    if (!App()) AppStartup::_Startup([] { return Ref<EditorApp>(&apptest::TheMain()); });
    // Another suite may have put its own menu bar in place.
    App()->SetMenuBar(Menu::Instance());
  }
  void TearDown() override {
    // The start-up test installs a hook that captures a local vector by reference; clearing the
    // hook here keeps it from writing to that vector after the test's scope has ended.
    EditorApp::StartupStep = nullptr;
    AppTest::TearDown();
  }
  EditorApp& app() { return apptest::TheMain(); }
  // True if any recorded request equals the given text exactly, wherever it falls in the list.
  bool Called(const String& call) const {
    return std::find(windows.calls.begin(), windows.calls.end(), call) != windows.calls.end();
  }
  RecordingWindowsHost windows;
};

TEST_F(ShellTest, EveryAccessorAnswersItsItem) {
  // A plain function pointer works because every lambda in the table captures nothing and so
  // converts to one.
  struct Accessor {
    const char* name;
    Ref<MenuItem> (*get)();
  };
  // Separators with their own names (menusepquit, ctagsep, windowsep) have accessors too. For the
  // toolbar item, the accessor's spelling differs from the item's name; the check uses the item's
  // name as the table has it.
  const Accessor accessors[] = {
      {"FileNew", [] { return Ref<MenuItem>(FileNew()); }},
      {"FileClose", [] { return Ref<MenuItem>(FileClose()); }},
      {"FileCloseAll", [] { return Ref<MenuItem>(FileCloseAll()); }},
      {"FileOpen", [] { return Ref<MenuItem>(FileOpen()); }},
      {"FileOpenAny", [] { return Ref<MenuItem>(FileOpenAny()); }},
      {"MenuSelOpenFile", [] { return Ref<MenuItem>(MenuSelOpenFile()); }},
      {"FileRecent", [] { return Ref<MenuItem>(FileRecent()); }},
      {"FileSave", [] { return Ref<MenuItem>(FileSave()); }},
      {"FileSaveAs", [] { return Ref<MenuItem>(FileSaveAs()); }},
      {"FileRevert", [] { return Ref<MenuItem>(FileRevert()); }},
      {"FileReload", [] { return Ref<MenuItem>(FileReload()); }},
      {"FileTouch", [] { return Ref<MenuItem>(FileTouch()); }},
      {"FileGetInfo", [] { return Ref<MenuItem>(FileGetInfo()); }},
      {"FileShowFileInFinder", [] { return Ref<MenuItem>(FileShowFileInFinder()); }},
      {"ToolsShowInBrowser", [] { return Ref<MenuItem>(ToolsShowInBrowser()); }},
      {"ToolsSetFileType", [] { return Ref<MenuItem>(ToolsSetFileType()); }},
      {"MenuFolderCreator", [] { return Ref<MenuItem>(MenuFolderCreator()); }},
      {"menusepquit", [] { return Ref<MenuItem>(menusepquit()); }},
      {"MenuQuit", [] { return Ref<MenuItem>(MenuQuit()); }},
      {"EditUndo", [] { return Ref<MenuItem>(EditUndo()); }},
      {"EditRedo", [] { return Ref<MenuItem>(EditRedo()); }},
      {"EditCut", [] { return Ref<MenuItem>(EditCut()); }},
      {"EditCopy", [] { return Ref<MenuItem>(EditCopy()); }},
      {"EditPaste", [] { return Ref<MenuItem>(EditPaste()); }},
      {"EditClear", [] { return Ref<MenuItem>(EditClear()); }},
      {"ToolsDuplicate", [] { return Ref<MenuItem>(ToolsDuplicate()); }},
      {"EditShowClipboard", [] { return Ref<MenuItem>(EditShowClipboard()); }},
      {"EditSelectAll", [] { return Ref<MenuItem>(EditSelectAll()); }},
      {"EditDeselect", [] { return Ref<MenuItem>(EditDeselect()); }},
      {"EditFind", [] { return Ref<MenuItem>(EditFind()); }},
      {"EditFindAgain", [] { return Ref<MenuItem>(EditFindAgain()); }},
      {"EditGoToLine", [] { return Ref<MenuItem>(EditGoToLine()); }},
      {"EditGoToByte", [] { return Ref<MenuItem>(EditGoToByte()); }},
      {"EditScrollToSelection", [] { return Ref<MenuItem>(EditScrollToSelection()); }},
      {"menuseprefs", [] { return Ref<MenuItem>(menuseprefs()); }},
      {"EditPreferences", [] { return Ref<MenuItem>(EditPreferences()); }},
      {"ToolsNewElement", [] { return Ref<MenuItem>(ToolsNewElement()); }},
      {"ToolsNewEmptyElement", [] { return Ref<MenuItem>(ToolsNewEmptyElement()); }},
      {"ToolsNewProcessingInstruction", [] { return Ref<MenuItem>(ToolsNewProcessingInstruction()); }},
      {"ToolsNewExclamEle", [] { return Ref<MenuItem>(ToolsNewExclamEle()); }},
      {"ToolsNewString", [] { return Ref<MenuItem>(ToolsNewString()); }},
      {"ToolsNewComment", [] { return Ref<MenuItem>(ToolsNewComment()); }},
      {"ToolsNewCDataSection", [] { return Ref<MenuItem>(ToolsNewCDataSection()); }},
      {"ToolsExpandTag", [] { return Ref<MenuItem>(ToolsExpandTag()); }},
      {"ToolsExpandAll", [] { return Ref<MenuItem>(ToolsExpandAll()); }},
      {"ToolsValidateWithoutDTD", [] { return Ref<MenuItem>(ToolsValidateWithoutDTD()); }},
      {"ToolsVerify", [] { return Ref<MenuItem>(ToolsVerify()); }},
      {"ToolsValidateSelection", [] { return Ref<MenuItem>(ToolsValidateSelection()); }},
      {"ToolsBatchValidate", [] { return Ref<MenuItem>(ToolsBatchValidate()); }},
      {"ToolsValidateAfterChange", [] { return Ref<MenuItem>(ToolsValidateAfterChange()); }},
      {"ToolsValidateUnderMouse", [] { return Ref<MenuItem>(ToolsValidateUnderMouse()); }},
      {"ToolsViewMode", [] { return Ref<MenuItem>(ToolsViewMode()); }},
      {"ToolsViewSettings", [] { return Ref<MenuItem>(ToolsViewSettings()); }},
      {"ViewSettingsAttributes", [] { return Ref<MenuItem>(ViewSettingsAttributes()); }},
      {"ViewSettingsText", [] { return Ref<MenuItem>(ViewSettingsText()); }},
      {"ViewSettingsHideComments", [] { return Ref<MenuItem>(ViewSettingsHideComments()); }},
      {"ViewSettingsInlineElements", [] { return Ref<MenuItem>(ViewSettingsInlineElements()); }},
      {"ViewSettingsHideNameSpaces", [] { return Ref<MenuItem>(ViewSettingsHideNameSpaces()); }},
      {"ToolsViewRender", [] { return Ref<MenuItem>(ToolsViewRender()); }},
      {"MenuComplexity", [] { return Ref<MenuItem>(MenuComplexity()); }},
      {"ToolsSort", [] { return Ref<MenuItem>(ToolsSort()); }},
      {"ToolsDTD", [] { return Ref<MenuItem>(ToolsDTD()); }},
      {"FileShowDTDFolder", [] { return Ref<MenuItem>(FileShowDTDFolder()); }},
      {"FileDTDMatching", [] { return Ref<MenuItem>(FileDTDMatching()); }},
      {"DTDEditDTD", [] { return Ref<MenuItem>(DTDEditDTD()); }},
      {"MenuEditDocDTD", [] { return Ref<MenuItem>(MenuEditDocDTD()); }},
      {"MenuClearDTDCache", [] { return Ref<MenuItem>(MenuClearDTDCache()); }},
      {"DTDSaveDTDCacheToDisk", [] { return Ref<MenuItem>(DTDSaveDTDCacheToDisk()); }},
      {"HoldersHolderTools", [] { return Ref<MenuItem>(HoldersHolderTools()); }},
      {"CustomTagsNew", [] { return Ref<MenuItem>(CustomTagsNew()); }},
      {"HoldersDTDToHolder", [] { return Ref<MenuItem>(HoldersDTDToHolder()); }},
      {"HolderToolsRebuildMenu", [] { return Ref<MenuItem>(HolderToolsRebuildMenu()); }},
      {"TagsShowTagFolder", [] { return Ref<MenuItem>(TagsShowTagFolder()); }},
      {"HoldersEdit", [] { return Ref<MenuItem>(HoldersEdit()); }},
      {"HolderToolsNewHolderGroup", [] { return Ref<MenuItem>(HolderToolsNewHolderGroup()); }},
      {"HolderToolsRenameHolderGroup", [] { return Ref<MenuItem>(HolderToolsRenameHolderGroup()); }},
      {"HolderToolsDeleteHolderGroup", [] { return Ref<MenuItem>(HolderToolsDeleteHolderGroup()); }},
      {"MenuEditFrontHolder", [] { return Ref<MenuItem>(MenuEditFrontHolder()); }},
      {"ctagsep", [] { return Ref<MenuItem>(ctagsep()); }},
      {"WindowsTogglePropertyEditor", [] { return Ref<MenuItem>(WindowsTogglePropertyEditor()); }},
      {"WindowsToggleToolBar", [] { return Ref<MenuItem>(WindowsToggleToolBar()); }},
      {"WindowsDetatchToolbar", [] { return Ref<MenuItem>(WindowsDetachToolbar()); }},
      {"windowsep", [] { return Ref<MenuItem>(windowsep()); }},
      {"MenuAbout", [] { return Ref<MenuItem>(MenuAbout()); }},
      {"AppleSupport", [] { return Ref<MenuItem>(AppleSupport()); }},
  };
  EXPECT_EQ(std::size(accessors), 85u);
  for (const Accessor& a : accessors) {
    // Each accessor must find its item in the installed bar and return the item bearing that exact
    // name.
    Ref<MenuItem> item = a.get();
    ASSERT_NE(item, nullptr) << a.name;
    EXPECT_EQ(item->Name(), a.name);
  }
  EXPECT_TRUE(IsA<PrefsMenuItem>(EditPreferences()));
  // A submenu's item is found like any other, and the same object every time.
  EXPECT_EQ(ViewSettingsHideComments().Get(), app().MenuBar()->Lookup("viewsettingshidecomments").Get());
  // The item's parent is the submenu item that holds it, not the Tools menu.
  EXPECT_EQ(ViewSettingsHideComments()->Parent(), ToolsViewSettings().Get());
  // The four lists filled at run time: before they are filled, each holds only its template at
  // index 0, and there is no entry at index 1.
  for (auto* list : {&WindowsMenu, &MenuRecentArray, &CustomTagArray, &MenuEditDTD}) {
    ASSERT_NE(list(0), nullptr);
    EXPECT_EQ(list(0)->Index(), 0);
    EXPECT_EQ(list(1), nullptr);
  }
}

TEST_F(ShellTest, RecentListIsNumberedFromOneAndItsEntryOpensThatFile) {
  Array<Ref<FileRef>> files;
  for (const char* name : {"a.xml", "b.xml", "c.xml"}) {
    // The files must exist on disk, since choosing an entry opens the file it names.
    apptest::WriteBytes(DesktopDir() / name, "<a/>");
    files.Append(New<FileRef>((DesktopDir() / name).string()));
  }
  // A limit above three, so no file is dropped from the list built here.
  EditorApp::MaxRMenuSize = 10;
  EditorApp::RecentFiles = files;
  // The update pass rebuilds the Recent list from RecentFiles and enables the Recent submenu.
  MenuDispatch::UpdateMenus();
  EXPECT_TRUE(FileRecent()->Enabled());
  for (Integer i = 1; i <= 3; ++i) {
    ASSERT_NE(MenuRecentArray(i), nullptr);
    // Entries count from 1 while the array counts from 0: entry 3 shows files[2], that is c.xml.
    EXPECT_EQ(MenuRecentArray(i)->Text(), files[i - 1]->Name());
    EXPECT_TRUE(MenuRecentArray(i)->Enabled());
    // Entries are enabled directly when built, not through auto-enabling.
    EXPECT_FALSE(MenuRecentArray(i)->AutoEnable);
  }
  EXPECT_EQ(MenuRecentArray(4), nullptr);
  // Choosing entry 3 reaches the application's handler, which asks the host to open files[2]; the
  // host records "open " plus that file's path.
  ASSERT_TRUE(MenuDispatch::Choose(MenuRecentArray(3)));
  EXPECT_TRUE(Called("open " + files[2]->NativePath()));

  // A rebuild with fewer files closes the entries it no longer needs.
  EditorApp::RecentFiles.Remove(0);
  // After the first file is removed the list is b.xml and c.xml, so c.xml moves from entry 3 to
  // entry 2 and entry 3 is removed.
  MenuDispatch::UpdateMenus();
  EXPECT_EQ(MenuRecentArray(2)->Text(), "c.xml");
  EXPECT_EQ(MenuRecentArray(3), nullptr);
  // A file that went away: a beep, and it leaves the list.
  std::filesystem::remove(DesktopDir() / "c.xml");
  // The list is now b.xml, c.xml, c.xml; the menu is not rebuilt, and the handler is called
  // directly with index 3, the missing file.
  EditorApp::RecentFiles.Append(files[2]);
  EXPECT_TRUE(app()._MenuRecentArray_Action(3));
  // One beep, and the handler still reports the action as handled.
  EXPECT_EQ(runtime.beeps, 1);
  // One entry is dropped, three down to two.
  EXPECT_EQ(EditorApp::RecentFiles.Count(), 2);
  // Emptied so that later tests start with no recent files in the menu.
  EditorApp::RecentFiles = {};
  MenuDispatch::UpdateMenus();
}

TEST_F(ShellTest, EveryHandlerIsReachedByItsItemNameInAnyCase) {
  // Each name registered as an application-level handler. Two are spelled with a lower-case first
  // letter, although the items they serve are not.
  const char* const registered[] = {"FileClose",
                                    "MenuRecentArray",
                                    "WindowsMenu",
                                    "EditShowClipboard",
                                    "FileNew",
                                    "MenuQuit",
                                    "EditPreferences",
                                    "FileOpen",
                                    "CustomTagArray",
                                    "CustomTagsNew",
                                    "TagsShowTagFolder",
                                    "FileOpenAny",
                                    "FileDTDMatching",
                                    "HoldersDTDToHolder",
                                    "MenuAbout",
                                    "HolderToolsRebuildMenu",
                                    "FileShowDTDFolder",
                                    "AppleSupport",
                                    "FileShowEntitiesFolder",
                                    "EntitiesRebuildEntities",
                                    "MenuEditDTD",
                                    "FileCloseAll",
                                    "MenuFolderCreator",
                                    "ToolsBatchValidate",
                                    "MenuClearDTDCache",
                                    "MenuEditFrontHolder",
                                    "ViewSettingsHideComments",
                                    "DTDSaveDTDCacheToDisk",
                                    "HolderToolsNewHolderGroup",
                                    "HolderToolsRenameHolderGroup",
                                    "HolderToolsDeleteHolderGroup",
                                    "WindowsToggleToolBar",
                                    "fileCheckForUpdates",
                                    "viewSettingsHideNameSpaces",
                                    "WindowsDetatchToolbar",
                                    "WindowsObjectCounts"};
  // Two commands are registered that no item of the bar bears.
  const std::set<String> withoutItem = {"FileShowEntitiesFolder", "EntitiesRebuildEntities"};
  Ref<Menu> bar = app().MenuBar();
  for (const char* name : registered) {
    SCOPED_TRACE(name);
    // Every other handler serves an item of the bar.
    EXPECT_EQ(bar->Lookup(name) == nullptr, withoutItem.count(name) == 1);
    String lower = name, upper = name;
    // Converting through unsigned char keeps std::tolower and std::toupper defined for any byte
    // value.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The handler table ignores case: the name as registered, in all lower case and in all upper
    // case must all be found.
    EXPECT_TRUE(app().HasMenuHandler(name));
    EXPECT_TRUE(app().HasMenuHandler(lower));
    EXPECT_TRUE(app().HasMenuHandler(upper));
  }

  // Asked for by name, the command without an item reloads the entity maps.
  EditorAppCore::gEntityConv = nullptr;
  EXPECT_TRUE(app().HandleMenuAction("EntitiesRebuildEntities"));
  EXPECT_NE(EditorAppCore::gEntityConv, nullptr);

  // Chosen items go through the routing to the application's handlers.
  EXPECT_TRUE(MenuDispatch::Choose(FileNew()));
  EXPECT_TRUE(Called("NewDoc"));
  EXPECT_TRUE(MenuDispatch::Choose(EditPreferences()));
  EXPECT_TRUE(Called("make WinPreferences"));
  EXPECT_TRUE(MenuDispatch::Choose(FileDTDMatching()));
  EXPECT_TRUE(Called("make WinDTDMatch"));
  EXPECT_TRUE(MenuDispatch::Choose(MenuAbout()));
  EXPECT_TRUE(Called("make WinAbout"));
  // Registered as "fileCheckForUpdates" and "viewSettingsHideNameSpaces".
  EXPECT_TRUE(MenuDispatch::Choose(bar->Lookup("FileCheckForUpdates")));
  EXPECT_TRUE(Called("CheckForUpdates"));
  // Each toggle is checked against its value before the choice, so the test holds whichever way
  // the setting started.
  const Boolean hidden = Settings::ViewHideNameSpaces;
  EXPECT_TRUE(MenuDispatch::Choose(ViewSettingsHideNameSpaces()));
  EXPECT_NE(Settings::ViewHideNameSpaces, hidden);
  const Boolean comments = Settings::ViewHideComments;
  EXPECT_TRUE(MenuDispatch::Choose(ViewSettingsHideComments()));
  EXPECT_NE(Settings::ViewHideComments, comments);
  // The open dialog for documents offers the documents' type.
  dialogs.Queue(DialogAnswer{});
  EXPECT_TRUE(MenuDispatch::Choose(FileOpen()));
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().fileTypes, "Arbolet Document");
  // Edit commands belong to windows and controls: nothing at the application level.
  EXPECT_FALSE(MenuDispatch::Choose(EditCopy()));
}

TEST_F(ShellTest, EnablingPassRunsBeforeAMenuShowsAndBeforeAShortcut) {
  // Disabled by hand, so that only the enabling pass can turn it back on.
  FileNew()->Disable();
  QMenu* file = app().MenuBar()->Lookup("UntitledMenu16")->QtMenu();
  ASSERT_NE(file, nullptr);
  // The signal the menu emits just before it opens is what triggers the enabling pass.
  emit file->aboutToShow();
  EXPECT_TRUE(FileNew()->Enabled());
  EXPECT_TRUE(MenuQuit()->Enabled());
  // Items that only windows serve stay disabled, and so does the Mac-only folder command.
  EXPECT_FALSE(FileSave()->Enabled());
  EXPECT_FALSE(EditCopy()->Enabled());
  EXPECT_FALSE(MenuFolderCreator()->Enabled());
  EXPECT_FALSE(FileClose()->Enabled());
  // The templates stay hidden once the application has opened; the separators of empty
  // lists too.
  app().OpenMenuVises();
  emit file->aboutToShow();
  // The Windows list's template at index 0 is hidden.
  EXPECT_FALSE(WindowsMenu(0)->Visible());
  // The separator above the holder list is hidden while that list is empty.
  EXPECT_FALSE(ctagsep()->Visible());

  FileNew()->Disable();
  // Ctrl+N, mapped from the table's Cmd+N. The shortcut path runs the enabling pass before
  // dispatch, so the item disabled just above is enabled again and its handler runs.
  EXPECT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_N, Qt::ControlModifier));
  EXPECT_TRUE(FileNew()->Enabled());
  EXPECT_TRUE(Called("NewDoc"));
}

TEST_F(ShellTest, FileTypesAreRegisteredInOrder) {
  // Emptied first so that only the types registered by the initialiser are counted, in their
  // order.
  FileTypeRegistry::Clear();
  AppStartup::_InitFileTypes();
  const std::vector<Ref<FileType>> types = FileTypeRegistry::All();
  ASSERT_EQ(types.size(), 6u);
  // Name, extensions separated by semicolons, type code and creator code, in the order of
  // registration.
  const char* const expected[][4] = {
      {"pref", ".prf", "pref", "Vmko"},
      {"Arbolet Document", ".xml;.dtd;.xsl;.plist;.wap;.xhtm;.xhtml;.msxml;.msxsl;.txt;.text;.svg", "TEXT",
       "Vmko"},
      {"Arbolet Holder", ".ctg", "ctag", "Vmko"},
      {"text",
       ".asc;.ascii;.text;.txt;.ini;.xml;.html;.rtf;.htm;.xsl;.dtd;.wap;.plist;.bas;.xhtm;.xhtml;.isp;"
       ".msxml;.msxsl",
       "TEXT", "????"},
      {"any", ".*;", "????", "????"},
      {"Applications", ".app;.appl;.exe;.application", "APPL", "????"},
  };
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i]->Name, expected[i][0]);
    EXPECT_EQ(types[i]->Extensions, expected[i][1]);
    EXPECT_EQ(types[i]->MacType, expected[i][2]);
    EXPECT_EQ(types[i]->MacCreator, expected[i][3]);
  }
  // A document's extension takes the program's own codes, not plain text's.
  EXPECT_EQ(FileTypeRegistry::ForFileName("a.xhtml")->MacCreator, "Vmko");
  // .html appears only in the text type's list.
  EXPECT_EQ(FileTypeRegistry::ForFileName("a.html")->Name, "text");
}

TEST_F(ShellTest, StartUpRunsItsStepsInOrder) {
  std::vector<String> steps;
  // Start-up calls this hook with the name of each step as it runs, and the steps are collected
  // here in order.
  EditorApp::StartupStep = [&](const char* step) { steps.push_back(step); };
  AppStartup::_Startup([] { return Ref<EditorApp>(&apptest::TheMain()); });
  // The application made by the factory becomes the one App returns.
  EXPECT_EQ(App(), &app());
  // The shared bar is installed both in the application and in the dispatcher.
  EXPECT_EQ(app().MenuBar().Get(), Menu::Instance().Get());
  EXPECT_EQ(MenuDispatch::CurrentMenuBar().Get(), Menu::Instance().Get());
  EXPECT_NE(FileTypeRegistry::Find("Applications"), nullptr);

  // Marks the application as not yet opened, so the next Open event runs the whole opening
  // sequence again.
  app().ForgetOpened();
  app().Event_Open();
  // The first three steps come from _Startup; the rest come from the Open event and end with the
  // untitled document.
  const std::vector<String> expected = {"_InitFileTypes",
                                        "_NewAppInstance",
                                        "_ApplicationAddMenuHandlers",
                                        "MessageWindowLog",
                                        "ShippedData",
                                        "BuildDefaultEncodings",
                                        "CreateTheXmlTables",
                                        "OpenMenuVises",
                                        "InitXMLPrefs",
                                        "ReadPrefFile",
                                        "InitXMLCMM",
                                        "BuildDTDMatching",
                                        "BuildISOEntities",
                                        "BuildCustomTagFiles",
                                        "BuildRecentFiles",
                                        "StartUp",
                                        "ReOpenCTags",
                                        "ValidationService",
                                        "WinBar",
                                        "WinPropertyViewer",
                                        "NewDoc"};
  EXPECT_EQ(steps, expected);
  // A new user's start-up preference is to do nothing; start-up still ends with an
  // untitled document, since none is open.
  EXPECT_TRUE(Called("NewDoc"));
  // The preferences were read, and the entity and DTD folders are set.
  EXPECT_TRUE(EditorApp::PrefsRead);
  EXPECT_NE(EditorApp::EntitiesFolder, nullptr);
  EXPECT_NE(DtdResolver::DTDFolder(), nullptr);

  // The second Open event does only the last part.
  steps.clear();
  // Without ForgetOpened, an already opened application skips the opening steps and only ends
  // start-up.
  app().Event_Open();
  EXPECT_EQ(steps, std::vector<String>{"NewDoc"});

  // A constructor that yields nothing stops start-up before the handlers are bound.
  steps.clear();
  // A factory that returns null makes start-up throw right after the instance step, so
  // _ApplicationAddMenuHandlers never appears among the steps.
  EXPECT_THROW(AppStartup::_Startup([] { return Ref<EditorApp>(); }), NilObjectException);
  EXPECT_EQ(steps, (std::vector<String>{"_InitFileTypes", "_NewAppInstance"}));
}

TEST_F(ShellTest, StartUpThatEndsWithoutADocumentKeepsTheQuitTimer) {
  Ref<Timer> made;
  // The hook records the timer it makes; the test then finds that same timer in lol.
  AppWindowsHost::MakeQuitTimer = [&] { return made = New<Timer>(); };
  // Cleared first, so a non-null value afterwards shows that this start-up stored a timer.
  app().lol = nullptr;
  app().ForgetOpened();
  app().Event_Open();
  // Removed at once, so later start-ups make their timers the usual way.
  AppWindowsHost::MakeQuitTimer = nullptr;
  EXPECT_TRUE(Called("NewDoc"));
  ASSERT_TRUE(made);
  EXPECT_EQ(app().lol, made);
  // Cleared, so the timer does not remain held by the shared application for later tests.
  app().lol = nullptr;
}

TEST_F(ShellTest, StartUpEndsWithAnUntitledDocumentWhateverThePreferenceSays) {
  // Nothing, the open dialog (cancelled), a new file: the untitled document comes from the
  // preference or, when none is open after it, from the end of start-up.
  for (const Integer onStartUp : {0, 1, 2}) {
    // The directory must exist before the preference file can be written into it.
    std::filesystem::create_directories(ConfigDir());
    // A preference file holding only the start-up choice, for example <onstartup>1</onstartup>.
    apptest::WriteBytes(PrefPath(), "<onstartup>" + std::to_string(onStartUp) + "</onstartup>");
    // Cleared on each pass, so each check sees only that pass's requests.
    windows.calls.clear();
    // Choice 1 shows the open dialog, so a cancel is queued for it; with no file chosen, the
    // document comes from the end of start-up.
    if (onStartUp == 1) dialogs.Queue(DialogAnswer::Cancel());
    app().ForgetOpened();
    app().Event_Open();
    EXPECT_TRUE(Called("NewDoc")) << onStartUp;
  }
}

TEST_F(ShellTest, DamagedPreferenceFileStillLetsTheProgramStart) {
  std::filesystem::create_directories(ConfigDir());
  // The last element is never closed, so the file cannot be read as well-formed.
  apptest::WriteBytes(PrefPath(), "<prefs><textsize>12</textsize><unclosed>");
  dialogs.Queue(DialogAnswer{});  // the question about the damaged file: declined
  app().ForgetOpened();
  app().Event_Open();
  // After the damaged file is declined, the preferences are treated as new, and start-up still
  // ends with a document.
  EXPECT_TRUE(PreferenceStore::PrefsIsNew);
  EXPECT_TRUE(EditorApp::PrefsRead);
  EXPECT_TRUE(Called("NewDoc"));
  MenuDispatch::UpdateMenus();
  // The enabling pass still works after a start-up with a damaged preference file.
  EXPECT_TRUE(FileNew()->Enabled());
}

TEST_F(ShellTest, DTDMatchTableComesBackFromThePreferences) {
  app().ForgetOpened();
  // Opened first, so the preferences are loaded before they are written below.
  app().Event_Open();
  // Two parallel arrays: the identifier at index i is matched to the file at the same index.
  DtdResolver::SetMatches({{"-//Example//DTD Note//EN"}, {"/tmp/note.dtd"}});
  EditorApp::WritePrefs();
  // Emptied in memory, which the zero count confirms, so any entry seen later must have been read
  // back from the preference file.
  DtdResolver::Reset();
  EXPECT_EQ(DtdResolver::Matches()->identifiers.Count(), 0);

  app().ForgetOpened();
  // The second full opening reads the preference file and restores the one pair.
  app().Event_Open();
  const auto table = DtdResolver::Matches();
  ASSERT_EQ(table->identifiers.Count(), 1);
  EXPECT_EQ(table->identifiers[0], "-//Example//DTD Note//EN");
  EXPECT_EQ(table->files[0], "/tmp/note.dtd");
}

}  // namespace

namespace {

TEST_F(ShellTest, FilesOfASecondStartOpenFromTheEventLoop) {
  // Files handed over while the program starts wait for start-up; here it has started.
  if (!app().Opened()) app().Event_Open();
  windows.calls.clear();
  apptest::WriteBytes(DesktopDir() / "handed.xml", "<a/>");
  Ref<AppleEvent> event = New<AppleEvent>();
  // An open-documents event carrying one file; the file is written first so that it exists.
  event->EventClass = "aevt";
  event->EventID = "odoc";
  event->FileParam = New<FileRef>((DesktopDir() / "handed.xml").string());
  // The event socket's handler passes it on; it is answered at once, and the file opens
  // once the event loop runs again.
  ValidationEvents::OtherEvents = AppStartup::HandleHandOverEvent;
  EXPECT_TRUE(ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID));
  // The event is replied to before the file is opened.
  EXPECT_TRUE(event->ReplySet);  // the sender takes only a replied event as taken
  // Removed before the event loop runs, which shows that the deferred open does not need the hook
  // to stay installed.
  ValidationEvents::OtherEvents = nullptr;
  // Nothing opened yet: the open waits for the event loop.
  EXPECT_TRUE(windows.calls.empty());
  // Up to 20 turns of at most 5 ms each, stopping as soon as the host records a request.
  for (int i = 0; i < 20 && windows.calls.empty(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(Called("open " + event->FileParam->NativePath()));

  event->EventID = "zzzz";
  // An event ID that is not handled returns false.
  EXPECT_FALSE(AppStartup::HandleHandOverEvent(event));
}

}  // namespace

namespace {

// A document-like window that serves both items of the shared shortcut Ctrl+Shift+A.
class BothItemsWindow : public Window {
 public:
  // A document window, which puts it in the Windows list, 200 by 100.
  BothItemsWindow() : Window(kFrameDocument, 200, 100) {
    // The comma operator records the choice and then returns true, so the item counts as handled.
    AddMenuHandler("EditDeselect",
                   std::function<bool()>([this] { return chosen.push_back("EditDeselect"), true; }));
    AddMenuHandler("ViewSettingsAttributes", std::function<bool()>([this] {
                     return chosen.push_back("ViewSettingsAttributes"), true;
                   }));
  }
  // Enables View Settings as well as Inline Attributes; Deselect is turned off afterwards when the
  // flag asks for it, overriding the enable above it.
  void EnableMenuItems() override {
    EditDeselect()->Enable();
    ToolsViewSettings()->Enable();
    ViewSettingsAttributes()->Enable();
    if (deselectOff) EditDeselect()->Disable();
  }
  std::vector<String> chosen;
  // When set, the window's enabling pass leaves Deselect disabled.
  bool deselectOff = false;
};

TEST_F(ShellTest, SharedShortcutGoesToTheItemOfTheEarlierMenu) {
  // The window must be shown to be the one whose handlers and enabling pass serve the shortcut.
  Ref<BothItemsWindow> w = NewWindow<BothItemsWindow>();
  w->Show();
  // Ctrl+Shift+A, the key that Cmd+Shift+A becomes for both Deselect and Inline Attributes in the
  // table.
  const int shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;
  ASSERT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_A, shiftCtrl));
  // Both items are enabled; Edit comes before Tools on the bar, so Deselect takes the key.
  EXPECT_EQ(w->chosen, std::vector<String>{"EditDeselect"});
  // While Deselect cannot be used, the key goes to Inline Attributes.
  w->deselectOff = true;
  // The enabling pass runs before the key is matched, so Deselect is disabled by then and the key
  // passes to the next item with that shortcut.
  ASSERT_TRUE(MenuDispatch::HandleShortcut(Qt::Key_A, shiftCtrl));
  EXPECT_EQ(w->chosen.back(), "ViewSettingsAttributes");
  // Closed so that later tests start with no window of this test open.
  w->Close();
}

}  // namespace

namespace {

TEST_F(ShellTest, CloseAndCloseAllLeaveFloatingWindowsOpen) {
  // A floating palette, then two document windows; the one shown last is the front window.
  Ref<Window> palette = NewWindow<Window>(Window::kFrameFloating, 100, 50);
  palette->Show();
  Ref<Window> back = NewWindow<Window>(Window::kFrameDocument, 100, 50);
  back->Show();
  Ref<Window> front = NewWindow<Window>(Window::kFrameDocument, 100, 50);
  front->Show();
  MenuDispatch::UpdateMenus();
  // With document windows open, the pass enables both close commands.
  EXPECT_TRUE(FileClose()->Enabled());
  EXPECT_TRUE(FileCloseAll()->Enabled());
  // The Windows list holds the two document windows, the first checked.
  ASSERT_NE(WindowsMenu(2), nullptr);
  EXPECT_EQ(WindowsMenu(3), nullptr);
  // The first entry is checked, which the test's comment gives as the front window.
  EXPECT_TRUE(WindowsMenu(1)->Checked());
  // With entries in the list, the separator above it is shown.
  EXPECT_TRUE(windowsep()->Visible());

  // Close acts only on the front document window.
  ASSERT_TRUE(MenuDispatch::Choose(FileClose()));
  EXPECT_TRUE(front->IsClosed());
  EXPECT_FALSE(back->IsClosed());
  // Close All closes the remaining document window but leaves the floating palette open.
  ASSERT_TRUE(MenuDispatch::Choose(FileCloseAll()));
  EXPECT_TRUE(back->IsClosed());
  EXPECT_FALSE(palette->IsClosed());
  MenuDispatch::UpdateMenus();
  // With no document window left, Close is disabled and the separator above the empty list is
  // hidden again.
  EXPECT_FALSE(FileClose()->Enabled());
  EXPECT_FALSE(windowsep()->Visible());
  // The palette was left open by Close All, so it is closed here.
  palette->Close();
}

}  // namespace
