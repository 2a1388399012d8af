/*
 * Rebuilds the "Edit DTD" submenu entries from the DTDs folder's items and handles a chosen entry.
 * BuildDTDEditMenu closes the previous clones, then lists each qualifying item, recording its file
 * so that _MenuEditDTD_Action can map an entry index back to it.
 */
#include "validation/DtdResolverEditMenu.h"

#include "text/Files.h"
#include "validation/DtdResolver.h"

namespace DtdResolver {

Integer DTDEditMenuCount = 0;
Array<Ref<FileRef>> DTDEditMenuFiles;
std::function<Boolean(const Ref<FileRef>&)> OpenAsDocument;

namespace {

const char kSubmenu[] = "DTDEditDTD";
const char kEntry[] = "MenuEditDTD";

// Leaves out missing or hidden items and the "Cached" folder.
Boolean Listed(const Ref<FileRef>& item) {
  return item && item->Exists() && item->Visible() && !MenuItem::SameName(item->Name(), "Cached");
}

}  // namespace

void BuildDTDEditMenu(MenuBar& bar) {
  const Ref<FileRef> dtds = DTDFolder();
  if (!dtds || !dtds->Exists()) return;
  // Closes the clones of the previous build, last first, before the count is reset.
  for (Integer k = DTDEditMenuCount; k >= 1; --k)
    if (Ref<MenuItem> entry = bar.Lookup(kEntry, k)) entry->Close();
  const Integer n = dtds->Count();
  DTDEditMenuCount = 0;
  DTDEditMenuFiles.Clear();
  for (Integer i = 1; i <= n; ++i) {
    Ref<FileRef> item = dtds->Item(i);
    if (!Listed(item)) continue;
    // The submenu is enabled only once the first listed item is found.
    if (DTDEditMenuCount == 0)
      if (Ref<MenuItem> submenu = bar.Lookup(kSubmenu)) submenu->Enable();
    DTDEditMenuCount += 1;
    DTDEditMenuFiles.Append(item);
    Ref<MenuItem> entry = bar.NewListEntry(kEntry);
    entry->AutoEnable = false;
    entry->SetText(item->Directory() ? item->Name() + "  ( f )" : item->Name());
    entry->Enable();
  }
}

Boolean _MenuEditDTD_Action(Integer index) {
  // Entries are 1-based, so entry k maps to file k-1; an index outside the last build does
  // nothing.
  if (index < 1 || index > DTDEditMenuFiles.Ubound() + 1) return true;
  const Ref<FileRef> f = DTDEditMenuFiles[index - 1];
  if (!f || !f->Exists()) return true;
  if (f->Directory()) {
    Files::ShowFolder(f);
  } else if (!OpenAsDocument || !OpenAsDocument(f)) {
    Files::BeepBox("The file '" + f->Name() + "' could not be found.");
  }
  return true;
}

}  // namespace DtdResolver
