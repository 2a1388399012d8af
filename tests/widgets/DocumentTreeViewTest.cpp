// The XML tree view: rows from a document, selection under the sibling rule, expansion,
// the editing commands, insertion, moves and copies, snapshots and the keys.
#include <functional>

#include "XMLListFixture.h"
#include "services/AppClipboard.h"
#include "services/NamedPictures.h"
#include "widgets/NodeRowLook.h"

namespace xmltreetest {
namespace {

// Three top-level nodes before the root element, then element a with an attribute, a text-holding
// child b and an empty child c.
const char* kSmall = "<?xml version=\"1.0\"?><!DOCTYPE a><!--c--><a x=\"1\"><b>t</b><c/></a>";

// Rows read "depth:name". Only the element row has a triangle, and the DOCTYPE uses the '!'
// picture.
TEST_F(XMLListTest, RowsOfADocument) {
  Load(kSmall);
  ASSERT_EQ(Rows(), (std::vector<String>{"0:xml", "0:DOCTYPE", "0:c", "0:a"}));
  EXPECT_EQ(list->RowPicture[0].Get(), picpi().Get());
  EXPECT_FALSE(list->RowTriangle[0]);
  EXPECT_EQ(list->RowPicture[1].Get(), picExclamEle().Get());
  EXPECT_EQ(list->RowPicture[2].Get(), piccomment().Get());
  EXPECT_TRUE(list->RowTriangle[3]);
  EXPECT_FALSE(list->RowExpanded(3));
  EXPECT_EQ(list->GetPI().Get(), list->NodeOfRow(0).Get());

  list->SetExpanded(3, true);
  // b gets a triangle because it holds text; the empty c gets the empty-element picture.
  ASSERT_EQ(Rows(), (std::vector<String>{"0:xml", "0:DOCTYPE", "0:c", "0:a", "1:b", "1:c"}));
  EXPECT_TRUE(list->RowTriangle[4]);
  EXPECT_EQ(list->RowPicture[5].Get(), picemptyelement().Get());
  Check();

  // Row look-ups at the edges.
  EXPECT_EQ(list->GetXMLInCell(-1).Get(), list->Root.Get());
  EXPECT_FALSE(list->GetXMLInCell(list->uBoundRows + 1));
  EXPECT_EQ(list->GetRootOrXMLInCell(list->uBoundRows + 1).Get(), list->Root.Get());
  EXPECT_EQ(list->GetRowOfXML(list->Root), -1);
}

TEST_F(XMLListTest, HiddenCommentsGetNoRow) {
  Settings::ViewHideComments = true;
  Load(kSmall);
  // With comments hidden, the comment row is gone, and an element whose only child is a comment
  // gets no triangle.
  EXPECT_EQ(Rows(), (std::vector<String>{"0:xml", "0:DOCTYPE", "0:a"}));
  Load("<a><!--only--></a>");
  EXPECT_FALSE(list->RowTriangle[0]);
}

TEST_F(XMLListTest, ExpandAllLeavesASingleTextInline) {
  Load(kSmall);
  // b's only child is a text, so b stays closed and its text is drawn after the name. The refresh
  // records a positive text offset for row 4 and 0 for c, which has no text.
  list->ExpandSelRowFully();
  EXPECT_EQ(Rows(), (std::vector<String>{"0:xml", "0:DOCTYPE", "0:c", "0:a", "1:b", "1:c"}));
  EXPECT_FALSE(list->RowExpanded(4));
  // The text is drawn after the name: the drawing pass records its zone.
  list->CustomRefresh();
  ASSERT_GT(list->TextOffsets.Ubound(), 4);
  EXPECT_GT(list->TextOffsets[4], 0);
  EXPECT_EQ(list->TextOffsets[5], 0);
  // A direct open lists the text.
  list->SetExpanded(4, true);
  EXPECT_EQ(list->Cell[5], "t");
  Check();

  // With TreeViewText off, the same full expand lists the text as its own row under b. The setting
  // is put back afterwards.
  Settings::TreeViewText = false;
  Load(kSmall);
  list->ExpandSelRowFully();
  EXPECT_EQ(Rows(), (std::vector<String>{"0:xml", "0:DOCTYPE", "0:c", "0:a", "1:b", "2:t", "1:c"}));
  Check();
  Settings::TreeViewText = true;
}

TEST_F(XMLListTest, CellTextIsUnescapedTrimmedAndCutAtTheFirstLine) {
  Load("<r>  a &amp;lt; b\r\nsecond line</r>");
  list->SetExpanded(0, true);
  // Unescaped once, and cut at the first line end with an ellipsis.
  EXPECT_EQ(list->Cell[1], "a &lt;...");
  // 600 characters come back as 500: 497 of them and then "...".
  EXPECT_EQ(list->RowTextSafe(String(600, 'x')).size(), 500u);
  EXPECT_EQ(list->RowTextSafe(String(600, 'x')).substr(497), "...");
}

TEST_F(XMLListTest, WhiteSpaceTextGetsNoRowAndTheCheckDoesNotCountIt) {
  // With the white space kept in the tree, r has at least five children, but only a and b get
  // rows.
  Load("<r>\n  <a/>\n  <b/>\n</r>", true);
  EXPECT_FALSE(list->NodeOfRow(0)->UboundChild() < 4);
  list->SetExpanded(0, true);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:b"}));
  Check();
  // r holds only white space, so it has no triangle. OpenRow still marks it open and lists
  // nothing, leaving one row.
  Load("<r>\n</r>", true);
  EXPECT_FALSE(list->RowTriangle[0]);
  list->OpenRow(0);
  EXPECT_TRUE(list->RowExpanded(0));
  EXPECT_EQ(list->ListCount(), 1);
  Check();
}

// ---- Selection ----

TEST_F(XMLListTest, ACtrlClickOnAnotherParentsRowIsRefused) {
  // b and c share r as parent, but x belongs to a, so the third command-click is refused and the
  // selection stays at rows 3 and 4.
  Load("<r><a><x/></a><b/><c/></r>");
  list->ExpandSelRowFully();
  ASSERT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:x", "1:b", "1:c"}));
  Click(3);
  input->command = true;
  Click(4);
  Click(2);
  input->command = false;
  EXPECT_EQ(Selected(), (std::vector<Integer>{3, 4}));
  ASSERT_FALSE(owner.selectData.empty());
  EXPECT_EQ(owner.selectData.back().selCount, 2);
  EXPECT_EQ(owner.selectData.back().count, 3);
  // A plain click elsewhere replaces the selection.
  Click(2);
  EXPECT_EQ(Selected(), (std::vector<Integer>{2}));
  EXPECT_EQ(list->SelParent().Get(), list->NodeOfRow(1).Get());
}

// Selecting a text and an element together sets both flags in the report.
TEST_F(XMLListTest, MixedSelectionIsReported) {
  Load("<r>text<a/></r>");
  list->SetExpanded(0, true);
  Select({1, 2});
  ASSERT_FALSE(owner.selectData.empty());
  const auto& s = owner.selectData.back();
  EXPECT_TRUE(s.text);
  EXPECT_TRUE(s.element);
  EXPECT_EQ(s.clickType, -1);
}

TEST_F(XMLListTest, ShowXMLOpensTheWayAndSelectsTheNode) {
  Load("<r><a><b><c/></b></a></r>");
  const NodeRef c = list->NodeOfRow(0)->Children()[0]->Children()[0]->Children()[0];
  // Each closed ancestor is opened on the way down to c, which then is the only selected row.
  list->ShowXML(c, true);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:b", "3:c"}));
  EXPECT_EQ(Selected(), (std::vector<Integer>{3}));
  Check();
}

TEST_F(XMLListTest, ArrowsExpandAndCollapseEverythingWithoutASelection) {
  Load("<r><a><b/></a></r><s><t/></s>");
  // With nothing selected, the arrow opens every row down to the leaves (r, a, b, s, t), and
  // closing it returns to the top-level rows.
  list->SetXMLExpansionOfSelected(true);
  EXPECT_EQ(list->ListCount(), 5);
  Check();
  list->SetXMLExpansionOfSelected(false);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "0:s"}));
  Check();
}

