// The document window while the person works: tree edits with their snapshots, Undo and
// Redo in both views, the switch between the views with the selection carried, and the
// verdicts of validation with their sounds, messages and selections.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "DocumentTestSupport.h"
#include "services/AppDataFolders.h"
#include "services/Messages.h"
#include "services/Numbers.h"
#include "services/AppShellHost.h"
#include "validation/HeldDTDParse.h"
#include "platform/runtime/RuntimeHost.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace doctest {
namespace {

const char* const kValid =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b EMPTY>]>\n<a><b/><b/></a>\n";

class EditTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    Settings::MaxXMLUndos = 5;
    Settings::TreeViewKeepSelection = true;
    Settings::SourceValPeriod = 0;
    RecordingShell::MakeSounds();
  }
  static void Deselect(const Ref<DocumentWindow>& w) {
    for (Integer row = 0; row <= w->treeView->uBoundRows; ++row) w->treeView->SetSelected(row, false);
  }
  // The document element "a".
  static NodeRef ElementA(const Ref<DocumentWindow>& w) {
    for (const NodeRef& child : w->Doc().Root()->Child)
      if (child->Text.ToString() == "a") return child;
    return nullptr;
  }
  // Deletes the first child of a (expanded, selected alone) through the tree view, and waits
  // for a validation the deletion started.
  static void DeleteFirstChild(const Ref<DocumentWindow>& w, const NodeRef& a) {
    w->treeView->SetExpanded(w->treeView->GetRowOfXML(a), true);
    Deselect(w);
    w->treeView->SetSelected(w->treeView->GetRowOfXML(a->Children()[0]), true);
    w->treeView->DeleteXMLSelected(true);
    w->Validator().Finish();
  }
  // A valid document with its DTD opened as source text, validated after changes by the
  // typing timer (one second).
  Ref<DocumentWindow> OpenSourceValidating(const std::string& name) {
    Write(name, kValid);
    Ref<DocumentWindow> w = Open(name);
    if (!w) return w;
    w->FlipMode();
    Settings::SourceValPeriod = 1000;
    w->Validator().SetAfterChange(true);
    return w;
  }
  // Inserts a new empty element "c" at the first row: one tree change.
  static void InsertC(const Ref<DocumentWindow>& w) {
    MarkupNodeRef list = New<MarkupNode>();
    VerdictRef err;
    list->Parse(Tessel("<c/>"), true, nullptr, err, nullptr);
    ASSERT_FALSE(err);
    Deselect(w);
    w->treeView->SetSelected(0, true);
    w->treeView->InsertXMLAtSelection(list);
  }
};

