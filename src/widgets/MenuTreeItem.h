// One item of a menu tree built in code (MenuTree): its text ("-" makes it a separator),
// its check mark, enabling, visibility, icon, font, style and colour, the submenu it
// opens, and the owner's reference.
#pragma once

#include "platform/gui/Color.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/desktop/MenuManager.h"

class MenuTree;

class MenuTreeItem : public RefObject {
 public:
  explicit MenuTreeItem(const Ref<MenuTree>& menu);
  MenuTreeItem(const String& text, const Ref<MenuTree>& menu);

  String Text;
  bool Checked = false;
  // The mark shown when checked; its first character counts (18: the check mark).
  String Mark;
  bool Enabled = true;
  bool Hierarchical = false;
  Ref<MenuTree> HierMenu;
  Integer IconID = 0;
  // The font by name; empty and "system" (any case) mean the system font.
  String Font;
  bool Visible = true;
  // Words in any case: "bold", "italic", "underline", "outline", "shadow".
  String Style;
  Color FontColor;
  Ref<RefObject> UserData;
  bool IconEnabled = true;
  Integer IndentLevel = 0;
  // 0: IconID is an icon resource id; 1: an icon reference; others show no icon.
  Integer IconType = 0;
  bool HierSelectable = false;
  // For one build: replaces the text of the platform item already at this position.
  bool InhibitNewItem = false;
  Ref<MenuTree> Parent;

  // The item itself, or for an item that opens a submenu that submenu's choice.
  virtual Ref<MenuTreeItem> SelectedMenuTreeItem();
  // Text exactly "-".
  virtual bool IsSeparator() const;

  // Appends and dresses the platform item number itemNumber of the menu being built
  // (a hidden item does nothing); builds the submenu it opens, adding its menus to
  // display, and advances the menu id counter past them.
  virtual void Setup(MenuManager::MenuRef menu, Integer itemNumber, Integer& counter,
                     std::vector<Ref<MenuTree>>& display, bool useHelp, Integer menuID);
};
