// Picture buttons: their looks rendered to the canvas's pixels, the mouse, sounds and
// tips, and the popup button's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "GuiTestSupport.h"
#include "TipsTestSupport.h"
#include "platform/gui/Graphics.h"
#include "platform/desktop/ThemeSounds.h"
#include "widgets/MenuButton.h"
#include "widgets/PictureButton.h"

namespace {

using MenuManager::MenuChoice;
using MenuManager::MenuPresentation;

template <class B>
class ButtonWindow : public Window {
 public:
  ButtonWindow() : Window(kFrameDocument, 200, 100) {
    Ref<Picture> pic = NewPicture(10, 10);
    pic->Graphics()->SetForeColor(RGB(200, 0, 0));
    pic->Graphics()->FillRect(0, 0, 10, 10);
    pb = Add(New<B>(), "pbSave", 20, 30, 40, 24);
    pb->SetBackdrop(pic);
  }
  Ref<B> pb;
};

Color Pixel(const Ref<PictureButton>& b, int x, int y) {
  return Color::FromQColor(b->Pixels().pixelColor(x, y));
}

// Sets the application palette's window and dark colours for the life of the object.
class Palette {
 public:
  Palette(Color window, Color dark) : saved_(QApplication::palette()) {
    QPalette p = saved_;
    p.setColor(QPalette::Window, window.ToQColor());
    p.setColor(QPalette::Dark, dark.ToQColor());
    QApplication::setPalette(p);
  }
  ~Palette() { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

TEST(PictureButtonTest, LooksRenderedForEachState) {
  struct Case {
    const char* what;
    Color window, dark;
    bool border, pressed, enabled;
    Color fill, left, right;
  };
  const Color white = RGB(255, 255, 255);
  const Case cases[] = {
      {"plain", RGB(200, 200, 200), RGB(100, 100, 100), false, false, true, RGB(220, 220, 220),
       RGB(220, 220, 220), RGB(220, 220, 220)},
      {"hover", RGB(200, 200, 200), RGB(100, 100, 100), true, false, true, RGB(220, 220, 220), white,
       RGB(100, 100, 100)},
      {"pressed", RGB(200, 200, 200), RGB(100, 100, 100), true, true, true, RGB(220, 220, 220),
       RGB(100, 100, 100), white},
      // A light theme's fill is lightened to white at most, never wrapped to near black.
      {"light palette", RGB(245, 240, 250), RGB(160, 160, 160), true, false, true, RGB(255, 255, 255), white,
       RGB(160, 160, 160)},
      {"dark palette", RGB(40, 40, 40), RGB(10, 10, 10), true, true, true, RGB(60, 60, 60), RGB(10, 10, 10),
       white},
      // Disabled: dark at the top left, then everything half-way to mid-grey.
      {"disabled", RGB(200, 200, 200), RGB(100, 100, 100), false, false, false, RGB(174, 174, 174),
       RGB(114, 114, 114), RGB(191, 191, 191)},
  };
  for (const Case& c : cases) {
    Palette palette(c.window, c.dark);
    Ref<ButtonWindow<PictureButton>> w = NewWindow<ButtonWindow<PictureButton>>();
    Ref<PictureButton> b = w->pb;
    EXPECT_EQ(b->PicAlign, 1);
    b->UsesBorder = c.border;
    b->HighLighted = c.pressed;
    b->SetEnabled(c.enabled);
    b->CustomRefresh();
    auto near = [](Color a, Color e) {
      return std::abs(a.Red() - e.Red()) <= 2 && std::abs(a.Green() - e.Green()) <= 2 &&
             std::abs(a.Blue() - e.Blue()) <= 2;
    };
    EXPECT_TRUE(near(Pixel(b, 5, 12), c.fill)) << c.what;
    EXPECT_TRUE(near(Pixel(b, 0, 12), c.left)) << c.what;
    EXPECT_TRUE(near(Pixel(b, 39, 12), c.right)) << c.what;
    // The picture is centred: (40 - 10) / 2, (24 - 10) / 2.
    if (c.enabled) EXPECT_EQ(Pixel(b, 15, 7), RGB(200, 0, 0)) << c.what;
    if (c.enabled) EXPECT_NE(Pixel(b, 14, 7), RGB(200, 0, 0)) << c.what;
    w->Close();
  }
}

TEST(PictureButtonTest, ClicksSoundsAndTips) {
  uitest::TipsLine line;
  std::vector<String> sounds;
  ThemeSounds::SetSoundHook([&](const String&, const String& code) { sounds.push_back(code); });
  Ref<ButtonWindow<PictureButton>> w = NewWindow<ButtonWindow<PictureButton>>();
  Ref<PictureButton> b = w->pb;
  int actions = 0;
  b->onAction = [&] { ++actions; };
  Ref<ToolTipManager> tips = New<ToolTipManager>();
  tips->Activated = true;
  tips->ChangeTip(b, "Saves the document");
  EXPECT_EQ(b->myToolTip, tips);

  b->Event_MouseEnter();
  EXPECT_TRUE(b->UsesBorder);
  EXPECT_EQ(line.Text(), "Saves the document");
  // Press, drag out and back in: sunken, raised, sunken.
  EXPECT_TRUE(b->Event_MouseDown(5, 5));
  EXPECT_TRUE(b->HighLighted);
  b->Event_MouseDrag(40, 5);
  EXPECT_FALSE(b->HighLighted);
  b->Event_MouseDrag(0, 23);
  EXPECT_TRUE(b->HighLighted);
  // A release at x = Width is outside; at 0 inside. The bevel is off after a click.
  b->Event_MouseUp(40, 5);
  EXPECT_EQ(actions, 0);
  b->Event_MouseDown(5, 5);
  b->Event_MouseUp(0, 0);
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(b->UsesBorder);
  b->Event_MouseExit();
  EXPECT_EQ(line.Text(), "");
  EXPECT_EQ(sounds, (std::vector<String>{"btne", "btnp", "btnr", "btnp", "btnr", "btnx"}));

  // Disabled: no sounds, no bevel change on hover, the tip still shows.
  sounds.clear();
  b->SetPicEnable(false);
  b->Event_MouseEnter();
  EXPECT_FALSE(b->UsesBorder);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(line.Text(), "Saves the document");
  b->Event_MouseExit();
  // Invisible: no tip.
  b->SetVisible(false);
  b->Event_MouseEnter();
  EXPECT_EQ(line.Text(), "");
  ThemeSounds::SetSoundHook(nullptr);

  b->Dispose();
  EXPECT_FALSE(b->myToolTip);
  EXPECT_FALSE(b->p);
  w->Close();
}

TEST(PictureButtonTest, LabelPictures) {
  Ref<ButtonWindow<MenuButton>> w = NewWindow<ButtonWindow<MenuButton>>();
  Ref<MenuButton> b = w->pb;
  b->SetPicToName("");
  ASSERT_TRUE(b->p);
  EXPECT_EQ(b->p->Width(), 1);
  EXPECT_EQ(b->p->Height(), 24);
  b->SetPicToName("Insert");
  const Integer labelWidth = b->p->Width();
  EXPECT_GT(labelWidth, 10);
  // Without a triangle the label still shows, with the triangle's room after it.
  MenuButton::TriangleSource previous = MenuButton::SetTriangleSource([] { return Ref<Picture>(); });
  b->SetHCPicToName("Insert");
  EXPECT_EQ(b->p->Width(), labelWidth + 8);
  bool dark = false;
  for (int x = 0; x < labelWidth; ++x)
    for (int y = 0; y < 24; ++y) dark |= b->p->Image().pixelColor(x, y).red() < 100;
  EXPECT_TRUE(dark);
  Ref<Picture> tri = NewPicture(5, 4);
  tri->Graphics()->SetForeColor(RGB(0, 0, 0));
  tri->Graphics()->FillRect(0, 0, 5, 4);
  MenuButton::SetTriangleSource([tri] { return tri; });
  b->SetHCPicToName("Insert");
  // At x = label width + 3, y = ceil((24 - 4) / 2) - 1.
  EXPECT_EQ(b->p->Image().pixelColor(labelWidth + 3, 9).red(), 0);
  EXPECT_NE(b->p->Image().pixelColor(labelWidth + 3, 8).red(), 0);
  MenuButton::SetTriangleSource(previous);
  w->Close();
}

TEST(MenuButtonTest, APressShowsTheMenuBelowTheButton) {
  MenuPresentation shown;
  int menus = 0;
  MenuChoice answer = MenuChoice::Item(1000, 2);
  MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuPresentation& p) {
    shown = p;
    ++menus;
    return answer;
  });
  Ref<ButtonWindow<MenuButton>> w = NewWindow<ButtonWindow<MenuButton>>();
  Ref<MenuButton> b = w->pb;
  std::vector<String> events;
  b->onAction = [&] { events.push_back("action"); };
  // Without a MenuChosen handler no menu shows.
  b->AddItem("UTF-8", true);
  b->Event_MouseDown(1, 1);
  EXPECT_EQ(menus, 0);

