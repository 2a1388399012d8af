// The tool bar: enabling per front document, tips and progress, insert position, the
// update reply, and the programs it runs on documents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <filesystem>
#include <fstream>

#include "widgets/CommonTestSupport.h"
#include "GuiTestSupport.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/Shell.h"
#include "widgets/MenuTreeItem.h"
#include "widgets/WindowPlacement.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/DocumentCommands.h"
#include "ui/toolbar/ScriptsHandler.h"
#include "ui/toolbar/UpdateReply.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/toolbar/BrowserOpenerWindow.h"

#ifndef ARBOLET_BUILD_DIR
// Screenshots fall back to a "screenshots" folder under the working directory when the build gives
// no ARBOLET_BUILD_DIR.
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

// A document window as the bar sees it.
class FakeDoc : public Window, public ToolBarDocument {
 public:
  // Each flag answers one of the bar's queries; src picks source mode, and ModeIsXML is always its
  // opposite.
  bool src = false, sel = false, text = false, children = false, map = false;
  Ref<FileRef> file;
  std::vector<ToolCommand> ran;
  Boolean ModeIsSource() const override { return src; }
  Boolean ModeIsXML() const override { return !src; }
  Boolean IsAnySelected() const override { return sel; }
  Ref<FileRef> File() const override { return file; }
  Boolean SourceTextExists() const override { return text; }
  Boolean RootHasChildren() const override { return children; }
  Boolean MapTyping() const override { return map; }
  void SetMapTyping(Boolean on) override { map = on; }
  // What the save before a preview answers; each call is counted.
  bool saves = true;
  int saveCalls = 0;
  // The comma operator counts the call first and then returns the scripted answer.
  Boolean NiceSave() override { return ++saveCalls, saves; }
  void RunToolCommand(ToolCommand c) override { ran.push_back(c); }
};

class ToolBarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::FreshPrefs();
    // The bar finds the front document through this hook; tests pick it by setting front_, with
    // nullptr meaning no document. The previous hook is restored in TearDown.
    previous_ = ToolBarWindow::SetFrontFinder([this]() -> Ref<Window> { return front_; });
    bar_ = NewWindow<ToolBarWindow>();
  }
  void TearDown() override {
    bar_->CloseWindow(true);
    ToolBarWindow::SetFrontFinder(previous_);
    // The comments setting is global, and one case sets it, so it is reset after each test.
    Settings::ViewHideComments = false;
  }
  Ref<FakeDoc> Doc() {
    Ref<FakeDoc> d = New<FakeDoc>();
    front_ = d;
    return d;
  }
  Ref<ToolBarWindow> bar_;
  Ref<Window> front_;
  ToolBarWindow::FrontFinder previous_;
};

