// The mouse gestures, the wheel, the keyboard move and the contiguity test, with a
// scripted clock and keys.
#include "TreeListFixture.h"

namespace treetest {
namespace {

using Rows = std::vector<Integer>;
using Events = std::vector<String>;

TEST_F(TreeListTest, PlainPressSelectsOnlyThatRowAndReportsAtTheRelease) {
  BuildSmallTree();
  list->SetSelected(0, true);
  events.clear();
  input->ticks += 100;
  ASSERT_TRUE(list->Event_MouseDown(60, YOf(2)));
  EXPECT_EQ(events, Events{"ClickedOnDiffRow"});
  EXPECT_EQ(Selected(), Rows{2});
  list->Event_MouseUp(60, YOf(2));
  EXPECT_EQ(events, (Events{"ClickedOnDiffRow", "Change"}));
  EXPECT_EQ(sounds, (Events{"btnp", "btnr"}));
  EXPECT_EQ(list->LockUpdate, 0);
}

TEST_F(TreeListTest, PressOnTheHighestSelectedRowKeepsTheSelectionForADrag) {
  BuildSmallTree();
  for (Integer r : {1, 3}) list->SetSelected(r, true);
  events.clear();
  Click(60, YOf(3));
  EXPECT_EQ(events, Events{"ClickedOnSameRow"});
  EXPECT_EQ(Selected(), (Rows{1, 3}));
}

TEST_F(TreeListTest, ShiftPressCopiesTheAnchorOverTheRange) {
  BuildSmallTree();
  Click(60, YOf(4));
  Click(60, YOf(1));  // the anchor
  input->shift = true;
  Click(60, YOf(3));
  EXPECT_EQ(Selected(), (Rows{1, 2, 3}));
  // A Command press adds a row and keeps the others.
  input->command = true;
  input->shift = false;
  Click(60, YOf(0));
  input->command = false;
  EXPECT_EQ(Selected(), (Rows{0, 1, 2, 3}));
  // With nothing selected, a Shift press selects the row and makes it the anchor.
  list->UnSelect();
  input->shift = true;
  Click(60, YOf(2));
  EXPECT_EQ(Selected(), Rows{2});
  Click(60, YOf(4));
  EXPECT_EQ(Selected(), (Rows{2, 3, 4}));
}

TEST_F(TreeListTest, CommandPressTogglesOneRow) {
  BuildSmallTree();
  Click(60, YOf(1));
  input->command = true;
  events.clear();
  Click(60, YOf(3));
  EXPECT_EQ(Selected(), (Rows{1, 3}));
  Click(60, YOf(1));
  EXPECT_EQ(Selected(), Rows{3});
  EXPECT_EQ(events, (Events{"ClickedOnDiffRow", "Change", "ClickedOnDiffRow", "Change"}));
}

TEST_F(TreeListTest, TriangleTogglesWhenReleasedInItsZoneOnTheSameRow) {
  BuildSmallTree();
  const Integer b = RowOf("b");
  list->SetSelected(0, true);
  struct Case {
    Integer releaseX, releaseRow;
    bool toggles;
  } cases[] = {{20, b, true}, {21, b, false}, {20, b + 1, false}};
  for (const Case& c : cases) {
    const bool before = list->RowExpanded(b);
    input->ticks += 100;
    ASSERT_TRUE(list->Event_MouseDown(20, YOf(b)));
    list->Event_MouseUp(c.releaseX, YOf(c.releaseRow));
    EXPECT_EQ(list->RowExpanded(b), before != c.toggles) << c.releaseX << " " << c.releaseRow;
    EXPECT_EQ(Selected(), Rows{0});
  }
  // Two presses within the double-click time toggle twice and are no double click.
  events.clear();
  Click(20, YOf(b), 5);
  Click(20, YOf(b), 5);
  EXPECT_TRUE(list->RowExpanded(b));
  EXPECT_EQ(std::count(events.begin(), events.end(), "DoubleClick"), 0);
}

TEST_F(TreeListTest, TriangleWithTheExpandAllModifierOpensTheWholeBranch) {
  // Alt is the option key; Shift stands in for it where the window manager takes Alt-click.
  for (int modifier = 0; modifier < 3; ++modifier) {
    BuildSmallTree();
    list->DeleteAllRows();
    FillTopLevel();
    input->option = modifier == 1;
    input->shift = modifier == 2;
    Click(10, YOf(RowOf("b")));
    const bool all = modifier != 0;
    EXPECT_EQ(list->ListCount(), all ? 10 : 8) << modifier;
    EXPECT_EQ(list->RowExpanded(RowOf("b2")), all);
    input->option = input->shift = false;
  }
}

TEST_F(TreeListTest, SecondPressOnASelectedRowWithinTheDelayIsADoubleClick) {
  BuildSmallTree();
  Click(60, YOf(2));
  events.clear();
  Click(60, YOf(2), 19);
  EXPECT_EQ(events, Events{"DoubleClick"});
  EXPECT_EQ(Selected(), Rows{2});
  events.clear();
  Click(60, YOf(2), 20);
  EXPECT_EQ(events, Events{"ClickedOnSameRow"});
}

TEST_F(TreeListTest, HoldingStillOpensTheMenuOnceAndMovingPreventsIt) {
  BuildSmallTree();
  input->ticks += 100;
  list->Event_MouseDown(60, YOf(2));
  events.clear();
  input->ticks += 60;
  list->Event_MouseDrag(61, YOf(2) + 2);
  EXPECT_TRUE(events.empty());
  input->ticks += 1;
  list->Event_MouseDrag(62, YOf(2) - 1);
  // The press's Change comes first, then the menu.
  EXPECT_EQ(events, (Events{"Change", "CMMDown 2"}));
  input->ticks += 30;
  list->Event_MouseDrag(62, YOf(2));
  EXPECT_EQ(events.size(), 2u);
  list->Event_MouseUp(62, YOf(2));
  EXPECT_EQ(events.size(), 2u);

  events.clear();
  input->ticks += 100;
  list->Event_MouseDown(60, YOf(3));
  list->Event_MouseDrag(63, YOf(3));
  input->ticks += 61;
  list->Event_MouseDrag(60, YOf(3));
  EXPECT_EQ(std::count(events.begin(), events.end(), "CMMDown 3"), 0);
  list->Event_MouseUp(60, YOf(3));
}

TEST_F(TreeListTest, ContextualClickSelectsTheRowThenAsksForTheMenu) {
  BuildSmallTree();
  Click(60, YOf(0));
  events.clear();
  sounds.clear();
  input->contextual = true;
  Click(60, YOf(3));
  EXPECT_EQ(events, (Events{"ClickedOnDiffRow", "Change", "CMMDown 3"}));
  EXPECT_EQ(Selected(), Rows{3});
  EXPECT_EQ(sounds, (Events{"btnp", "btnr"}));
}

TEST_F(TreeListTest, AMenuTakesTheReleaseSoTheNextPressStillCounts) {
  BuildSmallTree();
  // Real input events: the menu that CMMDown runs is modal and swallows the release.
  input->contextual = true;
  guitest::Mouse(list->Widget(), QEvent::MouseButtonPress, QPoint(60, YOf(3)), Qt::RightButton);
  input->contextual = false;
  EXPECT_EQ(events.back(), "CMMDown 3");
  input->ticks += 100;
  guitest::Mouse(list->Widget(), QEvent::MouseButtonPress, QPoint(60, YOf(1)));
  guitest::Mouse(list->Widget(), QEvent::MouseButtonRelease, QPoint(60, YOf(1)));
  EXPECT_EQ(Selected(), Rows{1});
}

TEST_F(TreeListTest, PressOnEmptySpaceDeselectsAtOnceAndIsSilentWhenNothingWasSelected) {
  BuildSmallTree();
  const Integer below = YOf(list->uBoundRows + 2);
  Click(60, below);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(events.empty());
  Click(60, YOf(1));
  events.clear();
  sounds.clear();
  input->ticks += 100;
  list->Event_MouseDown(60, below);
  EXPECT_EQ(events, Events{"Change"});
  list->Event_MouseUp(60, below);
  EXPECT_EQ(sounds, (Events{"btnp", "btnr"}));
  EXPECT_EQ(list->SelCount(), 0);
}

class TreeListDragTest : public TreeListTest {
 protected:
  // Presses on a selected row, then leaves the hold square after the drag delay.
  void StartDrag(Integer row) {
    Click(60, YOf(row));
    input->ticks += 100;
    ASSERT_TRUE(list->Event_MouseDown(60, YOf(row)));
    input->ticks += 10;
    list->Event_MouseDrag(60, YOf(row) + 3);
    ASSERT_FALSE(list->pDragStarted);
    input->ticks += 6;
    list->Event_MouseDrag(60, YOf(row) + 3);
    ASSERT_TRUE(list->pDragStarted);
  }
  Integer TopOf(Integer row) { return 1 + (row - list->ScrollPosition) * list->RowHeight; }
};

TEST_F(TreeListDragTest, DropPositionFollowsThePointerWithinTheRows) {
  BuildSmallTree();
  sounds.clear();
  StartDrag(1);
  EXPECT_EQ(sounds, (Events{"btnp", "btnr", "btnp", "begin drag"}));
  struct Case {
    Integer y;
    Integer row;
    bool into;
  } cases[] = {
      {TopOf(3) + 9, 3, true},    // the middle half: into row 3
      {TopOf(3) + 2, 2, false},   // upper quarter: the gap after row 2
      {TopOf(3) + 16, 3, false},  // lower quarter: the gap after row 3
      {TopOf(0) + 1, -1, false},  // above the first row
  };
  for (const Case& c : cases) {
    list->Event_MouseDrag(60, c.y);
    EXPECT_EQ(list->pDraggedRow, c.row) << c.y;
    EXPECT_EQ(list->pDragIntoRow, c.into) << c.y;
  }
  list->Event_MouseDrag(60, TopOf(3) + 9);
  list->Event_MouseUp(60, TopOf(3) + 9);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].row, 3);
  EXPECT_TRUE(drops[0].into);
  EXPECT_TRUE(drops[0].fake);
  EXPECT_FALSE(list->pIsFakeDrag);
  EXPECT_EQ(DragAndDrop::DragFrom.Get(), list.Get());
  EXPECT_EQ(Events(sounds.end() - 2, sounds.end()), (Events{"btnr", "end drag"}));
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "end drag"), 1);
}

