/*
 * A tree of menu items shown as a popup through MenuManager. Open hides stray separators, builds
 * the native menus (MakeMe, with submenus collected in HArray), shows them with ShowMenu, maps the
 * answer back to the tree that holds the chosen item, and then deletes every native menu. Outside
 * Open the tree holds only items; Dispose breaks the links between items, parents and submenus.
 */
#include "widgets/MenuTree.h"

#include <algorithm>

#include "platform/runtime/StrComp.h"

MenuTree::MenuTree(const Ref<MenuTreeItem>& parent) : MenuTree("M", parent) {}

MenuTree::MenuTree(const String& title, const Ref<MenuTreeItem>& parent)
    : FontSize(MenuManager::LMGetSysFontSize()), Title(title), Parent(parent) {}

Ref<MenuTreeItem> MenuTree::NewItem(const String& text) {
  Ref<MenuTreeItem> item = New<MenuTreeItem>(text, Ref<MenuTree>(this));
  // New items take DefaultFont, which SetFontAndSize also changes for later items.
  item->Font = DefaultFont;
  Items.push_back(item);
  return item;
}

void MenuTree::AddItem(const String& text) { NewItem(text); }

void MenuTree::AddSep() { AddItem("-"); }

Ref<MenuTreeItem> MenuTree::NewSubmenuTreeItem(const String& text) {
  Ref<MenuTreeItem> item = NewItem(text);
  item->Hierarchical = true;
  item->HierMenu = New<MenuTree>(text, item);
  return item;
}

Ref<MenuTree> MenuTree::NewHierMenu(const String& text) { return NewSubmenuTreeItem(text)->HierMenu; }

bool MenuTree::HasItems() const { return !Items.empty(); }

Integer MenuTree::UboundItems() const { return static_cast<Integer>(Items.size()) - 1; }

// Searches from the end, so with duplicate names the last match is returned; the comparison
// ignores case, and -1 means none.
Integer MenuTree::GetNamePos(const String& name) const {
  for (Integer i = UboundItems(); i >= 0; --i)
    if (StrComp(Items[static_cast<size_t>(i)]->Text, name, 1) == 0) return i;
  return -1;
}

Integer MenuTree::GetItemPos(const Ref<MenuTreeItem>& item) const {
  for (Integer i = UboundItems(); i >= 0; --i)
    if (Items[static_cast<size_t>(i)] == item) return i;
  return -1;
}

void MenuTree::SetAllEnabled(bool enabled) {
  for (const Ref<MenuTreeItem>& item : Items) item->Enabled = enabled;
}

// An index outside the items leaves every item unchecked.
void MenuTree::SetOnlyItemChecked(Integer index) {
  for (Integer i = 0; i <= UboundItems(); ++i) Items[static_cast<size_t>(i)]->Checked = i == index;
}

void MenuTree::SetFontAndSize(const String& font, Integer size) {
  FontSize = size;
  for (const Ref<MenuTreeItem>& item : Items) item->Font = font;
  DefaultFont = font;
}

void MenuTree::ListProgeny(std::vector<Ref<MenuTreeItem>>& list) const {
  for (const Ref<MenuTreeItem>& item : Items) {
    list.push_back(item);
    if (item->HierMenu) item->HierMenu->ListProgeny(list);
  }
}

// A separator is shown only with a visible item before it and another after it. Leading, trailing
// and repeated separators stay hidden, and of a run only the last one shows. Example: sep, A, sep,
// sep, B, sep shows only the separator just before B. Only submenus of visible items are visited.
void MenuTree::SetSepVises() {
  bool shownBefore = false;
  Ref<MenuTreeItem> pending;
  for (const Ref<MenuTreeItem>& item : Items) {
    if (item->IsSeparator()) {
      if (shownBefore) pending = item;
      item->Visible = false;
    } else if (item->Visible) {
      shownBefore = true;
      if (pending) {
        pending->Visible = true;
        pending = nullptr;
      }
      if (item->HierMenu) item->HierMenu->SetSepVises();
    }
  }
}

Ref<MenuTreeItem> MenuTree::SelectedMenuTreeItem() {
  if (SelectedItem < 0) return nullptr;
  // at throws when SelectedItem is past the items.
  return Items.at(static_cast<size_t>(SelectedItem))->SelectedMenuTreeItem();
}

// Disposes of the submenu and cuts the item's links before erasing it; an index out of range
// throws.
void MenuTree::Remove(Integer index) {
  Ref<MenuTreeItem> item = Items.at(static_cast<size_t>(index));
  if (item->HierMenu) item->HierMenu->Dispose();
  item->UserData = nullptr;
  item->Parent = nullptr;
  Items.erase(Items.begin() + index);
}

// From the end, so each removal leaves the remaining indices valid.
void MenuTree::RemoveItems() {
  for (Integer i = UboundItems(); i >= 0; --i) Remove(i);
}