// On a partly open tree: Full Expand of a row opens what is closed below it, keeping a
// single text inline, and a second one changes nothing; the arrow without a selection opens
// every row that was there before it as a direct open does, so a second one also opens the
// single text rows that the first one listed.
TEST_F(XMLListTest, ExpandingEverythingOnAPartlyOpenTree) {
  // a's single text t is listed because a was opened directly. Full expand keeps the single texts
  // of e and f inline, while the arrow opens f, which was already a row, and so lists w.
  const std::vector<String> below = {"0:r", "1:a", "2:t", "1:b", "2:c", "3:d", "2:u", "2:e", "1:f"};
  const std::vector<String> arrow = {"0:r", "1:a", "2:t", "1:b", "2:c", "3:d", "2:u", "2:e", "1:f", "2:w"};
  const std::vector<String> arrowAgain = {"0:r", "1:a", "2:t", "1:b", "2:c", "3:d",
                                          "2:u", "2:e", "3:v", "1:f", "2:w"};
  const struct {
    const char* name;
    std::function<void()> expand;
    std::vector<String> first, second;
  } cases[] = {
      {"full expand of the top row",
       [&] {
         Select({0});
         list->ExpandSelRowFully();
       },
       below, below},
      {"the arrow without a selection",
       [&] {
         list->UnSelect();
         list->SetXMLExpansionOfSelected(true);
       },
       arrow, arrowAgain},
  };
  for (const auto& c : cases) {
    Load("<r><a>t</a><b><c><d/></c>u<e>v</e></b><f>w</f></r>");
    list->SetExpanded(0, true);
    list->SetExpanded(1, true);
    ASSERT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:t", "1:b", "1:f"})) << c.name;
    c.expand();
    EXPECT_EQ(Rows(), c.first) << c.name;
    c.expand();
    EXPECT_EQ(Rows(), c.second) << c.name;
    Check();
  }
}

