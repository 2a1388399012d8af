// Where the document window meets the property viewer, the tool bar and the find windows:
// viewer edits as undoable, validated changes; the size and selection labels; the bar's
// buttons following the text and the focus; the find windows following the view; the
// selection carried to the source view; the rows kept across a redisplay.
#include "DocumentTestSupport.h"
#include "TreeRowsSupport.h"
#include "services/ControlSetters.h"
#include "services/ViewerLink.h"
#include "services/AppWindowList.h"
#include "find/FindReplaceWindow.h"
#include "find/TreeFindWindow.h"
#include "ui/properties/PropertyViewerInstall.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "xml/TextNode.h"

namespace doctest {
namespace {

using treerows::RowOf;
using treerows::SelectOnly;

class DocumentWindowLinksTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallPropertyViewer();
    ToolBar::Install();
    Settings::MaxXMLUndos = 5;
    Settings::TreeViewKeepSelection = true;
    Settings::SourceValPeriod = 0;
  }
  void TearDown() override {
    ViewerLink::EditPropertySetIsOpen(false);
    if (const Ref<Window> find = AppWindowList::FindWinFindString()) find->Close();
    DocumentTest::TearDown();
    ToolBar::Uninstall();
  }
  static NodeRef ElementA(const Ref<DocumentWindow>& w) {
    for (const NodeRef& child : w->Doc().Root()->Child)
      if (child->Text.ToString() == "a") return child;
    return nullptr;
  }
  static Ref<PropertyViewerWindow> Viewer() { return TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer()); }
};

