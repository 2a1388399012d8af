/*
 * Connects a document window to the shared contextual menu: Open shows the menu and routes the
 * choice to callbacks, and each Event_ method calls its callback only when it is set.
 */
#include "widgets/DocumentMenuLink.h"

#include "services/MainDocumentMenu.h"
#include "widgets/DocumentContextMenu.h"

bool DocumentMenuLink::mDontShowMenu(const Ref<MenuItem>& item) { return Event_DontShowMenu(item); }

void DocumentMenuLink::Open() {
  // Holds a reference to this link while the menu is open and the handlers run.
  Ref<DocumentMenuLink> keep(this);
  Ref<DocumentContextMenu> shared = TryCast<DocumentContextMenu>(MainDocumentMenu::Shared);
  if (!shared) return;
  Ref<MenuTree> menu = shared->XOpen(*this);
  if (!menu) return;
  Ref<MenuTreeItem> chosen = menu->SelectedMenuTreeItem();
  if (chosen) {
    if (Ref<MenuItem> item = TryCast<MenuItem>(chosen->UserData)) {
      Event_MenuSelected(item);
      return;
    }
  }
  // Reached when nothing was chosen or when the choice mirrors no menu-bar item.
  Event_MenuTreeSelected(menu);
}

void DocumentMenuLink::Event_MenuSelected(const Ref<MenuItem>& item) {
  if (onMenuSelected) onMenuSelected(item);
}

bool DocumentMenuLink::Event_DontShowMenu(const Ref<MenuItem>& item) {
  return onDontShowMenu ? onDontShowMenu(item) : false;
}

void DocumentMenuLink::Event_MenuTreeSelected(const Ref<MenuTree>& menu) {
  if (onMenuTreeSelected) onMenuTreeSelected(menu);
}
