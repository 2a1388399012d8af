// Menu trees built in code: separators, lookups, removal and disposal, and their showing
// through the menu presenter (the platform menus built, the Qt menus they become, and the
// answer mapped back to the tree).
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "GuiTestSupport.h"
#include "widgets/MenuTree.h"

namespace {

using MenuManager::MenuChoice;
using MenuManager::MenuPresentation;

// Builds a menu from texts; a text starting with "~" is a hidden item.
Ref<MenuTree> MenuOf(std::initializer_list<const char*> texts) {
  Ref<MenuTree> m = New<MenuTree>(nullptr);
  for (const char* t : texts) {
    const bool hidden = t[0] == '~';
    m->NewItem(hidden ? t + 1 : t)->Visible = !hidden;
  }
  return m;
}

String Shown(const Ref<MenuTree>& m) {
  String out;
  for (const Ref<MenuTreeItem>& i : m->Items)
    if (i->Visible) out += (out.empty() ? "" : " ") + i->Text;
  return out;
}

TEST(MenuTreeTest, SeparatorsShowOnlyBetweenShownItems) {
  struct Case {
    std::initializer_list<const char*> items;
    const char* shown;
  };
  const Case cases[] = {
      {{"-", "A", "-", "-", "B", "-"}, "A - B"},
      {{"A", "-", "~H", "-", "B"}, "A - B"},
      {{"A", "-", "~H", "~I"}, "A"},
      {{"-", "-"}, ""},
  };
  for (const Case& c : cases) {
    Ref<MenuTree> m = MenuOf(c.items);
    m->SetSepVises();
    EXPECT_EQ(Shown(m), c.shown);
  }
  // The last of a run of separators is the one shown; a hand-hidden one comes back.
  Ref<MenuTree> m = MenuOf({"A", "-", "-", "B"});
  m->SetSepVises();
  EXPECT_FALSE(m->Items[1]->Visible);
  EXPECT_TRUE(m->Items[2]->Visible);
  m->Items[2]->Visible = false;
  m->SetSepVises();
  EXPECT_TRUE(m->Items[2]->Visible);
  EXPECT_FALSE(New<MenuTreeItem>(" -", m)->IsSeparator());
  EXPECT_FALSE(New<MenuTreeItem>("--", m)->IsSeparator());
}

TEST(MenuTreeTest, LookupsChecksListingRemovalAndDisposal) {
  Ref<MenuTree> m = MenuOf({"Open", "Save", "OPEN"});
  EXPECT_EQ(m->GetNamePos("open"), 2);
  EXPECT_EQ(New<MenuTree>(nullptr)->GetNamePos("open"), -1);
  m->SetOnlyItemChecked(1);
  EXPECT_TRUE(m->Items[1]->Checked);
  m->SetOnlyItemChecked(-1);
  EXPECT_FALSE(m->Items[1]->Checked);

  Ref<MenuTree> root = New<MenuTree>(nullptr);
  root->AddItem("A");
  Ref<MenuTreeItem> sub = root->NewSubmenuTreeItem("Sub");
  sub->HierMenu->AddItem("C");
  sub->HierMenu->AddItem("D");
  root->AddItem("B");
  EXPECT_EQ(sub->HierMenu->Title, "Sub");
  EXPECT_EQ(sub->HierMenu->Parent, sub);
  root->SetAllEnabled(false);
  EXPECT_TRUE(sub->HierMenu->Items[0]->Enabled);
  std::vector<Ref<MenuTreeItem>> list{New<MenuTreeItem>("before", root)};
  root->ListProgeny(list);
  String texts;
  for (const auto& i : list) texts += i->Text + ",";
  EXPECT_EQ(texts, "before,A,Sub,C,D,B,");

  // The chosen item of a submenu is answered through its parent item.
  sub->HierMenu->SelectedItem = 1;
  root->SelectedItem = 1;
  EXPECT_EQ(root->SelectedMenuTreeItem()->Text, "D");
  root->SelectedItem = -1;
  EXPECT_FALSE(root->SelectedMenuTreeItem());

  Ref<MenuTree> submenu = sub->HierMenu;
  sub->UserData = New<RefObject>();
  root->Remove(1);
  EXPECT_FALSE(submenu->HasItems());
  EXPECT_EQ(submenu->Parent, sub);
  EXPECT_FALSE(sub->Parent);
  EXPECT_FALSE(sub->UserData);
  EXPECT_EQ(sub->HierMenu, submenu);

  Ref<MenuTreeItem> a = root->Items[0];
  a->UserData = New<RefObject>();
  root->Dispose();
  EXPECT_FALSE(root->HasItems());
  EXPECT_EQ(root->UboundItems(), -1);
  EXPECT_FALSE(a->Parent);
  EXPECT_FALSE(a->UserData);
}

// Installs a presenter that records what it is shown and answers the given choice.
class Presenting {
 public:
  explicit Presenting(MenuChoice answer) {
    previous_ = MenuManager::SetPresenter([this, answer](const MenuPresentation& p) {
      shown = p;
      ++count;
      return answer;
    });
  }
  ~Presenting() { MenuManager::SetPresenter(previous_); }
  MenuPresentation shown;
  int count = 0;

