/*
 * MenuItem keeps a tree of items in plain C++ (children_, parent_ back pointers, name, index,
 * text, shortcut and state) and builds its Qt side only when QtAction or QtMenu is first asked
 * for: MenuItemQt holds a QAction for a leaf, or a QMenu once the item has children. Each setter
 * stores its value and calls SyncAction, which copies text, shown shortcut, mnemonic marker,
 * checked, enabled and visible state onto the current Qt action. Tree changes call
 * ChildrenChanged, which refills the Qt menu or, when a leaf first gains children, turns it into a
 * menu and asks the parent to refill. Triggering a leaf action goes to MenuDispatch::Choose, and
 * opening a menu of the bar runs the enabling pass first.
 */
#include "platform/gui/MenuItem.h"

#include <strings.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <cctype>

#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"

// The Qt side of one item: its action and, for an item with children, its menu.
class MenuItemQt {
 public:
  explicit MenuItemQt(MenuItem* owner) : owner_(owner) {}
  // The menu is hidden and only deleted later, since it may be showing or emitting a signal when
  // its item goes away.
  ~MenuItemQt() {
    Retire(action);
    if (menu) {
      Retire(menu->menuAction());
      menu->hide();
      menu->deleteLater();
    }
  }

  QAction* EnsureAction() {
    if (!action) {
      action = new QAction();
      MenuItem* owner = owner_;
      // The raw owner is captured; a Ref is taken while Choose runs because a handler may close
      // the item.
      QObject::connect(action, &QAction::triggered, action, [owner] {
        Ref<MenuItem> keep(owner);
        MenuDispatch::Choose(keep);
      });
    }
    return action;
  }

  QMenu* EnsureMenu() {
    if (!menu) {
      menu = new QMenu();
      MenuItem* owner = owner_;
      // The enabling pass runs before a menu of the bar shows.
      QObject::connect(menu, &QMenu::aboutToShow, menu, [owner] {
        // Only a menu whose parent is a MenuBar runs the pass; submenus rely on the pass their bar
        // menu ran.
        if (dynamic_cast<MenuBar*>(owner->Parent())) MenuDispatch::UpdateMenus();
      });
      // An item that gains children stops using its leaf action; the menu's own menuAction takes
      // its place when the parent refills its menu.
      if (action) {
        Retire(action);
        action->deleteLater();
        action = nullptr;
      }
    }
    return menu;
  }

  // Takes an action out of every menu that shows it; it may be deleted later
  // (an item can be closed while its own action is being triggered).
  static void Retire(QAction* a) {
    if (!a) return;
    for (QObject* o : a->associatedObjects())
      if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(a);
    // Only parentless actions are deleted here; a QMenu's menuAction belongs to the menu and goes
    // with it.
    if (a->parent() == nullptr) a->deleteLater();
  }

  QAction* action = nullptr;
  QMenu* menu = nullptr;

 private:
  MenuItem* owner_;
};

namespace {

QString MenuText(const String& text) {
  QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Doubling "&" keeps Qt from reading the text's own ampersands as mnemonic markers; an empty
  // text becomes a single space.
  t.replace('&', "&&");
  return t.isEmpty() ? QStringLiteral(" ") : t;
}

}  // namespace

// Only a title directly in a parentless MenuBar has a mnemonic. Titles are walked in bar order,
// each taking its first letter not claimed by an earlier title: with "File", "Edit", "Format",
// File takes f at 0, Edit e at 0, and Format skips f and takes o at 1. -1 when no free letter is
// found.
Integer MenuMnemonicPos(const MenuItem& menu) {
  const MenuItem* bar = menu.Parent();
  if (!bar || bar->Parent() || !dynamic_cast<const MenuBar*>(bar)) return -1;
  String taken;
  for (Integer i = 0; i < bar->Count(); ++i) {
    const Ref<MenuItem> title = bar->Item(i);
    const String& text = title->Text();
    Integer pos = -1;
    for (std::size_t c = 0; c < text.size() && pos < 0; ++c) {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(text[c])));
      if (std::isalpha(static_cast<unsigned char>(lower)) && taken.find(lower) == String::npos)
        pos = static_cast<Integer>(c);
    }
    if (pos >= 0) taken.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos]))));
    if (title.Get() == &menu) return pos;
  }
  return -1;
}

char MenuMnemonic(const MenuItem& menu) {
  const Integer pos = MenuMnemonicPos(menu);
  return pos < 0 ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(menu.Text()[pos])));
}

