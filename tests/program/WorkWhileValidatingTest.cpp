// What a person does while one document validates: its DTD parse is held at its start (no
// slow DTD is needed), the person types in it, goes on to another window, types, validates or
// closes there, and the parse is let go. Only the judged window takes no edits meanwhile; what
// was typed in it comes back into it, as typed, before its verdict selects anything; every
// other window works as usual.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "editor/TreeRowsSupport.h"
#include "find/FindReplaceWindow.h"
#include "services/AppWindowList.h"
#include "services/ViewerLink.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "platform/runtime/FileRef.h"
#include "services/ViewerLink.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "validation/BatchValidateWindow.h"
#include "validation/HeldDTDParse.h"
#include "validation/ValidationJob.h"
#include "validation/ValidatorThread.h"
#include "widgets/MessageWindow.h"

namespace program {
namespace {

namespace fs = std::filesystem;
using treerows::RowOf;
using treerows::SelectOnly;

// Any content in doc: the one error is the undeclared element named bad.
const char kDTD[] = "<!ELEMENT doc ANY>\n<!ELEMENT p (#PCDATA)>\n";
std::string Doc(const std::string& bad) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>one</p><" + bad + ">two</" + bad +
         "></doc>\n";
}

class WorkWhileValidatingTest : public ProgramTest {
 protected:
  // Starts on the documents (name and undeclared element) beside their DTD, each in the
  // source view unless tree; answers their windows in the order given.
  std::vector<Ref<DocumentWindow>> StartOn(const std::vector<std::pair<std::string, std::string>>& docs,
                                           bool tree = false) {
    WriteDoc("doc.dtd", kDTD);
    std::vector<std::string> paths;
    for (const auto& [name, bad] : docs) paths.push_back(WriteDoc(name, Doc(bad)).string());
    std::vector<Ref<DocumentWindow>> windows;
    if (!Start(paths)) return windows;
    for (const auto& [name, bad] : docs) {
      const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled(name));
      if (!w) return {};
      Activate(Ref<Window>(w));
      if (!tree && !w->ModeIsSource) Choose("ToolsViewMode");
      if (tree && w->ModeIsSource) Choose("ToolsViewMode");
      windows.push_back(w);
    }
    return windows;
  }
  // Activates the window and has it validated (Ctrl+R) with its DTD parse held.
  void ValidateHeld(const Ref<DocumentWindow>& w, HeldDTDParse& held) {
    Activate(Ref<Window>(w));
    SettleJobs(false);
    Key(Qt::Key_R, Qt::ControlModifier);
    held.WaitUntilHeld();
  }
  // Lets the parse go and every job end; their verdicts show.
  void Release(HeldDTDParse& held) {
    held.Release();
    SettleJobs(true);
    Pump();
  }
  // a.xml in the source view, the caret at the end of its first line (away from the error's),
  // being validated with its DTD parse held; nil when the program did not start on it.
  Ref<DocumentWindow> JudgedFromTheFirstLineEnd(HeldDTDParse& held) {
    const auto windows = StartOn({{"a.xml", "q"}});
    if (windows.size() != 1u) return nullptr;
    CaretAfter(windows[0], "?>");
    ValidateHeld(windows[0], held);
    return windows[0];
  }
  // Puts the caret in the source view after text (after its first occurrence).
  void CaretAfter(const Ref<DocumentWindow>& w, const std::string& text) {
    Activate(Ref<Window>(w));
    w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find(text) + text.size()));
  }
  static std::string Text(const Ref<DocumentWindow>& w) {
    std::string text = w->sourceField->Text();
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
  }
  static std::string Selected(const Ref<DocumentWindow>& w) {
    return w->sourceField->Mid(w->sourceField->SelStart(), w->sourceField->SelLength());
  }
  // Text an input method (or a dead key) composed, committed where the keyboard is.
  void Compose(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focus, &commit);
    Pump();
  }
  static void Click(QWidget* widget) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(type, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, buttons,
                    Qt::NoModifier);
      QApplication::sendEvent(widget, &e);
    }
  }
};