// A hidden comment has no row, so ShowXML neither opens nor selects anything, and OpenPathWayToXML
// reports failure.
TEST_F(XMLListTest, AHiddenCommentCannotBeShown) {
  Settings::ViewHideComments = true;
  Load("<r><a/><!--note--></r>");
  const NodeRef comment = list->NodeOfRow(0)->Children()[1];
  list->ShowXML(comment, false);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a"}));
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(list->OpenPathWayToXML(comment));
}

TEST_F(XMLListTest, AnOptionClickOnATriangleOpensTheWholeBranch) {
  // x = 10 hits the triangle of row 0. With option held it opens the whole branch; a plain click
  // there closes r and hides all of it.
  Load("<r><a><b><c/></b></a></r>");
  input->option = true;
  Click(0, 10);
  input->option = false;
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:b", "3:c"}));
  Click(0, 10);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r"}));
  Check();
}

// ---- Editing ----

TEST_F(XMLListTest, DeleteSelectsANeighbour) {
  Load("<r><a/><b/><c/></r><s><only/></s>");
  list->SetExpanded(0, true);
  Select({2});  // b
  // Delete (127) on b removes it and selects the next sibling c. Backspace (8) on c, which has no
  // next sibling, selects the previous one, a.
  list->HandleKeyCode(127);
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,c");
  EXPECT_EQ(list->Cell[list->ListIndex()], "c");
  list->HandleKeyCode(8);  // c: the previous sibling
  EXPECT_EQ(list->Cell[list->ListIndex()], "a");
  EXPECT_GT(owner.altered, 0);

  // Deleting s's only child selects s, and s loses its triangle.
  const Integer s = RowOf("s");
  list->SetExpanded(s, true);
  Select({s + 1});
  list->HandleKeyCode(8);
  EXPECT_EQ(Selected(), (std::vector<Integer>{s}));
  EXPECT_FALSE(list->RowTriangle[s]);
  Check();

  // Nothing selected: a beep and no change.
  list->UnSelect();
  list->DeleteXMLSelected(true);
  EXPECT_EQ(host.beeps, 1);
}

TEST_F(XMLListTest, CopyJoinsTheSelectedMarkupsByTwoLineEnds) {
  Load("<r><a><x/></a><b/><c>t</c></r>");
  list->SetExpanded(0, true);
  Select({1, 2, 3});
  // Inside the app, line ends are CR, children are indented by three spaces, and selected nodes
  // are joined by two line ends.
  EXPECT_EQ(list->InternalCopyXML(), "<a>\r   <x/>\r</a>\r\r<b/>\r\r<c>t</c>");
  list->CopyXMLSelected();
  // On the desktop's clipboard the line ends are LF.
  EXPECT_EQ(AppClipboard::GetClipBoard(), "<a>\n   <x/>\n</a>\n\n<b/>\n\n<c>t</c>");
}