TEST_F(TreeListDragTest, ReleasingAtTheStartDeliversNothing) {
  BuildSmallTree();
  struct Case {
    Integer y;  // offset from the top of the start row (row 2)
    bool delivers;
  } cases[] = {{9, false}, {16, false}, {2, true}};
  for (const Case& c : cases) {
    drops.clear();
    StartDrag(2);
    list->Event_MouseDrag(60, TopOf(2) + c.y);
    list->Event_MouseUp(60, TopOf(2) + c.y);
    EXPECT_EQ(drops.size(), c.delivers ? 1u : 0u) << c.y;
  }
}

TEST_F(TreeListDragTest, AtABranchEndTheHorizontalPositionChoosesTheDepth) {
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);
  list->SetExpanded(RowOf("b2"), true);
  const Integer b2y = RowOf("b2y"), b2 = RowOf("b2");
  // Depth d's line is at x = 12 d + 31; far left clamps to the shallowest candidate.
  struct Case {
    Integer x;
    Integer row;
    bool into;
  } cases[] = {{0, b2y, false}, {31, b2y, false}, {43, b2, true}, {200, b2, true}};
  for (const Case& c : cases) {
    drops.clear();
    StartDrag(RowOf("a"));
    list->Event_MouseDrag(c.x, TopOf(b2y) + 16);
    ASSERT_EQ(list->pDraggedRow, b2y);
    list->Event_MouseUp(c.x, TopOf(b2y) + 16);
    ASSERT_EQ(drops.size(), 1u) << c.x;
    EXPECT_EQ(drops[0].row, c.row) << c.x;
    EXPECT_EQ(drops[0].into, c.into) << c.x;
  }
}

