/*
 * Tests the document window's menu layer and a few window services. `MenuStates` is checked as a
 * pure function from a `MenuState` value to a list of (item name, enabled/checked) pairs;
 * `PropertyEditorChoice` and `SelCountText` are checked the same way. Command names are dispatched
 * by `HandleMenuAction` on a live window, with dialogs answered by a `ScriptedDialogs` queue.
 * Other tests cover a `WindowRelay` that goes quiet after its window closes, the hidden debug
 * controls, and Touch. The `Settings` values are global, so each test sets the ones its
 * expectations depend on.
 */
#include <sys/stat.h>

#include "DocumentTestSupport.h"
#include "services/Menu.h"
#include "platform/gui/MenuDispatch.h"
#include "text/Files.h"

namespace doctest {

namespace {

using State = DocumentWindow::MenuState;

// Builds a tree-view state with `selected` of `rows` rows selected; `rootHasChildren` follows from
// `rows > 0`, so `Tree(0, 0)` models an empty list.
State Tree(Integer selected, Integer rows) {
  State s;
  s.tree = true;
  s.selCount = selected;
  s.rowCount = rows;
  s.rootHasChildren = rows > 0;
  return s;
}

// Builds a source-view state in which only `hasText` varies.
State Source(Boolean hasText) {
  State s;
  s.source = true;
  s.sourceHasText = hasText;
  return s;
}

// Takes `s` by value, so a base state such as `element` stays unchanged while cases derive
// variants from it.
State With(State s, const std::function<void(State&)>& change) {
  change(s);
  return s;
}

}  // namespace

// (view, selection, document) against each item's enabled state and check mark.
TEST_F(DocumentTest, TheEnablingPassFollowsViewSelectionAndDocument) {
  struct Expect {
    const char* item;
    bool enabled;
    bool checked;
  };
  // Each case checks only the items it lists; items it doesn't list go unchecked for that state.
  struct Case {
    const char* what;
    State state;
    std::vector<Expect> expect;
  };
  // Set before the table because the check marks of the view-settings items read these: with
  // `TreeViewText` on, `ViewSettingsText` is checked in the tree view, and stays checked but
  // disabled in the source view.
  Settings::TreeViewText = true;
  Settings::TreeViewAttributes = false;
  // One of three rows is selected, and it is an element with children; the childless case below
  // flips only `elementHasChildren`.
  const State element = With(Tree(1, 3), [](State& s) {
    s.elementSelected = true;
    s.elementHasChildren = true;
  });
  const Case cases[] = {
      {"tree, nothing selected",
       Tree(0, 3),
       {{"EditPaste", true, false},
        {"EditCopy", false, false},
        {"EditCut", false, false},
        {"EditClear", false, false},
        {"EditDeselect", false, false},
        {"EditSelectAll", true, false},
        {"ToolsViewRender", false, false},
        {"ToolsExpandAll", true, false},
        {"ToolsExpandTag", false, false},
        {"ToolsSort", false, false},
        {"ViewSettingsText", true, true},
        {"ViewSettingsAttributes", true, false},
        {"WindowsTogglePropertyEditor", true, false},
        {"MenuComplexity", true, false},
        {"EditGoToLine", false, false},
        {"EditGoToByte", false, false},
        {"ToolsCleanXML", false, false},
        {"ToolsValidateWithoutDTD", true, false},
        {"ToolsVerify", true, false},
        {"FileSave", false, false},
        {"FileSaveAs", true, false},
        {"ToolsViewMode", true, false},
        {"EditFind", true, false}}},
      {"tree, one element with children",
       element,
       {{"ToolsExpandTag", true, false},
        {"ToolsExpandAll", true, false},
        {"ToolsViewRender", true, false},
        {"ToolsSort", true, false},
        {"EditScrollToSelection", true, false},
        {"EditCopy", true, false},
        {"EditSelectAll", true, false}}},
      {"tree, a childless element",
       With(element, [](State& s) { s.elementHasChildren = false; }),
       {{"ToolsExpandTag", false, false}, {"ToolsExpandAll", false, false}}},
      {"tree, every row selected",
       Tree(3, 3),
       {{"EditSelectAll", false, false}, {"ToolsExpandAll", false, false}}},
      {"tree, empty list",
       Tree(0, 0),
       {{"EditSelectAll", false, false}, {"ToolsValidateWithoutDTD", false, false}}},
      {"tree, undo within the snapshots",
       With(Tree(0, 1),
            [](State& s) {
              // With these three indices the expected result is Undo enabled and Redo disabled.
              s.nextUndo = 0;
              s.nextRedo = 2;
              s.lastUndo = 1;
            }),
       {{"EditUndo", true, false}, {"EditRedo", false, false}}},
      {"source view with text",
       Source(true),
       {{"EditGoToLine", true, false},
        {"EditGoToByte", true, false},
        {"ToolsCleanXML", true, false},
        {"ToolsDuplicate", true, false},
        {"EditPaste", false, false},
        {"EditUndo", false, false},
        {"ToolsExpandAll", true, false},
        {"ToolsExpandTag", false, false},
        {"ViewSettingsText", false, true},
        {"WindowsTogglePropertyEditor", false, false},
        {"EditFindAgain", false, false}}},
      {"source view, empty, a find window open",
       With(Source(false), [](State& s) { s.findWindowOpen = true; }),
       {{"ToolsCleanXML", false, false},
        {"ToolsValidateWithoutDTD", false, false},
        {"EditFindAgain", true, false}}},
      {"untitled and modified",
       With(Tree(0, 1), [](State& s) { s.altered = true; }),
       {{"FileSave", true, false},
        {"FileRevert", false, false},
        {"FileTouch", false, false},
        {"FileGetInfo", false, false},
        {"ToolsShowInBrowser", false, false},
        {"FileShowFileInFinder", false, false},
        {"FileReload", false, false},
        {"ToolsSetFileType", false, false}}},
      {"a saved file",
       With(Tree(0, 1),
            [](State& s) {
              // A file on disk, unaltered: Touch, Get Info and the browser/Finder items turn on,
              // while Revert and Reload stay off.
              s.hasFile = true;
              s.fileExists = true;
            }),
       {{"FileTouch", true, false},
        {"FileRevert", false, false},
        {"FileGetInfo", true, false},
        {"ToolsShowInBrowser", true, false},
        {"FileShowFileInFinder", true, false},
        {"FileReload", false, false},
        {"ToolsSetFileType", false, false}}},
      {"a modified file deleted on disk, newer on disk",
       With(Tree(0, 1),
            [](State& s) {
              // `fileExists` is left false here, so Show in Finder and Touch go off, while
              // `altered` plus `fileNewer` enable Revert and Reload.
              s.hasFile = true;
              s.altered = true;
              s.fileNewer = true;
            }),
       {{"FileShowFileInFinder", false, false},
        {"FileRevert", true, false},
        {"FileTouch", false, false},
        {"FileReload", true, false}}},
      {"no DOCTYPE keeps the check marks",
       With(Tree(1, 2),
            [](State& s) {
              // Without `hasDocType` the validation items are disabled, yet their check marks
              // still follow these two flags.
              s.validateChange = true;
              s.validateMouseOver = true;
            }),
       {{"ToolsValidateAfterChange", false, true},
        {"ToolsValidateUnderMouse", false, true},
        {"ToolsValidateSelection", false, false},
        {"MenuEditDocDTD", false, false}}},
      {"a DOCTYPE",
       With(Tree(1, 2), [](State& s) { s.hasDocType = true; }),
       {{"ToolsValidateAfterChange", true, false},
        {"ToolsValidateUnderMouse", true, false},
        {"ToolsValidateSelection", true, false},
        {"MenuEditDocDTD", true, false}}},
      {"names without an item stay off",
       Source(true),
       {{"EntitiesMapToNumeric", false, false},
        {"EntitiesMapToEntity", false, false},
        {"EntitiesMapToNative", false, false},
        {"ToolsOpenWithBBEdit", false, false}}},
  };
  // Each name is found by linear search over the returned pairs; the `ASSERT_NE` ends the test
  // before `it` could be dereferenced at `end()`.
  for (const Case& c : cases) {
    const auto states = DocumentWindow::MenuStates(c.state);
    for (const Expect& e : c.expect) {
      const auto it =
          std::find_if(states.begin(), states.end(), [&](const auto& p) { return p.first == e.item; });
      ASSERT_NE(it, states.end()) << e.item;
      EXPECT_EQ(it->second.enabled, e.enabled) << c.what << ": " << e.item;
      EXPECT_EQ(it->second.checked, e.checked) << c.what << ": " << e.item;
    }
  }
}

TEST_F(DocumentTest, EveryCommandIsReachedByItsItemName) {
  Ref<DocumentWindow> w = DocumentWindow::NewDocument();
  // Every bound command name must reach a handler on a fresh window.
  for (const String& name : DocumentWindow::CommandNames()) EXPECT_TRUE(w->HasMenuHandler(name)) << name;
  // Every item the window decides is an item of the menu bar or a name it binds.
  const Ref<Menu> bar = Menu::Instance();
  const auto& names = DocumentWindow::CommandNames();
  // The default state still lists every item, so each one must be found on the menu bar, in the
  // bound names or among the window's handlers.
  for (const auto& [name, state] : DocumentWindow::MenuStates(State())) {
    const bool bound = std::find(names.begin(), names.end(), name) != names.end();
    EXPECT_TRUE(bar->Lookup(name) || bound || w->HasMenuHandler(name)) << name;
  }

  // Toggled twice so the global setting ends as it began for later tests.
  const Boolean text = Settings::TreeViewText;
  EXPECT_TRUE(w->HandleMenuAction("ViewSettingsText"));
  EXPECT_EQ(Settings::TreeViewText, !text);
  EXPECT_TRUE(w->HandleMenuAction("ViewSettingsText"));
  EXPECT_EQ(Settings::TreeViewText, text);

  // Go To Line does nothing in the tree view; in the source view it selects line n.
  ScriptedDialogs dialogs;
  // In the tree view this queued answer is never consumed, which is how `requests.empty()` shows
  // that no dialog was asked.
  dialogs.Queue({false, 0, "2"});
  EXPECT_TRUE(w->HandleMenuAction("EditGoToLine"));
  EXPECT_TRUE(dialogs.requests.empty());
  w->FlipMode();
  ASSERT_TRUE(w->ModeIsSource);
  w->sourceField->SetText("<a>\r\n  <é/>→\r\n</a>");
  EXPECT_TRUE(w->HandleMenuAction("EditGoToLine"));
  EXPECT_EQ(w->sourceField->SelText(), "  <é/>→");
  // A cancelled dialog leaves the previous selection in place.
  dialogs.Queue(DialogAnswer::Cancel());
  EXPECT_TRUE(w->HandleMenuAction("EditGoToLine"));
  EXPECT_EQ(w->sourceField->SelText(), "  <é/>→");
  // Counting from 1 in `"<a>\r  <é/>…"`: `<`=1, `a`=2, `>`=3, CR=4, space=5, space=6, `<`=7, so
  // byte 7 selects the single `"<"`.
  dialogs.Queue({false, 0, "7"});
  EXPECT_TRUE(w->HandleMenuAction("EditGoToByte"));
  EXPECT_EQ(w->sourceField->SelText(), "<");

  // The entity mappings work on the selection.
  EXPECT_TRUE(w->HandleMenuAction("EntitiesMapToNumeric"));
  // Only the selected `"<"` becomes `"&#x3C;"`; the rest of the text, including `é` and `→`, is
  // left as it was.
  EXPECT_EQ(w->sourceField->Text(), "<a>\r  &#x3C;é/>→\r</a>");
  // Covers the six characters of `"&#x3C;"` starting at offset 6, which the native mapping turns
  // back into `"<"`.
  w->sourceField->ChangeSelection(6, 6);
  EXPECT_TRUE(w->HandleMenuAction("EntitiesMapToNative"));
  EXPECT_EQ(w->sourceField->Text(), "<a>\r  <é/>→\r</a>");

  // The field holds its line ends as CR.
  // Clean re-indents the whole text; an ill-formed text is told and kept.
  Settings::SourceViewIndent = 2;
  Settings::SourceIndentIsTab = false;
  w->sourceField->SetText("<a><b>x</b></a>");
  EXPECT_TRUE(w->HandleMenuAction("ToolsCleanXML"));
  EXPECT_EQ(w->sourceField->Text(), "<a>\r  <b>x</b>\r</a>");
  // The unclosed `<b>` makes the text ill-formed: the text stays untouched and the message is the
  // last dialog request.
  w->sourceField->SetText("<a><b></a>");
  EXPECT_TRUE(w->HandleMenuAction("ToolsCleanXML"));
  EXPECT_EQ(w->sourceField->Text(), "<a><b></a>");
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().message,
            "The document is not a well-formed fragment and so can't be cleaned.");

