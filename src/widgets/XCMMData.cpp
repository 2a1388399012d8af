/*
 * A context menu that mirrors the document menu. Root items carry their MenuItem in UserData
 * (separators carry none), and submenus are HCMenus. Every change sets NeedsBuildFlat, and
 * StoreFlatItems rebuilds ConItemsFlat, the list of all items including those in submenus, only
 * when that flag is set. Build refreshes the menus and hides each item whose MenuItem is disabled,
 * invisible or refused by the XMLDocumentCMM. It then shows a root submenu only when it holds a
 * visible item that is not a separator. XOpen builds the menu and opens it at the mouse, and
 * UseForDocumentMenu installs a factory that makes these menus.
 */
#include "widgets/XCMMData.h"

#include "services/MainDocumentMenu.h"
#include "platform/gui/Application.h"
#include "platform/gui/MenuDispatch.h"
#include "widgets/XMLDocumentCMM.h"

XCMMData::XCMMData() : HCMenu(nullptr) {
  // Starts with an empty flat list that is marked for rebuilding.
  XCMMData::Dispose();
  NeedsBuildFlat = true;
}

XCMMData::~XCMMData() { ConItemsFlat.clear(); }

void XCMMData::UseForDocumentMenu() {
  AppEditorModule::SetDocumentMenuFactory([]() -> Ref<MirrorMenu> { return New<XCMMData>(); });
}

// NewItem adds the entry at the end of the root, with text as its label and item as the MenuItem
// it stands for.
void XCMMData::AddMenuNameToRoot(const Ref<MenuItem>& item, const String& text) {
  NewItem(text)->UserData = item;
  NeedsBuildFlat = true;
}

void XCMMData::AddMenuToRoot(const Ref<MenuItem>& item) { AddMenuNameToRoot(item, item->Text()); }

// A separator carries no MenuItem, so Build leaves its visibility alone.
void XCMMData::AddSepToRoot() { AddMenuNameToRoot(nullptr, "-"); }

Ref<HCMenu> XCMMData::AddHierToRoot(const String& name) {
  NeedsBuildFlat = true;
  return NewHierMenu(name);
}

// Remembers the index just past the current last root item.
void XCMMData::SaveHCPos() { HCPos = UboundItems() + 1; }

// If 3 root items existed at SaveHCPos (HCPos 3) and two more followed, the new submenu item lands
// at index 5 and is moved to index 3. With nothing added since the save, it stays at the end,
// which is also index 3.
Ref<HCMenu> XCMMData::AddHierAtStoredPos(const String& name) {
  Ref<ConItem> item = NewHierMenuConItem(name);
  if (HCPos < UboundItems()) {
    // Takes the newly added item off the end before inserting it at HCPos.
    Items.pop_back();
    Items.insert(Items.begin() + HCPos, item);
  }
  NeedsBuildFlat = true;
  return item->HierMenu;
}

void XCMMData::XRemoveHier(const Ref<ConItem>& item) {
  const Integer pos = GetItemPos(item);
  // An item that is not in the root leaves the menu unchanged.
  if (pos < 0) return;
  Remove(pos);
  NeedsBuildFlat = true;
}

void XCMMData::StoreFlatItems() {
  // Rebuilds only after a change; otherwise the stored list is kept.
  if (!NeedsBuildFlat) return;
  ConItemsFlat.clear();
  ListProgeny(ConItemsFlat);
  NeedsBuildFlat = false;
}

Ref<MenuItem> XCMMData::GetMenuOfItems(Integer index) {
  // Reads the flat list as last stored; TryCast gives null for entries without a MenuItem.
  return TryCast<MenuItem>(ConItemsFlat.at(static_cast<size_t>(index))->UserData);
}

void XCMMData::UpdateMenu(const Ref<MenuItem>& item) {
  if (!item) return;
  StoreFlatItems();
  // Searching from the last entry, only the first match takes the MenuItem's current text.
  for (Integer i = static_cast<Integer>(ConItemsFlat.size()) - 1; i >= 0; --i)
    if (GetMenuOfItems(i) == item) {
      ConItemsFlat[static_cast<size_t>(i)]->Text = item->Text();
      return;
    }
}

void XCMMData::Build(XMLDocumentCMM& cmm) {
  StoreFlatItems();
  // Updates the menus first, so the enabled and visible states read below are current.
  MenuDispatch::UpdateMenus();
  for (const Ref<ConItem>& entry : ConItemsFlat) {
    Ref<MenuItem> m = TryCast<MenuItem>(entry->UserData);
    if (!m) continue;
    // An entry is shown only when the document allows it and its MenuItem is both enabled and
    // visible.
    entry->Visible = !cmm.mDontShowMenu(m) && m->Enabled() && m->Visible();
  }
  // Loops over a copy of the root items, and only root-level submenus get their visibility set.
  for (const Ref<ConItem>& item : std::vector<Ref<ConItem>>(Items))
    if (item->Hierarchical && item->HierMenu) SetHierMenuVis(item);
}

// A submenu is shown when any of its items is visible and not a separator, so an empty submenu is
// hidden.
void XCMMData::SetHierMenuVis(const Ref<ConItem>& item) {
  for (const Ref<ConItem>& sub : item->HierMenu->Items)
    if (sub->Visible && !sub->IsSeparator()) {
      item->Visible = true;
      return;
    }
  item->Visible = false;
}

Ref<HCMenu> XCMMData::XOpen(XMLDocumentCMM& cmm) {
  Build(cmm);
  // Opens one pixel right of the mouse.
  return Open(MouseX() + 1, MouseY());
}

void XCMMData::Dispose() {
  ConItemsFlat.clear();
  NeedsBuildFlat = true;
}

// Adapters that let the mirror interface feed the root-building calls above.
void XCMMData::AddMirrorItem(const String& text, const Ref<MenuItem>& item) { AddMenuNameToRoot(item, text); }

Ref<MirrorMenu> XCMMData::AddMirrorSubmenu(const String& title) { return AddHierToRoot(title); }