const char* const kDeclared =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b (#PCDATA)>]>\n<a><b>t</b></a>\n";

TEST_F(DocumentWindowLinksTest, ARenameInTheViewerIsValidatedAndUndoneOnItsOwn) {
  RecordingShell shell;
  RecordingShell::MakeSounds();
  Write("d.xml", kDeclared);
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  const String original = w->Doc().Text();
  w->Validator().SetAfterChange(true);
  w->treeView->SetExpanded(RowOf(w, "a"), true);
  SelectOnly(w, RowOf(w, "b"));
  const Ref<PropertyViewerWindow> viewer = Viewer();
  ASSERT_TRUE(viewer);
  ASSERT_EQ(ViewerLink::EditedPropertyOf(), w->treeView->NodeOfRow(RowOf(w, "b")));

  viewer->efEleName->SetFocus();
  viewer->efEleName->SetText("c");
  viewer->ClearFocus();
  ASSERT_GE(RowOf(w, "c"), 0);
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_EQ(w->LastChangedEleName, "c");
  // Validation after change ran on the renamed document: "c" is not declared.
  w->Validator().Finish();
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
  EXPECT_GE(w->CurrentMenuState().nextUndo, 0);

  // A later Duplicate is undone by itself; the next Undo takes the rename back.
  SelectOnly(w, RowOf(w, "c"));
  w->mDuplicateSelectedXML();
  ASSERT_NE(w->Doc().Text().find("<c>t</c><c>t</c>"), String::npos);
  w->_EditUndo_Action();
  EXPECT_NE(w->Doc().Text().find("<a><c>t</c></a>"), String::npos) << w->Doc().Text();
  w->_EditUndo_Action();
  EXPECT_EQ(w->Doc().Text(), original);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, AReloadInTheTreeViewIsValidatedAfterChange) {
  RecordingShell shell;
  RecordingShell::MakeSounds();
  Write("d.xml", kDeclared);
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  w->Validator().SetAfterChange(true);
  Write("d.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b (#PCDATA)>]>\n<a><z/></a>\n");
  w->mReloadFile();
  w->Validator().Finish();
  EXPECT_NE(w->Doc().Text().find("<z/>"), String::npos);
  EXPECT_EQ(shell.sounds, std::vector<std::string>{"bad"});
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_LT(w->CurrentMenuState().nextUndo, 0);  // the reloaded file is the first state
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, TextCommentAndDoctypeEditsRedrawTheirRowsAndUndo) {
  Write("d.xml", "<!DOCTYPE a [<!ELEMENT a ANY>]><a><b>t</b><!--c--></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  const String original = w->Doc().Text();
  w->treeView->SetExpanded(RowOf(w, "a"), true);
  const Integer rowB = RowOf(w, "b");
  ASSERT_GE(rowB, 0);
  const NodeRef b = w->treeView->NodeOfRow(rowB);
  const TextNodeRef text = TryCast<TextNode>(b->Children()[0]);
  ASSERT_TRUE(text);

  // A text edit: the text is drawn in its element's row.
  text->SetText(Tessel("zz"));
  w->WindowRelay1->MsgObject(text);
  EXPECT_NE(w->Doc().Text().find("<b>zz</b>"), String::npos);
  EXPECT_TRUE(w->Doc().Modified());

  const NodeRef a = ElementA(w);
  const TextNodeRef comment = TryCast<TextNode>(a->Children()[1]);
  ASSERT_TRUE(comment);
  const Integer commentRow = w->treeView->GetRowOfXML(comment);
  ASSERT_GE(commentRow, 0);
  comment->SetText(Tessel("<!--d-->"));
  w->WindowRelay1->MsgObject(comment);
  EXPECT_NE(w->treeView->Cell[commentRow].find("d"), String::npos) << w->treeView->Cell[commentRow];

  // The DOCTYPE node goes back into the viewer after its edit.
  const MarkupNodeRef docType = w->Doc().Root()->DocType();
  ASSERT_TRUE(docType);
  docType->UnParsedDataSet(Tessel("[<!ELEMENT a ANY><!ELEMENT b ANY>]"));
  w->WindowRelay1->MsgObject(docType);
  EXPECT_EQ(ViewerLink::EditedPropertyOf(), NodeRef(docType));

  // One Undo per edit, back to the file's document.
  for (int i = 0; i < 3; ++i) w->_EditUndo_Action();
  EXPECT_EQ(w->Doc().Text(), original);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_LT(w->CurrentMenuState().nextUndo, 0);
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, SizeAndSelectionLabelsHoldTheTextsNumbersInTheSourceView) {
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  Settings::OpenFileInTree = false;
  Write("s.xml", "<a>\n<b/>\n</a>");
  Ref<DocumentWindow> w = Open("s.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 13");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 3");
  EXPECT_TRUE(w->lblBytes->Visible());
  EXPECT_TRUE(bar->lblSelByte->Visible());
  EXPECT_TRUE(bar->lblSelLine->Visible());
  EXPECT_TRUE(bar->btLblSelByte->Visible());

  // A press on a label's click area is taken, so its release runs Go To Byte / Line.
  {
    ScriptedDialogs answers;
    answers.Queue(DialogAnswer::Text("2"));
    EXPECT_TRUE(bar->btLblSelByte->onMouseDown(3, 3));
    bar->btLblSelByte->onMouseUp(3, 3);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].message, "Go to byte number...");
    EXPECT_EQ(w->sourceField->SelStart(), 1);
  }

  // Emptying the text: the label reads 0 and the text buttons go off at once.
  w->sourceField->SetText("");
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 0");
  EXPECT_FALSE(bar->pbTick->Enabled());
  EXPECT_FALSE(bar->pbDuplicate->Enabled());
  w->sourceField->SetText("<x/>");
  EXPECT_TRUE(bar->pbTick->Enabled());
  EXPECT_TRUE(bar->pbClean->Enabled());

  // The tree view hides the labels; back in the source view they count the rendered text.
  ASSERT_TRUE(w->FlipMode());
  EXPECT_FALSE(w->lblBytes->Visible());
  EXPECT_FALSE(bar->lblSelByte->Visible());
  EXPECT_FALSE(bar->btLblSelByte->Visible());
  ASSERT_TRUE(w->FlipMode());
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: " + std::to_string(w->sourceField->Text().size()));
  EXPECT_TRUE(bar->lblSelLine->Visible());
  w->Doc().SetModified(false);
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, FullExpandWithNothingSelectedOpensEveryTopLevelRow) {
  Write("d.xml", "<?pi x?><a><b><c/></b><d><e/></d></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  SelectOnly(w, -1);
  ASSERT_TRUE(w->DoCommand("ToolsExpandAll"));
  for (const char* name : {"a", "b", "c", "d", "e"}) EXPECT_GE(RowOf(w, name), 0) << name;
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, EachFindWindowShowsOnlyWithTheViewItSearches) {
  Write("d.xml", "<a/>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  w->mFind();  // the tree view's own find window
  ASSERT_TRUE(w->FindXMLObject->TreeFind);
  EXPECT_TRUE(w->FindXMLObject->TreeFind->Visible());
  ASSERT_TRUE(w->FlipMode());
  EXPECT_FALSE(w->FindXMLObject->TreeFind->Visible());
  w->mFind();  // the text find window
  const Ref<Window> text = AppWindowList::FindWinFindString();
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->Visible());
  ASSERT_TRUE(w->FlipMode());
  EXPECT_FALSE(text->Visible());
  EXPECT_TRUE(w->FindXMLObject->TreeFind->Visible());
  ASSERT_TRUE(w->FlipMode());
  EXPECT_TRUE(text->Visible());
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, TheBarAndTheCountFollowTheFocus) {
  Write("d.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  bar->SetControlsEnabled(nullptr);
  ControlSetters::SetControlText(bar->stXMLSelCount, "");
  bar->pbViewText->SetEnabled(false);
  w->treeView->onGotFocus();
  EXPECT_TRUE(bar->pbViewText->Enabled());
  EXPECT_EQ(bar->stXMLSelCount->Text(), "SelCount: 0 / 1");
  ASSERT_TRUE(w->FlipMode());
  bar->pbViewObj->SetEnabled(false);
  w->sourceField->onGotFocus();
  EXPECT_TRUE(bar->pbViewObj->Enabled());
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, ASelectedTextOrCommentBecomesItsOwnSourceSelection) {
  Write("d.xml", "<a><b>söme text</b><!-- a <nöte> --><c/></a>");
  struct Case {
    const char* row;  // the row's node, by its name or text
    Boolean child;    // the node is the first child of that row's element
    const char* selected;
  } const cases[] = {
      {"b", false, "<b>"},
      {"b", true, "söme text"},
      {"a", false, "<a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    Ref<DocumentWindow> w = Open("d.xml");
    ASSERT_TRUE(w);
    w->treeView->SetExpanded(RowOf(w, "a"), true);
    NodeRef node = w->treeView->NodeOfRow(RowOf(w, c.row));
    if (c.child) {
      node = node->Children()[0];
      w->treeView->SetExpanded(RowOf(w, c.row), true);
    }
    SelectOnly(w, w->treeView->GetRowOfXML(node));
    ASSERT_TRUE(w->FlipMode());
    EXPECT_EQ(w->sourceField->SelText(), c.selected);
    EXPECT_TRUE(w->Close());
  }
  // A comment: the whole comment, its inner "<" included, and nothing after it.
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  w->treeView->SetExpanded(RowOf(w, "a"), true);
  const NodeRef comment = ElementA(w)->Children()[1];
  const Integer row = w->treeView->GetRowOfXML(comment);
  ASSERT_GE(row, 0);
  SelectOnly(w, row);
  ASSERT_TRUE(w->FlipMode());
  EXPECT_EQ(w->sourceField->SelText(), "<!-- a <nöte> -->");
  EXPECT_TRUE(w->Close());
}

TEST_F(DocumentWindowLinksTest, ARedisplayKeepsTheOpenAndSelectedRows) {
  Write("d.xml", "<a><!--c--><b><c/></b><d/></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  w->treeView->SetExpanded(RowOf(w, "a"), true);
  w->treeView->SetExpanded(RowOf(w, "b"), true);
  SelectOnly(w, RowOf(w, "d"));
  const Boolean hide = Settings::ViewHideComments;
  Settings::ViewHideComments = !hide;
  w->ReshowTree();
  Settings::ViewHideComments = hide;
  ASSERT_GE(RowOf(w, "c"), 0);  // a and b still open
  Array<NodeRef> selected;
  w->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "d");
  EXPECT_TRUE(w->Close());
}

}  // namespace
}  // namespace doctest