TEST_F(ToolBarWindowTest, ButtonsFollowTheFrontDocument) {
  struct Case {
    const char* what;
    bool doc, src, sel, text, hideComments;
    // newElement newComment newText viewObj viewText tick clean quickMap render delete selCount
    std::array<bool, 11> want;
  };
  // The columns follow the order in the comment above. For example, "source, empty" leaves Check
  // and Clean off because there is no text, and hidden comments turn off New Comment only in the
  // tree view. The selection count shows only in the tree view.
  const Case cases[] = {
      {"no document", false, false, false, false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"tree, nothing selected", true, false, false, false, false, {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1}},
      {"tree, selected", true, false, true, false, false, {1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1}},
      {"source, empty", true, true, false, false, false, {1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0}},
      {"source, text", true, true, false, true, false, {1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0}},
      {"tree, comments hidden", true, false, false, false, true, {1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1}},
      {"source, comments hidden", true, true, false, true, true, {1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    front_ = nullptr;
    if (c.doc) {
      Ref<FakeDoc> d = Doc();
      d->src = c.src, d->sel = c.sel, d->text = c.text;
    }
    Settings::ViewHideComments = c.hideComments;
    // With nullptr the bar reads the front document from the finder hook.
    bar_->SetControlsEnabled(nullptr);
    const std::array<bool, 11> got = {
        bar_->pbNewElement->Enabled(), bar_->pbNewComment->Enabled(), bar_->pbNewText->Enabled(),
        bar_->pbViewObj->Enabled(),    bar_->pbViewText->Enabled(),   bar_->pbTick->Enabled(),
        bar_->pbClean->Enabled(),      bar_->pbQuickMap->Enabled(),   bar_->pbRenderView->Enabled(),
        bar_->pbDelete->Enabled(),     bar_->stXMLSelCount->Visible()};
    EXPECT_EQ(got, c.want);
    // Map Typing is offered only for a document in source mode.
    EXPECT_EQ(bar_->pbMapTyping->Enabled(), c.doc && c.src);
  }
}

TEST_F(ToolBarWindowTest, AWindowBehindTheFrontOneChangesNothing) {
  Ref<FakeDoc> front = Doc();
  bar_->SetControlsEnabled(front);
  ASSERT_TRUE(bar_->pbViewText->Enabled());
  Ref<FakeDoc> behind = New<FakeDoc>();
  behind->src = true;
  front->src = true;  // the bar would change if it listened
  // behind is not the front document, so the call is ignored even though front has changed too.
  bar_->SetControlsEnabled(behind);
  EXPECT_TRUE(bar_->pbViewText->Enabled());
  // Typing in the source view keeps the four text buttons in step.
  bar_->SetControlsEnabled(front);
  EXPECT_TRUE(bar_->pbDelete->Enabled());
  // The source-text flag turns Delete and Check off together without a new look at the document.
  bar_->SetEnableSourceTextExists(false);
  EXPECT_FALSE(bar_->pbDelete->Enabled());
  EXPECT_FALSE(bar_->pbTick->Enabled());
}

// A button's look follows its state at once, without the pointer passing over it.
TEST_F(ToolBarWindowTest, ButtonsShowTheirStateAtOnce) {
  bar_->Show();
  Ref<FakeDoc> d = Doc();
  d->src = true, d->text = true;
  bar_->SetControlsEnabled(d);
  QWidget* tick = bar_->pbTick->Widget();
  ASSERT_TRUE(bar_->pbTick->Enabled());
  const QImage enabled = tick->grab().toImage();
  bar_->SetEnableSourceTextExists(false);
  ASSERT_FALSE(bar_->pbTick->Enabled());
  const QImage disabled = tick->grab().toImage();
  // Grabbing the widget after each change shows the disabled look differs at once, and re-enabling
  // gives back the same image.
  EXPECT_NE(disabled, enabled);
  bar_->SetEnableSourceTextExists(true);
  EXPECT_EQ(tick->grab().toImage(), enabled);
}

TEST_F(ToolBarWindowTest, ButtonsRunTheirCommandOnTheFrontDocument) {
  Ref<FakeDoc> d = Doc();
  bar_->SetControlsEnabled(d);
  bar_->pbNewElement->Event_Action();
  bar_->pbTick->Event_Action();
  bar_->pbViewText->Event_Action();
  EXPECT_EQ(d->ran, (std::vector<ToolCommand>{ToolCommand::kNewElement, ToolCommand::kValidate,
                                              ToolCommand::kViewText}));
  front_ = nullptr;
  // The command is sent to whichever document is in front when the button acts.
  bar_->pbNewElement->Event_Action();  // nothing in front: nothing runs
  EXPECT_EQ(d->ran.size(), 3u);
}

TEST_F(ToolBarWindowTest, OptionClickOnTheCheckButtonTestsWellFormednessOnly) {
  Ref<FakeDoc> d = Doc();
  bar_->SetControlsEnabled(d);
  bar_->Show();
  QWidget* tick = bar_->pbTick->Widget();
  // Alt is pressed first, then no modifier: the Alt click sends kCheckWellFormed and the plain
  // click sends kValidate.
  for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers()}) {
    guitest::Mouse(tick, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, mods);
    guitest::Mouse(tick, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, mods);
  }
  EXPECT_EQ(d->ran, (std::vector<ToolCommand>{ToolCommand::kCheckWellFormed, ToolCommand::kValidate}));
}

TEST_F(ToolBarWindowTest, MapTypingFlipsTheFrontDocumentAndTheDefaultForNewOnes) {
  const Boolean saved = Settings::MainMapTyping;
  Settings::MainMapTyping = false;
  Ref<FakeDoc> d = Doc();
  d->src = true;
  bar_->SetControlsEnabled(d);
  // Each press flips the front document's typing map and the default for new documents together.
  // The default is restored at the end because it is global.
  bar_->pbMapTyping->Event_Action();
  EXPECT_TRUE(d->map);
  EXPECT_TRUE(Settings::MainMapTyping);
  bar_->pbMapTyping->Event_Action();
  EXPECT_FALSE(d->map);
  EXPECT_FALSE(Settings::MainMapTyping);
  Settings::MainMapTyping = saved;
}

TEST_F(ToolBarWindowTest, TipsAndSelectionLabels) {
  bar_->SetTipsString("first");
  EXPECT_EQ(bar_->stToolTips->Text(), "first");
  bar_->SetTipsString("");  // an empty text keeps the line
  EXPECT_EQ(bar_->stToolTips->Text(), "first");
  // A pending one-time message is shown instead of the next tip, then cleared.
  bar_->ParseObserver1->UpdateMsg = Tessel("Saving undo state...");
  bar_->SetTipsString("other");
  EXPECT_EQ(bar_->stToolTips->Text(), "Saving undo state...");
  EXPECT_FALSE(Exists(bar_->ParseObserver1->UpdateMsg));
  // Worked values: (0, 0, 1, 0) reads "Byte: 0, for 0" and "Line: 1, for 0", while (9, 3, 0, 2)
  // reads "Byte: 10, for 3" and "Line: 1, for 2".
  bar_->UpdateLblSel(0, 0, 1, 0);
  EXPECT_EQ(bar_->lblSelByte->Text(), "Byte: 0, for 0");
  EXPECT_EQ(bar_->lblSelLine->Text(), "Line: 1, for 0");
  bar_->UpdateLblSel(9, 3, 0, 2);
  EXPECT_EQ(bar_->lblSelByte->Text(), "Byte: 10, for 3");
  EXPECT_EQ(bar_->lblSelLine->Text(), "Line: 1, for 2");
  bar_->SetLblTextVis(true);
  // Showing the selection labels narrows the tips line to end 8 pixels left of the line label.
  EXPECT_EQ(bar_->stToolTips->Left() + bar_->stToolTips->Width(), bar_->lblSelLine->Left() - 8);
}

