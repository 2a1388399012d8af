/*
 * Works on drag items and list boxes, using Tessel for the UTF-8 check and for comparing without
 * letter case.
 */
#include "services/AppEditorModuleControls.h"

#include "platform/gui/DragItem.h"
#include "platform/gui/ListBox.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"

namespace AppEditorModule {

String TextUTF8(const Ref<DragItem>& item) {
  const Tessel text(item->Text());
  text.SetUTF(8);
  // When Verify answers 0, the original text comes back untouched. Otherwise each byte is fed to
  // AppendUTF8 on its own.
  if (text.Verify() == 0) return item->Text();
  FastString out(0);
  for (unsigned char c : item->Text()) out.AppendUTF8(c);
  return out.GetResult().ToString();
}

Integer IndexOf(const Ref<ListBox>& list, const String& text, Integer column) {
  // Scanning runs upward, so the first hit is the last matching row.
  for (Integer row = list->ListCount() - 1; row >= 0; --row) {
    if (Tessel(list->Cell(row, column)).CompareIgnoringCase(text) == 0) return row;
    YieldToBackground();
  }
  return -1;
}

}  // namespace AppEditorModule
