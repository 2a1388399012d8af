// A contextual menu whose entries stand for items of the menu bar: each entry carries the
// menu-bar item it mirrors, so that choosing it runs that item's command and the menu
// offers what the menu bar allows at the moment. Entries may open a submenu; an entry
// whose text is "-" is a separator. This class keeps the tree and the place where
// submenus are inserted later; showing it belongs to the shared menu classes, which
// derive from it and are made through AppEditorModule::SetDocumentMenuFactory.
#pragma once

#include <vector>

#include "platform/gui/MenuItem.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class MirrorMenu;

class MirrorMenuEntry : public RefObject {
 public:
  explicit MirrorMenuEntry(const String& text) : Text(text) {}
  String Text;
  // The menu-bar item the entry mirrors; nil for separators and submenus.
  Ref<MenuItem> UserData;
  // The submenu the entry opens; nil for other entries.
  Ref<MirrorMenu> Submenu;
  bool IsSeparator() const { return Text == "-"; }
};

class MirrorMenu : public RefObject {
 public:
  explicit MirrorMenu(const String& title = String()) : title_(title) {}

  const String& Title() const { return title_; }
  Integer Count() const { return static_cast<Integer>(entries_.size()); }
  // Entry i (0-based); nil outside the menu.
  Ref<MirrorMenuEntry> Entry(Integer index) const;
  // The index the next root entry took when SaveHCPos ran; -1 before.
  Integer StoredPos() const { return storedPos_; }

  // Appends an entry with that text and answers it.
  virtual Ref<MirrorMenuEntry> NewItem(const String& text);
  // Appends a separator.
  virtual void AddSep();
  // Appends an entry captioned with the item's text now and mirroring it; nothing for nil.
  virtual void AddMenuToRoot(const Ref<MenuItem>& item);
  virtual void AddSepToRoot();
  // Keeps the index that the next root entry will take.
  virtual void SaveHCPos();
  // Appends an entry opening a new submenu of that title and answers the submenu.
  virtual Ref<MirrorMenu> AddHierToRoot(const String& title);
  // Inserts an entry opening the submenu at the kept index (at the end before SaveHCPos).
  virtual void AddHierAtStoredPos(const Ref<MirrorMenu>& submenu);
  // Lets go of the entries.
  virtual void Dispose();

 protected:
  std::vector<Ref<MirrorMenuEntry>> entries_;
  Integer storedPos_ = -1;

 private:
  String title_;
};
