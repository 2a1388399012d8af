// Windows pushed below the docked tool bar, the screen check, and the row layout of the
// tool bar's buttons.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "TipsTestSupport.h"
#include "services/WindowFrames.h"
#include "platform/gui/StaticText.h"
#include "widgets/ScreenSizeHandler.h"
#include "widgets/WindowPlacement.h"
#include "widgets/SelfMovingControlList.h"

namespace {

// A window that places itself when it is moved, as the program's windows do.
class PlacedWindow : public Window {
 public:
  PlacedWindow() : Window(kFrameDocument, 300, 200) {}
  void Event_Moved() override {
    ++moves;
    WindowPlacement::PlaceWindowAsOld(Ref<Window>(this));
  }
  int moves = 0;
};

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = WindowPlacement::SetScreenSource([this] { return screen; });
    Settings::AutoRePosWindows = true;
    // The bar docked at top 22, 44 high: k = 22 + 44 + 22.
    WindowFrames::toolBarBottom = 88;
    bar = std::make_unique<uitest::TipsLine>();
  }
  void TearDown() override {
    WindowPlacement::SetScreenSource(previous);
    WindowFrames::toolBarBottom = 86;
    for (auto& w : windows) w->Close();
  }
  Ref<PlacedWindow> At(Integer left, Integer top, Integer height) {
    Ref<PlacedWindow> w = NewWindow<PlacedWindow>();
    WindowPlacement::IgnoreWindowPlace = true;
    w->SetBounds(left, top, 300, height);
    WindowPlacement::IgnoreWindowPlace = false;
    w->moves = 0;
    windows.push_back(w);
    return w;
  }
  Ref<DisplayScreen> screen = New<DisplayScreen>(0, 0, 1024, 768, 0, 0, 1024, 768);
  WindowPlacement::ScreenSource previous;
  std::unique_ptr<uitest::TipsLine> bar;
  std::vector<Ref<PlacedWindow>> windows;
};

TEST_F(PlacementTest, WindowsUnderTheDockedBarArePushedDown) {
  // The stand-in bar lies at left 0, top 22, 400 wide.
  Ref<Window> barWindow = AppWindowRoles::ToolBarWindow();
  barWindow->SetBounds(0, 22, 400, 44);
  barWindow->Show();
  struct Case {
    Integer left, top, height;
    Integer wantTop, wantHeight;
  };
  const Case cases[] = {
      {50, 50, 200, 88, 200},    // over the bar: down to k
      {50, 100, 200, 100, 200},  // below k: stays
      {400, 50, 200, 50, 200},   // left edge at the bar's right edge: stays
      {50, 10, 200, 10, 200},    // above the bar's top: stays
      {50, 50, 700, 88, 660},    // too tall: 768 - 20 - 88
      {50, 50, 600, 88, 600},    // fits: only moves
  };
  for (const Case& c : cases) {
    Ref<PlacedWindow> w = At(c.left, c.top, c.height);
    WindowPlacement::PlaceWindow(w);
    EXPECT_EQ(w->Top(), c.wantTop) << c.left << "," << c.top << "," << c.height;
    EXPECT_EQ(w->Height(), c.wantHeight) << c.left << "," << c.top << "," << c.height;
    // The move the placement makes does not place the window a second time.
    EXPECT_LE(w->moves, 1);
  }

  // The usable screen is the available geometry: a bottom panel of 40 pixels counts.
  screen = New<DisplayScreen>(0, 0, 1024, 768, 0, 0, 1024, 728);
  Ref<PlacedWindow> tall = At(50, 50, 650);
  WindowPlacement::PlaceWindow(tall);
  EXPECT_EQ(tall->Height(), 728 - 20 - 88);

  // A floating bar, a hidden bar or the setting off move nothing.
  WindowFrames::toolBarBottom = -2000000;
  Ref<PlacedWindow> w = At(50, 50, 200);
  WindowPlacement::PlaceWindow(w);
  EXPECT_EQ(w->Top(), 50);
  WindowFrames::toolBarBottom = 88;
  Settings::AutoRePosWindows = false;
  WindowPlacement::PlaceWindow(w);
  EXPECT_EQ(w->Top(), 50);
  Settings::AutoRePosWindows = true;
  barWindow->Hide();
  WindowPlacement::PlaceWindow(w);
  EXPECT_EQ(w->Top(), 50);

  EXPECT_TRUE(WindowPlacement::WindowExists(w));
  w->Close();
  EXPECT_FALSE(WindowPlacement::WindowExists(w));
}

TEST_F(PlacementTest, AChangedScreenReplacesEveryWindow) {
  Ref<Window> barWindow = AppWindowRoles::ToolBarWindow();
  barWindow->SetBounds(0, 22, 400, 44);
  barWindow->Show();
  Ref<ScreenSizeHandler> handler = New<ScreenSizeHandler>();
  handler->Check();
  EXPECT_EQ(handler->Width, 1024);
  EXPECT_EQ(handler->Height, 768);
  Ref<PlacedWindow> w = At(50, 50, 200);
  // The same size: nothing is done.
  handler->Check();
  EXPECT_EQ(w->Top(), 50);
  screen = New<DisplayScreen>(0, 0, 1280, 768, 0, 0, 1280, 768);
  handler->Check();
  EXPECT_EQ(w->Top(), 88);
  EXPECT_EQ(handler->Width, 1280);
  EXPECT_FALSE(handler->Busy);
}

TEST(SelfMovingControlListTest, RowLayoutSkipsHiddenControls) {
  Ref<Window> w = NewWindow<Window>();
  auto control = [&](Integer width) { return w->Add(New<StaticText>("x"), "st", 0, 0, width, 20); };
  Ref<Control> a = control(20), b = control(20), c = control(20);
  Ref<SelfMovingControlList> mv = New<SelfMovingControlList>();
  mv->TopLeft = 5;
  mv->Gap = 4;
  mv->SepGap = 7;
  mv->Init();
  mv->Add(a);
  mv->Add(b);
  mv->AddGap();
  mv->Add(c);
  mv->Reposition();
  EXPECT_EQ(std::vector<Integer>({a->Left(), b->Left(), c->Left()}), std::vector<Integer>({5, 29, 60}));
  b->SetVisible(false);
  mv->Reposition();
  EXPECT_EQ(std::vector<Integer>({a->Left(), b->Left(), c->Left()}), std::vector<Integer>({5, -2000, 43}));

  // Controls added with AddNS share the slot of the next one; the slot is as wide as the widest.
  Ref<Control> wide = control(30);
  mv->Init();
  mv->AddNS(a);
  mv->Add(wide);
  mv->Add(c);
  mv->Reposition();
  EXPECT_EQ(std::vector<Integer>({a->Left(), wide->Left(), c->Left()}), std::vector<Integer>({5, 5, 39}));
  w->Close();
}

}  // namespace