TEST_F(ToolBarWindowTest, ProgressShowsAndHides) {
  ParseObserver& sink = *bar_->ParseObserver1;
  sink.SendStartParse();
  sink.SendEndParse();  // a small parse never shows the bar
  EXPECT_FALSE(bar_->ProgressBar1->Visible());
  EXPECT_EQ(bar_->stToolTips->Text(), "");

  // With TicksPerUpdate 0, every progress call updates: 450 of 900 shows 50. A total of 0 shows 0,
  // and an empty message keeps the previous text.
  bar_->ParseObserver1->TicksPerUpdate = 0;
  sink.SendParseProgress(450, 900, Tessel());
  EXPECT_TRUE(bar_->ProgressBar1->Visible());
  EXPECT_EQ(bar_->ProgressBar1->Value(), 50);
  EXPECT_EQ(bar_->stToolTips->Text(), "Parsing XML...");
  sink.SendParseProgress(1, 0, Tessel("Validating with DTD..."));
  EXPECT_EQ(bar_->ProgressBar1->Value(), 0);
  EXPECT_EQ(bar_->stToolTips->Text(), "Validating with DTD...");
  sink.SendEndParse();
  EXPECT_FALSE(bar_->ProgressBar1->Visible());
  EXPECT_EQ(bar_->stToolTips->Text(), "");
  // Ending a parse hides the bar, clears the tips and leaves the end timer repeating.
  EXPECT_EQ(bar_->CallBackEndTimer->Mode(), Timer::kModeMultiple);
  // A render shows its one-time message for the whole run.
  bar_->ParseObserver1->UpdateMsg = Tessel("Cleaning XML...");
  // 3 of 4 shows 75, and the one-time message stays for every call of the run.
  sink.SendRenderProgress(1, 4, Tessel());
  sink.SendRenderProgress(3, 4, Tessel());
  EXPECT_EQ(bar_->stToolTips->Text(), "Cleaning XML...");
  EXPECT_EQ(bar_->ProgressBar1->Value(), 75);
  // The hiding timer fires once.
  bar_->CallBackEndTimer->onAction();
  EXPECT_FALSE(bar_->ProgressBar1->Visible());
  EXPECT_EQ(bar_->CallBackEndTimer->Mode(), Timer::kModeOff);
}

