/*
 * Keeps menus built in code, and module-wide data (the menu list, colour entries, font names, icon
 * paths, the system font size and the presenter), in one static State. A menu is a heap object
 * made by NewMenu and freed by DisposeMenu; InsertMenu puts it in the list, which is how items
 * find their submenus by id. Showing runs in three steps: Present walks the root and the listed
 * submenus reachable from it into a MenuPresentation, Run hands that to the installed presenter or
 * the desktop one, and the desktop one builds Qt menus with QtMenus and maps the chosen action
 * back through its data. PopUpMenuSelect and ContextualMenuSelect turn the resulting MenuChoice
 * into their own answers.
 */
#include "platform/desktop/MenuManager.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <map>

#include "platform/runtime/RuntimeException.h"

namespace MenuManager {

// One item's settings as the setters leave them; Present copies them field by field into a
// PresentedItem.
struct Item {
  String text;
  bool enabled = true, checked = false, iconEnabled = true;
  Integer mark = kCheckMark, indent = 0, style = 0, icon = 0, font = 0, submenu = 0, attributes = 0;
};

// listed mirrors membership in S().list: InsertMenu skips a menu already in it, and DisposeMenu
// takes a listed menu out before deleting it.
struct Menu {
  Integer id = 0;
  String title;
  bool excludesMark = false;
  std::vector<Item> items;
  bool listed = false;
  bool disposed = false;
};

namespace {

// fonts starts with "system", so font number 0 names it and GetFNum never answers 0 for another
// name.
struct State {
  std::vector<MenuRef> list;
  std::vector<MenuColorEntry> colors;
  std::vector<String> fonts{"system"};
  std::map<Integer, String> icons;
  Integer sysFontSize = 0;
  Presenter presenter;
};

// A function-local static, built on first use, so calls made while other files' statics are
// initialised still find it.
State& S() {
  static State s;
  return s;
}

// Items are numbered from 1: item 0, or one past the count, throws rather than being clamped.
Item& At(MenuRef menu, Integer item) {
  if (!menu) throw NilObjectException();
  if (item < 1 || item > static_cast<Integer>(menu->items.size())) throw OutOfBoundsException();
  return menu->items[static_cast<size_t>(item - 1)];
}

// Passes the byte count, so the text needs no terminating NUL.
QString Q(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Mark characters of the old character set that have a Unicode home.
QString MarkText(Integer mark) {
  // For example, mark 165 gives U+2022 and mark 65 gives 'A'; codes up to 32, and 0x10000 or more,
  // fall back to a bullet.
  switch (mark) {
    case 19:
      return QString(QChar(0x25C6));  // diamond
    case 165:
      return QString(QChar(0x2022));  // bullet
    case 215:
      return QString(QChar(0x25CA));  // lozenge
    default:
      return mark > 32 && mark < 0x10000 ? QString(QChar(mark)) : QString(QChar(0x2022));
  }
}

// Draws item texts in their own colours: QMenu has no per-item text colour.
class ColourStyle : public QProxyStyle {
 public:
  // Keyed by action; QtMenus::Fill adds an entry for each coloured item.
  std::map<const QAction*, QColor> colours;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // The option does not name its action, so the action is found by matching its geometry in this
    // menu against the option's rectangle.
    if (element == CE_MenuItem && widget) {
      if (auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        const QMenu* menu = qobject_cast<const QMenu*>(widget);
        for (const auto& [action, colour] : colours) {
          // Every menu of a presentation shares this style, so actions that belong to another menu
          // are skipped.
          if (!menu || !menu->actions().contains(const_cast<QAction*>(action))) continue;
          if (menu->actionGeometry(const_cast<QAction*>(action)) != mi->rect) continue;
          QStyleOptionMenuItem copy(*mi);
          copy.palette.setColor(QPalette::Text, colour);
          copy.palette.setColor(QPalette::ButtonText, colour);
          copy.palette.setColor(QPalette::WindowText, colour);
          QProxyStyle::drawControl(element, &copy, painter, widget);
          return;
        }
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// The Qt menus of one presentation.
class QtMenus {
 public:
  // Every QMenu is created before any is filled, so Fill can attach a submenu that comes later in
  // p.menus.
  explicit QtMenus(const MenuPresentation& p) {
    style_ = new ColourStyle();
    for (const PresentedMenu& m : p.menus) {
      auto* q = new QMenu();
      q->setStyle(style_);
      if (p.fontSize > 0) {
        QFont f = q->font();
        f.setPointSize(p.fontSize);
        q->setFont(f);
      }
      menus_[m.menuID] = q;
    }
    for (const PresentedMenu& m : p.menus) Fill(p, m);
  }
  // setStyle does not take ownership, so the style is deleted here, after the menus that use it.
  ~QtMenus() {
    for (auto& [id, m] : menus_) delete m;
    delete style_;
  }
  QMenu* Get(Integer id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second;
  }
  // Set only for a contextual presentation, on the root; WithQtMenus compares the chosen action
  // with it.
  QAction* help = nullptr;

 private:
  void Fill(const MenuPresentation& p, const PresentedMenu& m) {
    QMenu* q = menus_[m.menuID];
    if (p.contextual && &m == &p.menus.front()) {
      help = q->addAction(Q(p.helpString));
      q->addSeparator();
    }
    // Counts separators too, so numbers match the Menu's 1-based item numbers.
    Integer number = 0;
    for (const PresentedItem& it : m.items) {
      ++number;
      if (it.separator) {
        QAction* sep = q->addSeparator();
        // A separator carries no two-element list, so WithQtMenus would answer None for it.
        sep->setData(QVariant());
        continue;
      }
      // Four spaces per indent level, and '&' doubled so Qt does not read it as a mnemonic: indent
      // 1 with "A&B" gives "    A&&B".
      QString text = QString(it.indent * 4, ' ') + Q(it.text).replace('&', "&&");
      // A mark other than the check mark is shown before the text as well.
      if (it.checked && it.mark != kCheckMark) text = MarkText(it.mark) + ' ' + text;
      QAction* a = q->addAction(text);
      // The menu id and the item number, which the align search and the choice mapping in
      // WithQtMenus read back.
      a->setData(QList<QVariant>{m.menuID, number});
      a->setEnabled(it.enabled);
      if (it.checked) {
        a->setCheckable(true);
        a->setChecked(true);
      }
      QFont f = q->font();
      // Font number 0 keeps the menu's own font.
      if (it.fontNumber > 0) f.setFamily(Q(FontName(it.fontNumber)));
      f.setBold(it.style & kBold);
      f.setItalic(it.style & kItalic);
      f.setUnderline(it.style & kUnderline);
      a->setFont(f);
      if (it.icon) {
        auto found = S().icons.find(it.icon);
        if (found != S().icons.end()) {
          QIcon icon(Q(found->second));
          a->setIcon(it.iconEnabled ? icon : QIcon(icon.pixmap(16, QIcon::Disabled)));
        }
      }
      if (it.hasColor) style_->colours[a] = QColor(it.color.red, it.color.green, it.color.blue);
      // Get answers nullptr for an id that is not in the presentation; the item then opens
      // nothing.
      if (it.submenuID)
        if (QMenu* sub = Get(it.submenuID)) a->setMenu(sub);
    }
  }
  std::map<Integer, QMenu*> menus_;
  ColourStyle* style_;
};

}  // namespace

// The Qt menus live only for this call, so run must be done with them before it returns; without
// an application or menus nothing is built.
MenuChoice WithQtMenus(const MenuPresentation& p,
                       const std::function<QAction*(QMenu* root, QAction* align)>& run) {
  if (!qApp || p.menus.empty()) return MenuChoice::None();
  QtMenus menus(p);
  QMenu* root = menus.Get(p.menus.front().menuID);
  QAction* align = nullptr;
  // Only root actions are searched, by item number; the help action and separators carry no list,
  // so they never match.
  if (p.alignItem > 0) {
    for (QAction* a : root->actions()) {
      QList<QVariant> d = a->data().toList();
      if (d.size() == 2 && d[1].toInt() == p.alignItem) {
        align = a;
        break;
      }
    }
  }
  QAction* chosen = run(root, align);
  if (!chosen) return MenuChoice::None();
  // Checked before the data, because the help action carries none.
  if (chosen == menus.help) return MenuChoice::Help();
  QList<QVariant> d = chosen->data().toList();
  if (d.size() != 2) return MenuChoice::None();
  return MenuChoice::Item(d[0].toInt(), d[1].toInt());
}

namespace {

// A pop-up menu's own loop: input reaches the menu only, until a choice or a click outside.
MenuChoice DesktopPresenter(const MenuPresentation& p) {
  // exec blocks until the menu closes and answers nullptr when it is dismissed without a choice.
  return WithQtMenus(p,
                     [&p](QMenu* root, QAction* align) { return root->exec(QPoint(p.left, p.top), align); });
}

// Breadth-first: order starts with the root, and each submenu not yet seen is appended and visited
// later, so a menu reached twice, or a cycle, is presented once.
MenuPresentation Present(MenuRef root, bool contextual, const String& help, Integer top, Integer left,
                         Integer align) {
  MenuPresentation p;
  p.contextual = contextual;
  p.helpString = help;
  p.top = top;
  p.left = left;
  p.alignItem = align;
  p.fontSize = LMGetSysFontSize();
  std::vector<MenuRef> order{root};
  for (size_t i = 0; i < order.size(); ++i) {
    MenuRef m = order[i];
    PresentedMenu pm;
    pm.menuID = m->id;
    pm.excludesMarkColumn = m->excludesMark;
    Integer number = 0;
    for (const Item& it : m->items) {
      ++number;
      PresentedItem pi;
      pi.text = it.text;
      pi.separator = it.text == "-";
      pi.enabled = it.enabled;
      pi.checked = it.checked;
      pi.mark = it.mark;
      pi.indent = it.indent;
      pi.style = it.style;
      pi.icon = it.icon;
      pi.iconEnabled = it.iconEnabled;
      pi.fontNumber = it.font;
      pi.parentChoosable = it.attributes & kAttrSubmenuParentChoosable;
      // Root items of a contextual menu with help follow the help item and its separator.
      Integer colourNumber = number + (contextual && i == 0 ? 2 : 0);
      // With help shown, root item 1 looks up colour entry 3.
      for (const MenuColorEntry& c : S().colors)
        if (c.menuID == m->id && c.item == colourNumber) {
          pi.hasColor = true;
          // 16-bit channels keep their high byte: 0xFFFF gives 255 and 0x8000 gives 128.
          pi.color = ::Color(static_cast<UInt8>(c.textRed >> 8), static_cast<UInt8>(c.textGreen >> 8),
                             static_cast<UInt8>(c.textBlue >> 8));
        }
      if (it.submenu) {
        // GetMenuRef finds listed menus only, so an item whose submenu is not listed shows no
        // submenu.
        MenuRef sub = GetMenuRef(it.submenu);
        if (sub && std::find(order.begin(), order.end(), sub) == order.end()) order.push_back(sub);
        if (sub) pi.submenuID = it.submenu;
      }
      pm.items.push_back(pi);
    }
    p.menus.push_back(std::move(pm));
  }
  return p;
}

MenuChoice Run(const MenuPresentation& p) {
  // A copy, so a presenter that calls SetPresenter while it runs does not replace itself mid-call.
  Presenter presenter = S().presenter;
  return presenter ? presenter(p) : DesktopPresenter(p);
}

}  // namespace

const PresentedMenu* MenuPresentation::Find(Integer menuID) const {
  for (const PresentedMenu& m : menus)
    if (m.menuID == menuID) return &m;
  return nullptr;
}

// The caller owns the menu; it is not listed until InsertMenu.
MenuRef NewMenu(Integer menuID, const String& title) {
  MenuRef m = new Menu;
  m->id = menuID;
  m->title = title;
  return m;
}

void InsertMenu(MenuRef menu, Integer beforeID) {
  (void)beforeID;
  if (!menu || menu->listed) return;
  menu->listed = true;
  S().list.push_back(menu);
}

// Removes only the first listed menu with that id and does not free it; colour entries for the id
// are dropped even when no menu is found.
void DeleteMenu(Integer menuID) {
  auto& list = S().list;
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->id == menuID) {
      (*it)->listed = false;
      list.erase(it);
      break;
    }
  // Colour entries belong to the menus shown under that id.
  auto& colors = S().colors;
  colors.erase(std::remove_if(colors.begin(), colors.end(),
                              [menuID](const MenuColorEntry& c) { return c.menuID == menuID; }),
               colors.end());
}

void DisposeMenu(MenuRef menu) {
  if (!menu) return;
  // Unlisted first, so the list never holds a freed pointer.
  if (menu->listed) DeleteMenu(menu->id);
  delete menu;
}

MenuRef GetMenuRef(Integer menuID) {
  for (MenuRef m : S().list)
    if (m->id == menuID) return m;
  return nullptr;
}

Integer GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }

void SetMenuExcludesMarkColumn(MenuRef menu, bool excludes) {
  if (!menu) throw NilObjectException();
  menu->excludesMark = excludes;
}

void AppendMenuItemText(MenuRef menu, const String& text) {
  if (!menu) throw NilObjectException();
  Item it;
  it.text = text;
  menu->items.push_back(it);
}

void SetMenuItemText(MenuRef menu, Integer item, const String& text) { At(menu, item).text = text; }
Integer CountMenuItems(MenuRef menu) { return menu ? static_cast<Integer>(menu->items.size()) : 0; }
void SetMenuItemIndent(MenuRef menu, Integer item, Integer indent) { At(menu, item).indent = indent; }
void CheckMenuItem(MenuRef menu, Integer item, bool checked) { At(menu, item).checked = checked; }
// Mark 0 unchecks the item; a later CheckMenuItem then shows a bullet, since 0 is not kCheckMark.
void SetItemMark(MenuRef menu, Integer item, Integer markChar) {
  Item& it = At(menu, item);
  it.mark = markChar;
  it.checked = markChar != 0;
}
void SetItemIcon(MenuRef menu, Integer item, Integer iconNumber) { At(menu, item).icon = iconNumber; }
void SetMenuItemIconHandle(MenuRef menu, Integer item, Integer type, Integer handle) {
  (void)type;
  At(menu, item).icon = handle;
}
void SetItemStyle(MenuRef menu, Integer item, Integer styleBits) { At(menu, item).style = styleBits; }
void DisableMenuItem(MenuRef menu, Integer item) { At(menu, item).enabled = false; }
void EnableMenuItem(MenuRef menu, Integer item) { At(menu, item).enabled = true; }
void EnableMenuItemIcon(MenuRef menu, Integer item) { At(menu, item).iconEnabled = true; }
void DisableMenuItemIcon(MenuRef menu, Integer item) { At(menu, item).iconEnabled = false; }
void SetMenuItemFontID(MenuRef menu, Integer item, Integer fontNumber) { At(menu, item).font = fontNumber; }
void SetMenuItemHierarchicalID(MenuRef menu, Integer item, Integer submenuID) {
  At(menu, item).submenu = submenuID;
}
void ChangeMenuItemAttributes(MenuRef menu, Integer item, Integer setBits, Integer clearBits) {
  Item& it = At(menu, item);
  // Clearing wins over setting: attributes 4 with set 4 and clear 4 gives 0.
  it.attributes = (it.attributes | setBits) & ~clearBits;
}

// Each entry replaces any existing entry for the same menu and item, so among duplicates the last
// wins; a count of 0 or less changes nothing.
void SetMCEntries(Integer count, const MenuColorEntry* entries) {
  for (Integer i = 0; i < count; ++i) {
    auto& colors = S().colors;
    auto same = [&](const MenuColorEntry& c) {
      return c.menuID == entries[i].menuID && c.item == entries[i].item;
    };
    colors.erase(std::remove_if(colors.begin(), colors.end(), same), colors.end());
    colors.push_back(entries[i]);
  }
}

// An unknown name is appended, so its number stays stable for the rest of the run.
Integer GetFNum(const String& fontName) {
  auto& fonts = S().fonts;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == fontName) return static_cast<Integer>(i);
  fonts.push_back(fontName);
  return static_cast<Integer>(fonts.size() - 1);
}

// A number out of range gives an empty String.
String FontName(Integer fontNumber) {
  auto& fonts = S().fonts;
  return fontNumber >= 0 && fontNumber < static_cast<Integer>(fonts.size())
             ? fonts[static_cast<size_t>(fontNumber)]
             : String();
}

// Measured once and cached; 12 is used without an application, or when Qt reports -1 for a
// pixel-sized font.
Integer LMGetSysFontSize() {
  if (S().sysFontSize <= 0) {
    int size = qApp ? QApplication::font("QMenu").pointSize() : -1;
    S().sysFontSize = size > 0 ? size : 12;
  }
  return S().sysFontSize;
}

// A size of 0 or less is ignored, so the cache stays valid.
void LMSetSysFontSize(Integer size) {
  if (size > 0) S().sysFontSize = size;
}

// Only checks for null; MenuSize measures on demand.
void CalcMenuSize(MenuRef menu) {
  if (!menu) throw NilObjectException();
}

namespace {
// Measures the root alone: the submenus are dropped and the submenu ids cleared before the Qt menu
// is laid out in the system font size.
QSize MenuSize(MenuRef menu) {
  if (!menu) throw NilObjectException();
  if (!qApp) return QSize();
  MenuPresentation p = Present(menu, false, String(), 0, 0, 0);
  p.menus.resize(1);
  for (auto& it : p.menus[0].items) it.submenuID = 0;
  QtMenus menus(p);
  return menus.Get(menu->id)->sizeHint();
}
}  // namespace

Integer ItemsInOneColumn(Integer left, Integer top, Integer fontSize) {
  if (!qApp) return 0;
  QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  // A menu that surely needs a second column on that screen, laid out by the desktop itself;
  // a line of text is taller than 4 pixels.
  MenuPresentation p;
  p.fontSize = fontSize;
  PresentedMenu probe;
  probe.menuID = 1;
  // For example, a screen 1080 pixels high gets 272 items, which at more than 4 pixels each take
  // more than 1088 pixels.
  probe.items.resize(static_cast<size_t>(screen->geometry().height() / 4 + 2));
  for (PresentedItem& item : probe.items) item.text = "Xy";
  p.menus.push_back(std::move(probe));
  QtMenus menus(p);
  QMenu* menu = menus.Get(1);
  // The layout then follows that screen's height.
  menu->setScreen(screen);
  const QList<QAction*> actions = menu->actions();
  // Counts the items that share the first item's left edge; the first item in another column ends
  // the count.
  const int column = menu->actionGeometry(actions.front()).left();
  Integer inColumn = 0;
  for (QAction* action : actions) {
    if (menu->actionGeometry(action).left() != column) break;
    ++inColumn;
  }
  return inColumn;
}

Integer GetMenuWidth(MenuRef menu) { return MenuSize(menu).width(); }
Integer GetMenuHeight(MenuRef menu) { return MenuSize(menu).height(); }

Integer PopUpMenuSelect(MenuRef menu, Integer top, Integer left, Integer popUpItem) {
  if (!menu) throw NilObjectException();
  MenuChoice c = Run(Present(menu, false, String(), top, left, popUpItem));
  if (c.kind != MenuChoice::kItem || c.menuID == 0) return 0;
  // For example, menu 32000 item 3 gives 0x7D000003; a choice from a menu with id 0 answers 0.
  return static_cast<Integer>((static_cast<UInt32>(c.menuID & 0xFFFF) << 16) |
                              static_cast<UInt32>(c.item & 0xFFFF));
}

void ContextualMenuSelect(MenuRef menu, Integer top, Integer left, const String& helpString,
                          Integer& selectionType, Integer& menuID, Integer& item) {
  if (!menu) throw NilObjectException();
  MenuChoice c = Run(Present(menu, true, helpString, top, left, 0));
  // A presenter that answers kNone gives kNothingSelected, with menuID and item 0.
  selectionType = c.kind == MenuChoice::kItem   ? kMenuItemSelected
                  : c.kind == MenuChoice::kHelp ? kHelpSelected
                                                : kNothingSelected;
  menuID = c.kind == MenuChoice::kItem ? c.menuID : 0;
  item = c.kind == MenuChoice::kItem ? c.item : 0;
}

// Registering a number again replaces its path.
void RegisterIcon(Integer iconNumber, const String& imagePath) { S().icons[iconNumber] = imagePath; }

// Installing nullptr makes Run fall back to the desktop presenter.
Presenter SetPresenter(Presenter presenter) {
  Presenter previous = S().presenter;
  S().presenter = std::move(presenter);
  return previous;
}

}  // namespace MenuManager
