/*
 * Defines the system-dependent flags with the values they take on this platform.
 */
#include "services/SystemFlags.h"

namespace SystemFlags {

Boolean MemoryChecksPass = true;
Boolean SystemMenuHoldsQuitAndPrefs = false;
Boolean ColourSourceByDefault = true;

}  // namespace SystemFlags
