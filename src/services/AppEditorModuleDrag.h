// The control where the current drag inside the program started. A tree list sets it
// just before it starts a real drag or delivers an internal move; every press clears it;
// the side that receives the drop reads it and clears it.
#pragma once

#include "platform/gui/Control.h"
#include "platform/runtime/Ref.h"

namespace AppEditorModule {

extern Ref<Control> DragFrom;

}  // namespace AppEditorModule
