// Routes menu commands and runs the enabling pass.
//
// The targets, in order, are the focused control, the front window (for a
// shortcut key, the window it was typed in) and the application (the
// application layer supplies them through SetTargetChain).
// The enabling pass first resets every item of the current menu bar (disabled,
// or enabled when AutoEnable is on; the menus of the bar itself stay as they
// are), then gives each target its EnableMenuItems. It runs before a menu of
// the bar shows and before a key is matched against the items' shortcuts. A
// chosen item goes to the targets in the same order until one answers true.
#pragma once

#include <functional>
#include <vector>

class QObject;

#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuTarget.h"

namespace MenuDispatch {

// Answers the targets of the moment, first asked first; null entries are
// skipped.
using TargetChain = std::function<std::vector<MenuHandlerTarget*>()>;
// Answers the chain it replaces.
TargetChain SetTargetChain(TargetChain chain);
std::vector<MenuHandlerTarget*> Targets();

// The bar whose items the pass resets and whose shortcuts keys are matched
// against; nil for none.
void SetMenuBar(const Ref<MenuBar>& bar);
Ref<MenuBar> CurrentMenuBar();

// The enabling pass, now. A pass asked for while one runs is not nested.
void UpdateMenus();

// True while a modal dialog, message box or question is up (one of Qt's own or a
// modal window of ours). No menu command runs meanwhile: Choose and
// HandleShortcut answer false, and keys go to the dialog.
bool ModalUp();

// Offers the item to the targets; true when one handled it. A run-time error
// in a handler is reported as the application reports unhandled errors, and
// the item goes on to the next target. Disabled or hidden
// items are offered too: a caller that shows its own menus (a contextual menu
// that mirrors items of the bar) has checked them already.
bool Choose(const Ref<MenuItem>& item);

// Runs the pass and chooses the enabled, visible item of the current bar whose
// shortcut is this key (Qt key code and modifiers); true when an item took it.
// Keys that no item of the bar carries run no pass.
// typedIn is the widget the key was typed in (nullptr: none known); while it is
// matched and run, KeyTypedIn answers it.
bool HandleShortcut(int key, int modifiers, QObject* typedIn = nullptr);
// The widget the shortcut key being matched and run was typed in; nullptr
// outside HandleShortcut or when none was given.
QObject* KeyTypedIn();
// Alt with a letter: opens the bar's menu whose mnemonic is that letter (MenuMnemonic),
// in the active window's menu bar when it shows one, else under the window's top-left
// corner; false when no menu has it.
bool HandleMnemonic(char letter);

// Installs (once) the application-wide key filter that sends shortcut keys to
// HandleShortcut before any widget sees them. Needs a QApplication.
void InstallShortcutFilter();

}  // namespace MenuDispatch
