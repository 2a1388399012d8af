// A menu whose entries stand for items of the menu bar, as the application object fills
// it: each entry carries the menu-bar item it mirrors, so that choosing it runs that item's
// command and the menu offers what the menu bar allows at the moment. Entries may open a
// submenu; an entry whose text is "-" is a separator. The shared menu classes implement
// it (MenuTree, and DocumentContextMenu for the document contextual menu, made through
// MainDocumentMenu::SetDocumentMenuFactory); they keep the tree and show it.
#pragma once

#include "platform/gui/MenuItem.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class MirrorMenu : public RefObject {
 public:
  // Appends an entry with that text, mirroring the item (nil for a separator).
  virtual void AddMirrorItem(const String& text, const Ref<MenuItem>& item) = 0;
  // Appends an entry that opens a new submenu of that title and answers the submenu.
  virtual Ref<MirrorMenu> AddMirrorSubmenu(const String& title) = 0;
  // Keeps the index that the next entry will take: where submenus added later go.
  virtual void SaveHCPos() {}
  // Lets go of what the menu holds.
  virtual void Dispose() = 0;
};