TEST_F(ToolBarWindowTest, ModifierHints) {
  // Both settings are global and are put back at the end. Control outranks shift, and option
  // outranks shift, so each case shows one hint.
  const Integer where = Settings::InsertWhere;
  const Boolean select = Settings::SelectInsertedElement;
  Settings::SelectInsertedElement = true;
  Settings::InsertWhere = 0;
  struct Case {
    bool control, option, shift;
    const char* want;
  } const cases[] = {
      {false, false, false, ""},
      {true, false, true,
       "Holding the control key temporarily reverses the 'select inserted element' setting. (Now is 'don't "
       "select')"},
      {false, true, true, "Holding the option key makes inserted element's names chosen upon adding."},
      {false, false, true,
       "Holding the shift key temporarily reverses the 'Insert before/after' setting. (Now is 'Insert "
       "Before/Start')"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolBarWindow::ModifierHint(c.control, c.option, c.shift), c.want);
  Settings::InsertWhere = 3;
  // InsertWhere 0 reads "Insert Before/Start" and 3 reads "Insert After/End".
  EXPECT_NE(ToolBarWindow::ModifierHint(false, false, true).find("'Insert After/End')"), String::npos);
  Settings::InsertWhere = where;
  Settings::SelectInsertedElement = select;
}

TEST_F(ToolBarWindowTest, InsertPositionPopupSetsTheSetting) {
  const Integer saved = Settings::InsertWhere;
  for (Integer where : {3, 2, 1, 0}) {
    Settings::InsertWhere = where;
    bar_->BuildInsertWhereChecks();
    ASSERT_TRUE(bar_->hcInsertWhere->MenuRoot);
    std::vector<Ref<MenuTreeItem>> items;
    bar_->hcInsertWhere->MenuRoot->ListProgeny(items);
    ASSERT_EQ(items.size(), 4u);
    // The one checked item is the one whose index equals InsertWhere.
    for (Integer i = 0; i < 4; ++i) EXPECT_EQ(items[i]->Checked, i == where) << where;
  }
  // Building the checks writes the corrected value back into the setting.
  Settings::InsertWhere = 9;  // out of range falls back to the first place
  bar_->BuildInsertWhereChecks();
  EXPECT_EQ(Settings::InsertWhere, 0);
  Settings::InsertWhere = saved;
}

TEST_F(ToolBarWindowTest, ButtonsLineUpInGroupsElevenPixelsApart) {
  // Inside a group, buttons are 28 pixels apart (5 to 33); a new group starts further on (33 to 68
  // is 35).
  const std::pair<Ref<Control>, Integer> want[] = {
      {bar_->pbViewText, 5},     {bar_->pbViewObj, 33},     {bar_->pbViewInBrowser, 68},
      {bar_->pbRenderView, 103}, {bar_->pbNewElement, 131}, {bar_->pbDelete, 355},
      {bar_->pbTick, 390},       {bar_->pbClean, 418},      {bar_->pbMapTyping, 453},
      {bar_->pbQuickMap, 481},   {bar_->pbBehavior, 516},   {bar_->hcInsertWhere, 544},
      {bar_->hcScriptRun, 579}};
  for (const auto& [control, left] : want) EXPECT_EQ(control->Left(), left) << control->Name();
  // The encoding popup is made hidden, never laid out, and its menu stays empty.
  EXPECT_FALSE(bar_->pbUTF->Visible());
  EXPECT_EQ(bar_->pbUTF->Left(), 622);
  ASSERT_TRUE(bar_->pbUTF->MenuRoot);
  EXPECT_FALSE(bar_->pbUTF->MenuRoot->HasItems());
}

TEST_F(ToolBarWindowTest, LeavingTheBarClearsTheTipsLine) {
  bar_->SetTipsString("Creates a new element.");
  Window& window = *bar_;  // as the desktop raises them
  window.Event_MouseEnter();
  // Entering starts the repeating key timer; leaving stops it and empties the tips line.
  EXPECT_EQ(bar_->KeyDownTimer->Mode(), Timer::kModeMultiple);
  window.Event_MouseExit();
  EXPECT_EQ(bar_->KeyDownTimer->Mode(), Timer::kModeOff);
  EXPECT_EQ(bar_->stToolTips->Text(), "");
}

TEST_F(ToolBarWindowTest, AChangedScreenSizeReplacesTheWindows) {
  Integer width = 1000;
  // The screen source reads width by reference, so changing width later acts as a change of
  // monitor.
  WindowPlacement::ScreenSource previous = WindowPlacement::SetScreenSource(
      [&] { return New<DisplayScreen>(0, 0, width, 700, 0, 0, width, 700); });
  const Boolean autoPlace = Settings::AutoRePosWindows;
  Settings::AutoRePosWindows = true;
  ScreenSizeHandler& handler = *bar_->ScreenSizeHandler1;
  EXPECT_EQ(handler.Mode(), Timer::kModeMultiple);  // it looks by itself, too
  // Check takes the current width at once; Event_Action is the timer's own path and picks up 640.
  handler.Check();
  EXPECT_EQ(handler.Width, 1000);
  EXPECT_EQ(bar_->Width(), 1000);  // the docked strip spans the screen
  width = 640;                     // the big monitor is gone
  handler.Event_Action();
  EXPECT_EQ(handler.Width, 640);
  EXPECT_EQ(bar_->Width(), 640);
  Settings::AutoRePosWindows = autoPlace;
  WindowPlacement::SetScreenSource(previous);
}

class BrowserListTest : public ToolBarWindowTest {
 protected:
  // The browser list lives in the bar's "view in browser" button itself.
  BrowserOpener& Bo() { return *bar_->pbViewInBrowser; }
  std::vector<String> Menu() {
    std::vector<String> texts;
    for (const Ref<MenuTreeItem>& item : Bo().MenuRoot->Items) texts.push_back(item->Text);
    return texts;
  }
  // Chooses the menu item of that index, as the popup reports it.
  void Choose(Integer index) {
    // The chosen index is set on the menu root before the event, as the popup does; -1 stands for
    // a dismissed menu.
    Bo().MenuRoot->SelectedItem = index;
    Bo().Event_MenuChosen(Bo().MenuRoot);
  }
  Ref<FileRef> DocFile() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "arbolet-preview.xml";
    // Writes a small document under a fixed name in the temp folder, so the file exists for the
    // opener.
    std::ofstream(path) << "<a/>";
    return New<FileRef>(path.string());
  }
  // Records each request as "open <path>" or "openwith <program> <path>".
  RecordingDesktopHost desktop;
};

