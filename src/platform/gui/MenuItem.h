// A named menu item: a command, a separator (Text "-"), or, once it has
// children, a menu or submenu. Code reaches items by Name (letter case
// ignored); items of a run-time list share one Name and differ by Index.
// The item is a model first: its Qt action and menu are made when the item is
// first shown, and follow every later change.
#pragma once

#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class QAction;
class QMenu;
class MenuItemQt;

class MenuItem : public RefObject {
 public:
  MenuItem();
  explicit MenuItem(const String& text);
  ~MenuItem() override;

  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  const String& Text() const { return text_; }
  void SetText(const String& text);
  // "Cmd+", optionally "Shift+", "Option+" (and "Control+"), then the key:
  // "Cmd+Shift+S". Command is the Control key here, Option is Alt and the Mac
  // Control key is Meta. Empty for none.
  const String& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(const String& shortcut);
  // A second key that chooses the item as well (not shown in the menu): "Cmd+Y" beside
  // "Cmd+Shift+Z". Empty for none.
  const String& AlternateShortcut() const { return alternate_; }
  void SetAlternateShortcut(const String& shortcut) { alternate_ = shortcut; }

  // Items with AutoEnable off start every enabling pass disabled and are
  // enabled only by an EnableMenuItems handler; with it on they start enabled.
  bool AutoEnable = false;
  Integer Index() const { return index_; }
  void SetIndex(Integer index) { index_ = index; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void Enable() { SetEnabled(true); }
  void Disable() { SetEnabled(false); }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool IsSeparator() const { return text_ == "-"; }

  // What the owner wants to keep with the item.
  Ref<RefObject> Tag;

  // Children, 0-based.
  Integer Count() const { return static_cast<Integer>(children_.size()); }
  Ref<MenuItem> Item(Integer index) const;
  void Append(const Ref<MenuItem>& item);
  // Inserts at index (0 = first; Count() = last).
  void Insert(Integer index, const Ref<MenuItem>& item);
  void Remove(Integer index);
  void Remove(const Ref<MenuItem>& item);
  // Removes this item from its menu.
  void Close();
  MenuItem* Parent() const { return parent_; }
  Integer IndexInParent() const;

  // The direct child of that Name (letter case ignored), or nil.
  Ref<MenuItem> Child(const String& name) const;
  // Searches this item's whole tree (itself excluded) for the item of that
  // Name, or of that Name and Index; nil when none.
  Ref<MenuItem> Lookup(const String& name) const;
  Ref<MenuItem> Lookup(const String& name, Integer index) const;
  // Every item of the tree below this one, depth first, in menu order.
  std::vector<Ref<MenuItem>> Descendants() const;

  // A copy of the item and its children (of the same kinds), not attached to
  // any menu.
  Ref<MenuItem> Clone() const;

  // The Qt action that stands for the item in a menu (its submenu's action
  // when it has children) and, for an item with children, its Qt menu.
  QAction* QtAction();
  QMenu* QtMenu();

  static bool SameName(const String& a, const String& b);

 protected:
  // A new, empty item of this item's kind; Clone fills it.
  virtual Ref<MenuItem> NewOfSameKind() const;
  // Copies the item's own properties (not children) into another item.
  void CopyPropertiesTo(MenuItem& other) const;
  // Called when the children of this item changed.
  virtual void ChildrenChanged();

 private:
  friend class MenuItemQt;
  void SyncAction();
  void SyncChildren();

  String name_, text_, shortcut_, alternate_;
  Integer index_ = 0;
  bool enabled_ = false, checked_ = false, visible_ = true;
  std::vector<Ref<MenuItem>> children_;
  MenuItem* parent_ = nullptr;
  MenuItemQt* qt_ = nullptr;
};

// The item kinds for the preferences command and for the entries of the
// application menu. On this desktop they stay where they are appended.
class PrefsMenuItem : public MenuItem {
 public:
  using MenuItem::MenuItem;

 protected:
  Ref<MenuItem> NewOfSameKind() const override;
};
class AppleMenuItem : public MenuItem {
 public:
  using MenuItem::MenuItem;

 protected:
  Ref<MenuItem> NewOfSameKind() const override;
};

// Parses a shortcut text ("Cmd+Shift+Option+R") into Qt's key code and
// modifiers (as ints, to keep Qt out of this header); false when it is empty
// or not understood.
bool ParseMenuShortcut(const String& text, int& key, int& modifiers);

// The mnemonic of a menu in the bar (Alt with the letter opens it): the first letter of
// its title that no menu before it in the bar took; 0 for an item that is not a menu of
// the bar, or a title with no free letter. Lower case.
char MenuMnemonic(const MenuItem& menu);
// The position in the title of that letter; -1 for none.
Integer MenuMnemonicPos(const MenuItem& menu);