TEST_F(WorkWhileValidatingTest, TextTypedWhileTheSourceIsJudgedLandsWhereTypedAndTypingGoesOnThere) {
  HeldDTDParse held;
  const Ref<DocumentWindow> a = JudgedFromTheFirstLineEnd(held);
  ASSERT_TRUE(a);
  Type("<!--c-->");
  EXPECT_EQ(Text(a), Doc("q"));  // not yet
  Release(held);
  // The verdict shows, and selects nothing: the next keys go on after the comment, never
  // over the undeclared element.
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages && messages->Visible());
  EXPECT_NE(messages->MainMsg->Text().find("'q'"), String::npos) << messages->MainMsg->Text();
  Activate(Ref<Window>(a));  // offscreen, the message window took the keyboard as it showed
  Type("<!--d-->");
  std::string typed = Doc("q");
  typed.insert(typed.find("?>") + 2, "<!--c--><!--d-->");
  EXPECT_EQ(Text(a), typed);
  ASSERT_TRUE(Choose("FileSave"));
  EXPECT_EQ(ReadFile(DocsDir() / "a.xml"), typed);
}

TEST_F(WorkWhileValidatingTest, ACommandTypedWhileTheTreeIsJudgedActsOnTheRowsThePersonHadSelected) {
  const auto windows = StartOn({{"a.xml", "q"}}, true);
  ASSERT_EQ(windows.size(), 1u);
  const Ref<DocumentWindow> a = windows[0];
  ASSERT_TRUE(a->ModeIsXML);
  a->treeView->SetExpanded(RowOf(a, "doc"), true);
  SelectOnly(a, RowOf(a, "p"));
  HeldDTDParse held;
  ValidateHeld(a, held);
  const String before = a->Doc().Text();
  Key(Qt::Key_D, Qt::ControlModifier);  // Duplicate
  EXPECT_EQ(a->Doc().Text(), before);  // not yet
  Release(held);
  // The duplicate is of the row selected when the key was typed, and the selection stays with
  // what the key left selected; the undeclared element is intact.
  Array<NodeRef> selected;
  a->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "p");
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  EXPECT_TRUE(messages && messages->Visible());
  ASSERT_TRUE(Choose("FileSave"));
  const std::string saved = ReadFile(DocsDir() / "a.xml");
  EXPECT_NE(saved.find("<p>one</p><p>one</p><q>two</q>"), std::string::npos) << saved;
}

TEST_F(WorkWhileValidatingTest, KeysTypedInAnotherWindowActOnItAtOnceAndTheVerdictLeavesItTheKeyboard) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}});
  ASSERT_EQ(windows.size(), 2u);
  const Ref<DocumentWindow> a = windows[0], b = windows[1];
  for (const Ref<DocumentWindow>& w : {a, b}) {
    CaretAfter(w, "one");
    Type("x");
  }
  const std::string aBefore = Text(a);
  HeldDTDParse held;
  ValidateHeld(a, held);
  Activate(Ref<Window>(b));
  Key(Qt::Key_Z, Qt::ControlModifier);  // Undo, in b
  Type("B");
  std::string bAfter = Doc("r");
  bAfter.insert(bAfter.find("one") + 3, "B");
  EXPECT_EQ(Text(b), bAfter);  // at once
  EXPECT_EQ(Text(a), aBefore);
  Release(held);
  EXPECT_EQ(Text(a), aBefore);
  EXPECT_EQ(Text(b), bAfter);
  // a's verdict shows, its error selected there, and b stays in front.
  EXPECT_EQ(Selected(a).rfind("<q>", 0), 0u) << Selected(a);
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages && messages->Visible());
  EXPECT_EQ(messages->ShownFor, a.Get());
  EXPECT_EQ(Front().Get(), b.Get());
}

TEST_F(WorkWhileValidatingTest, ATreesVerdictSelectsItsErrorWithoutBringingItsWindowForward) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}}, true);
  ASSERT_EQ(windows.size(), 2u);
  const Ref<DocumentWindow> a = windows[0], b = windows[1];
  HeldDTDParse held;
  ValidateHeld(a, held);
  Activate(Ref<Window>(b));
  Release(held);
  const NodeRef selected = a->treeView->SelectedElement();
  ASSERT_TRUE(selected);
  EXPECT_EQ(TryCast<MarkupNode>(selected)->Name().ToString(), "q");
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages && messages->Visible());
  EXPECT_EQ(messages->ShownFor, a.Get());
  EXPECT_EQ(Front().Get(), b.Get());
}

