/*
 * Builds the document window's contextual menu XCMM, whose entries mirror items of the current
 * menu bar. The menu object comes from a replaceable factory, or is a plain MirrorMenu when no
 * factory is set. InitXMLCMM lays the menu out in groups: editing commands, an "Insert Basic"
 * submenu, file and DTD items, and validation. It also records the insertion point that later
 * submenus use.
 */
#include "app/MainDocumentMenu.h"

#include <utility>

#include "platform/gui/MenuDispatch.h"

namespace AppEditorModule {

Ref<MirrorMenu> XCMM;

namespace {

// A function-local static, so it is built on first call and SetDocumentMenuFactory works whatever
// the order of static initialisation.
DocumentMenuFactory& Factory() {
  static DocumentMenuFactory factory;
  return factory;
}

}  // namespace

// Hands back the factory it replaces, so a caller can put it back later.
DocumentMenuFactory SetDocumentMenuFactory(DocumentMenuFactory factory) {
  DocumentMenuFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

}  // namespace AppEditorModule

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

// Submenu entries in display order: the caption to show, and the name of the menu-bar item to
// mirror.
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
  // A bar item that is not found still yields an entry with nil UserData, whereas AddMenuToRoot
  // drops nil items.
  for (const InsertEntry* e = begin; e != end; ++e) menu->NewItem(e->text)->UserData = BarItem(e->item);
}

}  // namespace

void MainDocumentMenu::InitXMLCMM() {
  using AppEditorModule::XCMM;
  const auto& factory = AppEditorModule::Factory();
  // Every call makes a new menu and replaces the one XCMM held before.
  XCMM = factory ? factory() : New<MirrorMenu>();
  for (const char* name :
       {"EditCut", "EditCopy", "ToolsDuplicate", "EditPaste", "EditClear", "EditSelectAll"})
    XCMM->AddMenuToRoot(BarItem(name));
  XCMM->AddSepToRoot();
  // Records the index just after the edit group and its separator: 7 when all six items are found.
  // AddHierAtStoredPos inserts submenus there later.
  XCMM->SaveHCPos();
  Ref<MirrorMenu> insert = XCMM->AddHierToRoot("Insert Basic");
  AddEntries(insert, std::begin(kInsertElements), std::end(kInsertElements));
  insert->AddSep();
  AddEntries(insert, std::begin(kInsertTexts), std::end(kInsertTexts));
  XCMM->AddSepToRoot();
  XCMM->AddMenuToRoot(BarItem("MenuSelOpenFile"));
  XCMM->AddMenuToRoot(BarItem("MenuEditDocDTD"));
  XCMM->AddSepToRoot();
  XCMM->AddMenuToRoot(BarItem("ToolsValidateSelection"));
}
