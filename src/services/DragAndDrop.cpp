/*
 * Keeps the in-program drag source and converts dragged text to UTF-8.
 */
#include "services/DragAndDrop.h"

#include "platform/gui/DragItem.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"

namespace DragAndDrop {

Ref<Control> DragFrom;

String TextUTF8(const Ref<DragItem>& item) {
  const Tessel text(item->Text());
  text.SetUTF(8);
  if (text.Verify() == 0) return item->Text();
  FastString out(0);
  // Each byte becomes one code point, so the byte 0xE9 yields two UTF-8 bytes.
  for (unsigned char c : item->Text()) out.AppendUTF8(c);
  return out.GetResult().ToString();
}

}  // namespace DragAndDrop
