// The document contextual menu: one menu tree for the whole application, kept in
// MainDocumentMenu::Shared. Most items stand for items of the menu bar (their UserData is
// the MenuItem); before every showing an item shows only when its menu-bar item is enabled
// and visible at that moment and the document window does not veto it, so the menu offers
// exactly what the menu bar would accept. The holder palettes insert one submenu per group
// of custom elements at the position kept by SaveHCPos.
#pragma once

#include "widgets/MenuTree.h"

class DocumentMenuLink;

class DocumentContextMenu : public MenuTree {
 public:
  DocumentContextMenu();
  ~DocumentContextMenu() override;

  // Every item of the tree in ListProgeny order; rebuilt when NeedsBuildFlat.
  std::vector<Ref<MenuTreeItem>> MenuTreeItemsFlat;
  bool NeedsBuildFlat = true;
  // The root position at which holder submenus are inserted.
  Integer HCPos = 0;

  // Makes the document menu (MainDocumentMenu::Shared) a DocumentContextMenu
  // (MainDocumentMenu::Build then fills one). Start-up calls it before the application opens.
  static void UseForDocumentMenu();

  // Gives the flat entries that mirror that menu-bar item (the last one listed) the
  // item's current text; nil changes nothing.
  virtual void UpdateMenu(const Ref<MenuItem>& item);
  // The menu-bar item of flat entry index; nil when it stands for none.
  virtual Ref<MenuItem> GetMenuOfItems(Integer index);
  virtual void StoreFlatItems();
  // Decides which items show for this showing.
  virtual void Build(DocumentMenuLink& cmm);
  virtual void AddMenuToRoot(const Ref<MenuItem>& item);
  // Builds, then shows the tree at the pointer; answers the menu holding the chosen
  // enabled item, or nil.
  virtual Ref<MenuTree> XOpen(DocumentMenuLink& cmm);
  virtual void AddSepToRoot();
  virtual void AddMenuNameToRoot(const Ref<MenuItem>& item, const String& text);
  // A submenu item titled name, inserted at HCPos; answers the submenu.
  virtual Ref<MenuTree> AddHierAtStoredPos(const String& name);
  void SaveHCPos() override;
  virtual Ref<MenuTree> AddHierToRoot(const String& name);
  // Removes a root item and its submenu; an item that is not a root item changes nothing.
  virtual void XRemoveHier(const Ref<MenuTreeItem>& item);
  // A submenu item shows only when its submenu has a shown item that is no separator.
  virtual void SetHierMenuVis(const Ref<MenuTreeItem>& item);
  // Empties the flat list; the tree itself is kept.
  void Dispose() override;

  void AddMirrorItem(const String& text, const Ref<MenuItem>& item) override;
  Ref<MirrorMenu> AddMirrorSubmenu(const String& title) override;
};