// Lengths must match first, so "Cmd" never matches a longer word sharing its start; the comparison
// ignores letter case.
bool MenuItem::SameName(const String& a, const String& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ParseMenuShortcut(const String& text, int& key, int& modifiers) {
  key = 0;
  modifiers = 0;
  if (text.empty()) return false;
  // The key follows the last "+" ("Cmd++" has "+" as its key).
  size_t cut = text.size() >= 2 && text.back() == '+' && text[text.size() - 2] == '+' ? text.size() - 2
                                                                                      : text.rfind('+');
  // "Cmd+Shift+S" splits into prefix "Cmd+Shift" and key "S"; "Cmd++" into "Cmd" and "+"; text
  // without any "+" is all key.
  String keyText = cut == String::npos ? text : text.substr(cut + 1);
  String prefix = cut == String::npos ? String() : text.substr(0, cut);
  size_t start = 0;
  while (start < prefix.size()) {
    size_t plus = prefix.find('+', start);
    String part = prefix.substr(start, plus == String::npos ? String::npos : plus - start);
    start = plus == String::npos ? prefix.size() : plus + 1;
    // Cmd and Command map to Qt's ControlModifier, Control and Ctrl to MetaModifier; any other
    // word fails the whole parse.
    if (MenuItem::SameName(part, "Cmd") || MenuItem::SameName(part, "Command"))
      modifiers |= Qt::ControlModifier;
    else if (MenuItem::SameName(part, "Shift"))
      modifiers |= Qt::ShiftModifier;
    else if (MenuItem::SameName(part, "Option") || MenuItem::SameName(part, "Alt"))
      modifiers |= Qt::AltModifier;
    else if (MenuItem::SameName(part, "Control") || MenuItem::SameName(part, "Ctrl"))
      modifiers |= Qt::MetaModifier;
    else
      return false;
  }
  if (keyText.empty()) return false;
  QKeySequence seq = QKeySequence::fromString(QString::fromUtf8(keyText.c_str()), QKeySequence::PortableText);
  // The key text must name exactly one key with no modifiers of its own, so a two-key sequence
  // fails.
  if (seq.count() != 1 || seq[0].keyboardModifiers() != Qt::NoModifier) return false;
  key = seq[0].key();
  return true;
}

MenuItem::MenuItem() = default;

MenuItem::MenuItem(const String& text) : text_(text) {}

MenuItem::~MenuItem() {
  // Children that outlive this item lose their back pointer rather than keep a dangling one.
  for (auto& c : children_) c->parent_ = nullptr;
  delete qt_;
}

void MenuItem::SetText(const String& text) {
  text_ = text;
  SyncAction();
}

void MenuItem::SetKeyboardShortcut(const String& shortcut) {
  shortcut_ = shortcut;
  SyncAction();
}

void MenuItem::SetEnabled(bool enabled) {
  // SetEnabled, SetChecked and SetVisible skip the sync when nothing changes, which matters
  // because the enabling pass sets every item each time.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SyncAction();
}

void MenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  SyncAction();
}

void MenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  SyncAction();
}

Ref<MenuItem> MenuItem::Item(Integer index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  return children_[static_cast<size_t>(index)];
}

void MenuItem::Append(const Ref<MenuItem>& item) { Insert(Count(), item); }

void MenuItem::Insert(Integer index, const Ref<MenuItem>& item) {
  if (!item) throw NilObjectException();
  if (index < 0 || index > Count()) throw OutOfBoundsException();
  // Walking up from this through its parents refuses an item that is this one or an ancestor,
  // which would make a cycle.
  for (const MenuItem* up = this; up; up = up->parent_)
    if (up == item.Get()) throw RuntimeException("a menu item cannot hold itself");
  // keep holds the item while Close takes it from its old parent; if that parent is this one and
  // the item sat earlier, Count shrank, hence the clamp below.
  Ref<MenuItem> keep = item;
  if (item->parent_) item->Close();
  if (index > Count()) index = Count();
  children_.insert(children_.begin() + index, item);
  item->parent_ = this;
  ChildrenChanged();
}

void MenuItem::Remove(Integer index) {
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  Ref<MenuItem> item = children_[static_cast<size_t>(index)];
  children_.erase(children_.begin() + index);
  item->parent_ = nullptr;
  ChildrenChanged();
}

void MenuItem::Remove(const Ref<MenuItem>& item) {
  for (Integer i = 0; i < Count(); ++i)
    if (children_[static_cast<size_t>(i)] == item) {
      Remove(i);
      return;
    }
}

void MenuItem::Close() {
  if (parent_) parent_->Remove(Ref<MenuItem>(this));
}

Integer MenuItem::IndexInParent() const {
  if (!parent_) return -1;
  for (Integer i = 0; i < parent_->Count(); ++i)
    if (parent_->children_[static_cast<size_t>(i)].Get() == this) return i;
  return -1;
}

