#include "platform/gui/MenuDispatch.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

struct State {
  MenuDispatch::TargetChain chain;
  Ref<MenuBar> bar;
  bool inPass = false;
  QPointer<QObject> typedIn;
};

State& S() {
  static State s;
  return s;
}

bool SameKey(const MenuItem& item, int key, int modifiers) {
  int k = 0, m = 0;
  if (ParseMenuShortcut(item.KeyboardShortcut(), k, m) && k == key && m == modifiers) return true;
  return ParseMenuShortcut(item.AlternateShortcut(), k, m) && k == key && m == modifiers;
}

class ShortcutFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) {
      last_ = nullptr;
      return false;
    }
    // The window system's window sees the key before its widgets do; only
    // widgets match it.
    if (!watched->isWidgetType()) return false;
    // A key that a widget passes on to its parent comes by again, with no
    // other event in between; it has been matched already.
    if (event == last_) return false;
    last_ = event;
    auto* ke = static_cast<QKeyEvent*>(event);
    int mods = static_cast<int>(
        ke->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key0 = ke->key();
    if (mods == Qt::AltModifier && key0 >= Qt::Key_A && key0 <= Qt::Key_Z &&
        !QApplication::activePopupWidget() && !QApplication::activeModalWidget())
      return MenuDispatch::HandleMnemonic(static_cast<char>('a' + (key0 - Qt::Key_A)));
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    // While a menu is open, or a modal dialog or question is up, the menu bar
    // takes no keys: the dialog's own fields handle theirs.
    if (QApplication::activePopupWidget() || MenuDispatch::ModalUp()) return false;
    if (MenuDispatch::HandleShortcut(ke->key(), mods, watched)) return true;
    // A punctuation key that this keyboard types with Shift ("=" on many
    // layouts) still matches the shortcut written without it.
    const int key = ke->key();
    const bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if ((mods & Qt::ShiftModifier) && !letterOrDigit && key < Qt::Key_Escape)
      return MenuDispatch::HandleShortcut(key, mods & ~Qt::ShiftModifier, watched);
    return false;
  }

 private:
  QEvent* last_ = nullptr;
};

}  // namespace

namespace MenuDispatch {

TargetChain SetTargetChain(TargetChain chain) {
  TargetChain previous = std::move(S().chain);
  S().chain = std::move(chain);
  return previous;
}

std::vector<MenuHandlerTarget*> Targets() {
  std::vector<MenuHandlerTarget*> out;
  if (S().chain)
    for (MenuHandlerTarget* t : S().chain())
      if (t) out.push_back(t);
  return out;
}

void SetMenuBar(const Ref<MenuBar>& bar) { S().bar = bar; }
Ref<MenuBar> CurrentMenuBar() { return S().bar; }

void UpdateMenus() {
  if (S().inPass) return;
  S().inPass = true;
  struct Reset {
    ~Reset() { S().inPass = false; }
  } reset;
  // The pass runs inside the toolkit's aboutToShow of a bar menu, which is not ready for a
  // nested event loop: a key waiting there (Escape, a move to the next menu) would close the
  // menu that is being shown. Nothing in the pass yields.
  NoNestedLoop noLoop;
  if (Ref<MenuBar> bar = S().bar) {
    for (Integer i = 0; i < bar->Count(); ++i) {
      Ref<MenuItem> menu = bar->Item(i);
      for (const Ref<MenuItem>& item : menu->Descendants()) item->SetEnabled(item->AutoEnable);
    }
  }
  for (MenuHandlerTarget* t : Targets()) gui::Guard("EnableMenuItems", [t] { t->EnableMenuItems(); });
}

bool ModalUp() { return qApp && QApplication::activeModalWidget() != nullptr; }

bool Choose(const Ref<MenuItem>& item) {
  // A command run under a modal dialog could close the window the dialog belongs to,
  // or start a second dialog inside the first one's event loop.
  if (!item || ModalUp()) return false;
  // The targets are taken before the first handler runs: a handler may close
  // a window or move the focus.
  for (MenuHandlerTarget* t : Targets())
    if (gui::Guard(item->Name().c_str(), [&] { return t->HandleMenuAction(item->Name(), item->Index()); }))
      return true;
  return false;
}

QObject* KeyTypedIn() { return S().typedIn; }

bool HandleShortcut(int key, int modifiers, QObject* typedIn) {
  Ref<MenuBar> bar = S().bar;
  if (!bar || ModalUp()) return false;
  // A command a handler runs may match a key of its own (a question's): each restores what
  // was there.
  struct TypedIn {
    QPointer<QObject> before = S().typedIn;
    ~TypedIn() { S().typedIn = before; }
  } restore;
  S().typedIn = typedIn;
  bool carried = false;
  for (const Ref<MenuItem>& item : bar->Descendants())
    if (SameKey(*item, key, modifiers)) carried = true;
  if (!carried) return false;
  UpdateMenus();
  // Two items may share a key; the first usable one in menu order takes it.
  for (const Ref<MenuItem>& item : bar->Descendants()) {
    if (!SameKey(*item, key, modifiers)) continue;
    bool usable = item->Enabled() && item->Visible() && item->Count() == 0;
    for (MenuItem* up = item->Parent(); usable && up && up != bar.Get(); up = up->Parent())
      usable = up->Enabled() && up->Visible();
    if (usable) {
      Choose(item);
      return true;
    }
  }
  return false;
}

bool HandleMnemonic(char letter) {
  Ref<MenuBar> bar = S().bar;
  if (!bar) return false;
  for (Integer i = 0; i < bar->Count(); ++i) {
    Ref<MenuItem> menu = bar->Item(i);
    if (MenuMnemonic(*menu) != letter || !menu->Visible() || menu->Count() == 0) continue;
    UpdateMenus();
    QMenu* qmenu = menu->QtMenu();
    QWidget* window = QApplication::activeWindow();
    QMenuBar* shown = window ? window->findChild<QMenuBar*>() : nullptr;
    if (shown && shown->isVisible() && shown->actions().contains(qmenu->menuAction()))
      shown->setActiveAction(qmenu->menuAction());
    else
      qmenu->popup(window ? window->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
    return true;
  }
  return false;
}

void InstallShortcutFilter() {
  static ShortcutFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new ShortcutFilter(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace MenuDispatch
