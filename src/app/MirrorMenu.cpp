/*
 * Keeps the mirrored menu as a flat vector of entries, with nested MirrorMenus for submenus. Every
 * adder goes through NewItem, so an override of NewItem sees each entry. SaveHCPos and
 * AddHierAtStoredPos work as a pair through storedPos_.
 */
#include "app/MirrorMenu.h"

Ref<MirrorMenuEntry> MirrorMenu::Entry(Integer index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<std::size_t>(index)];
}

Ref<MirrorMenuEntry> MirrorMenu::NewItem(const String& text) {
  Ref<MirrorMenuEntry> entry = New<MirrorMenuEntry>(text);
  entries_.push_back(entry);
  return entry;
}

void MirrorMenu::AddSep() { NewItem("-"); }

void MirrorMenu::AddMenuToRoot(const Ref<MenuItem>& item) {
  if (!item) return;
  // The caption is copied now, so a later change to the item's text is not shown.
  NewItem(item->Text())->UserData = item;
}

void MirrorMenu::AddSepToRoot() { AddSep(); }

void MirrorMenu::SaveHCPos() { storedPos_ = Count(); }

Ref<MirrorMenu> MirrorMenu::AddHierToRoot(const String& title) {
  Ref<MirrorMenu> submenu = New<MirrorMenu>(title);
  NewItem(title)->Submenu = submenu;
  return submenu;
}

void MirrorMenu::AddHierAtStoredPos(const Ref<MirrorMenu>& submenu) {
  if (!submenu) return;
  Ref<MirrorMenuEntry> entry = New<MirrorMenuEntry>(submenu->Title());
  entry->Submenu = submenu;
  // An unset (-1) or stale index falls back to the end. For example, stored 7 after Dispose has
  // left 0 entries gives an insertion at 0.
  const Integer at = storedPos_ < 0 || storedPos_ > Count() ? Count() : storedPos_;
  entries_.insert(entries_.begin() + at, entry);
}

// storedPos_ is kept, and is then clamped by the check above.
void MirrorMenu::Dispose() { entries_.clear(); }
