/*
 * Opens the shared context menu held in AppEditorModule::XCMM for this document and reports the
 * choice. A chosen item that carries a MenuItem goes to Event_MenuSelected; anything else,
 * including no choice at all, goes to Event_HCMenuSelected with the menu. The Event_ methods pass
 * calls on to callbacks when they are set, and mDontShowMenu lets Build ask whether to hide an
 * item.
 */
#include "widgets/XMLDocumentCMM.h"

#include "services/MainDocumentMenu.h"
#include "widgets/XCMMData.h"

bool XMLDocumentCMM::mDontShowMenu(const Ref<MenuItem>& item) { return Event_DontShowMenu(item); }

void XMLDocumentCMM::Open() {
  // Holds this object by reference while the menu is open and the callbacks run.
  Ref<XMLDocumentCMM> keep(this);
  Ref<XCMMData> shared = TryCast<XCMMData>(AppEditorModule::XCMM);
  // Without a shared menu of the type XCMMData, nothing opens.
  if (!shared) return;
  Ref<HCMenu> menu = shared->XOpen(*this);
  if (!menu) return;
  Ref<ConItem> chosen = menu->SelectedConItem();
  if (chosen) {
    if (Ref<MenuItem> item = TryCast<MenuItem>(chosen->UserData)) {
      Event_MenuSelected(item);
      return;
    }
  }
  Event_HCMenuSelected(menu);
}

void XMLDocumentCMM::Event_MenuSelected(const Ref<MenuItem>& item) {
  if (onMenuSelected) onMenuSelected(item);
}

bool XMLDocumentCMM::Event_DontShowMenu(const Ref<MenuItem>& item) {
  return onDontShowMenu ? onDontShowMenu(item) : false;
}

void XMLDocumentCMM::Event_HCMenuSelected(const Ref<HCMenu>& menu) {
  if (onHCMenuSelected) onHCMenuSelected(menu);
}
