// Menus built in code and shown at a screen point as pop-up or contextual
// menus, with marks, icons, text styles, colours, fonts, indents and
// submenus. A menu is made, filled item by item (items are numbered from 1 in
// the order appended), entered in the menu list under its id so that items of
// other menus can open it as their submenu, shown, and deleted again.
//
// Showing goes through a presenter: the desktop's (a Qt menu run modally) or
// one a test installs, which sees the whole tree as a PresentedMenu and
// answers the choice, so no test waits on a real menu.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Color.h"
#include "platform/runtime/Types.h"

class QAction;
class QMenu;

namespace MenuManager {

struct Menu;
using MenuRef = Menu*;

// Text style bits.
enum : Integer { kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16 };
// Item attribute: an item that opens a submenu may itself be chosen.
enum : Integer { kAttrSubmenuParentChoosable = 4 };
// The check mark character.
enum : Integer { kCheckMark = 18 };
// Selection types answered by ContextualMenuSelect.
enum : Integer { kNothingSelected = 0, kMenuItemSelected = 1, kHelpSelected = 3 };

MenuRef NewMenu(Integer menuID, const String& title);
// Enters the menu in the list by its id (beforeID -1: as a submenu or pop-up).
void InsertMenu(MenuRef menu, Integer beforeID);
// Takes the menu of that id out of the list.
void DeleteMenu(Integer menuID);
void DisposeMenu(MenuRef menu);
MenuRef GetMenuRef(Integer menuID);
Integer GetMenuID(MenuRef menu);

void SetMenuExcludesMarkColumn(MenuRef menu, bool excludes);
// A text of exactly "-" makes the item a separator line.
void AppendMenuItemText(MenuRef menu, const String& text);
void SetMenuItemText(MenuRef menu, Integer item, const String& text);
Integer CountMenuItems(MenuRef menu);
void SetMenuItemIndent(MenuRef menu, Integer item, Integer indent);
void CheckMenuItem(MenuRef menu, Integer item, bool checked);
// The mark shown while checked (a character code; kCheckMark by default).
void SetItemMark(MenuRef menu, Integer item, Integer markChar);
// An icon of the icon registry: by icon number (resource id - 256) ...
void SetItemIcon(MenuRef menu, Integer item, Integer iconNumber);
// ... or by type and handle (type 6: the handle is an icon id).
void SetMenuItemIconHandle(MenuRef menu, Integer item, Integer type, Integer handle);
void SetItemStyle(MenuRef menu, Integer item, Integer styleBits);
void DisableMenuItem(MenuRef menu, Integer item);
void EnableMenuItem(MenuRef menu, Integer item);
void EnableMenuItemIcon(MenuRef menu, Integer item);
void DisableMenuItemIcon(MenuRef menu, Integer item);
void SetMenuItemFontID(MenuRef menu, Integer item, Integer fontNumber);
void SetMenuItemHierarchicalID(MenuRef menu, Integer item, Integer submenuID);
void ChangeMenuItemAttributes(MenuRef menu, Integer item, Integer setBits, Integer clearBits);

// A colour entry for one item: its menu's id, its number and the colour of its
// text (16-bit channels). In a contextual menu with a help item the root's
// items are numbered after the help item and its separator (first item = 3).
struct MenuColorEntry {
  Integer menuID = 0;
  Integer item = 0;
  UInt16 textRed = 0, textGreen = 0, textBlue = 0;
};
void SetMCEntries(Integer count, const MenuColorEntry* entries);

// Font numbers stand for font names (the same name gives the same number).
Integer GetFNum(const String& fontName);
String FontName(Integer fontNumber);

// The size of the system font in points, which menus are drawn in.
Integer LMGetSysFontSize();
void LMSetSysFontSize(Integer size);

void CalcMenuSize(MenuRef menu);
Integer GetMenuWidth(MenuRef menu);
Integer GetMenuHeight(MenuRef menu);

// How many items of one line of text the desktop's menus show in one column on the screen
// at (left, top), global pixels, with text of that size in points: a menu with more is laid
// out in further columns beside the first, which may lie beyond the screen's edge.
Integer ItemsInOneColumn(Integer left, Integer top, Integer fontSize);

// Shows the menu with its top left corner at (left, top), screen pixels, with
// item popUpItem (0: none) aligned to that point, and answers the chosen
// menu's id in the high 16 bits and the item's number in the low 16 bits; 0
// when nothing was chosen.
Integer PopUpMenuSelect(MenuRef menu, Integer top, Integer left, Integer popUpItem);
// Shows the menu as a contextual menu at the point, with a help item titled
// helpString on top; answers the selection type, and for an item its menu's id
// and number.
void ContextualMenuSelect(MenuRef menu, Integer top, Integer left, const String& helpString,
                          Integer& selectionType, Integer& menuID, Integer& item);

// Icons by number, from image files.
void RegisterIcon(Integer iconNumber, const String& imagePath);

// What a presenter sees: the menu tree as it would show.
struct PresentedItem {
  String text;
  bool separator = false, enabled = true, checked = false, iconEnabled = true, parentChoosable = false;
  Integer mark = kCheckMark, indent = 0, style = 0, icon = 0, fontNumber = 0, submenuID = 0;
  bool hasColor = false;
  ::Color color;
};
struct PresentedMenu {
  Integer menuID = 0;
  bool excludesMarkColumn = false;
  std::vector<PresentedItem> items;
};
struct MenuPresentation {
  bool contextual = false;
  String helpString;
  Integer top = 0, left = 0, alignItem = 0, fontSize = 0;
  // The menu shown first, then every submenu reachable from it.
  std::vector<PresentedMenu> menus;
  const PresentedMenu* Find(Integer menuID) const;
};
struct MenuChoice {
  enum Kind { kNone, kItem, kHelp } kind = kNone;
  Integer menuID = 0, item = 0;
  static MenuChoice None() { return MenuChoice(); }
  static MenuChoice Item(Integer menuID, Integer item) { return MenuChoice{kItem, menuID, item}; }
  static MenuChoice Help() { return MenuChoice{kHelp, 0, 0}; }
};
using Presenter = std::function<MenuChoice(const MenuPresentation&)>;
// Builds the Qt menus of a presentation (an item's "&" shown as itself, "-" a separator
// line, a checked item a checked action, bold, italic and underline as the action's font),
// hands the root menu and the action to align with the point to run (the desktop's
// presenter runs the menu there; a test may look at it and pick an action), and answers
// the choice that the action run answers stands for (nullptr: nothing chosen).
MenuChoice WithQtMenus(const MenuPresentation& p,
                       const std::function<QAction*(QMenu* root, QAction* align)>& run);
// Replaces the desktop's presenter (nullptr restores it); answers the previous.
Presenter SetPresenter(Presenter presenter);

}  // namespace MenuManager
