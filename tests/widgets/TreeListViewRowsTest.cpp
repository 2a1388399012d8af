// Rows, tree queries, selection, expansion and the redraw lock with its deferred events.
#include <stdexcept>

#include "TreeListFixture.h"

namespace treetest {
namespace {

using Rows = std::vector<Integer>;

// Tests for the tree list widget, run against the fixture's list, its recorded events, host
// messages and beeps, and scripted input. Each row's text, depth, folder triangle and selection
// are kept in per-row arrays that grow and shrink together, and tree queries read the tree's shape
// from the row depths. Selection and expansion changes raise Change and ExpansionChanged. While
// LockUpdate is above zero these are only marked pending, and the owner must unlock fully and then
// call TryCallChange or TryCallExpansionChange to deliver each one once.
TEST_F(TreeListTest, NewListHasNoRowsAndStaysLockedUntilItsOwnerReleasesIt) {
  Ref<TreeWindow> w = NewWindow<TreeWindow>();
  w->Show();
  guitest::Spin(20);
  EXPECT_EQ(w->treeView->ListCount(), 0);
  EXPECT_EQ(w->treeView->ListIndex(), -1);
  // A freshly shown list starts with one lock held, so its owner must call VisualUnlock once
  // before anything is drawn.
  EXPECT_EQ(w->treeView->LockUpdate, 1);
  EXPECT_EQ(w->sbMain->list, w->treeView.Get());
  // Nothing draws while the opening lock is held.
  w->treeView->AddRow("x");
  EXPECT_TRUE(w->treeView->Pixels().isNull() || w->treeView->Pixels().pixelColor(100, 10).alpha() == 0);
  w->treeView->VisualUnlock();
  EXPECT_EQ(w->treeView->LockUpdate, 0);
  // After that one unlock row 0 is painted; masking with 0xFFFFFF drops the alpha byte of rgb()
  // before the colour is compared.
  EXPECT_EQ(QColor(w->treeView->Pixels().pixelColor(100, 10)).rgb() & 0xFFFFFF, 0xEBEBFFu);
  w->Close();
}

TEST_F(TreeListTest, OpeningWithoutAScrollBarIsReportedAndLeavesTheListAsMade) {
  Ref<TreeWindow> w = New<TreeWindow>();
  // Without a scroll bar Open fails: the failure becomes one host message, onListOpen is skipped,
  // and the list keeps its row and its opening lock.
  w->treeView->onMyScrollBar = nullptr;
  bool opened = false;
  w->treeView->onListOpen = [&] { opened = true; };
  w->Show();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "NilObject exception exception in ituneslist: Open");
  EXPECT_FALSE(opened);
  EXPECT_EQ(w->treeView->ListCount(), 1);
  EXPECT_EQ(w->treeView->LockUpdate, 1);
  w->Close();
}

TEST_F(TreeListTest, InsertOutsideTheRowsAppends) {
  list->AddRow("a");
  // uBoundRows + 1 is one past the last row and -1 lies before the first, and both append, so
  // after InsertFolder(0) the order is first, a, b, c.
  list->InsertRow(list->uBoundRows + 1, "b");
  list->InsertRow(-1, "c");
  list->InsertFolder(0, "first");
  ASSERT_EQ(list->ListCount(), 4);
  EXPECT_EQ(list->Cell[0], "first");
  EXPECT_TRUE(list->RowTriangle[0]);
  EXPECT_EQ(list->Cell[3], "c");
  EXPECT_EQ(list->RowDepth.Ubound(), list->uBoundRows);
  list->RemoveRow(7);
  list->RemoveRow(0);
  EXPECT_EQ(list->Cell[0], "a");
  EXPECT_THROW(list->Cell[3], OutOfBoundsException);
  // RedimAllRows takes the new upper bound: 5 gives six rows, keeping a, b, c and padding with
  // empty texts, and -1 leaves none.
  list->RedimAllRows(5);
  EXPECT_EQ(list->ListCount(), 6);
  EXPECT_EQ(list->Cell[1], "b");
  EXPECT_EQ(list->Cell[5], "");
  list->RedimAllRows(-1);
  EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(TreeListTest, TreeQueries) {
  // depths: a0 b0 b1(1) b2(1) b2x(2) b2y(2) b3(1) c0
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);
  list->SetExpanded(RowOf("b2"), true);
  ASSERT_EQ(list->Cell[4], "b2x");
  struct Case {
    Integer row;
    Integer progeny, branchEnd;
  } cases[] = {{0, 0, 9}, {1, 5, 9}, {3, 2, 6}, {4, 0, 5}, {6, 0, 6}, {9, 0, 9}, {-1, 10, 9}, {10, 10, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(list->RowProgenyCount(c.row), c.progeny) << c.row;
    EXPECT_EQ(list->RowBranchEndPos(c.row), c.branchEnd) << c.row;
  }
  // Row 5 is itself at depth 2; walking up, depth 1 gives b2 at 3 and depth 0 gives b at 1, and
  // asking row 3 (depth 1) for depth 2 gives -1.
  EXPECT_EQ(list->RowAncestorOfDepth(5, 2), 5);
  EXPECT_EQ(list->RowAncestorOfDepth(5, 1), 3);
  EXPECT_EQ(list->RowAncestorOfDepth(5, 0), 1);
  EXPECT_EQ(list->RowAncestorOfDepth(3, 2), -1);
  EXPECT_EQ(list->RowAncestorOfDepth(12, 0), 10);
  EXPECT_EQ(list->GetRowDepth(4), 2);
  EXPECT_EQ(list->GetRowDepth(10), -1);
}

TEST_F(TreeListTest, ChangesUnderTheLockComeOnceWhenItOpens) {
  BuildSmallTree();
  list->VisualLock();
  list->VisualLock();
  list->VisualLock();
  for (Integer r : {0, 2, 3}) list->SetSelected(r, true);
  list->SetSelected(2, false);
  list->VisualUnlock();
  list->VisualUnlock();
  // With one lock still held TryCallChange sends nothing and the change stays pending.
  list->TryCallChange();
  EXPECT_TRUE(events.empty());
  // The last unlock draws but leaves the event pending; a fourth does nothing.
  list->VisualUnlock();
  list->VisualUnlock();
  EXPECT_EQ(list->LockUpdate, 0);
  EXPECT_TRUE(events.empty());
  // The first call delivers all four edits as one Change; the second finds nothing pending.
  list->TryCallChange();
  list->TryCallChange();
  EXPECT_EQ(events, std::vector<String>{"Change"});
  EXPECT_EQ(Selected(), (Rows{0, 3}));
}

TEST_F(TreeListTest, SelectionOperationsRaiseChangeOnlyWhenSomethingChanged) {
  BuildSmallTree();
  list->SetAllSelected(true);
  list->SetAllSelected(true);
  EXPECT_EQ(events.size(), 1u);
  // SetListIndex replaces the whole selection with row 2 and raises one Change.
  list->SetListIndex(2);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(Selected(), Rows{2});
  list->SetListIndex(list->ListIndex());
  EXPECT_EQ(events.size(), 2u);
  Integer only = -1;
  EXPECT_TRUE(list->CanGetRowSelected(only));
  EXPECT_EQ(only, 2);
  // A removed selected row leaves its Change pending for the next TryCallChange.
  list->RemoveRow(2);
  EXPECT_EQ(events.size(), 2u);
  list->TryCallChange();
  EXPECT_EQ(events.size(), 3u);
  list->SetListIndex(-1);
  EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(TreeListTest, CollapsingDeselectsFirstThenRemovesTheWholeSubtree) {
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);
  list->SetExpanded(RowOf("b2"), true);
  list->SetSelected(RowOf("b2y"), true);
  list->SetSelected(RowOf("c"), true);
  events.clear();
  // Row + 3 is row 4, still b2x here: CollapseRow runs after the Change from deselecting b2y and
  // before the subtree is removed.
  list->onCollapseRow = [this](Integer row) {
    events.push_back("CollapseRow " + std::to_string(row) + " sees " + list->Cell[row + 3]);
  };
  list->SetExpanded(RowOf("b"), false);
  EXPECT_EQ(events, (std::vector<String>{"Change", "CollapseRow 1 sees b2x", "ExpansionChanged"}));
  // Ten rows minus b's five descendants leaves five; c moves from row 7 to 2 and stays selected.
  EXPECT_EQ(list->ListCount(), 5);
  EXPECT_EQ(list->Cell[2], "c");
  EXPECT_FALSE(list->RowExpanded(1));
  EXPECT_EQ(Selected(), Rows{2});
  // Already collapsed: nothing at all.
  events.clear();
  list->SetExpanded(1, false);
  list->SetExpanded(99, true);
  EXPECT_TRUE(events.empty());
}

TEST_F(TreeListTest, ExpandingListsChildrenAndReportsOnce) {
  BuildSmallTree();
  // The handler runs before the row is marked expanded and must insert the children itself.
  list->onExpandRow = [this](Integer row) {
    EXPECT_FALSE(list->RowExpanded(row));
    ListChildren(row, false);
  };
  list->SetExpanded(RowOf("d"), true);
  EXPECT_EQ(events, std::vector<String>{"ExpansionChanged"});
  EXPECT_TRUE(list->RowExpanded(RowOf("d")));
  EXPECT_EQ(list->Cell[RowOf("d") + 2], "d2");
  EXPECT_EQ(list->RowDepth[RowOf("d2")], 1);
  // Under an outer lock the report waits for the owner.
  events.clear();
  // Even after this unlock the ExpansionChanged waits for TryCallExpansionChange.
  list->VisualLock();
  list->SetExpanded(RowOf("b"), true);
  list->VisualUnlock();
  EXPECT_TRUE(events.empty());
  list->TryCallExpansionChange();
  EXPECT_EQ(events, std::vector<String>{"ExpansionChanged"});
}

TEST_F(TreeListTest, TheLockIsReleasedWhenAHandlerThrows) {
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);
  // The handler's exception reaches the caller, but the list still undoes its own lock.
  list->onCollapseRow = [](Integer) { throw NilObjectException(); };
  EXPECT_THROW(list->SetExpanded(RowOf("b"), false), NilObjectException);
  EXPECT_EQ(list->LockUpdate, 0);
  list->onExpandRow = [](Integer) { throw std::runtime_error("model"); };
  EXPECT_THROW(list->SetExpanded(RowOf("d"), true), std::runtime_error);
  EXPECT_EQ(list->LockUpdate, 0);
  list->onRedimAllRows = [] { throw OutOfBoundsException(); };
  EXPECT_THROW(list->RedimAllRows(3), OutOfBoundsException);
  EXPECT_EQ(list->LockUpdate, 0);

  // A press whose event handler fails is reported, and the next press is not refused.
  list->onRedimAllRows = nullptr;
  list->RedimAllRows(4);
  // In Event_MouseDown a handler failure is caught instead: it becomes a host message and the
  // press returns false.
  list->onClickedOnDiffRow = []() { throw IllegalCastException(); };
  input->ticks += 100;
  EXPECT_FALSE(list->Event_MouseDown(60, YOf(1)));
  EXPECT_EQ(list->LockUpdate, 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "IllegalCast exception exception in ituneslist: MouseDown");
  list->onClickedOnDiffRow = nullptr;
  input->ticks += 100;
  EXPECT_TRUE(list->Event_MouseDown(60, YOf(2)));
  list->Event_MouseUp(60, YOf(2));
  EXPECT_EQ(Selected(), Rows{2});
  EXPECT_EQ(host.beeps, 1);
}

TEST_F(TreeListTest, APressWhileTheOwnerHoldsTheLockIsRefusedWithABeep) {
  BuildSmallTree();
  list->VisualLock();
  // A press made while the owner holds the lock returns false, beeps once and plays no theme
  // sound.
  EXPECT_FALSE(list->Event_MouseDown(60, YOf(1)));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(sounds.empty());
  list->VisualUnlock();
}

TEST_F(TreeListTest, DisposeEmptiesTheListAndDropsTheScrollBar) {
  BuildSmallTree();
  bool disposed = false;
  list->onDisposeEvent = [&] { disposed = true; };
  Ref<TreeListScrollBar> bar = list->scroll;
  list->Dispose();
  EXPECT_TRUE(disposed);
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_FALSE(list->scroll);
  EXPECT_EQ(bar->list, nullptr);
}

}  // namespace
}  // namespace treetest