TEST_F(EditTest, ATreeInsertMarksModifiedAndUndoRedoWalkTheSnapshotsBackToTheSavedState) {
  Write("a.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  const std::string before = w->Doc().Text();
  InsertC(w);
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_NE(w->Doc().Text(), before);
  EXPECT_EQ(w->Doc().UndoIndex(), 0);
  const std::string after = w->Doc().Text();

  w->_EditUndo_Action();
  EXPECT_EQ(w->Doc().Text(), before);
  EXPECT_FALSE(w->Doc().Modified());  // back at the file's own state
  for (Integer row = 0; row <= w->treeView->uBoundRows; ++row) EXPECT_FALSE(w->treeView->RowSelected(row));
  EXPECT_EQ(w->Doc().UndoIndex(), -1);

  w->_EditRedo_Action();
  EXPECT_EQ(w->Doc().Text(), after);
  EXPECT_TRUE(w->Doc().Modified());

  // Saved at the newest snapshot: an Undo leaves the saved state.
  ScriptedDialogs dialogs;
  w->_FileSave_Action();
  EXPECT_FALSE(w->Doc().Modified());
  w->_EditUndo_Action();
  EXPECT_TRUE(w->Doc().Modified());
}

// A choice a save writes that no snapshot holds (the line end, the byte-order mark) and the
// encoding the save question rewrites the declaration to outlive an edit and its Undo, in
// either view: closing still asks, and the save writes the choice.
TEST_F(EditTest, AFormatChoiceOutlivesAnEditAndItsUndo) {
  const std::string plain = "<a><b/></a>\n";
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9</a>\n";
  const auto choose = [](Integer item) {
    return [item](DocumentWindow& w) {
      w.pbUTF->MenuRoot->SelectedItem = item;
      w.pbUTF_MenuChosen(w.pbUTF->MenuRoot);
    };
  };
  // Save As, Yes to making the file UTF-8, then the file dialog cancelled: the declaration
  // is rewritten and nothing is saved.
  const auto utf8 = [](DocumentWindow& w) {
    ScriptedDialogs dialogs;
    dialogs.Queue(DialogAnswer::Button(1));
    w.mSaveAs();
    ASSERT_EQ(dialogs.requests.size(), 2u);
  };
  const struct {
    const char* choice;
    std::string file;
    std::function<void(DocumentWindow&)> choose;
    std::string saved;
  } cases[] = {
      {"Windows Lines (CRLF)", plain, choose(2), "<a><b/></a>\r\n"},
      {"<Save with BOM>", plain, choose(4), "\xEF\xBB\xBF<a><b/></a>\n"},
      {"UTF-8 for ISO-8859-1", latin, utf8, "<?xml version=\"1.0\"?>\n<a>caf\xC3\xA9</a>\n"},
  };
  for (const auto& c : cases)
    for (const bool source : {false, true}) {
      SCOPED_TRACE(std::string(c.choice) + (source ? " in the source view" : " in the tree view"));
      Settings::CanSaveNonUTF8 = false;
      Write("f.xml", c.file);
      Ref<DocumentWindow> w = Open("f.xml");
      ASSERT_TRUE(w);
      if (source) w->FlipMode();
      c.choose(*w);
      ASSERT_TRUE(w->Doc().Modified());
      if (source) {
        w->sourceField->SetSelStart(w->sourceField->Length());
        w->sourceField->SetSelText("<!--x-->");
        w->sourceField->Flush();
      } else {
        InsertC(w);
      }
      w->_EditUndo_Action();
      EXPECT_TRUE(w->Doc().Modified());
      EXPECT_EQ(Read("f.xml"), c.file);
      ScriptedDialogs dialogs;
      dialogs.Queue(DialogAnswer::Button(3));  // Save
      EXPECT_TRUE(w->Close());
      ASSERT_EQ(dialogs.requests.size(), 1u);
      EXPECT_EQ(dialogs.requests[0].message, "Do you want to save the Document 'f.xml' before closing?");
      EXPECT_EQ(Read("f.xml"), c.saved);
    }
}

// The bar's progress sink, noting at every progress report the one-time message it finds
// and what the tips line then shows. Its reports are not spaced in time: every look at the
// tick counter finds one due.
class OneTimeMessages : public ToolBarWindowCallBack {
 public:
  explicit OneTimeMessages(ToolBarWindow* bar) : ToolBarWindowCallBack(bar), bar_(bar) {
    TicksPerUpdate = -1000000;
  }
  std::vector<std::string> found, shown;

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel& message) override {
    Note();
    ToolBarWindowCallBack::ParseProgress(done, total, message);
    Shown();
  }
  void RenderProgress(Integer done, Integer total, const Tessel& message) override {
    Note();
    ToolBarWindowCallBack::RenderProgress(done, total, message);
    Shown();
  }

 private:
  void Note() {
    if (Exists(UpdateMsg)) found.push_back(UpdateMsg.ToString());
  }
  void Shown() {
    if (shown.empty() || shown.back() != bar_->stToolTips->Text()) shown.push_back(bar_->stToolTips->Text());
  }
  ToolBarWindow* bar_;
};