TEST_F(BrowserListTest, TheStoredListReadsBackTrimmedAndTheMenuEndsWithTheEditItem) {
  // No setting: the desktop's default application alone.
  EXPECT_EQ(Bo().Paths, std::vector<String>{"xdg-open"});
  // The browsers are followed by a separator and the edit item.
  EXPECT_EQ(Menu(), (std::vector<String>{"xdg-open", "-", "Edit Browser List..."}));
  struct Case {
    const char* stored;
    std::vector<String> paths;
    std::vector<String> captions;
  } const cases[] = {
      {"\r /usr/bin/firefox \r\r\t/opt/b/firefox\r/usr/bin/chromium ",
       {"/usr/bin/firefox", "/opt/b/firefox", "/usr/bin/chromium"},
       {"firefox", "firefox", "chromium"}},
      {"/usr/bin/a\r/usr/bin/a", {"/usr/bin/a", "/usr/bin/a"}, {"/usr/bin/a", "/usr/bin/a"}},
      {" \r \r", {}, {}},  // not empty, so no default entry
      // Written with CR LF line ends: no field keeps a line end byte.
      {"/usr/bin/a\r\n/opt/b\r\n", {"/usr/bin/a", "/opt/b"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    PreferenceStore::SetPrefString("browseropener2", c.stored);
    Bo().LoadFromPrefs();
    Bo().RebuildMenu();
    EXPECT_EQ(Bo().Paths, c.paths) << c.stored;
    std::vector<String> menu = c.captions;
    menu.insert(menu.end(), {"-", "Edit Browser List..."});
    EXPECT_EQ(Menu(), menu) << c.stored;
  }
  // Stored with CR between entries; the empty list as the empty text.
  Bo().Paths = {"/a", "/b"};
  Bo().SaveToPrefs();
  // Saving joins the entries with CR; an empty list is stored as the empty text.
  EXPECT_EQ(PreferenceStore::GetPrefString("browseropener2"), "/a\r/b");
  Bo().Paths.clear();
  Bo().SaveToPrefs();
  EXPECT_EQ(PreferenceStore::GetPrefString("browseropener2"), "");
}

TEST_F(BrowserListTest, ListOperations) {
  Bo().Paths = {"/1", "/2", "/3", "/4", "/5"};
  // The second argument is the index to search after: -1 searches the whole list, and 2 starts
  // past "/3", so it is not found.
  EXPECT_EQ(Bo().IndexOf("/3", -1), 2);
  EXPECT_EQ(Bo().IndexOf("/3", 2), -1);
  EXPECT_EQ(Bo().IndexOf("/9", -1), -1);
  // MakeDefault moves the entry to the front and shifts the ones before it down by one.
  Bo().MakeDefault(2);
  EXPECT_EQ(Bo().Paths, (std::vector<String>{"/3", "/1", "/2", "/4", "/5"}));
  Bo().RemoveItem(0);
  EXPECT_EQ(Bo().Paths.front(), "/1");  // the former second entry is the default now
  Bo().RemoveItem(9);                   // outside the list: nothing
  EXPECT_EQ(Bo().Paths.size(), 4u);
  // Without a titled document the browsers are greyed; the edit item never is.
  Bo().RebuildMenu();
  // BOEnabled(false) greys the browser items only.
  Bo().BOEnabled(false);
  for (const Ref<MenuTreeItem>& item : Bo().MenuRoot->Items)
    EXPECT_EQ(item->Enabled, item->Text == "Edit Browser List..." || item->Text == "-") << item->Text;
}

TEST_F(BrowserListTest, ChoosingABrowserSavesFirstAndOpensTheFileInIt) {
  Bo().Paths = {"xdg-open", "/usr/bin/fake-browser"};
  Bo().RebuildMenu();
  Ref<FakeDoc> doc = Doc();
  // With no file, nothing happens, not even a save.
  Choose(1);  // untitled: nothing, not even a save
  EXPECT_EQ(doc->saveCalls, 0);
  doc->file = DocFile();
  doc->saves = false;  // the save failed or was cancelled: no preview
  Choose(1);
  EXPECT_EQ(doc->saveCalls, 1);
  EXPECT_TRUE(desktop.requests.empty());
  doc->saves = true;
  Choose(1);
  // Index 0 is the list's first entry, the desktop's default opener, so it is requested as "open";
  // index 1 is requested as "openwith".
  Choose(0);  // the desktop's default application
  EXPECT_EQ(desktop.requests,
            (std::vector<String>{"openwith /usr/bin/fake-browser " + doc->file->NativePath(),
                                 "open " + doc->file->NativePath()}));
  Choose(-1);  // dismissed
  EXPECT_EQ(desktop.requests.size(), 2u);
}

TEST_F(BrowserListTest, TheListWindowEditsTheButtonsList) {
  ScriptedDialogs dialogs;
  Bo().Paths = {"/usr/bin/one", "/usr/bin/two", "/usr/bin/three"};
  Bo().RebuildMenu();
  // The last menu item is the edit item, which opens the single list window.
  Choose(static_cast<Integer>(Bo().MenuRoot->Items.size()) - 1);  // "Edit Browser List..."
  Ref<BrowserOpenerWindow> w = BrowserOpenerWindow::Get();
  ASSERT_TRUE(w->Visible());
  EXPECT_EQ(w->Title(), "Open In Browser Setting");
  ASSERT_EQ(w->ListBox1->ListCount(), 3);
  // With no row selected, Remove and Make Default are disabled.
  EXPECT_FALSE(w->pbRemove->Enabled());
  EXPECT_FALSE(w->pbDefault->Enabled());

  // Make Default keeps the moved row selected and rebuilds the bar's menu at once.
  w->ListBox1->SetListIndex(2);
  EXPECT_TRUE(w->pbDefault->Enabled());
  w->pbDefault->Push();
  EXPECT_EQ(Bo().Paths, (std::vector<String>{"/usr/bin/three", "/usr/bin/one", "/usr/bin/two"}));
  EXPECT_EQ(w->ListBox1->ListIndex(), 0);
  EXPECT_EQ(Menu().front(), "three");

  // Remove asks first; No keeps the row, Yes removes it; Delete asks the same.
  dialogs.Queue(DialogAnswer::Button(2));
  w->pbRemove->Push();
  EXPECT_EQ(Bo().Paths.size(), 3u);
  EXPECT_EQ(dialogs.requests.back().message, BrowserOpenerWindow::kAskRemove);
  dialogs.Queue(DialogAnswer::Button(1));
  EXPECT_FALSE(w->ListBox1_KeyDown(String(1, Keyboard::kDelete)));
  EXPECT_EQ(Bo().Paths, (std::vector<String>{"/usr/bin/one", "/usr/bin/two"}));
  // Two browsers, the separator and the edit item make four entries.
  EXPECT_EQ(Menu().size(), 4u);

  // Add: a program listed already beeps; a new one goes last, not selected.
  const Ref<FileRef> doc = DocFile();
  // The path answers the file chooser; any existing file will do as a program.
  dialogs.Queue(DialogAnswer::Path(doc->NativePath()));
  w->pbAddBrowser->Push();
  EXPECT_EQ(Bo().Paths.back(), doc->NativePath());
  dialogs.Queue(DialogAnswer::Path(doc->NativePath()));
  w->pbAddBrowser->Push();
  // Adding a path already listed leaves three entries, and a cancelled chooser adds nothing.
  EXPECT_EQ(Bo().Paths.size(), 3u);
  dialogs.Queue(DialogAnswer::Cancel());
  w->pbAddBrowser->Push();
  EXPECT_EQ(Bo().Paths.size(), 3u);
  w->CloseWindow(true);
}

TEST(UpdateReplyTest, OnlyANumberIsCompared) {
  struct Case {
    const char* content;
    UpdateVerdict want;
  } const cases[] = {
      {"2.5", UpdateVerdict::kNewer},
      {"2.41\n", UpdateVerdict::kNotNewer},
      {"\r\n 2.5\t\r\n", UpdateVerdict::kNewer},
      {"2.4", UpdateVerdict::kNotNewer},
      {"3", UpdateVerdict::kNewer},
      {"", UpdateVerdict::kGarbage},
      {"<html>error</html>", UpdateVerdict::kGarbage},
      {"2.5; rm -rf", UpdateVerdict::kGarbage},
      {"1e9", UpdateVerdict::kGarbage},
      {"2..5", UpdateVerdict::kGarbage},
      {"999999999999999999999999999999999.0", UpdateVerdict::kGarbage},
  };
  for (const Case& c : cases) {
    String version;
    // Only a plain decimal number, with surrounding white space trimmed, is compared against 2.41:
    // 2.5 and 3 are newer, while 2.41 and 2.4 are not. Empty text, markup, trailing words,
    // exponent form, a double dot and an over-long number are all garbage.
    EXPECT_EQ(UpdateReply::Judge(c.content, 2.41, version), c.want) << c.content;
  }
}

TEST_F(ToolBarWindowTest, UpdateReplyAsksOrReports) {
  ScriptedDialogs dialogs;
  // The one queued "No" answers the prompt for 2.5. With NotifyOnFail false, an answer that is not
  // newer and a garbage answer both stay silent.
  dialogs.Queue(DialogAnswer::Button(2));  // "No"
  bar_->UpdateChecker1->NotifyOnFail = false;
  bar_->UpdateChecker1_PageReceived("2.41");  // automatic, nothing newer: silent
  bar_->UpdateChecker1_PageReceived("junk");
  EXPECT_TRUE(dialogs.requests.empty());
  bar_->UpdateChecker1_PageReceived("2.5");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_NE(dialogs.requests[0].message.find("A new version (2.5) is available!"), String::npos);
  bar_->UpdateChecker1->NotifyOnFail = true;
  // With NotifyOnFail true, both outcomes are reported, so two answers are queued.
  dialogs.Queue(DialogAnswer::Button(1)).Queue(DialogAnswer::Button(1));
  bar_->UpdateChecker1_PageReceived("2.41");
  bar_->UpdateChecker1_PageReceived("<html>");
  ASSERT_EQ(dialogs.requests.size(), 3u);
  EXPECT_EQ(dialogs.requests[1].message, "No updates available. You appear to have the latest version!");
  EXPECT_EQ(dialogs.requests[2].message, "Unable to connect to the internet to check for updates.");
}

// A server on 127.0.0.1 whose one page is the version file, "2.41"; it counts its connections
// and is the update check's address while it lives.
class VersionFileServer {
 public:
  VersionFileServer() {
    // Listens on the loopback on any free port, which is then put into the update address.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      ++connections;
      QTcpSocket* s = server_.nextPendingConnection();
      QObject::connect(s, &QTcpSocket::readyRead, [s] {
        s->readAll();
        // The request is read before the reply is written; Content-Length 4 matches "2.41".
        s->write("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n2.41");
        s->disconnectFromHost();
      });
    });
    PreferenceStore::SetPrefString(
        UpdateChecker::kUrlKey,
        "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/arbolet/version.txt");
  }
  // Clears the address again so no later test uses the closed server.
  ~VersionFileServer() { PreferenceStore::SetPrefString(UpdateChecker::kUrlKey, ""); }
  int connections = 0;

 private:
  QTcpServer server_;
};