  // `"<a><b></a>"` is 10 bytes on one line.
  w->UpdateLblTextSize();
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 10");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 1");
  w->sourceField->SetText("");
  w->UpdateLblTextSize();
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 0");

  // Clears the altered state so that `Close` can return true.
  w->SetAlteredFromFile(false);
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentTest, ThePropertyViewerIsGivenWhatTheSelectionAndClickAsk) {
  using Load = DocumentWindow::ViewerLoad;
  using Then = DocumentWindow::ViewerThen;
  // From the case names, `click` is -1 for no click, 0 for the name, 1 for attributes and 2 for
  // inline text.
  struct Case {
    const char* what;
    Integer selCount;
    bool text, element, singleIsElement;
    Integer click;
    bool shown;
    Load load;
    Then then;
  };
  // A `shown` node loads nothing again (`kNone`) but keeps its follow-up step; a mixed selection
  // of text and elements loads nothing.
  const Case cases[] = {
      {"nothing", 0, false, false, false, 0, false, Load::kNone, Then::kNothing},
      {"one text row", 1, true, false, false, 0, false, Load::kNode, Then::kNothing},
      {"one comment row, attribute click", 1, true, false, false, 1, false, Load::kNode, Then::kNothing},
      {"element, inline text", 1, false, true, true, 2, false, Load::kFirstText, Then::kNothing},
      {"element, attributes", 1, false, true, true, 1, false, Load::kNode, Then::kSelectAttributes},
      {"element shown, attributes", 1, false, true, true, 1, true, Load::kNone, Then::kSelectAttributes},
      {"element, name", 1, false, true, true, 0, false, Load::kNode, Then::kFocusViewer},
      {"element shown, name", 1, false, true, true, 0, true, Load::kNone, Then::kFocusViewer},
      {"element, no click", 1, false, true, true, -1, false, Load::kNode, Then::kFocusTree},
      {"several elements", 3, false, true, false, 0, false, Load::kMulti, Then::kNothing},
      {"several texts", 2, true, false, false, 1, false, Load::kMulti, Then::kNothing},
      {"mixed", 2, true, true, false, 0, false, Load::kNone, Then::kNothing},
  };
  for (const Case& c : cases) {
    const auto choice = DocumentWindow::PropertyEditorChoice(c.selCount, c.text, c.element, c.singleIsElement,
                                                             c.click, c.shown);
    EXPECT_EQ(choice.load, c.load) << c.what;
    EXPECT_EQ(choice.then, c.then) << c.what;
  }
  // With nothing counted the label text is empty rather than "0 / 0".
  EXPECT_EQ(DocumentWindow::SelCountText(0, 0), "");
  EXPECT_EQ(DocumentWindow::SelCountText(2, 7), "SelCount: 2 / 7");
}