  b->MenuRoot->RemoveItems();
  b->onBeforeMenuChoose = [&] {
    events.push_back("before");
    if (!b->MenuRoot->HasItems() && events.size() > 2) {
      b->AddItem("UTF-8", false);
      b->AddItem("UTF-16", true);
    }
  };
  b->onMenuChosen = [&](const Ref<MenuTree>& m) {
    events.push_back(m ? "chose " + m->Items[static_cast<size_t>(m->SelectedItem)]->Text : "chose nil");
  };
  // An empty root: no menu, MenuChosen with nil.
  b->Event_MouseDown(1, 1);
  EXPECT_EQ(menus, 0);
  // Items added in BeforeMenuChoose show at that same press.
  b->Event_MouseDown(1, 1);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(events, (std::vector<String>{"before", "chose nil", "before", "chose UTF-16"}));
  EXPECT_EQ(shown.left, w->Left() + 20 + 1);
  EXPECT_EQ(shown.top, w->Top() + 30 + 1 + 24);
  EXPECT_EQ(shown.alignItem, 0);
  EXPECT_FALSE(shown.menus[0].items[0].checked);
  EXPECT_TRUE(shown.menus[0].items[1].checked);
  // The menu took the release: the button is back to its plain look.
  EXPECT_FALSE(b->HighLighted);
  EXPECT_FALSE(b->UsesBorder);
  // A popup button never raises Action.
  b->Event_MouseUp(1, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "action"), 0);

  w->Close();
  EXPECT_FALSE(b->MenuRoot);
  b->AddItem("late", false);
  EXPECT_FALSE(b->MenuRoot);
  MenuManager::SetPresenter(previous);
}

}  // namespace