TEST_F(ToolBarWindowTest, UpdateCheckFetchesTheVersionFile) {
  VersionFileServer server;
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Button(1));
  // A check asked for by hand records this week at once, before the reply arrives, and reports a
  // version that is not newer.
  bar_->UpdateChecker1->Check(true);
  EXPECT_EQ(PreferenceStore::GetPrefInteger("checkedweek"), UpdateChecker::Week());
  guitest::SpinUntil([&] { return !dialogs.requests.empty(); });
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, "No updates available. You appear to have the latest version!");
}

TEST_F(ToolBarWindowTest, AutomaticCheckAtMostOncePerWeekAndOnlyWithANetwork) {
  // Nothing leaves this computer: the address is a closed port on the loopback.
  PreferenceStore::SetPrefString(UpdateChecker::kUrlKey, "http://127.0.0.1:9/arbolet/version.txt");
  const Integer week = UpdateChecker::Week();
  System::Network::SetIsConnectedHook([] { return false; });
  PreferenceStore::SetPrefInteger("checkedweek", week - 1);
  // With no network, the automatic check records nothing and does not start.
  bar_->UpdateChecker1->AutoCheck();
  EXPECT_EQ(PreferenceStore::GetPrefInteger("checkedweek"), week - 1);
  EXPECT_FALSE(bar_->UpdateChecker1->IsBusy());
  System::Network::SetIsConnectedHook([] { return true; });
  bar_->UpdateChecker1->AutoCheck();
  EXPECT_EQ(PreferenceStore::GetPrefInteger("checkedweek"), week);
  // With a network, the week is recorded and the check runs silently on failure; the Disconnect
  // then drops it.
  EXPECT_FALSE(bar_->UpdateChecker1->NotifyOnFail);
  bar_->UpdateChecker1->Disconnect();
  bar_->UpdateChecker1->AutoCheck();  // this week's check is made
  EXPECT_FALSE(bar_->UpdateChecker1->IsBusy());
  System::Network::SetIsConnectedHook(nullptr);
  PreferenceStore::SetPrefString(UpdateChecker::kUrlKey, "");
}