TEST_F(WorkWhileValidatingTest, ValidateInAnotherWindowRunsAsItsOwnJob) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}});
  ASSERT_EQ(windows.size(), 2u);
  const Ref<DocumentWindow> a = windows[0], b = windows[1];
  HeldDTDParse held;
  ValidateHeld(a, held);
  Activate(Ref<Window>(b));
  Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(b->Validator().Validating());
  Release(held);
  EXPECT_FALSE(a->Validator().Validating() || b->Validator().Validating());
  // Each window's own error is selected in it.
  EXPECT_EQ(Selected(a).rfind("<q>", 0), 0u) << Selected(a);
  EXPECT_EQ(Selected(b).rfind("<r>", 0), 0u) << Selected(b);
}

TEST_F(WorkWhileValidatingTest, TheBatchValidatorRunsFromAClickWhileADocumentIsJudged) {
  const auto windows = StartOn({{"a.xml", "q"}});
  ASSERT_EQ(windows.size(), 1u);
  WriteFile(Root() / "batch" / "one.xml", "<one/>\n");
  WriteFile(Root() / "batch" / "two.xml", "<two>\n");
  const fs::path report = Root() / "report.txt";
  HeldDTDParse held;
  ValidateHeld(windows[0], held);
  ASSERT_TRUE(Choose("ToolsBatchValidate"));
  const Ref<BatchValidateWindow> batch = BatchValidateWindow::Get();
  ASSERT_TRUE(batch && batch->Visible());
  Activate(Ref<Window>(batch));
  batch->UseXMLFolder(New<FileRef>((Root() / "batch").string()));
  batch->UseOutPutFile(New<FileRef>(report.string()));
  Click(batch->pbValidate->Widget());
  EXPECT_TRUE(batch->Val->Busy);
  Release(held);
  EXPECT_FALSE(batch->Val->Busy);
  const std::string written = ReadFile(report);
  EXPECT_NE(written.find("two.xml"), std::string::npos) << written;
}

TEST_F(WorkWhileValidatingTest, CloseWhileTheDocumentIsJudgedStopsItAsksAndCloses) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}});
  ASSERT_EQ(windows.size(), 2u);
  const struct {
    const char* how;
    Ref<DocumentWindow> w;
  } closes[] = {{"Ctrl+W", windows[0]}, {"File > Close", windows[1]}};
  for (const auto& c : closes) {
    SCOPED_TRACE(c.how);
    CaretAfter(c.w, "one");
    Type("x");
    HeldDTDParse held;
    ValidateHeld(c.w, held);
    const std::size_t asked = dialogs.requests.size();
    dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
    if (c.how[0] == 'C')
      Key(Qt::Key_W, Qt::ControlModifier);
    else
      ASSERT_TRUE(Choose("FileClose"));
    Pump();
    ASSERT_EQ(dialogs.requests.size(), asked + 1);
    EXPECT_NE(dialogs.requests.back().message.find("before closing?"), String::npos);
    EXPECT_TRUE(c.w->IsClosed());
    EXPECT_EQ(held.Stopped(), 1);
    SettleJobs(true);
  }
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
}

TEST_F(WorkWhileValidatingTest, AKeyArrivingAsTheVerdictComesGoesAfterTheKeysThatWaited) {
  HeldDTDParse held;
  const Ref<DocumentWindow> a = JudgedFromTheFirstLineEnd(held);
  ASSERT_TRUE(a);
  Type("ab");
  held.Release();
  // The next key is on its way when the verdict is delivered.
  QWidget* field = QApplication::focusWidget();
  ASSERT_TRUE(field);
  QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
  a->Validator().Finish();
  SettleJobs(true);
  Pump();
  // The keys that waited are where they were typed, the next one after them.
  EXPECT_EQ(Text(a).rfind("<?xml version=\"1.0\"?>abc\n", 0), 0u) << Text(a);
}