// The copies of a and b go right after b, the last selected, in their own order.
TEST_F(XMLListTest, DuplicatePutsTheCopiesAfterTheLastSelected) {
  Load("<r><a/><b/><c/></r>");
  list->SetExpanded(0, true);
  Select({1, 2});
  list->DuplicateXMLSelected();
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,b,a,b,c");
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:b", "1:a", "1:b", "1:c"}));
  Check();

  // With no selection CanDuplicate is false, and the command beeps and changes nothing.
  list->UnSelect();
  EXPECT_FALSE(list->CanDuplicate());
  list->DuplicateXMLSelected();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,b,a,b,c");
}

TEST_F(XMLListTest, PasteInsertsParsedNodesOrReportsTheError) {
  Load("<r><a/></r>");
  Select({0});
  // With r selected, the parsed nodes are appended as r's last children.
  AppClipboard::SetClipBoard("<x/><y/>");
  list->menuEditPaste();
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,x,y");
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:x", "1:y"}));
  Check();

  // Text that does not parse goes to the owner as one error starting with that prefix, and the
  // tree stays as it was.
  AppClipboard::SetClipBoard("<open>");
  list->menuEditPaste();
  ASSERT_EQ(owner.parseErrors.size(), 1u);
  EXPECT_EQ(owner.parseErrors[0].rfind(
                "Can't 'paste from the clipboard' because there was an error with that text:\r\r", 0),
            0u);
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,x,y");
}

TEST_F(XMLListTest, SelectAllSelectsTheSiblings) {
  Load("<r><a/><b/></r><s/>");
  list->SetExpanded(0, true);
  Select({2});
  // Selects every sibling of the selected row. With nothing selected, it selects the top-level
  // rows r and s at 0 and 3.
  list->menuEditSelectAll();
  EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2}));
  list->UnSelect();
  list->menuEditSelectAll();
  EXPECT_EQ(Selected(), (std::vector<Integer>{0, 3}));
}

// ---- Insertion ----

TEST_F(XMLListTest, InsertionAtTheStartOfACollapsedElementPutsTheNodeFirst) {
  Load("<r><a/><b/></r>");
  // Position 0 in collapsed row 0 puts the node first, and the row is shown open afterwards.
  list->InsertXMLInRowAtCPos(0, 0, New<MarkupNode>()->NewElementChild("n"));
  EXPECT_EQ(Children(list->NodeOfRow(0)), "n,a,b");
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:n", "1:a", "1:b"}));
  Check();
}

TEST_F(XMLListTest, ANodeListUnderACollapsedElementKeepsTreeOrder) {
  Load("<r><a/><b/></r>");
  auto nodes = New<MarkupNode>();
  nodes->NewElementChild("x");
  nodes->NewElementChild("y");
  nodes->NewElementChild("z");
  // The holder's three children go in at position 1 in their order, and the whole insert counts as
  // one alteration.
  list->InsertXMLInRowAtCPos(0, 1, nodes);
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,x,y,z,b");
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:x", "1:y", "1:z", "1:b"}));
  EXPECT_EQ(owner.altered, 1);
  Check();
}

TEST_F(XMLListTest, InsertedWhiteSpaceAndHiddenCommentsGetNoRow) {
  Load("<r><a/></r>");
  list->SetExpanded(0, true);
  auto holder = New<MarkupNode>();
  // The white-space text and the hidden comment both join the tree (r ends with three children)
  // but add no row.
  list->InsertXMLInRowAtCPos(0, -1, holder->NewTextChild(Tessel("\n  ")));
  EXPECT_EQ(list->ListCount(), 2);
  Settings::ViewHideComments = true;
  auto comment = New<TextNode>();
  comment->SetTextAsExComment(Tessel("note"));
  list->InsertXMLInRowAtCPos(0, -1, comment);
  EXPECT_EQ(list->ListCount(), 2);
  EXPECT_EQ(list->NodeOfRow(0)->UboundChild(), 2);
  Check();
}

