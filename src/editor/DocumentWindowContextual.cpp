// The document contextual menu, the path popup of the file and the debug controls.
#include "services/AppRequests.h"
#include "services/MainDocumentMenu.h"
#include "widgets/DocumentContextMenu.h"
#include "holders/HolderWindow.h"
#include "text/Files.h"
#include "editor/DocumentWindow.h"

Boolean DocumentWindow::ContextMenu_DontShowMenu(const Ref<MenuItem>& item) {
  if (!item) return false;
  // Edit Document's DTD shows only with the DOCTYPE row itself selected.
  if (item->Name() == "MenuEditDocDTD") {
    const MarkupNodeRef docType = document_.Root() ? document_.Root()->DocType() : nullptr;
    return !SelectedElement || SelectedElement.Get() != docType.Get();
  }
  // Open File From Selection acts on the source view's selection; its entry takes the
  // caption the enabling gave the bar's item (the name of the file found there).
  if (item->Name() == "MenuSelOpenFile") {
    if (const Ref<DocumentContextMenu> shared = TryCast<DocumentContextMenu>(MainDocumentMenu::Shared))
      shared->UpdateMenu(item);
    return ModeIsXML;
  }
  return false;
}

void DocumentWindow::ContextMenu_MenuSelected(const Ref<MenuItem>& item) {
  if (!item || Closed) return;
  if (item->Name() == "MenuSelOpenFile") {
    if (sourceField) sourceField->mSelOpenFile();
    return;
  }
  // The command bound to the item's name on this window; an unknown item is ignored.
  HandleMenuAction(item->Name());
}

void DocumentWindow::ContextMenu_MenuTreeSelected(const Ref<MenuTree>& menu) {
  if (!menu) return;
  if (menu->SelectedItem == MenuTree::kMoreItem) {
    // A group longer than its submenu lists: the rest is in the holder's palette.
    auto* holder = menu->HasItems() ? dynamic_cast<HolderWindow*>(menu->Items[0]->UserData.Get()) : nullptr;
    if (holder) holder->ShowGroup(menu->Title);
    return;
  }
  const Ref<MenuTreeItem> item = menu->SelectedMenuTreeItem();
  auto* holder = item ? dynamic_cast<HolderWindow*>(item->UserData.Get()) : nullptr;
  if (!holder || !holder->TagHolder) return;
  // The submenu's title is the group, the item's caption the tag's name.
  holder->TagHolder->AddGroupAndNameToWindow(item->Parent ? item->Parent->Title : String(), item->Text);
}

void DocumentWindow::CMMTagDown() {
  if (!ModeIsSource && ContextMenu) ContextMenu->Open();
}

void DocumentWindow::pbPath_BeforeMenuChoose() {
  if (!pbPath->MenuRoot) pbPath->MenuRoot = New<MenuTree>();
  pbPath->MenuRoot->RemoveItems();
  for (Ref<FileRef> f = document_.File(); f && f->Exists(); f = f->Parent()) {
    const String name = f->Name().empty() ? f->NativePath() : f->Name();
    pbPath->MenuRoot->NewItem(name)->UserData = f;
    if (f->NativePath() == "/") break;
  }
}

void DocumentWindow::pbPath_MenuChosen(const Ref<MenuTree>& menu) {
  if (!menu) return;
  const Ref<MenuTreeItem> item = menu->SelectedMenuTreeItem();
  if (!item) return;
  if (auto* file = dynamic_cast<FileRef*>(item->UserData.Get()))
    Files::ShowFolder(Ref<FileRef>(file));
}

void DocumentWindow::SetUpDebugControls() {
  cbDebug = Add(New<CheckBox>("db"), "cbDebug", 210, 269, 40, 14, Control::kLockBottom);
  pbDebug = Add(New<PushButton>("assert"), "pbDebug", 252, 269, 50, 14, Control::kLockBottom);
  // Decided once, when the window opens.
  const Boolean debug = AppRequests::DebugModeOn();
  cbDebug->SetVisible(debug);
  pbDebug->SetVisible(debug);
  cbDebug->onAction = [this] {
    if (treeView) treeView->UseDebugTreeStructure = cbDebug->Value();
  };
  pbDebug->onAction = [this] { Files::BeepBox(DebugReport()); };
  if (debug) cbDebug->SetValue(true);
  if (treeView) treeView->UseDebugTreeStructure = debug;
}

String DocumentWindow::DebugReport() {
  const String report = treeView ? treeView->AssertTreeStructureSub() : String();
  return report.empty() ? "All internal Arbolet data structures appear to be in perfect shape!" : report;
}
