// The drawing pass on the canvas's pixels, row metrics, scrolling and text trimming.
#include <QColor>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "TreeListFixture.h"
#include "xml/XmlText.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

namespace treetest {
namespace {

UInt32 Rgb(Color c) { return c.ToInteger(); }

class DrawingTest : public TreeListTest {
 protected:
  UInt32 At(Integer x, Integer y) { return QColor(list->Pixels().pixel(x, y)).rgb() & 0xFFFFFF; }
  Integer TopOf(Integer row) { return 1 + (row - list->ScrollPosition) * list->RowHeight; }
};

// A list whose row hook records where it was asked to draw, and fails for one row.
class HookList : public TreeListView {
 public:
  void DrawRowSub(const Ref<::Graphics>& g, Integer row, Integer x, Integer y) override {
    (void)y;
    hookX[row] = x;
    // Widths in the pass's own font.
    w100 = g->StringWidth(String(100, 'i'));
    w99 = g->StringWidth(String(99, 'i'));
    wLast = g->StringWidth("after the bad row");
    if (row == failRow) throw OutOfBoundsException();
  }
  bool Busy() const { return pbusyDrawing; }
  std::map<Integer, Integer> hookX;
  Double w100 = 0, w99 = 0, wLast = 0;
  Integer failRow = -1;
};

class HookWindow : public Window {
 public:
  HookWindow() : Window(kFrameDocument, 400, 200) {
    sb = Add(New<TreeListScrollBar>(), "sb", 384, 0, 16, 200);
    lb = Add(New<HookList>(), "lb", 0, 0, 384, 200);
    lb->onMyScrollBar = [this] { return sb; };
  }
  Ref<TreeListScrollBar> sb;
  Ref<HookList> lb;
};

TEST_F(DrawingTest, StripesFollowRowIndexesAndSelectedRowsHaveATopLine) {
  BuildSmallTree();
  list->SetSelected(0, true);
  list->SetSelected(2, true);
  const Integer x = 250;
  EXPECT_EQ(At(x, TopOf(0) + 9), Rgb(Settings::cListDarkBlue));
  EXPECT_EQ(At(x, TopOf(0)), Rgb(Settings::cListDarkBlue));  // no line on the first row
  EXPECT_EQ(At(x, TopOf(1) + 9), Rgb(Settings::cListWhite));
  EXPECT_EQ(At(x, TopOf(2)), Rgb(Settings::cListSelBorder));
  EXPECT_EQ(At(x, TopOf(3) + 9), Rgb(Settings::cListWhite));
  EXPECT_EQ(At(x, TopOf(4) + 9), Rgb(Settings::cListLightBlue));
  // Past the last row the stripes go on to the bottom.
  EXPECT_EQ(At(x, TopOf(6) + 9), Rgb(Settings::cListLightBlue));
  // Scrolled by one row, the first visible row keeps its odd-row colour.
  list->SetSelected(0, false);
  list->SetSelected(2, false);
  list->SetHeight(60);
  list->Event_MouseWheel(0, 0, 0, 1);
  ASSERT_EQ(list->ScrollPosition, 1);
  EXPECT_EQ(At(x, TopOf(1) + 9), Rgb(Settings::cListWhite));
}

TEST_F(DrawingTest, APassDrawsIntoAnyPicture) {
  BuildSmallTree();
  list->SetSelected(1, true);
  Ref<Picture> pic = NewPicture(list->Width(), list->Height());
  list->DrawInto(pic->Graphics());
  auto at = [&](Integer x, Integer y) { return QColor(pic->Image().pixel(x, y)).rgb() & 0xFFFFFF; };
  EXPECT_EQ(at(250, TopOf(0) + 9), Rgb(Settings::cListLightBlue));
  EXPECT_EQ(at(250, TopOf(1) + 9), Rgb(Settings::cListDarkBlue));
  EXPECT_EQ(at(250, TopOf(1)), Rgb(Settings::cListSelBorder));
  // Text was drawn where the row's label goes, and not left of it.
  int ink = 0;
  for (Integer x = 44; x < 60; ++x)
    for (Integer y = TopOf(0); y < TopOf(1); ++y) ink += at(x, y) != Rgb(Settings::cListLightBlue);
  EXPECT_GT(ink, 5);
}

TEST_F(DrawingTest, DisabledListsDimTheSelectionButNotTheStripes) {
  BuildSmallTree();
  list->SetSelected(1, true);
  list->SetEnabled(false);
  list->CustomRefresh();
  EXPECT_EQ(At(250, TopOf(1) + 9), Rgb(RGB((61 + 190) / 2, (128 + 190) / 2, (223 + 190) / 2)));
  EXPECT_EQ(At(250, TopOf(0) + 9), Rgb(Settings::cListLightBlue));
  list->SetEnabled(true);
}

TEST_F(DrawingTest, TrianglesShowTheRowState) {
  BuildSmallTree();
  // Pixels of the row that are not its stripe.
  auto darkIn = [&](Integer x0, Integer x1, Integer row) {
    const UInt32 stripe = At(250, TopOf(row) + 9);
    int n = 0;
    for (Integer x = x0; x < x1; ++x)
      for (Integer y = TopOf(row) + 1; y < TopOf(row) + list->RowHeight; ++y) n += At(x, y) != stripe;
    return n;
  };
  const Integer b = RowOf("b");
  EXPECT_GT(darkIn(9, 21, b), 10);
  EXPECT_EQ(darkIn(1, 9, b), 0);
  EXPECT_EQ(darkIn(1, 44, RowOf("a")), 0);
  list->SetExpanded(b, true);
  // The expanded triangle points down, at x = 6.
  EXPECT_GT(darkIn(6, 18, b), 10);
  EXPECT_EQ(darkIn(1, 6, b), 0);
  EXPECT_EQ(darkIn(21, 44, b), 0);
}

TEST_F(DrawingTest, FrameAndDropFeedbackAreDrawnOverTheRows) {
  BuildSmallTree();
  list->drawborder = true;
  list->CustomRefresh();
  EXPECT_EQ(At(0, 50), 0x6E6E6Eu);
  list->drawborder = false;
  list->drawLowerBorder = true;
  list->CustomRefresh();
  EXPECT_EQ(At(100, list->Height() - 1), 0x6E6E6Eu);

  // A gap after the last child of b2 ends two branches: the drag line and a marker.
  list->SetExpanded(RowOf("b"), true);
  list->SetExpanded(RowOf("b2"), true);
  list->pDragStarted = true;
  list->pDraggedRow = RowOf("b2y");
  list->pDragIntoRow = false;
  list->pDragDepth = 1;
  list->CustomRefresh();
  const Integer lineY = TopOf(RowOf("b2y")) + list->RowHeight;
  EXPECT_EQ(At(200, lineY), Rgb(Settings::cDragLine));
  EXPECT_EQ(At(200, lineY + 1), Rgb(Settings::cDragLine));
  // The marked depth (1) starts the line at its branch line, x = 43, three pixels wide.
  EXPECT_NE(At(40, lineY), Rgb(Settings::cDragLine));
  EXPECT_EQ(At(43, lineY - 3), Rgb(Settings::cDropLine));
  EXPECT_EQ(At(44, lineY - 3), Rgb(Settings::cDropLine));
  EXPECT_EQ(list->pUND, RowOf("b2"));
  EXPECT_TRUE(list->pUNN);
  // The marker sits at x = 4 on the receiving row, b2.
  const Integer b2 = RowOf("b2");
  const UInt32 stripe = At(250, TopOf(b2) + 9);
  int marker = 0;
  for (Integer x = 4; x < 28; ++x)
    for (Integer y = TopOf(b2) + 1; y < TopOf(b2) + list->RowHeight; ++y) marker += At(x, y) != stripe;
  EXPECT_GT(marker, 10);
  list->pDragStarted = false;
}

TEST(TreeListDrawing, TextsAreCutToWholeCharactersAndABadRowIsReportedOnce) {
  RecordingHost host;
  EditorAppCore::DefaultColors();
  Ref<HookWindow> w = NewWindow<HookWindow>();
  w->Show();
  Ref<HookList> lb = w->lb;
  lb->AddRow(String(300, 'i'));
  // Byte 100 falls inside the two-byte e-acute.
  lb->AddRow(String(99, 'i') + "\xC3\xA9tail");
  lb->AddRow("plain");
  lb->AddRow("after the bad row");
  lb->RowDepth[3] = 2;
  lb->failRow = 2;
  lb->VisualUnlock();
  ASSERT_EQ(lb->hookX.size(), 4u);
  // The hook goes after the drawn text: 100 bytes of the long cell, 99 where the 100th
  // byte would split a character.
  EXPECT_EQ(lb->hookX[0], 60 + static_cast<Integer>(lb->w100));
  EXPECT_EQ(lb->hookX[1], 60 + static_cast<Integer>(lb->w99));
  EXPECT_EQ(lb->hookX[3], 24 + 60 + static_cast<Integer>(lb->wLast));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "OutOfBounds exception exception in ituneslist: DrawInto");
  // Later passes still draw every row, and say nothing more.
  lb->hookX.clear();
  lb->CustomRefresh();
  EXPECT_EQ(lb->hookX.size(), 4u);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(lb->Busy());
  w->Close();
}

TEST_F(DrawingTest, ScrollRangeAndPosition) {
  list->VisualUnlock();  // the list's opening lock
  list->RowHeight = 20;  // 10 rows fit in 200 pixels
  int scrolled = 0;
  list->onScrollChanged = [&] { ++scrolled; };
  list->RedimAllRows(9);
  EXPECT_EQ(list->MaxScroll(), 0);
  list->RedimAllRows(10);
  EXPECT_EQ(list->MaxScroll(), 4);
  list->SetScrollPos(-5);
  EXPECT_EQ(list->ScrollPosition, 0);
  EXPECT_EQ(scrolled, 0);
  list->SetScrollPos(1000);
  EXPECT_EQ(list->ScrollPosition, 4);
  EXPECT_EQ(scrolled, 1);
  EXPECT_EQ(list->scroll->Maximum(), 4);
  EXPECT_EQ(list->scroll->Value(), 4);
  list->SetScrollPos(4);
  EXPECT_EQ(scrolled, 1);
  // The bar scrolls the list; its own updates do not come back as a second scroll.
  list->scroll->SetValue(2);
  EXPECT_EQ(list->ScrollPosition, 2);
  EXPECT_EQ(scrolled, 2);
  list->SetScrollPos(3);
  EXPECT_EQ(scrolled, 3);
  EXPECT_EQ(list->scroll->Value(), 3);
  EXPECT_FALSE(list->scroll->IgnoreChanges);
  // Fewer rows pull the position back.
  list->RedimAllRows(2);
  EXPECT_EQ(list->ScrollPosition, 0);
  // A disposed bar lets the list go.
  Ref<TreeListScrollBar> bar = list->scroll;
  bar->Dispose();
  bar->SetValue(1);
  EXPECT_EQ(list->ScrollPosition, 0);
}

TEST_F(DrawingTest, RowMetricsComeFromThePreferenceFont) {
  Settings::MainTextSize = 6;
  list->UpdateFonts();
  EXPECT_EQ(list->RowHeight, 18);
  EXPECT_EQ(list->TextSize, 6);
  Settings::MainTextSize = 30;
  list->UpdateFonts();
  EXPECT_GT(list->RowHeight, 18);
  EXPECT_EQ(list->RowHeight - list->TextRise, list->Graphics()->TextAscent() + 2);
}

TEST_F(DrawingTest, TrimmingCellTexts) {
  struct Case {
    String in, out;
  } cases[] = {
      {"abcde\nmore", "abc..."},
      {"abcde\rmore", "abc..."},
      {"abc", "abc"},
      {"", ""},
      {String(600, 'x'), String(497, 'x') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(list->TrimCellTextLength(Tessel(c.in)).ToString(), c.out) << c.in;
  EXPECT_EQ(list->TrimTextToMyWidth(800, String(600, 'y')).size(), 400u);
}

}  // namespace
}  // namespace treetest
