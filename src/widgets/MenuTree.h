// A menu built in code and shown at a point as a pop-up or contextual menu: an ordered list
// of MenuTreeItem items, any of which may open a submenu, so that a root menu stands for a whole
// tree. The owner builds the tree, sets item flags between showings, calls Open with a
// screen point and gets back the menu whose item was chosen (SelectedItem and
// SelectedMenuTreeItem then tell which). Nothing of the platform menus outlives one Open.
//
// Items point back at their menu and submenus at their item; Dispose breaks those links
// and drops every UserData, and owners let go of a tree only through it.
#pragma once

#include <vector>

#include "services/MirrorMenu.h"
#include "platform/gui/Window.h"
#include "platform/desktop/MenuManager.h"
#include "widgets/MenuTreeItem.h"

class MenuTree : public MirrorMenu {
 public:
  // The id every root menu carries while shown.
  static constexpr Integer kRootMenuID = 1000;
  // SelectedItem of a menu whose entry for the items it did not list (MoreText) was chosen.
  static constexpr Integer kMoreItem = -2;

  explicit MenuTree(const Ref<MenuTreeItem>& parent = nullptr);
  MenuTree(const String& title, const Ref<MenuTreeItem>& parent);

  std::vector<Ref<MenuTreeItem>> Items;
  // The platform menu id while shown; kRootMenuID otherwise.
  Integer LastMenu = kRootMenuID;
  // The platform menu while shown; nullptr otherwise.
  MenuManager::MenuRef MenuNum = nullptr;
  // Index in Items of the item chosen in the last showing that answered this menu; -1 for
  // the help item. The next pop-up aligns item SelectedItem + 1 with the point.
  Integer SelectedItem = 0;
  // While a root is shown: every menu of its tree built for the platform, the root first.
  std::vector<Ref<MenuTree>> HArray;
  bool UseHelp = false;
  String HelpString = "Help";
  Integer FontSize = 0;
  Ref<RefObject> UserData;
  bool SpaceForMark = true;
  Integer DefaultItem = -1;
  String Title;
  // 1 left of the point, 2 above, 3 both, 4 top left at the point; others align the
  // remembered item with the point.
  Integer MousePlacement = 0;
  String DefaultFont;
  Integer MinMenuWidth = 0;
  Ref<MenuTreeItem> Parent;
  // At most this many shown items are built for the platform (0: all of them), and no more than
  // one column of the screen the tree opens on holds; a menu with more ends after them with one
  // entry captioned MoreText, whose choice answers the menu with SelectedItem kMoreItem. So a
  // menu of any length opens at once, and every line of it on the screen.
  Integer MaxShownItems = 0;
  String MoreText;

  // Shows the tree at the point (global screen pixels) and answers the menu holding the
  // chosen enabled item, the root when the help item was chosen, else nil. The window is
  // not used.
  virtual Ref<MenuTree> Open(Integer x, Integer y);
  virtual Ref<MenuTree> Open(Integer x, Integer y, const Ref<Window>& window);
  // Builds this submenu for the platform with the next id from counter.
  virtual void BuildHierOrder(Integer& counter);

  virtual void SetAllEnabled(bool enabled);
  virtual void AddItem(const String& text);
  virtual Ref<MenuTree> NewHierMenu(const String& text);
  virtual Ref<MenuTreeItem> NewItem(const String& text);
  virtual bool HasItems() const;
  virtual void SetFontAndSize(const String& font, Integer size);
  virtual Ref<MenuTreeItem> SelectedMenuTreeItem();
  virtual void RemoveItems();
  // The last item whose text equals name, ignoring case; -1 when none.
  virtual Integer GetNamePos(const String& name) const;
  virtual void SetOnlyItemChecked(Integer index);
  // Appends every item of the tree, depth first, to list.
  virtual void ListProgeny(std::vector<Ref<MenuTreeItem>>& list) const;
  // Hides leading, trailing and repeated separators of this menu and the submenus of its
  // shown items.
  virtual void SetSepVises();
  virtual Ref<MenuTreeItem> NewSubmenuTreeItem(const String& text);
  virtual void AddSep();
  virtual void Remove(Integer index);
  // The index of that very item; -1 when it is not in this menu.
  virtual Integer GetItemPos(const Ref<MenuTreeItem>& item) const;
  // Empties the tree and breaks its links (see the class comment).
  void Dispose() override;
  virtual Integer UboundItems() const;

  // The application object fills the document menu through these.
  void AddMirrorItem(const String& text, const Ref<MenuItem>& item) override;
  Ref<MirrorMenu> AddMirrorSubmenu(const String& title) override;

 protected:
  // Builds this menu for the platform; answers the number of items appended.
  virtual Integer MakeMe();
  // Deletes the platform menus of the display list up to lastIndex and empties it.
  virtual void Cleanup(Integer lastIndex);
  // Turns menu's SelectedItem from a platform position into an index of its Items.
  virtual void OffsetToVisible(const Ref<MenuTree>& menu);
  virtual Ref<MenuTree> ShowMenu(Integer x, Integer y, const Ref<Window>& window, Integer itemCount);

 private:
  // While shown: the platform number of the MoreText entry; 0 when the menu lists every item.
  Integer morePosition_ = 0;
};
