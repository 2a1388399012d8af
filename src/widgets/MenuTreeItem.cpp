/*
 * Turns one MenuTreeItem into a platform menu item while its menu is being built. MenuTree calls
 * Setup once per item with the platform menu, the item's number, a shared menu-id counter and the
 * list of built menus. Setup appends or relabels the item and applies its mark, icon, style,
 * colour, enabling and font. For an item that opens a submenu, it builds that submenu recursively,
 * so the display list and the counter cover the whole tree.
 */
#include "widgets/MenuTreeItem.h"

#include <algorithm>
#include <cctype>

#include "widgets/MenuTree.h"

namespace {

// Converts each byte through unsigned char before tolower, so bytes above 127 are not passed to it
// as negative values.
String Lower(String s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

MenuTreeItem::MenuTreeItem(const Ref<MenuTree>& menu)
    : Mark(1, static_cast<char>(MenuManager::kCheckMark)), FontColor(TextColor()), Parent(menu) {}

MenuTreeItem::MenuTreeItem(const String& text, const Ref<MenuTree>& menu) : MenuTreeItem(menu) { Text = text; }

// Follows the chain of submenus down to the item chosen at the deepest level.
Ref<MenuTreeItem> MenuTreeItem::SelectedMenuTreeItem() {
  if (Hierarchical && HierMenu) return HierMenu->SelectedMenuTreeItem();
  return Ref<MenuTreeItem>(this);
}

bool MenuTreeItem::IsSeparator() const { return Text == "-"; }

void MenuTreeItem::Setup(MenuManager::MenuRef menu, Integer itemNumber, Integer& counter,
                         std::vector<Ref<MenuTree>>& display, bool useHelp, Integer menuID) {
  using namespace MenuManager;
  if (!Visible) return;
  // An empty text is shown as a single space.
  const String text = Text.empty() ? String(" ") : Text;
  if (!InhibitNewItem) {
    AppendMenuItemText(menu, text);
  } else {
    // The flag lasts for only one build, so the next build appends a new item again.
    InhibitNewItem = false;
    SetMenuItemText(menu, itemNumber, text);
  }
  SetMenuItemIndent(menu, itemNumber, IndentLevel);
  if (Checked) {
    CheckMenuItem(menu, itemNumber, true);
    // An empty Mark gives mark 0.
    SetItemMark(menu, itemNumber, Mark.empty() ? 0 : static_cast<unsigned char>(Mark[0]));
  }
  if (IconID != 0) {
    if (IconType == 0)
      SetItemIcon(menu, itemNumber, IconID - 256);
    else if (IconType == 1)
      SetMenuItemIconHandle(menu, itemNumber, 6, IconID);
  }
  const String style = Lower(Style);
  Integer bits = 0;
  // Each word is found as a substring of the lower-cased Style, and the bits of all matches are
  // added. For example, "Bold Italic" gives kBold + kItalic.
  const std::pair<const char*, Integer> words[] = {{"bold", kBold},
                                                   {"italic", kItalic},
                                                   {"underline", kUnderline},
                                                   {"outline", kOutline},
                                                   {"shadow", kShadow}};
  for (const auto& [word, bit] : words)
    if (style.find(word) != String::npos) bits += bit;
  if (bits > 0) SetItemStyle(menu, itemNumber, bits);
  if (!(FontColor == TextColor())) {
    MenuColorEntry entry;
    entry.menuID = menuID;
    // For the root menu carrying the help item, the colour entry's item number is shifted by two.
    entry.item = itemNumber + (menuID == MenuTree::kRootMenuID && useHelp ? 2 : 0);
    // Multiplying by 257 spreads 0–255 over the 16-bit range: 255 * 257 = 65535.
    entry.textRed = static_cast<UInt16>(FontColor.red * 257);
    entry.textGreen = static_cast<UInt16>(FontColor.green * 257);
    entry.textBlue = static_cast<UInt16>(FontColor.blue * 257);
    SetMCEntries(1, &entry);
  }
  if (!Enabled) DisableMenuItem(menu, itemNumber);
  if (!IconEnabled && IconID != 0)
    DisableMenuItemIcon(menu, itemNumber);
  else
    EnableMenuItemIcon(menu, itemNumber);
  if (!Font.empty() && Lower(Font) != "system") SetMenuItemFontID(menu, itemNumber, GetFNum(Font));
  if (Hierarchical && HierMenu) {
    HierMenu->BuildHierOrder(counter);
    // The submenu's built menus move into this display list, and its own list is emptied. The link
    // is then made through the id the submenu got from the counter.
    for (const Ref<MenuTree>& m : HierMenu->HArray) display.push_back(m);
    HierMenu->HArray.clear();
    SetMenuItemHierarchicalID(menu, itemNumber, HierMenu->LastMenu);
    if (HierSelectable) ChangeMenuItemAttributes(menu, itemNumber, kAttrSubmenuParentChoosable, 0);
  }
}
