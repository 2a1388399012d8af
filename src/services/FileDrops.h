// The registration of the program's file types for file drops on windows and controls.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"

class Canvas;
class ListBox;

namespace FileDrops {

// Accepts drops of files of the types "any", "text", "Arbolet Holder", "Arbolet Document"
// and "pref", registered in this order.
void WindowAcceptAllFiles(const Ref<Window>& window);
void ControlAcceptAllFiles(const Ref<Canvas>& control);
void ControlAcceptAllFiles(const Ref<ListBox>& control);

}  // namespace FileDrops