TEST_F(EditTest, ASnapshotsRenderAndARestoresParseSayWhatTheyAreForOnTheTipsLine) {
  ToolBar::Install();
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  const Ref<OneTimeMessages> sink = New<OneTimeMessages>(bar.Get());
  bar->ParseObserver1 = sink;
  std::string many = "<a>";
  for (int i = 0; i < 400; ++i) many += "<b>" + std::to_string(i) + "</b>";
  Write("many.xml", many + "</a>\n");
  Ref<DocumentWindow> w = Open("many.xml");
  ASSERT_TRUE(w);
  sink->found.clear();
  sink->shown.clear();

  InsertC(w);
  EXPECT_EQ(sink->found, (std::vector<std::string>{"Saving undo state..."}));
  // A render's progress carries no message: its label stays for the whole run.
  EXPECT_EQ(sink->shown, (std::vector<std::string>{"Saving undo state..."}));
  EXPECT_FALSE(Exists(sink->UpdateMsg));
  EXPECT_EQ(bar->stToolTips->Text(), "");

  sink->found.clear();
  sink->shown.clear();
  w->_EditUndo_Action();
  EXPECT_EQ(sink->found, (std::vector<std::string>{"Loading undo state..."}));
  // A parse's first report shows the label and at once its own message.
  EXPECT_EQ(sink->shown, (std::vector<std::string>{"Parsing XML..."}));
  EXPECT_FALSE(Exists(sink->UpdateMsg));

  // A snapshot too small to report progress leaves no label for a later run to show.
  Write("small.xml", "<a><b/></a>");
  Ref<DocumentWindow> small = Open("small.xml");
  ASSERT_TRUE(small);
  sink->found.clear();
  InsertC(small);
  small->_EditUndo_Action();
  EXPECT_TRUE(sink->found.empty());
  EXPECT_FALSE(Exists(sink->UpdateMsg));
  ToolBar::Uninstall();
}

TEST_F(EditTest, TheUndoDepthBoundsTheStoreAndANewEditDropsTheRedoBranch) {
  Settings::MaxXMLUndos = 1;
  Write("a.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  InsertC(w);
  InsertC(w);
  EXPECT_EQ(w->Doc().SnapshotCount(), 2);
  w->_EditUndo_Action();
  EXPECT_EQ(w->Doc().UndoIndex(), -1);
  RecordingHost host;
  w->_EditUndo_Action();
  EXPECT_EQ(host.beeps, 1);

  Settings::MaxXMLUndos = 5;
  InsertC(w);
  EXPECT_EQ(w->Doc().RedoIndex(), -1);

  Settings::MaxXMLUndos = 0;
  InsertC(w);
  EXPECT_EQ(w->Doc().Position(), -1);
  EXPECT_EQ(w->Doc().UndoIndex(), -1);
}

TEST_F(EditTest, InTheSourceViewUndoAndRedoActOnTheField) {
  Write("a.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  w->FlipMode();
  ASSERT_TRUE(w->ModeIsSource);
  const String text = w->sourceField->Text();
  w->sourceField->SetSelStart(0);
  w->sourceField->SetSelText("<!-- x -->");
  w->sourceField->Flush();
  EXPECT_TRUE(w->Doc().Modified());
  w->_EditUndo_Action();
  EXPECT_EQ(w->sourceField->Text(), text);
  w->_EditRedo_Action();
  EXPECT_EQ(w->sourceField->Text(), "<!-- x -->" + text);
}

TEST_F(EditTest, SwitchingCarriesTheSelectionBothWays) {
  Write("a.xml", "<a><b x=\"1\">t</b><c/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  w->treeView->SetExpanded(0, true);
  const Integer rowB = w->treeView->GetRowOfXML(w->Doc().Root()->Child[0]->Children()[0]);
  ASSERT_GE(rowB, 0);
  w->treeView->SetSelected(rowB, true);
  ASSERT_TRUE(w->FlipMode());
  EXPECT_EQ(w->sourceField->SelText(), "<b x=\"1\">");

  // An edit, then back: the caret's node is selected in the new tree, and the source edit
  // is one more step in the store.
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("<c/>")) + 1);
  w->sourceField->SetSelLength(0);
  w->sourceField->SetSelText("d");
  ASSERT_TRUE(w->FlipMode());
  ASSERT_TRUE(w->ModeIsXML);
  Array<NodeRef> selected;
  w->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "dc");
  EXPECT_EQ(w->Doc().SnapshotCount(), 2);
  EXPECT_EQ(w->Doc().UndoIndex(), 0);
}