TEST_F(XMLListTest, InsertionIntoALeafGivesItATriangle) {
  Load("<r><e/></r>");
  list->SetExpanded(0, true);
  // Inserting into the empty e gives it a triangle and the element picture, reports row 1 as
  // changed and lists k under it.
  list->InsertXMLInRowAtCPos(1, -1, New<MarkupNode>()->NewElementChild("k"));
  EXPECT_TRUE(list->RowTriangle[1]);
  EXPECT_EQ(list->RowPicture[1].Get(), picelement().Get());
  EXPECT_EQ(owner.rowsDataChanged, (std::vector<Integer>{1}));
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:e", "2:k"}));
  Check();
}

// ---- Moves and copies ----

struct MoveCase {
  std::vector<const char*> selected;
  const char* after;
  bool copy;
  const char* children;
};

TEST_F(XMLListTest, MovesAndCopiesAmongSiblings) {
  // With pDragIntoRow false the selection goes after the target as its siblings. Moving c after b
  // leaves the order unchanged; a copy keeps the originals in place.
  const MoveCase cases[] = {
      {{"a", "b"}, "d", false, "c,d,a,b,e"},
      {{"d", "e"}, "a", false, "a,d,e,b,c"},
      {{"a", "b"}, "d", true, "a,b,c,d,a,b,e"},
      {{"c"}, "b", false, "a,b,c,d,e"},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.children);
    Load("<r><a/><b/><c/><d/><e/></r>");
    list->SetExpanded(0, true);
    list->UnSelect();
    for (const char* name : c.selected) list->SetSelected(RowOf(name), true);
    list->pDragIntoRow = false;
    owner.altered = 0;
    list->MoveSelectedXMLToRow(RowOf(c.after), c.copy);
    EXPECT_EQ(Children(list->NodeOfRow(0)), c.children);
    // Expected rows are r, then each letter of children at depth 1, with commas skipped.
    std::vector<String> expected{"0:r"};
    for (const char* p = c.children; *p; ++p)
      if (*p != ',') expected.push_back(String("1:") + *p);
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(owner.altered, 1);
    Check();
  }
}

TEST_F(XMLListTest, ARowCannotBeMovedIntoItself) {
  Load("<r><a><x/></a></r>");
  list->ExpandSelRowFully();
  Select({1});
  list->pDragIntoRow = true;
  // x is a child of the selected a, so both the move and the copy are refused with a message, and
  // tree and selection stay unchanged.
  list->MoveSelectedXMLToRow(2, false);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "You can't move a row into itself.");
  list->pDragIntoRow = true;
  list->MoveSelectedXMLToRow(2, true);
  EXPECT_EQ(host.messages.back(), "You can't copy a row into itself.");
  host.messages.clear();
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a");
  EXPECT_EQ(Selected(), (std::vector<Integer>{1}));
}

TEST_F(XMLListTest, MovingTheLastChildOutRemovesTheTriangle) {
  Load("<r><a><x/></a><b/></r>");
  list->ExpandSelRowFully();
  ASSERT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:x", "1:b"}));
  Select({2});
  list->pDragIntoRow = true;
  // Moving x into b leaves a with no children, so a loses its triangle and b is shown open with x
  // under it.
  list->MoveSelectedXMLToRow(3, false);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:b", "2:x"}));
  EXPECT_FALSE(list->RowTriangle[1]);
  Check();
}

TEST_F(XMLListTest, DroppedTextIsParsedAndInserted) {
  Load("<r><a/></r><s/>");
  auto item = New<DragItem>();
  item->SetText("<x/><y/>");
  // Dropped on row 0, the text is parsed and appended as r's children.
  item->SetDropPoint(10, YOf(0));
  list->Event_DropObject(item, 0);
  EXPECT_EQ(Children(list->NodeOfRow(0)), "a,x,y");
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "1:x", "1:y", "0:s"}));
  Check();

  item = New<DragItem>();
  item->SetText("<bad>");
  item->SetDropPoint(10, YOf(0));
  list->Event_DropObject(item, 0);
  ASSERT_EQ(owner.parseErrors.size(), 1u);
  EXPECT_NE(owner.parseErrors[0].find("'drag text to the window'"), String::npos);

  // Below the last row: the end of the top level.
  item = New<DragItem>();
  item->SetText("<z/>");
  // Row 20 lies below the three rows shown, so z goes to the end of the top level and becomes the
  // last row.
  item->SetDropPoint(10, YOf(20));
  list->Event_DropObject(item, 0);
  EXPECT_EQ(list->Cell[list->uBoundRows], "z");
  Check();
}