TEST_F(WorkWhileValidatingTest, TextComposedWhileTheSourceIsJudgedLandsAfterTheKeysTypedBeforeIt) {
  HeldDTDParse held;
  const Ref<DocumentWindow> a = JudgedFromTheFirstLineEnd(held);
  ASSERT_TRUE(a);
  Type("x");
  Compose(QString::fromUtf8("é"));
  Type("y");
  EXPECT_EQ(Text(a), Doc("q"));  // not yet
  Release(held);
  EXPECT_EQ(Text(a).rfind("<?xml version=\"1.0\"?>xéy\n", 0), 0u) << testing::PrintToString(Text(a));
}

TEST_F(WorkWhileValidatingTest, KeysAfterAViewSwitchTypedWhileTheTreeIsJudgedGoToTheSourceView) {
  const auto windows = StartOn({{"a.xml", "q"}}, true);
  ASSERT_EQ(windows.size(), 1u);
  const Ref<DocumentWindow> a = windows[0];
  ASSERT_TRUE(a->ModeIsXML);
  HeldDTDParse held;
  ValidateHeld(a, held);
  Key(Qt::Key_U, Qt::ControlModifier);  // Toggle View Mode
  Key(Qt::Key_End, Qt::ControlModifier);
  Type("<!--XYZ-->");
  EXPECT_TRUE(a->ModeIsXML);  // not yet
  Release(held);
  // The keys after the switch went to the source view, the comment at the end of the text.
  ASSERT_TRUE(a->ModeIsSource);
  const std::string text = Text(a);
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 10), "<!--XYZ-->") << text;
  // The tree's verdict still shows, in the view now shown.
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages && messages->Visible());
  EXPECT_EQ(messages->ShownFor, a.Get());
  EXPECT_NE(messages->MainMsg->Text().find("'q'"), String::npos) << messages->MainMsg->Text();
  ASSERT_TRUE(Choose("FileSave"));
  EXPECT_NE(ReadFile(DocsDir() / "a.xml").find("<!--XYZ-->"), std::string::npos);
}

TEST_F(WorkWhileValidatingTest, AVerdictForAWindowLeftLeavesThePropertyViewerWithTheWindowInHand) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}}, true);
  ASSERT_EQ(windows.size(), 2u);
  const Ref<DocumentWindow> a = windows[0], b = windows[1];
  if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  HeldDTDParse held;
  ValidateHeld(a, held);
  // In b: its root selected, Return to rename it in the viewer.
  Activate(Ref<Window>(b));
  b->treeView->SetFocus();
  SelectOnly(b, RowOf(b, "doc"));
  const NodeRef bRoot = b->treeView->SelectedElement();
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  Pump(20);
  ASSERT_EQ(QApplication::focusWidget(), viewer->efEleName->Widget());
  Release(held);
  // a's error is selected in a; the viewer still shows b's root, as the person left it.
  const NodeRef selected = a->treeView->SelectedElement();
  ASSERT_TRUE(selected);
  EXPECT_EQ(TryCast<MarkupNode>(selected)->Name().ToString(), "q");
  EXPECT_EQ(ViewerLink::EditedPropertyOf().Get(), bRoot.Get());
  EXPECT_EQ(viewer->efEleName->Text(), "doc");
  // Offscreen the message window took the keyboard as it showed: the person goes back to the
  // name field.
  Activate(Ref<Window>(viewer));
  viewer->efEleName->SetFocus();
  viewer->efEleName->SelectAll();
  Pump();
  ASSERT_EQ(QApplication::focusWidget(), viewer->efEleName->Widget());
  // The rename goes to b.
  Type("top");
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  Pump(20);
  EXPECT_NE(b->Doc().Text().find("<top>"), std::string::npos) << b->Doc().Text();
  EXPECT_EQ(a->Doc().Text().find("<top>"), std::string::npos) << a->Doc().Text();
  EXPECT_NE(a->Doc().Text().find("<doc>"), std::string::npos) << a->Doc().Text();
}

