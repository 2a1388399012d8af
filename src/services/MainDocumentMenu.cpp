/*
 * Keeps the document contextual menu's factory and builds that menu from the current menu bar.
 * SetDocumentMenuFactory swaps the factory held in a function-local static. Build asks that
 * factory for an empty MirrorMenu, stores it in Shared and fills it with entries that point at bar
 * items found by Name. Each entry's caption comes either from the bar or from one of the two
 * Insert tables.
 */
#include "services/MainDocumentMenu.h"

#include <utility>

#include "platform/gui/MenuDispatch.h"

Ref<MirrorMenu> MainDocumentMenu::Shared;

namespace {

// A function-local static, so the factory is constructed on first use whatever the order of static
// initialisation.
MainDocumentMenu::DocumentMenuFactory& Factory() {
  static MainDocumentMenu::DocumentMenuFactory factory;
  return factory;
}

}  // namespace

MainDocumentMenu::DocumentMenuFactory MainDocumentMenu::SetDocumentMenuFactory(DocumentMenuFactory factory) {
  DocumentMenuFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

namespace {

// The current menu bar's item of that name; nil when absent.
Ref<MenuItem> BarItem(const char* name) {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  return bar ? bar->Lookup(name) : nullptr;
}

struct InsertEntry {
  const char* text;
  const char* item;
};

const InsertEntry kInsertElements[] = {
    {"Insert Element", "ToolsNewElement"},
    {"Insert Empty Element", "ToolsNewEmptyElement"},
    {"Insert Processing Instruction", "ToolsNewProcessingInstruction"},
    {"Insert '!' Tag", "ToolsNewExclamEle"},
};
const InsertEntry kInsertTexts[] = {
    {"Insert String", "ToolsNewString"},
    {"Insert Comment", "ToolsNewComment"},
    {"Insert CData", "ToolsNewCDataSection"},
};

void AddEntries(const Ref<MirrorMenu>& menu, const InsertEntry* begin, const InsertEntry* end) {
  // Captions come from the table, not the bar; a Name the bar lacks still gets an entry, with a
  // nil item.
  for (const InsertEntry* e = begin; e != end; ++e) menu->AddMirrorItem(e->text, BarItem(e->item));
}

// An entry captioned with the bar item's text now; nothing for an item the bar lacks.
void AddMenuToRoot(const Ref<MirrorMenu>& menu, const char* name) {
  if (Ref<MenuItem> item = BarItem(name)) menu->AddMirrorItem(item->Text(), item);
}

void AddSep(const Ref<MirrorMenu>& menu) { menu->AddMirrorItem("-", nullptr); }

}  // namespace

void MainDocumentMenu::Build() {
  const auto& factory = Factory();
  // Shared is replaced even when no factory is set, so the previous menu is dropped.
  Shared = factory ? factory() : nullptr;
  if (!Shared) return;
  for (const char* name :
       {"EditCut", "EditCopy", "ToolsDuplicate", "EditPaste", "EditClear", "EditSelectAll"})
    AddMenuToRoot(Shared, name);
  AddSep(Shared);
  Shared->SaveHCPos();
  Ref<MirrorMenu> insert = Shared->AddMirrorSubmenu("Insert Basic");
  AddEntries(insert, std::begin(kInsertElements), std::end(kInsertElements));
  AddSep(insert);
  AddEntries(insert, std::begin(kInsertTexts), std::end(kInsertTexts));
  AddSep(Shared);
  AddMenuToRoot(Shared, "MenuSelOpenFile");
  AddMenuToRoot(Shared, "MenuEditDocDTD");
  AddSep(Shared);
  AddMenuToRoot(Shared, "ToolsValidateSelection");
}
