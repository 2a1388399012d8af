/*
 * Keeps at most one Tree Find window per manager in TreeFind and passes the owner's answers to it.
 * OpenFind creates the window and hands this manager to both the window and its result list. The
 * window's close reports back through FindClosed, and Dispose closes it from the document side.
 * Each answer first checks OwnerIsOpen, so a closed or missing owner yields nil, false or a thrown
 * NilObjectException.
 */
#include "find/XMLObjFindManager.h"

#include "services/AppWindowList.h"
#include "find/TreeFindWindow.h"
#include "find/TreeFindList.h"
#include "platform/runtime/RuntimeException.h"

XMLObjFindManager::XMLObjFindManager() = default;
XMLObjFindManager::~XMLObjFindManager() = default;

void XMLObjFindManager::Dispose() {
  if (TreeFind) {
    // The local reference keeps the window alive while its close clears TreeFind through
    // FindClosed.
    Ref<TreeFindWindow> window = TreeFind;
    window->Close();  // its close calls FindClosed and disposes its list, which calls Dispose again
  }
  TreeFind = nullptr;
}

void XMLObjFindManager::OpenFind() {
  if (TreeFind && !TreeFind->IsClosed()) {
    AppWindowList::ExpandAndShowWindow(TreeFind);
    return;
  }
  Ref<TreeFindWindow> window = NewWindow<TreeFindWindow>();
  window->Show();
  TreeFind = window;
  window->MyFindManager = Ref<XMLObjFindManager>(this);
  if (auto list = TryCast<TreeFindList>(window->ControlNamed("lbResults")))
    list->MyFindManager = Ref<XMLObjFindManager>(this);
}

bool XMLObjFindManager::OwnerIsOpen() const {
  Window* owner = TrueWindow();
  return owner && !owner->IsClosed();
}

MarkupNodeRef XMLObjFindManager::Root() {
  return EvGetRoot && OwnerIsOpen() ? EvGetRoot() : MarkupNodeRef();
}

void XMLObjFindManager::ShowItem(const NodeRef& node) {
  Ref<DocumentTreeView> list = EvGetListBox && OwnerIsOpen() ? EvGetListBox() : Ref<DocumentTreeView>();
  if (!list) throw NilObjectException();
  list->ShowXML(node, true);
}

void XMLObjFindManager::FindClosed() { TreeFind = nullptr; }

Boolean XMLObjFindManager::CanFind() { return EvCanFind && OwnerIsOpen() ? EvCanFind() : false; }

void XMLObjFindManager::SetFindVis(Boolean visible) {
  if (TreeFind) TreeFind->SetVisible(visible);
}