 private:
  MenuManager::Presenter previous_;
};

TEST(MenuTreeDisplayTest, PlatformMenusAreBuiltFromTheShownItems) {
  Ref<MenuTree> root = New<MenuTree>(nullptr);
  root->AddItem("");
  root->NewItem("Hidden")->Visible = false;
  Ref<MenuTreeItem> styled = root->NewItem("Styled");
  styled->Style = "Bold Italic";
  styled->Font = "System";
  styled->Checked = true;
  Ref<MenuTree> a = root->NewHierMenu("A");
  a->AddItem("a1");
  Ref<MenuTreeItem> hiddenSub = root->NewSubmenuTreeItem("X");
  hiddenSub->HierMenu->AddItem("x1");
  hiddenSub->Visible = false;
  Ref<MenuTree> b = root->NewHierMenu("B");
  b->AddItem("b1");
  Ref<MenuTreeItem> coloured = root->NewItem("Red");
  coloured->FontColor = RGB(255, 0, 0);

  const Integer fontSize = MenuManager::LMGetSysFontSize();
  root->FontSize = fontSize + 3;
  Presenting presenter(MenuChoice::None());
  EXPECT_FALSE(root->Open(10, 20));
  const MenuPresentation& p = presenter.shown;
  EXPECT_EQ(p.fontSize, fontSize + 3);
  EXPECT_EQ(MenuManager::LMGetSysFontSize(), fontSize);
  // Submenus take ids in build order, each leaving one number free after it; the submenu
  // of a hidden item is not built.
  ASSERT_EQ(p.menus.size(), 3u);
  EXPECT_EQ(p.menus[0].menuID, 1000);
  EXPECT_EQ(p.menus[1].menuID, 1001);
  EXPECT_EQ(p.menus[2].menuID, 1003);
  const auto& items = p.menus[0].items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, " ");
  EXPECT_EQ(items[1].text, "Styled");
  EXPECT_EQ(items[1].style, MenuManager::kBold | MenuManager::kItalic);
  EXPECT_EQ(items[1].fontNumber, 0);
  EXPECT_TRUE(items[1].checked);
  EXPECT_EQ(items[2].submenuID, 1001);
  EXPECT_EQ(items[3].submenuID, 1003);
  EXPECT_TRUE(items[4].hasColor);
  EXPECT_EQ(items[4].color, RGB(255, 0, 0));
  // The pop-up aligns item SelectedItem + 1 with the point.
  EXPECT_EQ(p.alignItem, 1);
  EXPECT_EQ(p.left, 10);
  EXPECT_EQ(p.top, 20);
  // Nothing of the platform stays in the tree.
  for (const Ref<MenuTree>& m : {root, a, b}) {
    EXPECT_EQ(m->LastMenu, 1000);
    EXPECT_EQ(m->MenuNum, nullptr);
    EXPECT_TRUE(m->HArray.empty());
  }
}

