// A document 200,000 elements deep in the assembled program: every command a person reaches
// in its tree view (expanding and collapsing, select all, copy, cut, paste, delete, drag,
// undo and redo, duplicate, the viewers, tree find, sort, a holder made from the selection,
// the source view and back, the view settings, closing the window) runs to its end, does
// what it does on a shallow document and leaves the program answering. The depth is what
// matters here: a walk that takes a call per level overflows the stack long before it, and
// one that reads all the rows for each level takes hours.
#include <QApplication>
#include <QMouseEvent>
#include <functional>

#include "ProgramHarness.h"
#include "services/Numbers.h"
#include "services/ViewerLink.h"
#include "find/SortWindow.h"
#include "find/TreeFindWindow.h"
#include "find/XMLObjFindManager.h"
#include "holders/HolderPalette.h"
#include "holders/HolderWindow.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/WindowList.h"
#include "widgets/RenderViewWindow.h"
#include "editor/TreeRowsSupport.h"
#include "editor/DocumentWindow.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "widgets/TreeListInput.h"
#include "xml/MarkupNode.h"

namespace program {
namespace {

constexpr Integer kDepth = 200000;

// An XML declaration, then kDepth nested <a> elements.
std::string DeepDocument() {
  std::string text = "<?xml version=\"1.0\"?>\n";
  text.reserve(text.size() + 7 * kDepth + 1);
  for (Integer i = 0; i < kDepth; ++i) text += "<a>";
  for (Integer i = 0; i < kDepth; ++i) text += "</a>";
  text += "\n";
  return text;
}

// The number of elements on the chain of first children that starts at node.
Integer ChainLength(const NodeRef& node) {
  Integer n = 0;
  for (NodeRef cur = node; cur && IsA<MarkupNode>(cur);
       cur = cur->UboundChild() >= 0 ? cur->Children()[0] : nullptr)
    ++n;
  return n;
}

// The elements at the top of a tree, each with the length of its chain.
std::vector<Integer> Chains(const NodeRef& root) {
  std::vector<Integer> out;
  for (Integer i = 0; i <= root->UboundChild(); ++i)
    if (auto e = TryCast<MarkupNode>(root->Children()[i]); e && e->IsNormal()) out.push_back(ChainLength(e));
  return out;
}
std::vector<Integer> Chains(const Ref<DocumentWindow>& w) { return Chains(w->Doc().Root()); }

// The chains of the elements of text, read as a document.
std::vector<Integer> ChainsOfText(const String& text) {
  auto parsed = New<MarkupNode>();
  VerdictRef err;
  parsed->Parse(Tessel(text), false, err);
  if (err) return {-1};
  std::vector<Integer> chains = Chains(parsed);
  parsed->Dispose();
  return chains;
}

class DeepDocumentTest;
struct DeepCase {
  const char* name;
  std::function<void(DeepDocumentTest&, const Ref<DocumentWindow>&)> run;
};

// A case shows as its name in the test's name and its reports.
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class DeepDocumentTest : public ProgramTest, public ::testing::WithParamInterface<DeepCase> {
 public:
  using ProgramTest::Choose;
  using ProgramTest::dialogs;
  using ProgramTest::Front;
  using ProgramTest::IsEnabled;
  using ProgramTest::Key;
  using ProgramTest::Pump;
  using ProgramTest::Type;
  using ProgramTest::WindowTitled;

  // The rows of the tree view.
  static Integer Rows(const Ref<DocumentWindow>& w) { return w->treeView->uBoundRows + 1; }
  // Every element shows its row, each one level below the one before.
  static void ExpectFullyExpanded(const Ref<DocumentWindow>& w) {
    ASSERT_EQ(Rows(w), kDepth + 1);
    EXPECT_EQ(w->treeView->RowDepth[kDepth], kDepth - 1);
    EXPECT_EQ(w->treeView->RowDepth[kDepth / 2], kDepth / 2 - 1);
  }
  // A press, a move and a release of the left button on the tree view, at rows' middles;
  // the list's clock moves on past the drag delay between the press and the move.
  void DragRows(const Ref<DocumentWindow>& w, Integer fromRow, Integer toY, bool copy) {
    auto input = New<ScriptedTreeListInput>();
    input->option = copy;
    w->treeView->SetInput(input);
    QWidget* widget = w->treeView->Widget();
    const auto send = [&](QEvent::Type type, Integer y, Qt::MouseButtons buttons) {
      const QPointF at(60, static_cast<double>(y));
      QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(widget, &e);
    };
    const Integer h = w->treeView->RowHeight;
    send(QEvent::MouseButtonPress, (fromRow - w->treeView->ScrollPosition) * h + h / 2, Qt::LeftButton);
    input->ticks += 30;
    send(QEvent::MouseMove, toY, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, toY, Qt::NoButton);
    Pump();
  }
};

TEST_P(DeepDocumentTest, RunsToItsEndAndTheProgramAnswers) {
  Ref<DocumentWindow> w = TryCast<DocumentWindow>(StartOnDocument("deep.xml", DeepDocument()));
  ASSERT_TRUE(w);
  ASSERT_EQ(Rows(w), 2);
  treerows::SelectOnly(w, treerows::RowOf(w, "a"));
  Pump();
  GetParam().run(*this, w);
  for (const String& m : Messages(dialogs)) EXPECT_EQ(m.find("xception"), String::npos) << m;
  // The program still answers: a new window opens from the menu.
  ASSERT_TRUE(Choose("FileNew"));
  EXPECT_NE(Front()->Title(), "deep.xml");
}

const DeepCase kCases[] = {
    {"FullExpandKey",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       DeepDocumentTest::ExpectFullyExpanded(w);
     }},
    {"FullExpandWithNothingSelected",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("EditDeselect"));
       ASSERT_TRUE(t.Choose("ToolsExpandAll"));
       DeepDocumentTest::ExpectFullyExpanded(w);
       // Again: everything is open already.
       ASSERT_TRUE(t.Choose("ToolsExpandAll"));
       DeepDocumentTest::ExpectFullyExpanded(w);
     }},
    {"ArrowKeysExpandAndCollapseEverything",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("EditDeselect"));
       t.Key(Qt::Key_Right);
       DeepDocumentTest::ExpectFullyExpanded(w);
       t.Key(Qt::Key_Right);
       DeepDocumentTest::ExpectFullyExpanded(w);
       t.Key(Qt::Key_Left);
       EXPECT_EQ(DeepDocumentTest::Rows(w), 2);
     }},
    {"ToggleExpansionCollapsesAndOpensTheRoot",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       ASSERT_TRUE(t.Choose("ToolsExpandTag"));
       EXPECT_EQ(DeepDocumentTest::Rows(w), 2);
       ASSERT_TRUE(t.Choose("ToolsExpandTag"));
       EXPECT_EQ(DeepDocumentTest::Rows(w), 3);
     }},
    {"DeleteUndoRedo",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       treerows::SelectOnly(w, 1);
       ASSERT_TRUE(t.Choose("EditClear"));
       EXPECT_EQ(DeepDocumentTest::Rows(w), 1);
       ASSERT_TRUE(t.Choose("EditUndo"));
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth});
       // Undo brings back the rows as they were open.
       DeepDocumentTest::ExpectFullyExpanded(w);
       ASSERT_TRUE(t.Choose("EditRedo"));
       EXPECT_TRUE(Chains(w).empty());
     }},
    {"DeleteTheDeepestRow",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       treerows::SelectOnly(w, kDepth);
       ASSERT_TRUE(t.Choose("EditClear"));
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth - 1});
     }},
    {"DragTheDeepestRowToTheTop",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       // Into the row two levels up: the deepest element becomes its last child.
       w->treeView->SetScrollPos(kDepth);
       t.Pump();
       const Integer h = w->treeView->RowHeight, top = w->treeView->ScrollPosition;
       ASSERT_GT(top, kDepth - w->treeView->RowsInView());
       t.DragRows(w, kDepth, (kDepth - 2 - top) * h + h / 2, false);
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth - 1});
       const NodeRef moved = w->treeView->NodeOfRow(kDepth);
       ASSERT_TRUE(moved);
       EXPECT_EQ(moved->Parent.Get(), w->treeView->NodeOfRow(kDepth - 2).Get());
       EXPECT_EQ(moved->Parent->UboundChild(), 1);
     }},
    {"PropertyViewerOfTheDeepestRow",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       if (!ViewerLink::PropertyViewerOpen()) {
         ASSERT_TRUE(t.Choose("WindowsTogglePropertyEditor"));
       }
       treerows::SelectOnly(w, kDepth);
       t.Pump();
       const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
       ASSERT_TRUE(viewer);
       EXPECT_EQ(viewer->efEleName->Text(), "a");
     }},
    {"TreeFindShowsTheDeepestElement",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("EditFind"));
       const Ref<TreeFindWindow> find = w->FindXMLObject->TreeFind;
       ASSERT_TRUE(find);
       find->efValue->SetText("a");
       find->mFind();
       ASSERT_EQ(find->lbResults->uBoundRows + 1, kDepth);
       // The last result is the deepest element: choosing it opens the way to it.
       find->lbResults->SetListIndex(kDepth - 1);
       t.Pump();
       const Integer row = w->treeView->ListIndex();
       ASSERT_GE(row, 0);
       EXPECT_EQ(w->treeView->RowDepth[row], kDepth - 1);
       EXPECT_EQ(w->treeView->NodeOfRow(row)->UboundChild(), -1);
     }},
    {"SortTheRootsChildren",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("ToolsSort"));
       const Ref<SortWindow> sort = SortWindow::Instance();
       sort->ckSortChildren->SetValue(true);
       sort->pbSort_Action();
       sort->Close();
       t.Pump();
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth});
     }},
    {"SourceViewAndBackShowsTheElementAtTheCaret",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("ToolsViewMode"));
       ASSERT_TRUE(w->ModeIsSource);
       // An edit at the end, so that the source is read again; then the caret inside the
       // start tag of the element 100,000 levels down.
       const String text = w->sourceField->Text();
       w->sourceField->SetSelStart(static_cast<Integer>(text.size()));
       t.Type(" ");
       w->sourceField->SetSelStart(static_cast<Integer>(text.find("<a>")) + 3 * (kDepth / 2) + 1);
       ASSERT_TRUE(t.Choose("ToolsViewMode"));
       ASSERT_TRUE(w->ModeIsXML);
       const Integer row = w->treeView->ListIndex();
       ASSERT_GE(row, 0);
       EXPECT_EQ(w->treeView->RowDepth[row], kDepth / 2);
     }},
    {"HideCommentsKeepsTheOpenRows",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       ASSERT_TRUE(t.Choose("ViewSettingsHideComments"));
       DeepDocumentTest::ExpectFullyExpanded(w);
       ASSERT_TRUE(t.Choose("ViewSettingsHideComments"));
       DeepDocumentTest::ExpectFullyExpanded(w);
     }},
    {"CheckWellFormedness",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("ToolsValidateWithoutDTD"));
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth});
     }},
    {"CloseTheWindow",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       ASSERT_TRUE(t.Choose("FileClose"));
       EXPECT_TRUE(w->IsClosed());
     }},
};

