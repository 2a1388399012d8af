// The "Edit DTD" submenu of the DTD menu: one entry per item of the DTDs folder (the
// "Cached" folder and hidden items left out), rebuilt from the folder at every menu
// enabling pass, so that files added or removed show at the next opening of the menus.
// Choosing a file opens it as a document; choosing a folder (shown with "  ( f )" after
// its name) opens it in the file manager.
//
// The menu bar holds the submenu item "DTDEditDTD" and in it the hidden list template
// "MenuEditDTD" (index 0); the entries are its clones, numbered 1, 2, ... in folder order.
#pragma once

#include <functional>

#include "platform/gui/MenuBar.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace DtdResolver {

// The number of entries of the last build (0 before the first) and their items: entry k
// is DTDEditMenuFiles(k - 1).
extern Integer DTDEditMenuCount;
extern Array<Ref<FileRef>> DTDEditMenuFiles;

// Rebuilds the entries from the DTDs folder; the last thing of the application's menu
// enabling pass. With no DTDs folder the last entries stay, not enabled by this pass.
void BuildDTDEditMenu(MenuBar& bar);
// The handler of the entries (items named "MenuEditDTD"); always true.
Boolean _MenuEditDTD_Action(Integer index);

// Opens a file as a document; false when it could not (it has said why). The program
// installs its document opening; none by default, so nothing opens.
extern std::function<Boolean(const Ref<FileRef>& file)> OpenAsDocument;

}  // namespace DtdResolver
