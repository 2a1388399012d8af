/*
 * Shows the control's rows through MenuManager as a short-lived pop-up menu and turns the answer
 * back into a row. Open builds a menu under a fixed id, enters it in the menu list, appends each
 * row, runs it at the point, and disposes it even when showing throws. The packed answer is then
 * decoded into a 1-based row, and Action is raised with that row's text unless the row is a
 * separator.
 */
#include "platform/desktop/ContextualMenu.h"

#include <QCursor>

#include "platform/gui/detail/QtBridge.h"
#include "platform/desktop/MenuManager.h"

namespace {
// The id the control's menu carries while shown; apart from the ids the
// program's own menu trees use (1000 upwards).
constexpr Integer kContextualMenuID = 32000;
}  // namespace

String ContextualMenu::List(Integer index) const {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException();
  return rows_[static_cast<size_t>(index)];
}

void ContextualMenu::Open() {
  QPoint p = QCursor::pos();
  Open(p.x(), p.y());
}

void ContextualMenu::Open(Integer screenX, Integer screenY) {
  if (rows_.empty()) return;
  MenuManager::MenuRef menu = MenuManager::NewMenu(kContextualMenuID, "M");
  MenuManager::InsertMenu(menu, -1);
  for (const String& row : rows_) MenuManager::AppendMenuItemText(menu, row);
  Integer answer = 0;
  try {
    // PopUpMenuSelect takes top before left, so the y coordinate goes first.
    answer = MenuManager::PopUpMenuSelect(menu, screenY, screenX, 0);
  } catch (...) {
    MenuManager::DisposeMenu(menu);
    throw;
  }
  MenuManager::DisposeMenu(menu);
  Integer item = answer & 0xFFFF;
  // The answer holds the menu id in the high 16 bits and the row in the low; nothing chosen
  // answers 0, which fails the id test.
  if ((answer >> 16) != kContextualMenuID || item < 1 || item > ListCount()) return;
  // The text is copied before the handler runs, so a handler that changes the rows does not change
  // the value it receives.
  String text = rows_[static_cast<size_t>(item - 1)];
  if (text == "-") return;
  Ref<ContextualMenu> keep(this);
  gui::Guard("ContextualMenu.Action", [&] { Event_Action(text); });
}

void ContextualMenu::Event_Action(const String& item) {
  if (onAction) onAction(item);
}