// Lists the whole tree depth first and walks it backwards, clearing each item's links and emptying
// its parent's list. Every menu's Parent is cut except this one's, so the tree can stay attached
// to an item above it.
void MenuTree::Dispose() {
  std::vector<Ref<MenuTreeItem>> all;
  ListProgeny(all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const Ref<MenuTreeItem>& item = *it;
    item->UserData = nullptr;
    item->HierMenu = nullptr;
    if (Ref<MenuTree> menu = item->Parent) {
      menu->Items.clear();
      if (menu.Get() != this) menu->Parent = nullptr;
      item->Parent = nullptr;
    }
  }
}

void MenuTree::AddMirrorItem(const String& text, const Ref<MenuItem>& item) { NewItem(text)->UserData = item; }

Ref<MirrorMenu> MenuTree::AddMirrorSubmenu(const String& title) { return NewHierMenu(title); }

// ---- Showing -------------------------------------------------------------------------------

Ref<MenuTree> MenuTree::Open(Integer x, Integer y) { return Open(x, y, nullptr); }

namespace {

// Where the tree being built opens: the screen there bounds the menus that list part of their
// items. Its rows are asked of the desktop once, when a menu first needs them.
struct Showing {
  Integer x = 0, y = 0, fontSize = 0;
  // -1 until first asked, so the desktop is queried at most once per build.
  Integer rows = -1;
  Integer Rows() {
    if (rows < 0) rows = MenuManager::ItemsInOneColumn(x, y, fontSize);
    return rows;
  }
};
Showing* gShowing = nullptr;

// The showing of the tree being built, while it is.
class Building {
 public:
  // Saves the outer showing and restores it in the destructor, so nested builds leave gShowing as
  // they found it.
  Building(Integer x, Integer y, Integer fontSize) : showing_{x, y, fontSize}, outer_(gShowing) {
    gShowing = &showing_;
  }
  ~Building() { gShowing = outer_; }
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;

 private:
  Showing showing_;
  Showing* outer_;
};

}  // namespace

// keep holds the tree alive while the modal menu runs. Cleanup deletes the native menus whether
// ShowMenu returns or throws, and an exception is passed on. A chosen disabled item answers nil;
// help (-1) and the more entry answer the menu.
Ref<MenuTree> MenuTree::Open(Integer x, Integer y, const Ref<Window>& window) {
  Ref<MenuTree> keep(this);
  SetSepVises();
  Ref<MenuTree> chosen;
  Integer count = 0;
  {
    // gShowing is set only while the native menus are built, not while they are shown.
    Building building(x, y, FontSize);
    count = MakeMe();
  }
  try {
    chosen = ShowMenu(x, y, window, count);
  } catch (...) {
    Cleanup(static_cast<Integer>(HArray.size()) - 1);
    throw;
  }
  Cleanup(static_cast<Integer>(HArray.size()) - 1);
  if (!chosen) return nullptr;
  if (chosen->SelectedItem == -1 || chosen->SelectedItem == kMoreItem) return chosen;
  const Integer i = chosen->SelectedItem;
  if (i >= 0 && i <= chosen->UboundItems() && chosen->Items[static_cast<size_t>(i)]->Enabled) return chosen;
  return nullptr;
}

Integer MenuTree::MakeMe() {
  // HArray starts again with this menu at index 0; the items' Setup receives it and the counter
  // for their submenus.
  HArray.clear();
  HArray.push_back(Ref<MenuTree>(this));
  MenuNum = MenuManager::NewMenu(LastMenu, "M");
  MenuManager::InsertMenu(MenuNum, -1);
  // Drops the mark column unless SpaceForMark is set.
  if (!SpaceForMark) MenuManager::SetMenuExcludesMarkColumn(MenuNum, true);
  Integer counter = LastMenu;
  Integer shown = 0;
  morePosition_ = 0;
  // A menu that lists part of its items takes no more lines than one column on the screen holds,
  // its entry for the rest among them: the desktop lays a longer menu out in columns beside the
  // first, which run off the screen. So it lists `most` items, or `lines` when they are all.
  Integer most = MaxShownItems, lines = MaxShownItems;
  if (MaxShownItems > 0 && gShowing && gShowing->Rows() > 0) {
    lines = std::min(MaxShownItems, gShowing->Rows());
    most = std::min(MaxShownItems, gShowing->Rows() - 1);
  }
  for (auto it = Items.begin(); it != Items.end(); ++it) {
    const Ref<MenuTreeItem>& item = *it;
    if (!item->Visible) continue;
    // At `most` shown, the current item is still listed when it is the last visible item and a
    // line is left for it; otherwise the more entry takes its place, morePosition_ records its
    // 1-based line, and the rest are left out.
    if (MaxShownItems > 0 && shown == most &&
        !(shown < lines && std::none_of(it + 1, Items.end(), [](const Ref<MenuTreeItem>& later) {
          return later->Visible;
        }))) {
      // An empty MoreText is replaced by a single space.
      MenuManager::AppendMenuItemText(MenuNum, MoreText.empty() ? String(" ") : MoreText);
      morePosition_ = ++shown;
      break;
    }
    item->Setup(MenuNum, ++shown, counter, HArray, UseHelp, LastMenu);
  }
  return shown;
}