TEST_F(TreeListDragTest, LeavingTheListHandsTheDragToTheSystemWhenTheOwnerSetsItUp) {
  BuildSmallTree();
  int asked = 0;
  bool answer = false;
  Integer askedRow = -2;
  list->onDragRow = [&](Integer row, const Ref<DragItem>& item) {
    ++asked;
    askedRow = row;
    item->SetText("<b/>");
    return answer;
  };
  std::vector<String> dragged;
  DragItem::SetDragRunner([&](DragItem& item) { dragged.push_back(item.Text()); });
  StartDrag(1);
  list->Event_MouseDrag(list->Width() + 21, YOf(1));
  list->Event_MouseDrag(list->Width() + 25, YOf(1));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(askedRow, 1);
  EXPECT_TRUE(list->pDragStarted);
  EXPECT_TRUE(dragged.empty());
  answer = true;
  list->Event_MouseDrag(list->Width() + 25, YOf(1));
  EXPECT_EQ(dragged, std::vector<String>{"<b/>"});
  EXPECT_FALSE(list->pDragStarted);
  EXPECT_FALSE(DragAndDrop::DragFrom);  // dropped on no tree
  DragItem::SetDragRunner(nullptr);
  list->Event_MouseUp(list->Width() + 25, YOf(1));
  EXPECT_TRUE(drops.empty());
}