TEST_F(DocumentTest, RelaysReachTheOpenWindowAndAreDroppedOnceItCloses) {
  Ref<DocumentWindow> w = DocumentWindow::NewDocument();
  const Ref<WindowRelay> relay = w->WindowRelay1;
  // A message with the `"New Name: "` prefix stores the rest as `LastChangedEleName`, and
  // `GetObj("window")` gives back the window itself.
  relay->MsgString("New Name: para");
  EXPECT_EQ(w->LastChangedEleName, "para");
  EXPECT_EQ(relay->GetObj("window").Get(), static_cast<RefObject*>(w.Get()));
  w->SetAlteredFromFile(false);
  EXPECT_TRUE(w->Close());
  // After `Close`, the relay drops both messages: the name stays `"para"`, `Alter` leaves the
  // document unmodified, and `GetObj` returns null.
  relay->MsgString("New Name: gone");
  relay->Alter();
  EXPECT_EQ(w->LastChangedEleName, "para");
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_EQ(relay->GetObj("window"), nullptr);
}

TEST_F(DocumentTest, DebugControlsStayHiddenOutsideDebugModeAndReportAConsistentTree) {
  Write("d.xml", "<a><b/>text</a>");
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(File("d.xml"));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->cbDebug->Visible());
  EXPECT_FALSE(w->pbDebug->Visible());
  // This fixed report is the answer for a tree read from a well-formed file.
  EXPECT_EQ(w->DebugReport(), "All internal Arbolet data structures appear to be in perfect shape!");
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentTest, TouchSetsTheFilesTimeAndCountsAsAChange) {
  Write("t.xml", "<a/>");
  Ref<DocumentWindow> w = DocumentWindow::OpenDocument(File("t.xml"));
  ASSERT_TRUE(w);
  // The modification time is set back to 1000000 seconds after the epoch.
  struct utimbuf old {
    1000000, 1000000
  };
  ::utime(Path("t.xml").c_str(), &old);
  // The stamp is recorded as read, so the older time does not count as a change on disk before the
  // Touch.
  w->Doc().SetStampRead(w->Doc().File()->FileStamp());
  // Afterwards the file's time is newer, the document counts as modified, and `ChangedOnDisk`
  // stays false because the window's own stamp follows the new time.
  EXPECT_TRUE(w->HandleMenuAction("FileTouch"));
  struct stat st {};
  ::stat(Path("t.xml").c_str(), &st);
  EXPECT_GT(st.st_mtime, 1000000);
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_FALSE(w->Doc().ChangedOnDisk());
  w->SetAlteredFromFile(false);
  EXPECT_TRUE(w->Close());
}

}  // namespace doctest
