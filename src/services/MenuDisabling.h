// An enabling pass of the menu bar with the document windows held off: document windows
// read MenuDisabling::Active and enable none of their items while it is set, so that no
// item of a window that is closing, or hidden behind a question, stays enabled.
#pragma once

#include "platform/runtime/Types.h"

namespace MenuDisabling {

// True only during DisableMenus.
extern Boolean Active;
// Forgets a drag in progress and runs an enabling pass now, with the flag set.
void DisableMenus();

}  // namespace MenuDisabling