TEST(MenuTreeDisplayTest, TheChoiceIsMappedBackToTheTree) {
  struct Case {
    const char* what;
    MenuChoice choice;
    const char* answered;  // "root", "sub" or "" for nil
    Integer selected;
  };
  const Case cases[] = {
      // The second line shown is item 2: item 1 is hidden.
      {"second shown line", MenuChoice::Item(1000, 2), "root", 2},
      {"disabled item", MenuChoice::Item(1000, 3), "", 0},
      {"submenu item", MenuChoice::Item(1001, 1), "sub", 0},
      {"nothing", MenuChoice::None(), "", 0},
  };
  for (const Case& c : cases) {
    Ref<MenuTree> root = New<MenuTree>(nullptr);
    root->AddItem("one");
    root->NewItem("hidden")->Visible = false;
    root->AddItem("two");
    root->NewItem("off")->Enabled = false;
    Ref<MenuTree> sub = root->NewHierMenu("sub");
    sub->AddItem("s");
    sub->SelectedItem = 5;
    Presenting presenter(c.choice);
    Ref<MenuTree> answer = root->Open(0, 0);
    const String got = !answer ? "" : answer == root ? "root" : answer == sub ? "sub" : "?";
    EXPECT_EQ(got, c.answered) << c.what;
    if (answer) EXPECT_EQ(answer->SelectedItem, c.selected) << c.what;
  }

  // The help item of a contextual menu answers the root with SelectedItem -1.
  Ref<MenuTree> root = MenuOf({"one"});
  root->UseHelp = true;
  root->HelpString = "Help me";
  Presenting presenter(MenuChoice::Help());
  EXPECT_EQ(root->Open(0, 0), root);
  EXPECT_EQ(root->SelectedItem, -1);
  EXPECT_TRUE(presenter.shown.contextual);
  EXPECT_EQ(presenter.shown.helpString, "Help me");
}

// A submenu with far more items than a menu can show (a holder's group of many thousand items):
// the platform menu is built with its first MaxShownItems shown items and one entry for the
// rest, whatever the submenu holds; a choice among those items is answered as before.
TEST(MenuTreeDisplayTest, ALongMenuIsBuiltWithItsFirstItemsAndAnEntryForTheRest) {
  Ref<MenuTree> root = MenuOf({"one"});
  Ref<MenuTree> sub = root->NewHierMenu("group");
  sub->NewItem("hidden")->Visible = false;
  for (int i = 0; i < 100000; ++i) sub->AddItem("item " + std::to_string(i));
  sub->MaxShownItems = 3;
  sub->MoreText = "More...";
  struct Case {
    const char* what;
    MenuChoice choice;
    Integer selected;
  };
  const Case cases[] = {{"the third item listed", MenuChoice::Item(1001, 3), 3},
                        {"the entry for the rest", MenuChoice::Item(1001, 4), MenuTree::kMoreItem}};
  for (const Case& c : cases) {
    Presenting presenter(c.choice);
    Ref<MenuTree> answer = root->Open(0, 0);
    ASSERT_EQ(presenter.shown.menus.size(), 2u) << c.what;
    std::vector<String> listed;
    for (const auto& item : presenter.shown.menus[1].items) listed.push_back(item.text);
    EXPECT_EQ(listed, (std::vector<String>{"item 0", "item 1", "item 2", "More..."})) << c.what;
    EXPECT_EQ(answer, sub) << c.what;
    EXPECT_EQ(sub->SelectedItem, c.selected) << c.what;
    const Ref<MenuTreeItem> item = sub->SelectedMenuTreeItem();
    EXPECT_EQ(item ? item->Text : "nil", c.selected >= 0 ? "item 2" : "nil") << c.what;
  }

  // Exactly as many shown items as it may list: all of them, and no entry for a rest.
  Ref<MenuTree> whole = MenuOf({"a", "~b", "c"});
  whole->MaxShownItems = 2;
  whole->MoreText = "More...";
  Presenting presenter(MenuChoice::Item(1000, 2));
  EXPECT_EQ(whole->Open(0, 0), whole);
  ASSERT_EQ(presenter.shown.menus[0].items.size(), 2u);
  EXPECT_EQ(presenter.shown.menus[0].items[1].text, "c");
  EXPECT_EQ(whole->SelectedMenuTreeItem()->Text, "c");
}