TEST_F(XMLListTest, DraggingRowsCarriesTheirMarkup) {
  Load("<r><a/><b/></r>");
  list->SetExpanded(0, true);
  auto item = New<DragItem>();
  // With nothing selected there is nothing to drag. The selected rows' markup is joined by two
  // CRs.
  EXPECT_FALSE(list->Event_DragRow(0, item));
  Select({1, 2});
  EXPECT_TRUE(list->Event_DragRow(1, item));
  EXPECT_EQ(item->Text(), "<a/>\r\r<b/>");
}

TEST_F(XMLListTest, DropTargets) {
  Load("<r><a><x/></a><b/></r><s/>");
  list->SetExpanded(0, true);
  list->SetExpanded(1, true);
  ASSERT_EQ(Rows(), (std::vector<String>{"0:r", "1:a", "2:x", "1:b", "0:s"}));
  const NodeRef r = list->NodeOfRow(0), a = list->NodeOfRow(1);
  const struct {
    Integer row;
    bool into;
    const Node* parent;
    Integer pos;
  } cases[] = {
      {-1, false, list->Root.Get(), -1},      // before the top level
      {9, false, list->Root.Get(), 1},        // past the end: the end of the top level
      {4, true, list->NodeOfRow(4).Get(), -1},  // into a leaf: its last index
      {1, false, a.Get(), -1},                // an open folder: its first child
      {2, false, r.Get(), 0},                 // the end of a's branch: right before b
      {3, false, list->Root.Get(), 0},        // the end of r's branch: right before s
      {4, false, list->Root.Get(), 2},        // the last row: the end of the top level
  };
  for (const auto& c : cases) {
    MarkupNodeRef parent;
    // -5 is not a value the call is expected to give, so a call that leaves pos untouched fails
    // the check.
    Integer pos = -5;
    list->pDragIntoRow = c.into;
    list->GetRowDragIntoData(c.row, parent, pos);
    EXPECT_EQ(parent.Get(), c.parent) << c.row;
    EXPECT_EQ(pos, c.pos) << c.row;
  }
}

TEST_F(XMLListTest, StructureChangesWaitForTheLock) {
  Load("<r><a/></r>");
  // While the view is locked, both forced updates are held. After unlocking,
  // TryCallXMLStructureChanged reports them once, so altered goes from 1 to 2, not to 3.
  list->UpdateAllXML();
  EXPECT_EQ(owner.altered, 1);
  list->VisualLock();
  list->ForceUpdateXMLStructure();
  list->ForceUpdateXMLStructure();
  EXPECT_EQ(owner.altered, 1);
  list->VisualUnlock();
  list->TryCallXMLStructureChanged();
  EXPECT_EQ(owner.altered, 2);
}

TEST_F(XMLListTest, MouseOverRowReportsEachNewRow) {
  Load("<r/><s/><t/>");
  // Until SendMouseMoveEvent is set, no move is recorded. Afterwards the last row reported is 5,
  // although only three rows exist.
  list->Event_MouseMove(50, YOf(0));
  EXPECT_EQ(list->LastMoveRow, -1);
  list->SendMouseMoveEvent = true;
  for (Integer r : {0, 0, 1, 2, 5}) list->Event_MouseMove(50, YOf(r));
  EXPECT_EQ(list->LastMoveRow, 5);
}

// Throws from InsertPropXMLCells while fail is set, so a test can make row building fail at will.
class FailingList : public DocumentTreeView {
 public:
  void InsertPropXMLCells(Integer row, const NodeRef& node) override {
    if (fail) throw NilObjectException("node");
    DocumentTreeView::InsertPropXMLCells(row, node);
  }
  bool fail = false;
};

using XMLListFailureTest = XMLListTestOf<FailingList>;

TEST_F(XMLListFailureTest, AFailureReleasesTheRedrawLock) {
  Load("<r><a/></r>");
  // The rows and the tree disagree after the failures; the check would say so.
  list->UseDebugTreeStructure = false;
  list->fail = true;
  list->InsertXMLInRowAtCPos(-1, -1, New<MarkupNode>()->NewElementChild("n"));
  list->SetExpanded(0, true);
  list->fail = false;
  // Both failures are reported, each naming its method, and the redraw lock count comes back to 0.
  EXPECT_EQ(list->LockUpdate, 0);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[0].find("xmllist: insertxmlinrowatcpos"), String::npos);
  EXPECT_NE(host.messages[1].find("xmllist: OpenRow"), String::npos);
  host.messages.clear();
}