TEST_F(EditTest, AnUnparsableSourceKeepsTheSourceViewWithTheMessage) {
  ScriptedDialogs dialogs;
  Write("a.dtd", "<a></a>");
  Ref<DocumentWindow> w = Open("a.dtd");
  ASSERT_TRUE(w);
  w->FlipMode();
  w->sourceField->SetSelStart(0);
  w->sourceField->SetSelText("<!ELEMENT a EMPTY><");
  dialogs.requests.clear();
  EXPECT_FALSE(w->FlipMode());
  EXPECT_TRUE(w->ModeIsSource);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The parse's own message says where the source breaks, and the caret is put there.
  EXPECT_EQ(dialogs.requests[0].message,
            "Bad XML source; Element contained '<' inside it. (line 1, column 20)"
            "\r\rYou need to fix the source before you can view the XML as a tree."
            "\r\rYour source is most likely a DTD. DTD files may only be used to verify XML.");
  EXPECT_EQ(w->sourceField->SelStart(), 19);
  EXPECT_EQ(w->sourceField->SelLength(), 0);
}

TEST_F(EditTest, VerdictsPlayTheirSoundsAndShowTheirMessages) {
  RecordingShell shell;
  Write("v.xml", kValid);
  Ref<DocumentWindow> w = Open("v.xml");
  ASSERT_TRUE(w);
  w->Validator().Validate(true);
  w->Validator().Finish();
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"wellformed"});
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(),
            "Your XML is a well-formed document and conforms to the DTD perfectly!");
  EXPECT_EQ(CurrentAppShellHost().MessageWindowTitle(),
            "Message (" + Numbers::IntStr(Messages::ErrorWinMsgCount) + ")");

  shell.sounds.clear();
  w->Validator().Validate(false);
  w->Validator().Finish();
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"valid"});
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), "Your XML is a well-formed document.");

  // After a change, with the message window closed: the sound only.
  shell.sounds.clear();
  const int shown = shell.shown;
  w->Validator().SetAfterChange(true);
  DeleteFirstChild(w, ElementA(w));
  EXPECT_EQ(w->Doc().Text().find("<b/><b/>"), String::npos);
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"wellformed"});
  EXPECT_EQ(shell.shown, shown);
}

// A new node's own change of the tree is not judged, and only that change: the deletion of a
// required child after it gets its verdict, also when Validate After Change came on after the
// new node, or the node was made in the source view.
TEST_F(EditTest, OnlyANewNodesOwnChangeGoesUnjudged) {
  struct Case {
    const char* name;
    Boolean onFirst;  // Validate After Change is on before the new node
    Boolean inSource;
    // The new node's own change gets a verdict: only the source view's text change, judged as
    // every change of the text is.
    Boolean ownJudged;
  };
  const Case cases[] = {
      {"on, in the tree", true, false, false},
      {"turned on after the new node", false, false, false},
      {"in the source view", true, true, true},
  };
  Settings::InsertWhere = 1;  // a new node goes in as the selected row's last child
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingShell shell;
    Write("n.xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]>\n<a><b/></a>\n");
    Ref<DocumentWindow> w = Open("n.xml");
    ASSERT_TRUE(w);
    w->Validator().SetAfterChange(c.onFirst);
    if (c.inSource) {
      w->FlipMode();
      w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</a>")));
      w->mNewElement();
      w->Validator().Finish();
      ASSERT_TRUE(w->FlipMode());
    } else {
      Deselect(w);
      w->treeView->SetSelected(w->treeView->GetRowOfXML(ElementA(w)), true);
      w->mNewElement();
      w->Validator().Finish();
    }
    EXPECT_EQ(shell.sounds.size(), c.ownJudged ? 1u : 0u);
    shell.sounds.clear();
    w->Validator().SetAfterChange(true);
    const NodeRef a = ElementA(w);
    ASSERT_TRUE(a);
    DeleteFirstChild(w, a);
    EXPECT_EQ(w->Doc().Text().find("<b/>"), String::npos);
    EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
    w->Doc().SetModified(false);
    w->Close();
  }
}