// Takes the next ID for this submenu, builds it, and moves the counter one past the ID of the last
// menu in this tree's HArray, so the next submenu's IDs do not clash.
void MenuTree::BuildHierOrder(Integer& counter) {
  counter += 1;
  LastMenu = counter;
  MakeMe();
  counter = HArray.back()->LastMenu + 1;
}

Ref<MenuTree> MenuTree::ShowMenu(Integer x, Integer y, const Ref<Window>& window, Integer itemCount) {
  (void)window, (void)itemCount;
  using namespace MenuManager;
  const Integer oldSize = LMGetSysFontSize();
  // The system font size is switched for the menu and set back on both the normal and the
  // exception path.
  if (oldSize != FontSize) LMSetSysFontSize(FontSize);
  Integer menuID = 0, item = 0;
  bool help = false;
  try {
    CalcMenuSize(MenuNum);
    const Integer width = std::max(GetMenuWidth(MenuNum), MinMenuWidth);
    const Integer height = GetMenuHeight(MenuNum);
    // align is the 1-based item placed at the point. Placement 1 puts the right edge at x, 2 puts
    // the bottom at y, 3 does both, and 4 opens at the point with no item aligned.
    Integer left = x, top = y, align = SelectedItem + 1;
    switch (MousePlacement) {
      case 1:
        left = x - width;
        break;
      case 2:
        top = y - height;
        break;
      case 3:
        left = x - width;
        top = y - height;
        break;
      case 4:
        align = 0;
        break;
      default:
        break;
    }
    if (!UseHelp) {
      const Integer answer = PopUpMenuSelect(MenuNum, top, left, align);
      // The high 16 bits of the answer hold the menu ID and the low 16 bits the 1-based item.
      // Example: 0x00810003 gives menu 129, item 3.
      menuID = static_cast<Integer>((static_cast<UInt32>(answer) >> 16) & 0xFFFF);
      item = answer & 0xFFFF;
    } else {
      Integer type = kNothingSelected;
      ContextualMenuSelect(MenuNum, top, left, HelpString, type, menuID, item);
      if (type == kHelpSelected) help = true;
      if (type != kMenuItemSelected) menuID = 0;
    }
  } catch (...) {
    LMSetSysFontSize(oldSize);
    throw;
  }
  LMSetSysFontSize(oldSize);
  // The help choice answers this menu with SelectedItem -1.
  if (help) {
    SelectedItem = -1;
    return Ref<MenuTree>(this);
  }
  // ID 0: nothing was chosen.
  if (menuID == 0) return nullptr;
  for (const Ref<MenuTree>& m : HArray)
    if (m->LastMenu == menuID) {
      if (m->morePosition_ > 0 && item == m->morePosition_) {
        m->SelectedItem = kMoreItem;
        return m;
      }
      // The native item counts only the lines shown, so OffsetToVisible turns that position into
      // an index into Items.
      m->SelectedItem = item - 1;
      OffsetToVisible(m);
      return m;
    }
  return nullptr;
}

// Each hidden item up to the target pushes the index on by one. Example: items A (hidden), B, C
// with the second shown line chosen: SelectedItem 1 becomes 2 at i 0 and stops at i 2, which is C.
void MenuTree::OffsetToVisible(const Ref<MenuTree>& menu) {
  for (Integer i = 0; i <= menu->UboundItems(); ++i) {
    if (!menu->Items[static_cast<size_t>(i)]->Visible) menu->SelectedItem += 1;
    if (menu->SelectedItem == i) break;
  }
}

// Deletes and disposes of the native menus of HArray's entries up to lastIndex, resets their IDs
// to kRootMenuID and their more positions to 0, then empties HArray.
void MenuTree::Cleanup(Integer lastIndex) {
  for (Integer i = 0; i <= lastIndex && i < static_cast<Integer>(HArray.size()); ++i) {
    Ref<MenuTree>& m = HArray[static_cast<size_t>(i)];
    if (!m) continue;
    MenuManager::DeleteMenu(m->LastMenu);
    MenuManager::DisposeMenu(m->MenuNum);
    m->LastMenu = kRootMenuID;
    m->MenuNum = nullptr;
    m->morePosition_ = 0;
    m = nullptr;
  }
  HArray.clear();
}