// ---- Snapshots ----

TEST_F(XMLListTest, SelectionAndExpansionBlocks) {
  Load("<r/>");
  // With no rows, the expansion block is 1 byte and the selection block 2.
  list->DeleteXMLRow(0);
  EXPECT_EQ(list->ExpansionData().Length(), 1);
  EXPECT_EQ(list->SelectionData().Length(), 2);

  Load("<r><a/><b/><c/><d/><e/><f/><g/><h/></r>");
  list->SetExpanded(0, true);
  for (Integer r : {2, 7, 5}) list->SetSelected(r, true);
  const Tessel block = list->SelectionData();
  // Three selected rows make 14 bytes, 12 more than the empty block. The first twelve are the rows
  // 7, 5 and 2, four bytes each.
  const String expected("\0\0\0\x07\0\0\0\x05\0\0\0\x02", 12);
  ASSERT_EQ(block.Length(), 14);
  EXPECT_EQ(block.ToString().substr(0, 12), expected);

  list->UnSelect();
  list->SelectionDataSet(block);
  // Restoring the block selects rows 2, 5 and 7. A two-byte block of zeros selects nothing.
  EXPECT_EQ(Selected(), (std::vector<Integer>{2, 5, 7}));
  list->SelectionDataSet(Tessel(String(2, '\0')));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(XMLListTest, AnExpansionBlockReopensNestedRows) {
  Load("<r><a/><b><c/></b></r><s><t/></s>");
  list->SetExpanded(0, true);
  list->SetExpanded(2, true);
  const std::vector<String> open = Rows();
  const Tessel block = list->ExpansionData();
  EXPECT_EQ(block.ToString(), String("\x01\0\x01\0\0\0", 6));
  // XMLInit brings the rows back to their first state, and the saved block reopens r and the
  // nested b.
  list->XMLInit();
  list->ExpansionDataSet(block);
  EXPECT_EQ(Rows(), open);
  Check();
}

// ---- Keys and refresh ----

TEST_F(XMLListTest, ScrollKeys) {
  String doc = "<r>";
  for (int i = 0; i < 39; ++i) doc += "<e" + std::to_string(i) + "/>";
  doc += "</r>";
  Load(doc);
  list->SetExpanded(0, true);
  ASSERT_EQ(list->ListCount(), 40);
  const Integer inView = list->RowsInView();
  const struct {
    Integer code, expected;
  } keys[] = {{12, inView - 1}, {12, 2 * (inView - 1)}, {11, inView - 1}, {1, 0}, {4, 40 - inView}};
  for (const auto& k : keys) {
    list->HandleKeyCode(k.code);
    EXPECT_EQ(list->ScrollPosition, std::min(k.expected, list->MaxScroll())) << k.code;
  }
  list->SetScrollPos(0);
  Select({25});
  // 96 scrolls the selected row 25 to the top, as far as MaxScroll allows.
  list->HandleKeyCode(96);
  EXPECT_EQ(list->ScrollPosition, std::min<Integer>(25, list->MaxScroll()));
}

TEST_F(XMLListTest, UpdateChildrenFollowsTheNodesWhenReordered) {
  Load("<r><a/><b/><c/></r>");
  list->SetExpanded(0, true);
  Select({1});
  const NodeRef r = list->NodeOfRow(0);
  Array<Integer> order;
  for (Integer i : {2, 1, 0}) order.Append(i);
  // The order 2, 1, 0 reverses the children, and rebuilding the rows keeps a selected at its new
  // row, 3.
  r->ReOrderChildren(order);
  list->UpdateChildrenOfElement(r, true);
  EXPECT_EQ(Rows(), (std::vector<String>{"0:r", "1:c", "1:b", "1:a"}));
  EXPECT_EQ(Selected(), (std::vector<Integer>{3}));
  Check();
}

TEST_F(XMLListTest, FlatRowsHaveNoTriangle) {
  Load("<r><a/></r>");
  const NodeRef r = list->NodeOfRow(0);
  // AppendElement adds r again as a flat row at depth 0 with no triangle. The rows then no longer
  // mirror the tree, so the check is switched off.
  list->AppendElement(r);
  EXPECT_FALSE(list->RowTriangle[1]);
  EXPECT_EQ(list->RowDepth[1], 0);
  EXPECT_EQ(list->NodeOfRow(1).Get(), r.Get());
  list->UseDebugTreeStructure = false;
}

// ---- Tag balance ----

TEST(GetInCountTest, CountsOpenTags) {
  // Counts open tags before end. A closing tag takes one off, but a stray one at the start does
  // not go below zero. Empty tags, the prolog, the DOCTYPE, CDATA content, comments and an
  // unfinished tag count nothing.
  const struct {
    const char* text;
    Integer end;
    Integer count;
  } cases[] = {
      {"<a><b>", 0, 0},
      {"no tags", 7, 0},
      {"<a><b>", 6, 2},
      {"<a><b></b>", 10, 1},
      {"<a/>", 4, 0},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a>", 36, 1},
      {"</x><a>", 7, 1},
      {"<a><![CDATA[<b>]]>", 18, 1},
      {"<a><b", 5, 1},
      {"<!-- <a> --><b>", 15, 1},
      {"<!-- <a><b> -->", 15, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeRowLook::GetInCount(Tessel(c.text), c.end), c.count) << c.text;
}

// ---- Faults while drawing ----

class ThrowingList : public DocumentTreeView {
 public:
  // Throws on every row drawn inline, so the test can see how a drawing fault is handled.
  void DrawRowInline(const Ref<::Graphics>& g, const MarkupNodeRef& ele, Integer row, Integer x,
                     Integer y) override {
    (void)g, (void)ele, (void)row, (void)x, (void)y;
    throw NilObjectException("inline");
  }
};

using XMLListDrawFaultTest = XMLListTestOf<ThrowingList>;

TEST_F(XMLListDrawFaultTest, AFaultWhileDrawingARowIsReportedOnceAndDrawingGoesOn) {
  Settings::TreeViewInlineElements = true;
  Load("<r><a/></r><s><b/></s>");
  // The fault is reported once over both refreshes, and the offsets still reach row 1, so drawing
  // went on past it.
  list->CustomRefresh();
  list->CustomRefresh();
  Settings::TreeViewInlineElements = false;
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("maindrawrowsub"), String::npos);
  EXPECT_EQ(list->TextOffsets.Ubound(), 1);
  host.messages.clear();
}

// Records the pieces drawn after the names.
class RecordingList : public DocumentTreeView {
 public:
  // Records each piece of text drawn after a row's name, as it is shown.
  String TextSafeMyWidth(Integer x, const String& text, Boolean& cut) override {
    const String shown = DocumentTreeView::TextSafeMyWidth(x, text, cut);
    drawn.push_back(shown);
    return shown;
  }
  std::vector<String> drawn;
};

using XMLListDrawingTest = XMLListTestOf<RecordingList>;

TEST_F(XMLListDrawingTest, InlineChildrenAreUnescapedOnce) {
  Settings::TreeViewInlineElements = true;
  Settings::TreeViewAttributes = false;
  // The text around b is trimmed and unescaped once, and b is drawn as markup with its content
  // unescaped once.
  Load("<r>  one &amp;lt; two <b>&amp;amp;</b> three  </r>");
  list->drawn.clear();
  list->CustomRefresh();
  Settings::TreeViewInlineElements = false;
  EXPECT_EQ(list->drawn, (std::vector<String>{"one &lt; two", "<b>&amp;</b>", "three"}));
}

TEST_F(XMLListDrawingTest, AttributesAndASingleTextAfterTheName) {
  Settings::ViewHideNameSpaces = true;
  // With namespaces hidden, xmlns is not drawn. The attribute value is unescaped, and the single
  // text is drawn to the right of the attributes.
  Load("<r xmlns=\"urn:x\" a=\"x &amp; y\">text</r>");
  list->drawn.clear();
  list->CustomRefresh();
  Settings::ViewHideNameSpaces = false;
  EXPECT_EQ(list->drawn, (std::vector<String>{"a=\"x & y\"", "text"}));
  ASSERT_EQ(list->PropertyOffsets.Ubound(), 0);
  EXPECT_GT(list->TextOffsets[0], list->PropertyOffsets[0]);
}

}  // namespace
}  // namespace xmltreetest
