// The menu bar: a menu item whose children are the menus (enabled when they
// join the bar; the enabling pass leaves them alone). One bar may be shown
// by several Qt menu bars at once (the application's windows share it), and
// every change to it shows in all of them.
#pragma once

#include <vector>

#include "platform/gui/MenuItem.h"

class QMenuBar;

class MenuBar : public MenuItem {
 public:
  MenuBar();
  ~MenuBar() override;

  // Shows the bar's menus in a Qt menu bar (replacing what it showed), and
  // keeps it in step with later changes until it is detached or deleted.
  void AttachTo(QMenuBar* bar);
  void DetachFrom(QMenuBar* bar);
  // A new Qt menu bar showing this bar (for Window::SetMenuBar, which owns it).
  QMenuBar* NewQtMenuBar();

  // Installs an entry of a run-time list: the list is the template item of the
  // same Name with Index 0 anywhere in the bar; the entry goes after the last
  // item of that Name in the template's menu and gets the next Index (1, 2,
  // ...). Throws NilObjectException when no template of that Name exists.
  void InstallClone(const Ref<MenuItem>& entry);
  // A new entry of that list: a clone of its template (Name, Text, shortcut,
  // AutoEnable), installed as above and answered.
  Ref<MenuItem> NewListEntry(const String& name);

 protected:
  void ChildrenChanged() override;

 private:
  class Attachments;
  Attachments* bars_;
};