TEST_F(EditTest, AnInvalidNodeIsSelectedInTheTreeAndASourceErrorToItsLineEnd) {
  RecordingShell shell;
  Write("bad.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b EMPTY>]>\n<a><b/><z/></a>\n");
  Ref<DocumentWindow> w = Open("bad.xml");
  ASSERT_TRUE(w);
  w->Validator().Validate(true);
  w->Validator().Finish();
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
  Array<NodeRef> selected;
  w->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "z");

  w->FlipMode();
  w->Validator().SetAfterChange(true);
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("<z/>")));
  w->sourceField->SetSelText("<q");
  w->Validator().Finish();
  EXPECT_EQ(CurrentAppShellHost().MessageWindowTitle().rfind("Source Error Found (", 0), 0u);
  const String text = w->sourceField->Text();
  const Integer lineEnd = static_cast<Integer>(text.find_first_of("\r\n", w->sourceField->SelStart()));
  EXPECT_GT(w->sourceField->SelLength(), 0);
  EXPECT_EQ(w->sourceField->SelStart() + w->sourceField->SelLength(), lineEnd < 0 ? Integer(text.size()) : lineEnd);
}

TEST_F(EditTest, ValidateSelectionSkipsTextRowsAndNeverCallsNothingValid) {
  RecordingShell shell;
  Write(
      "v.xml",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)*><!ELEMENT b EMPTY>]>\n<a>t<b/></a>\n");
  Ref<DocumentWindow> w = Open("v.xml");
  ASSERT_TRUE(w);
  const NodeRef a = ElementA(w);
  ASSERT_TRUE(a);
  const Integer rowA = w->treeView->GetRowOfXML(a);
  ASSERT_GE(rowA, 0);
  w->treeView->SetExpanded(rowA, true);
  const Integer rowText = w->treeView->GetRowOfXML(a->Children()[0]);
  if (rowText >= 0) {
    Deselect(w);
    w->treeView->SetSelected(rowText, true);
    w->mValidateSelection();
    EXPECT_TRUE(shell.sounds.empty());
  }
  Deselect(w);
  w->treeView->SetSelected(w->treeView->GetRowOfXML(a->Children()[1]), true);
  w->mValidateSelection();
  w->Validator().Finish();
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"wellformed"});
  EXPECT_NE(CurrentAppShellHost().MessageWindowText().find("' is valid."), String::npos);
}

TEST_F(EditTest, AKeyTypedWhileTheSourceValidatesIsTakenAndOnlyTheNewTextGetsAVerdict) {
  // Validation at every change, and by the typing timer: a key typed while a run is under
  // way (its DTD parse held) stops the run, which shows nothing; the fresh run judges the new
  // text.
  for (const Integer period : {0, 1000}) {
    SCOPED_TRACE(period);
    RecordingShell shell;
    const std::string name = "t" + std::to_string(period) + ".xml";
    Write(name, kValid);
    Ref<DocumentWindow> w = Open(name);
    ASSERT_TRUE(w);
    // The typing timer's turn is played by the test: however long a run takes, the timer
    // itself starts nothing.
    w->Validator().TypingTimer().onAction = nullptr;
    w->FlipMode();
    ASSERT_TRUE(w->ModeIsSource);
    w->Validator().SetAfterChange(true);
    Settings::SourceValPeriod = period;
    const Integer at = static_cast<Integer>(w->sourceField->Text().find("</a>"));
    {
      HeldDTDParse held;
      w->sourceField->SetSelStart(w->sourceField->Length());
      w->sourceField->SetSelText(" ");
      if (period != 0) w->Validator().TypingPaused(false);
      held.WaitUntilHeld();
      EXPECT_TRUE(w->Validator().Validating());
      w->sourceField->SetSelStart(at);
      w->sourceField->SetSelText("<z/>");
      held.Release();
      w->Validator().Finish();
    }
    EXPECT_NE(w->sourceField->Text().find("<z/></a>"), String::npos);
    if (period == 0) {
      // The run that was stopped started over on the new text once it had ended.
      EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
    } else {
      // The stale run showed nothing and left the timer on for the fresh one, which runs
      // when the timer fires.
      EXPECT_TRUE(shell.sounds.empty());
      EXPECT_NE(w->Validator().TypingTimer().Mode(), Timer::kModeOff);
      w->Validator().TypingPaused(false);
      w->Validator().Finish();
      EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
      EXPECT_EQ(w->Validator().TypingTimer().Mode(), Timer::kModeOff);
    }
    w->Doc().SetModified(false);
    w->Close();
  }
}