TEST_F(TreeListTest, WheelAndDragScrollByRowsWithinMaxScroll) {
  BuildWideTree(100, 0);
  const Integer inView = list->RowsInView();
  EXPECT_EQ(list->MaxScroll(), 100 - inView + 3);
  EXPECT_TRUE(list->Event_MouseWheel(10, 10, 0, 3));
  EXPECT_EQ(list->ScrollPosition, 3);
  EXPECT_EQ(list->scroll->Value(), 3);
  list->Event_MouseWheel(10, 10, 0, 1000);
  EXPECT_EQ(list->ScrollPosition, list->MaxScroll());
  list->Event_MouseWheel(10, 10, 0, -1000);
  EXPECT_EQ(list->ScrollPosition, 0);
  // Dragging below the list scrolls two rows at each drag event.
  input->ticks += 100;
  list->Event_MouseDown(60, YOf(2));
  list->Event_MouseDrag(60, list->Height() + 5);
  list->Event_MouseDrag(60, list->Height() + 5);
  EXPECT_EQ(list->ScrollPosition, 4);
  list->Event_MouseUp(60, list->Height() + 5);
  // The scroll bar scrolls the list.
  list->scroll->SetValue(7);
  EXPECT_EQ(list->ScrollPosition, 7);
}

TEST_F(TreeListTest, ArrowKeysMoveAndExtendTheSelection) {
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);   // a b b1 b2 b3 c d e
  list->SetExpanded(RowOf("b2"), true);  // a b b1 b2 b2x b2y b3 c d e
  const Integer last = list->uBoundRows;
  struct Case {
    Rows before;
    Integer delta;
    bool shift, option, control;
    Rows after;
  } cases[] = {
      {{}, 1, false, false, false, {0}},
      {{}, -1, false, false, false, {last}},
      {{last}, 1, false, false, false, {0}},
      {{2}, 1, true, false, false, {2, 3}},
      {{2, 3}, -1, true, false, false, {1, 2, 3}},
      {{2}, 1, false, true, false, {3}},   // b1 -> b2, the next sibling
      {{3}, 1, false, true, false, {6}},   // b2 -> b3, over b2's open children
      {{6}, 1, false, true, false, {6}},   // the last child stays
      {{5}, 1, false, false, true, {6}},   // b2y -> b3 at the parent's depth
      {{4}, -1, false, false, true, {3}},  // b2x -> its parent
      {{}, 1, false, true, false, {0}},    // nothing selected: a plain move
      {{}, 1, false, false, true, {0}},
  };
  for (const Case& c : cases) {
    list->UnSelect();
    for (Integer r : c.before) list->SetSelected(r, true);
    input->shift = c.shift;
    input->option = c.option;
    input->control = c.control;
    events.clear();
    list->MoveSelection(c.delta);
    EXPECT_EQ(Selected(), c.after) << c.delta << " from " << (c.before.empty() ? -1 : c.before[0]);
    EXPECT_EQ(events, Events{"Change"});
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TreeListTest, MovingTheSelectionBringsItsRowIntoView) {
  BuildWideTree(100, 0);
  list->SetListIndex(list->RowsInView() - 1);
  list->MoveSelection(1);
  EXPECT_EQ(list->ScrollPosition, 1);
  list->MoveSelection(-1);
  list->MoveSelection(-1);
  EXPECT_EQ(list->ScrollPosition, 1);
  list->SetListIndex(0);
  list->MoveSelection(-1);
  EXPECT_EQ(list->ScrollPosition, 99 - (list->RowsInView() - 1));
}

TEST_F(TreeListTest, ContiguousSelectionSkipsTheChildrenOfSelectedRows) {
  BuildSmallTree();
  list->SetExpanded(RowOf("b"), true);  // a b b1 b2 b3 c d e
  struct Case {
    Rows selected;
    bool contiguous;
    Integer first, last;
  } cases[] = {
      {{}, true, -1, -1},   {{1, 5}, true, 1, 5},    // b with its unselected children, and c
      {{0, 1}, true, 0, 1}, {{1, 6}, false, -1, 6},  // c between them is not selected
      {{2, 3}, true, 2, 3},
  };
  for (const Case& c : cases) {
    list->UnSelect();
    for (Integer r : c.selected) list->SetSelected(r, true);
    Integer first = 99, lastRow = 99;
    EXPECT_EQ(list->SelectionIsContiguous(first, lastRow), c.contiguous);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(lastRow, c.last);
  }
}

}  // namespace
}  // namespace treetest
