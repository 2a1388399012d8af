// AppEditorModule's routines on the framework's drag items and list boxes (extension
// methods there: called on the object, here given it as the first argument).
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class DragItem;
class ListBox;

namespace AppEditorModule {

// The drag item's text as UTF-8: unchanged when it is valid UTF-8 (the desktop hands
// text over as UTF-8), otherwise read as ISO Latin-1 and converted.
String TextUTF8(const Ref<DragItem>& item);

// The last row (searching from the last row up to row 0) whose cell in column equals
// text, ignoring letter case; -1 when none. Yields to other threads after each row that
// does not match.
Integer IndexOf(const Ref<ListBox>& list, const String& text, Integer column);

}  // namespace AppEditorModule