TEST_F(EditTest, ATimerRunStoppedByTheCancelKeysLeavesNoVerdictAndTheNextRunGivesTheTextsOwn) {
  ToolBar::Install();
  const String valid = "Your XML is a well-formed document and conforms to the DTD perfectly!";
  Settings::SourceValPeriod = 1000;
  RecordingShell shell;
  Write("c.xml", kValid);
  Ref<DocumentWindow> w = Open("c.xml");
  ASSERT_TRUE(w);
  w->Validator().TypingTimer().onAction = nullptr;
  w->FlipMode();
  w->Validator().SetAfterChange(true);
  w->sourceField->SetSelStart(w->sourceField->Length());
  w->sourceField->SetSelText(" ");  // edited: the text is judged, not the file
  const String tips = ToolBar::Bar()->stToolTips->Text();
  {
    HeldDTDParse held;
    w->Validator().TypingPaused(false);
    held.WaitUntilHeld();
    // Escape in the text stops the run; the text stays as it was.
    const String text = w->sourceField->Text();
    EXPECT_TRUE(w->sourceField->onKeyDown("\x1b"));
    w->Validator().Finish();
    EXPECT_EQ(held.Stopped(), 1);
    EXPECT_EQ(w->sourceField->Text(), text);
  }
  EXPECT_TRUE(w->LastSourceVerdict.empty());
  EXPECT_TRUE(shell.sounds.empty());
  EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(), tips);
  EXPECT_NE(w->Validator().TypingTimer().Mode(), Timer::kModeOff);
  // The timer's next run reaches the text's own verdict.
  w->Validator().TypingPaused(false);
  w->Validator().Finish();
  EXPECT_EQ(w->LastSourceVerdict, valid);
  EXPECT_EQ(w->Validator().TypingTimer().Mode(), Timer::kModeOff);
  EXPECT_EQ(shell.sounds.back(), "wellformed");
  w->Doc().SetModified(false);
  w->Close();
  ToolBar::Uninstall();
}

TEST_F(EditTest, AKeyThatArrivesWhileARunWorksReachesTheTextAtOnce) {
  // No event loop runs beneath the run: a key posted while its DTD parse is held is handled
  // by the ordinary event loop, goes to the text and makes the run stale.
  RecordingShell shell;
  Write("k.xml", kValid);
  Ref<DocumentWindow> w = Open("k.xml");
  ASSERT_TRUE(w);
  w->FlipMode();
  Settings::SourceValPeriod = 1000;
  w->Validator().SetAfterChange(true);
  w->Validator().TypingTimer().onAction = nullptr;
  w->sourceField->SetSelStart(w->sourceField->Length());
  w->sourceField->SetSelText(" ");
  w->sourceField->SetFocus();
  HeldDTDParse held;
  w->Validator().TypingPaused(false);
  held.WaitUntilHeld();
  QWidget* field = w->sourceField->Widget();
  QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, "Q"));
  QApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Q, Qt::ShiftModifier, "Q"));
  QApplication::processEvents();
  EXPECT_NE(w->sourceField->Text().find('Q'), String::npos);
  held.Release();
  w->Validator().Finish();
  EXPECT_TRUE(shell.sounds.empty());
  w->Doc().SetModified(false);
  w->Close();
}

