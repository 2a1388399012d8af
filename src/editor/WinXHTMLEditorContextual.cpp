// The document contextual menu, the path popup of the file and the debug controls.
#include "services/Main.h"
#include "services/MainDocumentMenu.h"
#include "widgets/XCMMData.h"
#include "holders/WinCustomTags.h"
#include "text/FolderStuff.h"
#include "editor/WinXHTMLEditor.h"

Boolean WinXHTMLEditor::CMMLBMain_DontShowMenu(const Ref<MenuItem>& item) {
  if (!item) return false;
  // Edit Document's DTD shows only with the DOCTYPE row itself selected.
  if (item->Name() == "MenuEditDocDTD") {
    const XML_ElementRef docType = root ? root->DocType() : nullptr;
    return !SelectedElement || SelectedElement.Get() != docType.Get();
  }
  // Open File From Selection acts on the source view's selection; its entry takes the
  // caption the enabling gave the bar's item (the name of the file found there).
  if (item->Name() == "MenuSelOpenFile") {
    if (const Ref<XCMMData> shared = TryCast<XCMMData>(AppEditorModule::XCMM)) shared->UpdateMenu(item);
    return ModeIsXML;
  }
  return false;
}

void WinXHTMLEditor::CMMLBMain_MenuSelected(const Ref<MenuItem>& item) {
  if (!item || Closed) return;
  if (item->Name() == "MenuSelOpenFile") {
    if (efMain) efMain->mSelOpenFile();
    return;
  }
  // The command bound to the item's name on this window; an unknown item is ignored.
  HandleMenuAction(item->Name());
}

void WinXHTMLEditor::CMMLBMain_HCMenuSelected(const Ref<HCMenu>& menu) {
  if (!menu) return;
  const Ref<ConItem> item = menu->SelectedConItem();
  auto* holder = item ? dynamic_cast<WinCustomTags*>(item->UserData.Get()) : nullptr;
  if (!holder || !holder->TagHolder) return;
  // The submenu's title is the group, the item's caption the tag's name.
  holder->TagHolder->AddGroupAndNameToWindow(item->Parent ? item->Parent->Title : String(), item->Text);
}

void WinXHTMLEditor::CMMTagDown() {
  if (!ModeIsSource && CMMLBMain) CMMLBMain->Open();
}

void WinXHTMLEditor::pbPath_BeforeMenuChoose() {
  if (!pbPath->HCRoot) pbPath->HCRoot = New<HCMenu>();
  pbPath->HCRoot->RemoveItems();
  for (Ref<FolderItem> f = MyFile; f && f->Exists(); f = f->Parent()) {
    const String name = f->Name().empty() ? f->NativePath() : f->Name();
    pbPath->HCRoot->NewItem(name)->UserData = f;
    if (f->NativePath() == "/") break;
  }
}

void WinXHTMLEditor::pbPath_MenuChosen(const Ref<HCMenu>& menu) {
  if (!menu) return;
  const Ref<ConItem> item = menu->SelectedConItem();
  if (!item) return;
  if (auto* file = dynamic_cast<FolderItem*>(item->UserData.Get()))
    FolderStuff::ShowFolder(Ref<FolderItem>(file));
}

void WinXHTMLEditor::SetUpDebugControls() {
  cbDebug = Add(New<CheckBox>("db"), "cbDebug", 210, 269, 40, 14, Control::kLockBottom);
  pbDebug = Add(New<PushButton>("assert"), "pbDebug", 252, 269, 50, 14, Control::kLockBottom);
  // Decided once, when the window opens.
  const Boolean debug = Main::DebugModeOn();
  cbDebug->SetVisible(debug);
  pbDebug->SetVisible(debug);
  cbDebug->onAction = [this] {
    if (lbMain) lbMain->UseDebugTreeStructure = cbDebug->Value();
  };
  pbDebug->onAction = [this] { FolderStuff::BeepBox(DebugReport()); };
  if (debug) cbDebug->SetValue(true);
  if (lbMain) lbMain->UseDebugTreeStructure = debug;
}

String WinXHTMLEditor::DebugReport() {
  const String report = lbMain ? lbMain->AssertTreeStructureSub() : String();
  return report.empty() ? "All internal Arbolet data structures appear to be in perfect shape!" : report;
}
