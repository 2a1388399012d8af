#include "platform/gui/MenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

class MenuBar::Attachments {
 public:
  std::vector<QPointer<QMenuBar>> bars;
  // The menus already in the bar: a menu is enabled when it joins the bar,
  // and keeps whatever state code gives it afterwards.
  std::vector<const MenuItem*> known;
};

MenuBar::MenuBar() : bars_(new Attachments) { SetEnabled(true); }

MenuBar::~MenuBar() {
  for (auto& b : bars_->bars)
    if (b) b->clear();
  delete bars_;
}

void MenuBar::AttachTo(QMenuBar* bar) {
  if (!bar) return;
  for (auto& b : bars_->bars)
    if (b == bar) {
      ChildrenChanged();
      return;
    }
  bars_->bars.emplace_back(bar);
  ChildrenChanged();
}

QMenuBar* MenuBar::NewQtMenuBar() {
  auto* bar = new QMenuBar();
  // On desktops with a global menu the bar stays in the window all the same.
  bar->setNativeMenuBar(false);
  AttachTo(bar);
  return bar;
}

void MenuBar::DetachFrom(QMenuBar* bar) {
  for (auto it = bars_->bars.begin(); it != bars_->bars.end();) {
    if (*it == bar || it->isNull()) {
      if (*it) (*it)->clear();
      it = bars_->bars.erase(it);
    } else {
      ++it;
    }
  }
}

void MenuBar::ChildrenChanged() {
  std::vector<const MenuItem*> now;
  for (Integer i = 0; i < Count(); ++i) {
    Ref<MenuItem> menu = Item(i);
    bool known = false;
    for (const MenuItem* k : bars_->known) known = known || k == menu.Get();
    if (!known) menu->Enable();
    now.push_back(menu.Get());
  }
  bars_->known = std::move(now);
  for (auto& b : bars_->bars) {
    if (!b) continue;
    for (QAction* a : b->actions()) b->removeAction(a);
    for (Integer i = 0; i < Count(); ++i) {
      Ref<MenuItem> menu = Item(i);
      // A title is a menu even before it holds items.
      b->addAction(menu->QtMenu()->menuAction());
    }
  }
}

void MenuBar::InstallClone(const Ref<MenuItem>& entry) {
  if (!entry) throw NilObjectException();
  Ref<MenuItem> tmpl = Lookup(entry->Name(), 0);
  if (!tmpl || !tmpl->Parent()) throw NilObjectException("no list template named " + entry->Name());
  if (entry->Parent()) entry->Close();
  MenuItem* menu = tmpl->Parent();
  Integer last = tmpl->IndexInParent();
  Integer highest = 0;
  for (Integer i = 0; i < menu->Count(); ++i) {
    Ref<MenuItem> sibling = menu->Item(i);
    if (sibling != entry && SameName(sibling->Name(), entry->Name())) {
      last = i;
      if (sibling->Index() > highest) highest = sibling->Index();
    }
  }
  entry->SetIndex(highest + 1);
  menu->Insert(last + 1, entry);
}

Ref<MenuItem> MenuBar::NewListEntry(const String& name) {
  Ref<MenuItem> tmpl = Lookup(name, 0);
  if (!tmpl) throw NilObjectException("no list template named " + name);
  Ref<MenuItem> entry = tmpl->Clone();
  // The template is hidden; its entries show.
  entry->SetVisible(true);
  InstallClone(entry);
  return entry;
}
