/*
 * Tests menu selection by swapping the presenter for a scripted one that records each
 * MenuPresentation and answers a fixed MenuChoice, so no menu is ever shown on screen. The fixture
 * builds menu 1000 with four items (Cut, a separator, a disabled Paste, and More) and links More
 * to submenu 1001 with a checked, marked, indented Courier item. The tests check the presented
 * tree, the packed pop-up result, contextual outcomes, colour-entry numbering, sizes and font
 * numbers. They also check ContextualMenu rows turning into actions and ThemeSounds codes reaching
 * the sound hook.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ToolboxTestSupport.h"
#include "platform/desktop/ContextualMenu.h"
#include "platform/desktop/MenuManager.h"
#include "platform/desktop/ThemeSounds.h"

namespace {

using namespace MenuManager;

// Installs a presenter that records what it was shown and answers a given choice.
class ScriptedPresenter {
 public:
  // SetPresenter answers the presenter it replaces, which the destructor puts back, so scoped
  // instances nest.
  explicit ScriptedPresenter(MenuChoice answer) : answer_(answer) {
    previous_ = SetPresenter([this](const MenuPresentation& p) {
      shown.push_back(p);
      return answer_;
    });
  }
  ~ScriptedPresenter() { SetPresenter(previous_); }
  // One entry per presentation, in order.
  std::vector<MenuPresentation> shown;

 private:
  MenuChoice answer_;
  Presenter previous_;
};

class MenuManagerTest : public ::testing::Test {
 protected:
  // The application object is ensured before any menu is built.
  void SetUp() override {
    toolboxtest::EnsureApp();
    root = NewMenu(1000, "M");
    InsertMenu(root, -1);
    for (const char* t : {"Cut", "-", "Paste", "More"}) AppendMenuItemText(root, t);
    DisableMenuItem(root, 3);
    SetItemStyle(root, 1, kBold | kItalic);
    sub = NewMenu(1001, "M");
    InsertMenu(sub, -1);
    AppendMenuItemText(sub, "Deep");
    CheckMenuItem(sub, 1, true);
    SetItemMark(sub, 1, 165);
    SetMenuItemIndent(sub, 1, 2);
    SetMenuItemFontID(sub, 1, GetFNum("Courier"));
    // Links item 4 of the root to menu 1001 and marks it choosable itself.
    SetMenuItemHierarchicalID(root, 4, 1001);
    ChangeMenuItemAttributes(root, 4, kAttrSubmenuParentChoosable, 0);
  }
  // The submenu is disposed before its parent.
  void TearDown() override {
    DisposeMenu(sub);
    DisposeMenu(root);
  }
  MenuRef root, sub;
};

TEST_F(MenuManagerTest, PopUpShowsTheTreeAndAnswersMenuIdAndItemNumber) {
  ScriptedPresenter presenter(MenuChoice::Item(1001, 1));
  // The result packs the menu ID in the high 16 bits and the item in the low 16: (1001 << 16) | 1
  // is 65601537.
  EXPECT_EQ(PopUpMenuSelect(root, 200, 100, 3), (1001 << 16) | 1);
  ASSERT_EQ(presenter.shown.size(), 1u);
  const MenuPresentation& p = presenter.shown[0];
  EXPECT_FALSE(p.contextual);
  EXPECT_EQ(p.top, 200);
  EXPECT_EQ(p.left, 100);
  EXPECT_EQ(p.alignItem, 3);
  // The inserted submenu appears as a second presented menu.
  ASSERT_EQ(p.menus.size(), 2u);
  const PresentedMenu& m = p.menus[0];
  ASSERT_EQ(m.items.size(), 4u);
  EXPECT_EQ(m.items[0].style, kBold | kItalic);
  EXPECT_TRUE(m.items[1].separator);
  EXPECT_FALSE(m.items[2].enabled);
  EXPECT_EQ(m.items[3].submenuID, 1001);
  EXPECT_TRUE(m.items[3].parentChoosable);
  const PresentedItem& deep = p.Find(1001)->items[0];
  EXPECT_TRUE(deep.checked);
  EXPECT_EQ(deep.mark, 165);
  EXPECT_EQ(deep.indent, 2);
  EXPECT_EQ(FontName(deep.fontNumber), "Courier");
}

TEST_F(MenuManagerTest, NothingChosenAnswersZeroAndUnlistedSubmenusAreLeftOut) {
  ScriptedPresenter presenter(MenuChoice::None());
  // Once 1001 is deleted, it is left out of the tree, and item 4 reports submenu 0.
  DeleteMenu(1001);
  EXPECT_EQ(PopUpMenuSelect(root, 0, 0, 0), 0);
  ASSERT_EQ(presenter.shown[0].menus.size(), 1u);
  EXPECT_EQ(presenter.shown[0].menus[0].items[3].submenuID, 0);
}

TEST_F(MenuManagerTest, ContextualMenuAnswersItemHelpOrNothing) {
  // The output arguments start at -1 so that each call is seen to set them.
  Integer type = -1, id = -1, item = -1;
  {
    ScriptedPresenter presenter(MenuChoice::Help());
    ContextualMenuSelect(root, 10, 20, "Help", type, id, item);
    EXPECT_EQ(type, kHelpSelected);
    EXPECT_TRUE(presenter.shown[0].contextual);
    EXPECT_EQ(presenter.shown[0].helpString, "Help");
  }
  {
    ScriptedPresenter presenter(MenuChoice::Item(1000, 4));
    ContextualMenuSelect(root, 10, 20, "Help", type, id, item);
    EXPECT_EQ(type, kMenuItemSelected);
    EXPECT_EQ(id, 1000);
    EXPECT_EQ(item, 4);
  }
  {
    ScriptedPresenter presenter(MenuChoice::None());
    ContextualMenuSelect(root, 10, 20, "Help", type, id, item);
    EXPECT_EQ(type, kNothingSelected);
  }
}

TEST_F(MenuManagerTest, ColourEntriesCountTheHelpItemInAContextualRoot) {
  // Item 3 of the root ("Paste") with a help item above it is entry number 5.
  MenuColorEntry entries[2];
  entries[0].menuID = 1000;
  entries[0].item = 5;
  // Colour components are 16-bit: 255 × 257 is 65535, which the presenter reports as 255, and 128
  // × 257 comes back as 128.
  entries[0].textRed = 255 * 257;
  entries[1].menuID = 1001;
  entries[1].item = 1;
  entries[1].textBlue = 128 * 257;
  SetMCEntries(2, entries);
  ScriptedPresenter presenter(MenuChoice::None());
  Integer type, id, item;
  ContextualMenuSelect(root, 0, 0, "Help", type, id, item);
  const MenuPresentation& p = presenter.shown[0];
  EXPECT_TRUE(p.menus[0].items[2].hasColor);
  EXPECT_EQ(p.menus[0].items[2].color, RGB(255, 0, 0));
  EXPECT_EQ(p.Find(1001)->items[0].color, RGB(0, 0, 128));
  // As a pop-up the same entry would name the fifth item, which does not exist.
  PopUpMenuSelect(root, 0, 0, 0);
  // No item of the pop-up's root carries a colour.
  for (const PresentedItem& it : presenter.shown[1].menus[0].items) EXPECT_FALSE(it.hasColor);
}

TEST_F(MenuManagerTest, SizesFontNumbersAndSystemFontSize) {
  Integer w = GetMenuWidth(root);
  EXPECT_GT(w, 0);
  EXPECT_GT(GetMenuHeight(root), 0);
  SetMenuItemText(root, 1, "A much, much longer text than any other item of this menu");
  // Width follows the longest item text.
  EXPECT_GT(GetMenuWidth(root), w);
  EXPECT_EQ(GetFNum("Courier"), GetFNum("Courier"));
  // Font numbers are stable for a name and differ between names.
  EXPECT_NE(GetFNum("Courier"), GetFNum("Geneva"));
  Integer before = LMGetSysFontSize();
  LMSetSysFontSize(9);
  EXPECT_EQ(LMGetSysFontSize(), 9);
  // The system font size is restored so later tests see the old value.
  LMSetSysFontSize(before);
  // Item 9 is past the four items, so it throws.
  EXPECT_THROW(SetMenuItemText(root, 9, "x"), OutOfBoundsException);
}

TEST(ContextualMenuControl, ChosenRowComesBackAsAction) {
  toolboxtest::EnsureApp();
  Ref<ContextualMenu> cm = New<ContextualMenu>();
  std::vector<String> actions;
  cm->onAction = [&actions](const String& text) { actions.push_back(text); };
  cm->AddRow("Rename");
  cm->AddRow("Delete");
  cm->AddSeparator();
  cm->AddRow("Move to group: Tables");
  {
    // The separator counts as a row, so item 4 is the fourth row, and its text reaches onAction.
    ScriptedPresenter presenter(MenuChoice::Item(32000, 4));
    cm->Open(50, 60);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].left, 50);
    EXPECT_EQ(presenter.shown[0].top, 60);
    EXPECT_EQ(presenter.shown[0].menus[0].items.size(), 4u);
  }
  {
    ScriptedPresenter presenter(MenuChoice::None());
    // Choosing nothing sends no action.
    cm->Open(0, 0);
  }
  EXPECT_EQ(actions, (std::vector<String>{"Move to group: Tables"}));
  cm->DeleteAllRows();
  EXPECT_EQ(cm->ListCount(), 0);
  ScriptedPresenter presenter(MenuChoice::Item(32000, 1));
  // A menu with no rows is not presented.
  cm->Open(0, 0);  // no rows: nothing shows
  EXPECT_TRUE(presenter.shown.empty());
}

TEST(ThemeSoundsTest, CodesPackBigEndianAndRequestsReachTheHook) {
  // FourCharCode packs the characters big-endian, with the first character in the high byte.
  EXPECT_EQ(ThemeSounds::FourCharCode("btnp"), 0x62746E70u);
  EXPECT_EQ(ThemeSounds::CodeText(ThemeSounds::FourCharCode("drag")), "drag");
  std::vector<String> heard;
  ThemeSounds::SetSoundHook(
      [&heard](const String& req, const String& code) { heard.push_back(req + " " + code); });
  ThemeSounds::PlayThemeSound(ThemeSounds::FourCharCode("btnr"));
  ThemeSounds::BeginThemeDragSound(ThemeSounds::FourCharCode("drag"));
  ThemeSounds::EndThemeDragSound();
  ThemeSounds::SetSoundHook(nullptr);
  // The hook gets a request name and the code text, and ending a drag passes an empty code.
  EXPECT_EQ(heard, (std::vector<String>{"play btnr", "begin drag drag", "end drag "}));
  ThemeSounds::PlayThemeSound(ThemeSounds::FourCharCode("btnp"));  // no sound file: quiet
}

}  // namespace
