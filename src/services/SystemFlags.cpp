#include "services/SystemFlags.h"

namespace SystemFlags {

Boolean MemoryChecksPass = false;
Boolean SystemMenuHoldsQuitAndPrefs = false;
Boolean ColourSourceByDefault = true;

void SetIsOnOSX() {
  MemoryChecksPass = true;
  SystemMenuHoldsQuitAndPrefs = false;
  ColourSourceByDefault = true;
}

}  // namespace SystemFlags