// Commands that write the selected tree out as text (the clipboard, the viewer, a drag) or
// add new nodes, which the next undo snapshot writes out.
const DeepCase kWritingCases[] = {
    {"SelectAllThenCopy",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       ASSERT_TRUE(t.Choose("EditSelectAll"));
       EXPECT_TRUE(w->treeView->RowSelected(0));
       EXPECT_TRUE(w->treeView->RowSelected(1));
       EXPECT_FALSE(w->treeView->RowSelected(2));
       ASSERT_TRUE(t.Choose("EditCopy"));
       const String copied = AppClipboard::GetClipBoard();
       EXPECT_EQ(copied.rfind("<?xml", 0), 0u) << copied.substr(0, 40);
       EXPECT_EQ(ChainsOfText(copied), std::vector<Integer>{kDepth});
     }},
    {"CutThenPaste",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("EditCut"));
       EXPECT_EQ(DeepDocumentTest::Rows(w), 1);
       EXPECT_TRUE(Chains(w).empty());
       ASSERT_TRUE(t.Choose("EditPaste"));
       EXPECT_EQ(Chains(w), std::vector<Integer>{kDepth});
     }},
    {"Duplicate",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("ToolsDuplicate"));
       EXPECT_EQ(Chains(w), (std::vector<Integer>{kDepth, kDepth}));
     }},
    {"DragACopyOfTheRootAboveIt",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.Key(Qt::Key_BracketRight, Qt::ControlModifier);
       t.DragRows(w, 1, w->treeView->RowHeight / 2, true);
       EXPECT_EQ(Chains(w), (std::vector<Integer>{kDepth, kDepth}));
     }},
    {"ViewRenderOfTheRoot",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       ASSERT_TRUE(t.Choose("ToolsViewRender"));
       Ref<RenderViewWindow> viewer = TryCast<RenderViewWindow>(t.Front());
       ASSERT_TRUE(viewer);
       EXPECT_EQ(ChainsOfText(viewer->EditField1->Text()), std::vector<Integer>{kDepth});
       (void)w;
     }},
    {"AHolderEntryFromTheDraggedRoot",
     [](DeepDocumentTest& t, const Ref<DocumentWindow>& w) {
       t.dialogs.Queue(DialogAnswer::Text("Deep"));
       ASSERT_TRUE(t.Choose("CustomTagsNew"));
       const Ref<HolderWindow> palette = TryCast<HolderWindow>(t.WindowTitled("Deep"));
       ASSERT_TRUE(palette);
       auto item = New<DragItem>();
       ASSERT_TRUE(w->treeView->Event_DragRow(1, item));
       // The palette asks whether so large a text is wanted, then the entry's name.
       InstallDialogHost(&t.dialogs);
       t.dialogs.Queue(DialogAnswer::Button(1));
       t.dialogs.Queue(DialogAnswer::Text("deep"));
       palette->TagHolder->Event_DropObject(item, 0);
       const NamedListRef& names = palette->TagHolder->CurrNames;
       ASSERT_TRUE(names);
       ASSERT_FALSE(names->Data.Empty());
       EXPECT_EQ(names->Data[names->Data.Ubound()].ToString(), "deep");
       const NamedListRef& data = palette->TagHolder->CurrData;
       ASSERT_EQ(data->Data.Count(), names->Data.Count());
       EXPECT_EQ(ChainsOfText(data->Data[data->Data.Ubound()].ToString()), std::vector<Integer>{kDepth});
     }},
};

std::string CaseName(const ::testing::TestParamInfo<DeepCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, DeepDocumentTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(WritingCommands, DeepDocumentTest, ::testing::ValuesIn(kWritingCases), CaseName);

}  // namespace
}  // namespace program
