/*
 * Builds the document contextual menu as a tree whose entries carry their menu-bar MenuItem in
 * UserData. It also keeps a flat list of every entry, rebuilt lazily whenever an add or removal
 * sets NeedsBuildFlat. Each showing runs Build, which first refreshes the menu bar's enabling and
 * then copies each mirrored item's state onto its entry, before XOpen pops the tree up at the
 * pointer.
 */
#include "widgets/DocumentContextMenu.h"

#include "services/MainDocumentMenu.h"
#include "platform/gui/Application.h"
#include "platform/gui/MenuDispatch.h"
#include "widgets/DocumentMenuLink.h"

DocumentContextMenu::DocumentContextMenu() : MenuTree(nullptr) {
  DocumentContextMenu::Dispose();
  NeedsBuildFlat = true;
}

DocumentContextMenu::~DocumentContextMenu() { MenuTreeItemsFlat.clear(); }

void DocumentContextMenu::UseForDocumentMenu() {
  MainDocumentMenu::SetDocumentMenuFactory([]() -> Ref<MirrorMenu> { return New<DocumentContextMenu>(); });
}

void DocumentContextMenu::AddMenuNameToRoot(const Ref<MenuItem>& item, const String& text) {
  NewItem(text)->UserData = item;
  NeedsBuildFlat = true;
}

void DocumentContextMenu::AddMenuToRoot(const Ref<MenuItem>& item) { AddMenuNameToRoot(item, item->Text()); }

void DocumentContextMenu::AddSepToRoot() { AddMenuNameToRoot(nullptr, "-"); }

Ref<MenuTree> DocumentContextMenu::AddHierToRoot(const String& name) {
  NeedsBuildFlat = true;
  return NewHierMenu(name);
}

// HCPos becomes one past UboundItems at this moment; if UboundItems is 4, later holder submenus go
// to position 5.
void DocumentContextMenu::SaveHCPos() { HCPos = UboundItems() + 1; }

Ref<MenuTree> DocumentContextMenu::AddHierAtStoredPos(const String& name) {
  Ref<MenuTreeItem> item = NewSubmenuTreeItem(name);
  // Only when items were added after SaveHCPos is the new item moved from the end to HCPos. Every
  // such insert lands at the same position, so later submenus come before earlier ones.
  if (HCPos < UboundItems()) {
    Items.pop_back();
    Items.insert(Items.begin() + HCPos, item);
  }
  NeedsBuildFlat = true;
  return item->HierMenu;
}

void DocumentContextMenu::XRemoveHier(const Ref<MenuTreeItem>& item) {
  const Integer pos = GetItemPos(item);
  if (pos < 0) return;
  Remove(pos);
  NeedsBuildFlat = true;
}

void DocumentContextMenu::StoreFlatItems() {
  if (!NeedsBuildFlat) return;
  MenuTreeItemsFlat.clear();
  ListProgeny(MenuTreeItemsFlat);
  NeedsBuildFlat = false;
}

Ref<MenuItem> DocumentContextMenu::GetMenuOfItems(Integer index) {
  // at throws on an out-of-range index; entries without a MenuItem, such as separators, give nil.
  return TryCast<MenuItem>(MenuTreeItemsFlat.at(static_cast<size_t>(index))->UserData);
}

void DocumentContextMenu::UpdateMenu(const Ref<MenuItem>& item) {
  if (!item) return;
  StoreFlatItems();
  for (Integer i = static_cast<Integer>(MenuTreeItemsFlat.size()) - 1; i >= 0; --i)
    if (GetMenuOfItems(i) == item) {
      MenuTreeItemsFlat[static_cast<size_t>(i)]->Text = item->Text();
      return;
    }
}

void DocumentContextMenu::Build(DocumentMenuLink& cmm) {
  StoreFlatItems();
  // Menu-bar enabling is brought up to date first, so the Enabled checks below see this moment's
  // state.
  MenuDispatch::UpdateMenus();
  for (const Ref<MenuTreeItem>& entry : MenuTreeItemsFlat) {
    Ref<MenuItem> m = TryCast<MenuItem>(entry->UserData);
    if (!m) continue;
    entry->Visible = !cmm.mDontShowMenu(m) && m->Enabled() && m->Visible();
  }
  for (const Ref<MenuTreeItem>& item : std::vector<Ref<MenuTreeItem>>(Items))
    if (item->Hierarchical && item->HierMenu) SetHierMenuVis(item);
}

void DocumentContextMenu::SetHierMenuVis(const Ref<MenuTreeItem>& item) {
  for (const Ref<MenuTreeItem>& sub : item->HierMenu->Items)
    if (sub->Visible && !sub->IsSeparator()) {
      item->Visible = true;
      return;
    }
  item->Visible = false;
}

Ref<MenuTree> DocumentContextMenu::XOpen(DocumentMenuLink& cmm) {
  Build(cmm);
  return Open(MouseX() + 1, MouseY());
}

void DocumentContextMenu::Dispose() {
  MenuTreeItemsFlat.clear();
  NeedsBuildFlat = true;
}

void DocumentContextMenu::AddMirrorItem(const String& text, const Ref<MenuItem>& item) { AddMenuNameToRoot(item, text); }

Ref<MirrorMenu> DocumentContextMenu::AddMirrorSubmenu(const String& title) { return AddHierToRoot(title); }
