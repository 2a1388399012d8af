// The decisions that depend on the system, each kept as a flag of its own meaning with the
// value it has here.
#pragma once

#include "platform/runtime/Types.h"

namespace SystemFlags {

// The free-memory checks pass at once: the system manages memory (EditorAppCore memory checks).
extern Boolean MemoryChecksPass;
// The system's application menu holds Quit and Preferences, so the File menu's Quit and
// the Edit menu's Preferences items are hidden. False here: the items are shown.
extern Boolean SystemMenuHoldsQuitAndPrefs;
// A new preference file colours the source view ("colorsyntax").
extern Boolean ColourSourceByDefault;
}  // namespace SystemFlags
