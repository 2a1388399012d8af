// The application's menu bar: seven menus, File, Edit, New, Tools, DTD, Holders and
// Windows, with every item's Name, caption and shortcut, and the templates (Index 0) of
// the four lists filled at run time (recent files, entries of the DTDs folder, holder
// files, open windows). Code reaches the items by Name only (MenuItems.h); every item
// starts with AutoEnable off, so the enabling pass decides what is enabled.
#pragma once

#include "platform/gui/MenuBar.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Menu : public MenuBar {
 public:
  // Builds the seven menus, File to Windows, in this order.
  Menu();

  // The single instance: made and built on the first call, the same object afterwards.
  // The application sets it as its menu bar; the tool bar window shows the same one.
  static Ref<Menu> Instance();
  // Lets the instance go (at the end of the run, while the desktop application still
  // exists to take down its menus); the next Instance() builds a new one.
  static void ReleaseInstance();

  // One row of a menu's table: an item, a submenu (its members follow with inSubmenu
  // set), a list template, or the preferences and application-menu kinds.
  enum Kind { kItem, kSubmenu, kTemplate, kPrefs, kApple };
  struct Row {
    const char* name;
    const char* text;
    const char* shortcut;
    Kind kind;
    bool inSubmenu;
  };

 private:
  // The builders of File, Edit, New, Tools, DTD, Holders and Windows.
  void Untitled1();
  void Untitled2();
  void Untitled3();
  void Untitled4();
  void Untitled5();
  void Untitled6();
  void Untitled7();
  // Appends the menu titleName ("File") with its rows at the end of the bar.
  template <std::size_t N>
  void BuildMenu(const char* titleName, const char* titleText, const Row (&rows)[N]);
};