// The tree view with Validate After Change on: a document valid as it is, made invalid by a
// second p (Duplicate), its p selected. The run after each change holds no key.
class ValidateAfterChangeTest : public WorkWhileValidatingTest {
 protected:
  Ref<DocumentWindow> StartOnTree() {
    WriteDoc("one.dtd", "<!ELEMENT doc (p, q?)>\n<!ELEMENT p (#PCDATA)>\n<!ELEMENT q (#PCDATA)>\n");
    const auto path = WriteDoc("one.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"one.dtd\">\n<doc><p>one</p></doc>\n");
    if (!Start({path.string()})) return nullptr;
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("one.xml"));
    if (!w) return nullptr;
    Activate(Ref<Window>(w));
    if (w->ModeIsSource) Choose("ToolsViewMode");
    if (!w->Validator().AfterChange()) Choose("ToolsValidateAfterChange");
    w->treeView->SetExpanded(RowOf(w, "doc"), true);
    SelectOnly(w, RowOf(w, "p"));
    SettleJobs(false);
    return w;
  }
  static Integer Ps(const Ref<DocumentWindow>& w) {
    const std::string text = w->Doc().Text();
    Integer n = 0;
    for (std::size_t at = text.find("<p>"); at != std::string::npos; at = text.find("<p>", at + 1)) ++n;
    return n;
  }
  static Integer SelectedRow(const Ref<DocumentWindow>& w) {
    for (Integer row = 0; row <= w->treeView->uBoundRows; ++row)
      if (w->treeView->RowSelected(row)) return row;
    return -1;
  }
  static bool VerdictShown() {
    const Ref<MessageWindow> messages = MessageWindow::Existing();
    return messages && messages->Visible() && !messages->IsClosed();
  }
};

TEST_F(ValidateAfterChangeTest, KeysAfterATreeChangeActWhileItIsJudgedAndANewerChangeStopsTheRun) {
  const Ref<DocumentWindow> w = StartOnTree();
  ASSERT_TRUE(w && w->ModeIsXML && w->Validator().AfterChange());
  HeldDTDParse held;
  Key(Qt::Key_D, Qt::ControlModifier);  // Duplicate: the run after the change starts
  held.WaitUntilHeld();
  EXPECT_EQ(Ps(w), 2);
  // The next key acts at once, while the run is held.
  const Integer row = SelectedRow(w);
  Key(Qt::Key_Down);
  Pump();
  EXPECT_NE(SelectedRow(w), row);
  EXPECT_EQ(held.Entered(), 1);
  // A newer change goes in at once and stops the run; its own run judges the newest tree, from
  // the text of the change's snapshot: the tree is rendered once for both.
  SelectOnly(w, RowOf(w, "p"));
  const Integer renders = w->Doc().WholeRenders();
  Key(Qt::Key_D, Qt::ControlModifier);
  held.WaitUntilHeld(2);
  EXPECT_EQ(w->Doc().WholeRenders(), renders + 1);
  ASSERT_EQ(Ps(w), 3);
  EXPECT_EQ(held.Stopped(), 1);
  EXPECT_FALSE(VerdictShown());
  Release(held);
  ASSERT_TRUE(VerdictShown());
  EXPECT_EQ(MessageWindow::Existing()->ShownFor, w.Get());
  EXPECT_EQ(Ps(w), 3);
}

TEST_F(ValidateAfterChangeTest, UndoStopsTheRunOfTheStateItLeavesAndItsVerdictIsDropped) {
  const Ref<DocumentWindow> w = StartOnTree();
  ASSERT_TRUE(w && w->ModeIsXML && w->Validator().AfterChange());
  HeldDTDParse held;
  Key(Qt::Key_D, Qt::ControlModifier);
  held.WaitUntilHeld();
  EXPECT_EQ(Ps(w), 2);
  // Undo brings the valid tree back while the invalid one is judged: the run is told to stop,
  // and its verdict, of a tree that is no more, shows nothing and selects nothing.
  Key(Qt::Key_Z, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(Ps(w), 1);
  SelectOnly(w, RowOf(w, "doc"));
  MainThread::RunPostedUntil([&] { return held.Stopped() == 1 || held.TimedOut(); });
  EXPECT_EQ(held.Stopped(), 1);
  Release(held);
  SettleJobs(true);
  Pump();
  EXPECT_FALSE(VerdictShown());
  EXPECT_EQ(SelectedRow(w), RowOf(w, "doc"));
  // The next change's run judges the tree as it is and shows its verdict.
  SelectOnly(w, RowOf(w, "p"));
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Ps(w), 2);
  SettleJobs(true);
  Pump();
  EXPECT_TRUE(VerdictShown());
}

