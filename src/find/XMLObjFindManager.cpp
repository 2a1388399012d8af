#include "find/XMLObjFindManager.h"

#include "services/MainWindowList.h"
#include "find/WinXMLObjFind.h"
#include "find/XMLFindList.h"
#include "platform/runtime/RuntimeException.h"

XMLObjFindManager::XMLObjFindManager() = default;
XMLObjFindManager::~XMLObjFindManager() = default;

void XMLObjFindManager::Dispose() {
  if (WinFind) {
    Ref<WinXMLObjFind> window = WinFind;
    window->Close();  // its close calls FindClosed and disposes its list, which calls Dispose again
  }
  WinFind = nullptr;
}

void XMLObjFindManager::OpenFind() {
  if (WinFind && !WinFind->IsClosed()) {
    MainWindowList::ExpandAndShowWindow(WinFind);
    return;
  }
  Ref<WinXMLObjFind> window = NewWindow<WinXMLObjFind>();
  window->Show();
  WinFind = window;
  window->MyFindManager = Ref<XMLObjFindManager>(this);
  if (auto list = TryCast<XMLFindList>(window->ControlNamed("lbResults")))
    list->MyFindManager = Ref<XMLObjFindManager>(this);
}

bool XMLObjFindManager::OwnerIsOpen() const {
  Window* owner = TrueWindow();
  return owner && !owner->IsClosed();
}

XML_ElementRef XMLObjFindManager::Root() {
  return EvGetRoot && OwnerIsOpen() ? EvGetRoot() : XML_ElementRef();
}

void XMLObjFindManager::ShowItem(const TreeVarRef& node) {
  Ref<XMLListManipulator> list = EvGetListBox && OwnerIsOpen() ? EvGetListBox() : Ref<XMLListManipulator>();
  if (!list) throw NilObjectException();
  list->ShowXML(node, true);
}

void XMLObjFindManager::FindClosed() { WinFind = nullptr; }

Boolean XMLObjFindManager::CanFind() { return EvCanFind && OwnerIsOpen() ? EvCanFind() : false; }

void XMLObjFindManager::SetFindVis(Boolean visible) {
  if (WinFind) WinFind->SetVisible(visible);
}