// The automatic check is decided at once and goes out after its delay; a Disconnect drops it.
TEST_F(ToolBarWindowTest, TheAutomaticCheckGoesOutAfterItsDelay) {
  VersionFileServer server;
  ScriptedDialogs dialogs;
  System::Network::SetIsConnectedHook([] { return true; });
  const Integer week = UpdateChecker::Week();
  UpdateChecker& checker = *bar_->UpdateChecker1;
  // The delay is changed twice and restored at the end.
  const Integer delay = checker.AutoCheckDelay;

  PreferenceStore::SetPrefInteger("checkedweek", week - 1);
  checker.AutoCheckDelay = 60000;
  checker.AutoCheck();
  EXPECT_EQ(PreferenceStore::GetPrefInteger("checkedweek"), week);
  EXPECT_TRUE(checker.IsBusy());
  guitest::Spin(100);
  // With 60000 ms, the week is recorded and the checker is busy, but nothing has gone out after
  // 100 ms; Disconnect drops it.
  EXPECT_EQ(server.connections, 0);
  checker.Disconnect();
  EXPECT_FALSE(checker.IsBusy());

  PreferenceStore::SetPrefInteger("checkedweek", week - 1);
  checker.AutoCheckDelay = 0;
  checker.AutoCheck();
  guitest::SpinUntil([&] { return !checker.IsBusy(); });
  // With no delay, exactly one request reaches the server and the check finishes.
  EXPECT_EQ(server.connections, 1);
  EXPECT_FALSE(checker.IsBusy());
  EXPECT_TRUE(dialogs.requests.empty());  // automatic, nothing newer: silent

  checker.AutoCheckDelay = delay;
  System::Network::SetIsConnectedHook(nullptr);
}