Ref<MenuItem> MenuItem::Child(const String& name) const {
  for (const auto& c : children_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

std::vector<Ref<MenuItem>> MenuItem::Descendants() const {
  std::vector<Ref<MenuItem>> out;
  // Depth first in menu order, without recursion: children are pushed in
  // reverse so that the first is visited first.
  std::vector<Ref<MenuItem>> pending(children_.rbegin(), children_.rend());
  while (!pending.empty()) {
    // Copied, not referenced, because pop_back destroys the back element.
    Ref<MenuItem> item = pending.back();
    pending.pop_back();
    out.push_back(item);
    for (auto it = item->children_.rbegin(); it != item->children_.rend(); ++it) pending.push_back(*it);
  }
  return out;
}

Ref<MenuItem> MenuItem::Lookup(const String& name) const {
  for (const auto& item : Descendants())
    if (SameName(item->name_, name)) return item;
  return nullptr;
}

Ref<MenuItem> MenuItem::Lookup(const String& name, Integer index) const {
  // Index 0 is what InstallClone and NewListEntry use to find a list's template.
  for (const auto& item : Descendants())
    if (item->index_ == index && SameName(item->name_, name)) return item;
  return nullptr;
}

// Copies values only; children, parent and Qt side are not copied.
void MenuItem::CopyPropertiesTo(MenuItem& other) const {
  other.name_ = name_;
  other.text_ = text_;
  other.shortcut_ = shortcut_;
  other.alternate_ = alternate_;
  other.AutoEnable = AutoEnable;
  other.index_ = index_;
  other.enabled_ = enabled_;
  other.checked_ = checked_;
  other.visible_ = visible_;
  other.Tag = Tag;
}

Ref<MenuItem> MenuItem::NewOfSameKind() const { return New<MenuItem>(); }
Ref<MenuItem> PrefsMenuItem::NewOfSameKind() const { return New<PrefsMenuItem>(); }
Ref<MenuItem> AppleMenuItem::NewOfSameKind() const { return New<AppleMenuItem>(); }

Ref<MenuItem> MenuItem::Clone() const {
  Ref<MenuItem> copy = NewOfSameKind();
  CopyPropertiesTo(*copy);
  // Each work entry pairs a source item with its copy; every parent's children are appended in
  // order, so menu order is kept. The copy has no parent and no Qt side until asked for.
  std::vector<std::pair<const MenuItem*, MenuItem*>> work{{this, copy.Get()}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (const auto& c : from->children_) {
      Ref<MenuItem> cc = c->NewOfSameKind();
      c->CopyPropertiesTo(*cc);
      to->children_.push_back(cc);
      cc->parent_ = to;
      work.emplace_back(c.Get(), cc.Get());
    }
  }
  return copy;
}

void MenuItem::ChildrenChanged() {
  if (!qt_) return;
  // A leaf that already has a Qt side but gains its first child becomes a menu; its parent must
  // refill so that the menu's action replaces the old one.
  bool becameMenu = !children_.empty() && !qt_->menu;
  if (becameMenu) {
    QtMenu();
    if (parent_) parent_->ChildrenChanged();
  } else {
    SyncChildren();
  }
}

QAction* MenuItem::QtAction() {
  if (!qt_) qt_ = new MenuItemQt(this);
  // Once an item has a menu it keeps using the menu's action, even after its children are all
  // removed.
  QAction* a = children_.empty() && !qt_->menu ? qt_->EnsureAction() : QtMenu()->menuAction();
  SyncAction();
  return a;
}

QMenu* MenuItem::QtMenu() {
  if (!qt_) qt_ = new MenuItemQt(this);
  // The menu is built once; then its action text is synced and it is filled with the children's
  // actions.
  if (!qt_->menu) {
    qt_->EnsureMenu();
    SyncAction();
    SyncChildren();
  }
  return qt_->menu;
}

void MenuItem::SyncAction() {
  if (!qt_) return;
  QAction* a = qt_->menu ? qt_->menu->menuAction() : qt_->action;
  if (!a) return;
  if (IsSeparator() && !qt_->menu) {
    a->setSeparator(true);
  } else {
    a->setSeparator(false);
    QString text = MenuText(text_);
    int key = 0, mods = 0;
    // The shortcut is shown, not registered with Qt: the menu dispatcher matches
    // keys itself, after the enabling pass.
    if (!qt_->menu && ParseMenuShortcut(shortcut_, key, mods))
      text += '\t' + QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key)))
                         .toString(QKeySequence::NativeText);
    a->setText(text);
    if (qt_->menu) {
      QString title = MenuText(text_);
      // "&" before the mnemonic letter; the text's own "&"s were doubled before it.
      if (const Integer pos = MenuMnemonicPos(*this); pos >= 0) {
        const String before = text_.substr(0, static_cast<std::size_t>(pos));
        // The "x" keeps an empty prefix from becoming the single space MenuText gives empty text;
        // size minus one is the escaped prefix length. For "A&B" with pos 2, "A&" escapes to
        // "A&&x", so the marker goes at 3, giving "A&&&B".
        const qsizetype at = MenuText(before + "x").size() - 1;
        title.insert(at, '&');
      }
      qt_->menu->setTitle(title);
      // A titled menu's action takes the marked title, replacing the text set above.
      if (MenuMnemonicPos(*this) >= 0) a->setText(title);
    }
    // An item is checkable only while checked, so unchecked items show no check space state.
    a->setCheckable(checked_);
    a->setChecked(checked_);
  }
  a->setEnabled(enabled_);
  a->setVisible(visible_);
}

void MenuItem::SyncChildren() {
  if (!qt_ || !qt_->menu) return;
  QMenu* m = qt_->menu;
  // Every child action is taken out and re-added in order; each child's QtAction builds its Qt
  // side on demand.
  for (QAction* a : m->actions()) m->removeAction(a);
  for (auto& c : children_) m->addAction(c->QtAction());
}
