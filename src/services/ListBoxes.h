// Routines on the framework's list boxes (extension methods there: called on the object,
// here given it as the first argument).
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ListBox;

namespace ListBoxes {

// The last row (searching from the last row up to row 0) whose cell in column equals
// text, ignoring letter case; -1 when none. Yields to other threads after each row that
// does not match.
Integer IndexOf(const Ref<ListBox>& list, const String& text, Integer column);

}  // namespace ListBoxes