TEST_F(EditTest, TheTypingTimerIsOffWhileItsVerdictIsShownAndNoEventLoopRunsForTheRun) {
  // The verdict is shown with the timer off, so that nothing judges the same text again; and
  // nothing of the run, nor of its showing, yields to the event loop.
  RecordingShell shell;
  Ref<DocumentWindow> w = OpenSourceValidating("f.xml");
  ASSERT_TRUE(w);
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</a>")));
  w->sourceField->SetSelText("<q");
  class Watch : public RuntimeHost {
   public:
    explicit Watch(std::function<void()> look)
        : look_(std::move(look)), previous_(InstallRuntimeHost(this)) {}
    ~Watch() override { InstallRuntimeHost(previous_); }
    void Yield() override { look_(); }

   private:
    std::function<void()> look_;
    RuntimeHost* previous_;
  };
  int yields = 0, timerOn = 0;
  {
    Watch watch([&] {
      ++yields;
      if (w->Validator().TypingTimer().Mode() != Timer::kModeOff) ++timerOn;
    });
    w->Validator().TypingPaused(false);
    w->Validator().Finish();
  }
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
  EXPECT_EQ(yields, 0);
  EXPECT_EQ(timerOn, 0);
  EXPECT_EQ(w->Validator().TypingTimer().Mode(), Timer::kModeOff);
}

// What the cursor shows.
class CursorProbe : public AppShellHost {
 public:
  CursorProbe() : shell_(InstallAppShellHost(this)) {}
  ~CursorProbe() override { InstallAppShellHost(shell_); }
  void SetWaitCursor(Boolean wait) override { waiting = wait; }
  Boolean waiting = false;

 private:
  AppShellHost* shell_;
};

TEST_F(EditTest, TheAfterChangeValidationShowsValidatingWithTheWaitCursorUntilItsVerdict) {
  ToolBar::Install();
  Write("s.xml", kValid);
  Ref<DocumentWindow> w = Open("s.xml");
  ASSERT_TRUE(w);
  w->Validator().SetAfterChange(true);
  {
    CursorProbe probe;
    w->NowIsAfterChange();
    EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(), "Validating...");
    EXPECT_TRUE(probe.waiting);
    w->Validator().Finish();
    EXPECT_FALSE(probe.waiting);
  }
  EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(), "");
  ToolBar::Uninstall();
}

TEST_F(EditTest, SourceEditsAreOneTreeStepAndUndoingThemAllLeavesTheDocumentUnmodified) {
  Write("a.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("a.xml");
  ASSERT_TRUE(w);
  const std::string before = w->Doc().Text();
  w->FlipMode();
  ASSERT_TRUE(w->ModeIsSource);
  const String text = w->sourceField->Text();
  for (const char* typed : {"<!-- x -->", "<?p?>"}) {
    w->sourceField->SetSelStart(0);
    w->sourceField->SetSelText(typed);
    w->sourceField->Flush();
  }
  EXPECT_TRUE(w->Doc().Modified());
  // Every keystroke undone: the text of the file, and nothing to save.
  w->_EditUndo_Action();
  w->_EditUndo_Action();
  EXPECT_EQ(w->sourceField->Text(), text);
  EXPECT_FALSE(w->Doc().Modified());
  w->_EditRedo_Action();
  w->_EditRedo_Action();
  EXPECT_TRUE(w->Doc().Modified());

  // In the tree the whole source edit is one step.
  ASSERT_TRUE(w->FlipMode());
  ASSERT_TRUE(w->ModeIsXML);
  const std::string edited = w->Doc().Text();
  EXPECT_NE(edited.find("<!-- x -->"), std::string::npos);
  w->_EditUndo_Action();
  EXPECT_EQ(w->Doc().Text(), before);
  EXPECT_FALSE(w->Doc().Modified());
  w->_EditRedo_Action();
  EXPECT_EQ(w->Doc().Text(), edited);
  EXPECT_TRUE(w->Doc().Modified());

  // A source text that comes back to the tree as it was adds no step.
  const Integer steps = w->Doc().SnapshotCount();
  w->FlipMode();
  w->sourceField->SetText(w->sourceField->Text() + " ");
  w->sourceField->SetText(w->sourceField->Text().substr(0, w->sourceField->Text().size() - 1));
  w->FlipMode();
  EXPECT_EQ(w->Doc().SnapshotCount(), steps);
}

TEST_F(EditTest, AVerdictWhileTypingPausesGoesToTheTipsLineAndLeavesTheCaretWhereItWas) {
  ToolBar::Install();
  RecordingShell shell;
  Ref<DocumentWindow> w = OpenSourceValidating("t.xml");
  ASSERT_TRUE(w);
  const int shown = shell.shown;
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</a>")));
  w->sourceField->SetSelText("<q");
  const Integer caret = w->sourceField->SelStart();
  w->Validator().TypingPaused(false);
  w->Validator().Finish();
  EXPECT_EQ(shell.shown, shown);  // no window takes the keyboard from the text
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
  ASSERT_FALSE(w->LastSourceVerdict.empty());
  EXPECT_EQ(w->LastSourceVerdict.find_first_of("\r\n"), String::npos);
  EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(), w->LastSourceVerdict);
  EXPECT_EQ(w->sourceField->SelStart(), caret);
  EXPECT_EQ(w->sourceField->SelLength(), 0);

  // Mended: the verdict says so in the same place.
  w->sourceField->SelectAll();
  w->sourceField->SetSelText(kValid);
  w->Validator().TypingPaused(false);
  w->Validator().Finish();
  EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(),
            "Your XML is a well-formed document and conforms to the DTD perfectly!");
  EXPECT_EQ(shell.shown, shown);
  ToolBar::Uninstall();
}