TEST_F(WorkWhileValidatingTest, FindReplaceAndThePropertyViewerLeaveAJudgedDocumentAloneAndSaySo) {
  const auto windows = StartOn({{"a.xml", "q"}, {"b.xml", "r"}});
  ASSERT_EQ(windows.size(), 2u);
  const Ref<DocumentWindow> a = windows[0], b = windows[1];
  {
    // Find / Replace on the document in front, its source being judged: each button edits and
    // selects nothing there and says why.
    Activate(Ref<Window>(a));
    ASSERT_TRUE(Choose("EditFind"));
    const Ref<FindReplaceWindow> find = FindReplaceWindow::Instance();
    find->efFind->SetText("one");
    find->efReplace->SetText("uno");
    CaretAfter(a, "?>");
    HeldDTDParse held;
    ValidateHeld(a, held);
    const std::string before = Text(a);
    const Integer caret = a->sourceField->SelStart();
    Activate(Ref<Window>(find));
    std::size_t told = Messages(dialogs).size();
    for (const Ref<PushButton>& button : {find->pbReplaceAll, find->pbFindReplace, find->pbFind}) {
      button->Push();
      Pump();
      EXPECT_EQ(Text(a), before) << button->Caption();
      EXPECT_EQ(a->sourceField->SelStart(), caret) << button->Caption();
      ASSERT_EQ(Messages(dialogs).size(), ++told) << button->Caption();
      EXPECT_EQ(Messages(dialogs).back(), AppWindowList::kBeingValidated);
    }
    EXPECT_TRUE(find->Visible());
    Release(held);
    EXPECT_EQ(Text(a), before);
    // Once judged, the document takes the replacement.
    Activate(Ref<Window>(a));
    Activate(Ref<Window>(find));
    find->pbReplaceAll->Push();
    Pump();
    EXPECT_NE(Text(a).find("<p>uno</p>"), std::string::npos) << Text(a);
    find->Close();
  }
  {
    // The property viewer on b's tree, b being judged: a rename, a new attribute and a switch
    // to empty change nothing, each says why, and the viewer shows the node as it is.
    Activate(Ref<Window>(b));
    ASSERT_TRUE(Choose("ToolsViewMode"));
    ASSERT_TRUE(b->ModeIsXML);
    if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
    const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
    ASSERT_TRUE(viewer);
    b->treeView->SetExpanded(RowOf(b, "doc"), true);
    SelectOnly(b, RowOf(b, "p"));
    Pump();
    ASSERT_EQ(viewer->efEleName->Text(), "p");
    // The DTD changed since a's verdict, so that b's validation parses it (and is held there).
    const fs::path dtd = WriteDoc("doc.dtd", std::string(kDTD) + "<!-- again -->\n");
    fs::last_write_time(dtd, fs::last_write_time(dtd) + std::chrono::seconds(2));
    HeldDTDParse held;
    ValidateHeld(b, held);
    const String tree = b->Doc().Text();
    Activate(Ref<Window>(viewer));
    const std::size_t told = Messages(dialogs).size();
    viewer->efEleName->SetFocus();
    viewer->efEleName->SetText("renamed");
    viewer->ClearFocus();
    Pump();
    EXPECT_EQ(viewer->efEleName->Text(), "p");
    viewer->pbDuplicate->onAction();
    Pump();
    viewer->pbSwitchEle->onAction();
    Pump();
    EXPECT_EQ(b->Doc().Text(), tree);
    EXPECT_EQ(viewer->lbAttribAlter->ListCount(), 0);
    const std::vector<String> said = Messages(dialogs);
    ASSERT_EQ(said.size(), told + 3);
    for (std::size_t i = told; i < said.size(); ++i) EXPECT_EQ(said[i], AppWindowList::kBeingValidated);
    Release(held);
    EXPECT_EQ(b->Doc().Text(), tree);
  }
}

}  // namespace
}  // namespace program