// A menu that lists part of its items takes no more lines than one column of the screen holds,
// its entry for the rest among them; one whose items all fit lists them all, without the entry.
TEST(MenuTreeDisplayTest, AMenuListingPartOfItsItemsTakesNoMoreLinesThanTheScreenHolds) {
  const Integer rows = MenuManager::ItemsInOneColumn(0, 0, MenuManager::LMGetSysFontSize());
  ASSERT_GT(rows, 5);
  struct Case {
    const char* what;
    Integer items, maxShown, listed;
    bool more;
  };
  const Case cases[] = {
      {"a column's worth", rows, 10 * rows, rows, false},
      {"one item more than a column holds", rows + 1, 10 * rows, rows - 1, true},
      {"many more", 10 * rows, 10 * rows, rows - 1, true},
      {"fewer listed than a column holds", 10 * rows, rows - 3, rows - 3, true},
      {"exactly as many as it may list", rows - 3, rows - 3, rows - 3, false},
  };
  for (const Case& c : cases) {
    Ref<MenuTree> menu = MenuOf({});
    menu->NewItem("hidden")->Visible = false;
    for (Integer i = 0; i < c.items; ++i) menu->AddItem("item " + std::to_string(i));
    menu->MaxShownItems = c.maxShown;
    menu->MoreText = "More...";
    Presenting presenter(MenuChoice::None());
    menu->Open(0, 0);
    const std::vector<MenuManager::PresentedItem>& lines = presenter.shown.menus.at(0).items;
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.listed + (c.more ? 1 : 0))) << c.what;
    EXPECT_EQ(lines[static_cast<size_t>(c.listed) - 1].text, "item " + std::to_string(c.listed - 1)) << c.what;
    EXPECT_EQ(lines.back().text == "More...", c.more) << c.what;
  }
}

TEST(MenuTreeDisplayTest, PlacementByMousePlacement) {
  struct Case {
    Integer placement, minWidth;
    bool leftMoves, topMoves, aligned;
  };
  const Case cases[] = {{0, 0, false, false, true},
                        {1, 500, true, false, true},
                        {2, 0, false, true, true},
                        {3, 0, true, true, true},
                        {4, 0, false, false, false}};
  for (const Case& c : cases) {
    Ref<MenuTree> root = MenuOf({"one", "two"});
    root->MousePlacement = c.placement;
    root->MinMenuWidth = c.minWidth;
    Presenting presenter(MenuChoice::None());
    root->Open(600, 400);
    EXPECT_EQ(presenter.shown.left < 600, c.leftMoves) << c.placement;
    if (c.minWidth) EXPECT_EQ(presenter.shown.left, 100);
    EXPECT_EQ(presenter.shown.top < 400, c.topMoves) << c.placement;
    EXPECT_EQ(presenter.shown.alignItem, c.aligned ? 1 : 0) << c.placement;
  }
}

TEST(MenuTreeDisplayTest, TheQtMenusShowTheTree) {
  Ref<MenuTree> root = New<MenuTree>(nullptr);
  root->AddItem("Save & Close");
  root->AddSep();
  root->AddItem("");
  Ref<MenuTreeItem> checked = root->NewItem("Bold");
  checked->Checked = true;
  checked->Style = "bold underline shadow";
  root->NewItem("Off")->Enabled = false;
  root->NewItem("Hidden")->Visible = false;
  Ref<MenuTree> sub = root->NewHierMenu("More");
  sub->AddItem("Last");

  std::vector<String> seen;
  MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuPresentation& p) {
    return MenuManager::WithQtMenus(p, [&](QMenu* menu, QAction*) -> QAction* {
      QAction* pick = nullptr;
      for (QAction* a : menu->actions()) {
        String line = a->isSeparator() ? "---" : a->text().toStdString();
        if (a->isCheckable() && a->isChecked()) line += " [x]";
        if (a->font().bold()) line += " bold";
        if (a->font().underline()) line += " underline";
        if (!a->isEnabled()) line += " off";
        if (a->menu()) {
          line += " >";
          pick = a->menu()->actions().value(0);
        }
        seen.push_back(line);
      }
      return pick;
    });
  });
  Ref<MenuTree> answer = root->Open(0, 0);
  MenuManager::SetPresenter(previous);
  EXPECT_EQ(seen, (std::vector<String>{"Save && Close", "---", " ", "Bold [x] bold underline", "Off off",
                                       "More >"}));
  EXPECT_EQ(answer, sub);
  EXPECT_EQ(sub->SelectedMenuTreeItem()->Text, "Last");
}

}  // namespace
