// Drags inside the program and the text of dragged items.
#pragma once

#include "platform/gui/Control.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class DragItem;

namespace DragAndDrop {

// The control where the current drag inside the program started. A tree list sets it
// just before it starts a real drag or delivers an internal move; every press clears it;
// the side that receives the drop reads it and clears it.
extern Ref<Control> DragFrom;

// The drag item's text as UTF-8: unchanged when it is valid UTF-8 (the desktop hands
// text over as UTF-8), otherwise read as ISO Latin-1 and converted. Called on the
// framework's drag item as an extension method there.
String TextUTF8(const Ref<DragItem>& item);

}  // namespace DragAndDrop