TEST(DocumentCommandsTest, HostileNamesRunNothingExtra) {
  namespace fs = std::filesystem;
  // A folder per process keeps runs apart.
  const fs::path dir = fs::temp_directory_path() / ("arbolet_toolbar_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The file name holds quotes, a semicolon, $( ) and backquotes; if any of them reached a shell
  // as code, a pwned file would appear in dir.
  const String hostile = "a\"; touch pwned; \"$(touch pwned2)`touch pwned3`.tar.xml";
  const fs::path doc = dir / hostile;
  std::ofstream(doc) << "<a/>";
  const fs::path script = dir / "echo.sh";
  // The script prints the four names it receives through the environment, separated by "|".
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s|%s|%s' \"$DOCPATH\" \"$DOCPATHPREFIX\" \"$DOCNAME\" "
                           "\"$DOCBASENAME\"\n";
  ASSERT_TRUE(DocumentCommands::MakeExecutable(script.string()));
  const auto command = DocumentCommands::Script(script.string(), doc.string());
  const fs::path cwd = fs::current_path();
  // The working directory is dir, so any touch that ran would leave its file there.
  fs::current_path(dir);  // where a spliced command would leave its files
  Ref<Shell> shell = ShellCommands::ExecuteScript(command, String());
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->ErrorCode(), 0);
  EXPECT_EQ(shell->Result(),
            doc.string() + "|" + dir.string() + "|" + hostile + "|" + hostile.substr(0, hostile.size() - 4));
  fs::current_path(cwd);
  for (const char* f : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
  bool failed = false;
  // Code 0 gives the success text; a non-zero code gives the number, the output and the command,
  // and sets failed.
  EXPECT_EQ(DocumentCommands::ScriptReport(0, "", command, failed), "Script sucessful.");
  EXPECT_NE(DocumentCommands::ScriptReport(2, "oops", command, failed)
                .find("The script produced an error number: 2\r\roops\r\rThe shell command was:\r\r"),
            String::npos);
  EXPECT_TRUE(failed);
  fs::remove_all(dir);
}

}  // namespace

// The bar docked for a document in the tree view with rows selected.
TEST(ScreenshotTest, ToolBarForATreeDocument) {
  commontest::FreshPrefs();
  Ref<FakeDoc> doc = New<FakeDoc>();
  doc->sel = true;
  // The fake has rows selected, so its render button is enabled.
  ToolBarWindow::FrontFinder previous = ToolBarWindow::SetFrontFinder([doc]() -> Ref<Window> { return doc; });
  Ref<ToolBarWindow> bar = NewWindow<ToolBarWindow>();
  bar->SetBounds(0, 0, 760, 44);
  bar->SetControlsEnabled(nullptr);
  bar->stXMLSelCount->SetText("2 of 14");
  bar->SetTipsString("Creates a new element.");
  bar->Show();
  guitest::Spin(100);
  const QPixmap shot = bar->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/toolbar-tree-document.png"));
  EXPECT_TRUE(bar->pbRenderView->Enabled());
  bar->CloseWindow(true);
  ToolBarWindow::SetFrontFinder(previous);
}

TEST(ScreenshotTest, ToolBarWithProgress) {
  commontest::FreshPrefs();
  Ref<ToolBarWindow> bar = NewWindow<ToolBarWindow>();
  bar->SetDetached(true);
  bar->Show();
  bar->SetTipsString("Parsing XML...");
  // The bar is detached and shows 60 of 100.
  bar->StartProgress("Parsing XML...");
  bar->dispProgress(60, 100, "Parsing XML...");
  guitest::Spin(100);
  const QPixmap shot = bar->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/toolbar.png"));
  bar->CloseWindow(true);
}

namespace {

TEST_F(ToolBarWindowTest, ScriptsMenuListsScriptsAndRunsOneOnTheFrontDocument) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("arbolet_scripts_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Scripts" / "sub");
  // The hidden file and the empty sub folder give no menu items.
  std::ofstream(dir / "Scripts" / ".hidden") << "";
  std::ofstream(dir / "Scripts" / "name.sh") << "#!/bin/sh\nprintf '%s' \"$DOCBASENAME\"\n";
  const fs::path doc = dir / "x$(touch pwned).tar.gz";
  std::ofstream(doc) << "<a/>";

  Ref<ScriptsHandler> scripts = bar_->hcScriptRun;
  scripts->ScriptFolder = FileRef::At((dir / "Scripts").string());
  scripts->ReloadScripts();
  std::vector<Ref<MenuTreeItem>> items;
  scripts->MenuRoot->ListProgeny(items);
  std::vector<String> texts;
  for (const auto& i : items) texts.push_back(i->Text);
  EXPECT_EQ(texts, (std::vector<String>{"name.sh", "-", ScriptsHandler::kShowFolder}));

  // Untitled front document: script items greyed, the folder item usable.
  Ref<FakeDoc> d = Doc();
  // Before the menu opens, scripts are greyed for an untitled front document; the show-folder item
  // is not.
  scripts->Event_BeforeMenuChoose();
  EXPECT_FALSE(items[0]->Enabled);
  EXPECT_TRUE(items.back()->Enabled);

  d->file = FileRef::At(doc.string());
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  const String report = scripts->mExecuteScript(TryCast<FileRef>(items[0]->UserData));
  fs::current_path(cwd);
  // Only the last extension is dropped, and the name comes back verbatim with no pwned file made.
  EXPECT_EQ(report, "x$(touch pwned).tar");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  fs::remove_all(dir);
}

}  // namespace