TEST_F(EditTest, TheEnterKeysVerdictSelectsTheBadTextToItsLineEndWhateverCharactersComeBefore) {
  // The Enter key's run selects its error, counted in characters from the error's byte, in
  // the text as typed (in pieces, written with other line ends for the judging): multi-byte
  // characters before the error, on its line or earlier, and a text of megabytes shift
  // nothing.
  ToolBar::Install();
  std::string lines;
  for (int i = 0; i < 15000; ++i) lines += std::string(99, 'y') + "\n";
  const struct {
    const char* name;
    std::string before;  // typed into a b of its own, lines before the bad text
    std::string line;    // typed before the bad text, on its line
    std::string tail;    // after the bad "&", up to the line end
  } cases[] = {
      {"plain", "x", "", " rest"},
      {"multibyte before", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\n\xC3\xA9", "", " rest"},
      {"multibyte on its line", "", "\xE2\x82\xAC\xC3\xA9 ", " r\xC3\xA9st \xF0\x9D\x84\x9E"},
      {"long line", "\xC3\xA9", "", std::string(300, 'w')},
      {"megabytes before", lines + "\xC3\xA9", "", " rest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingShell shell;
    Ref<DocumentWindow> w = OpenSourceValidating(std::string("s") + c.name + ".xml");
    ASSERT_TRUE(w);
    const auto typeAt = [&](const std::string& find, const std::string& text) {
      const std::string field = w->sourceField->Text();
      Integer at = 0;  // characters before the bytes found
      for (std::size_t i = 0, end = field.find(find); i < end; ++i)
        if ((static_cast<unsigned char>(field[i]) & 0xC0) != 0x80) ++at;
      w->sourceField->SetSelStart(at);
      w->sourceField->SetSelText(text);
    };
    typeAt("<b/></a>", "<b>" + c.before + "</b>\n");
    typeAt("</a>", "<b>" + c.line + "&" + c.tail + "</b>\n");
    if (w->sourceField->SnapshotPending()) w->sourceField->AddToCache();
    w->Validator().TypingPaused(true);
    w->Validator().Finish();
    EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
    const std::string bad = "&" + c.tail + "</b>";
    EXPECT_EQ(w->sourceField->SelText(), bad.substr(0, 200));  // the longest selection
    w->Doc().SetModified(false);
    w->Close();
  }
  ToolBar::Uninstall();
}

}  // namespace
}  // namespace doctest
