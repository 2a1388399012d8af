// A document window's link to the document contextual menu (MainDocumentMenu::Shared): it
// shows the shared menu at the pointer, asks its window which menu-bar items to leave out,
// and hands the choice back to the window as an event.
#pragma once

#include <functional>

#include "platform/gui/MenuItem.h"
#include "platform/runtime/Ref.h"

class MenuTree;

class DocumentMenuLink : public RefObject {
 public:
  // Raises DontShowMenu; false when the window does not implement it.
  virtual bool mDontShowMenu(const Ref<MenuItem>& item);
  // Shows the shared menu and reports the choice: MenuSelected for an item that stands for
  // a menu-bar item, MenuTreeSelected with the menu for any other; nothing when nothing (or a
  // disabled item) was chosen or there is no shared menu.
  virtual void Open();

  virtual void Event_MenuSelected(const Ref<MenuItem>& item);
  virtual bool Event_DontShowMenu(const Ref<MenuItem>& item);
  virtual void Event_MenuTreeSelected(const Ref<MenuTree>& menu);
  std::function<void(const Ref<MenuItem>& item)> onMenuSelected;
  std::function<bool(const Ref<MenuItem>& item)> onDontShowMenu;
  std::function<void(const Ref<MenuTree>& menu)> onMenuTreeSelected;
};
