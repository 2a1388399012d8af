/*
 * Works out the entity expansion limit and its message, and holds the manager active on each
 * thread, through which expansion is charged and the first error of a run is recorded.
 */
#include "xml/Dtd.h"

#include <algorithm>
#include <string>

Int64 EntityExpansionLimitFor(Int64 sourceBytes) {
  // Example: a 50,000-byte source gives 5,000,000, which is below the floor, so the limit is
  // 10,485,760; a 1,000,000-byte source gives 100,000,000.
  return std::max(kEntityExpansionFloor, sourceBytes * kEntityExpansionPerSourceByte);
}

Tessel EntityExpansionMessage(Int64 limit) {
  return Tessel("Entity references expand to more than " + std::to_string(limit) +
                " bytes; the expansion was stopped.");
}

namespace Dtd {

// Kept per thread, so parses on different threads share neither pending errors nor expansion
// budgets.
thread_local Ref<DTDManagerBase> ActiveDTDManager;

void MakeNewVirtualException(const Tessel& text) {
  // A pending error is never replaced: the first one wins.
  if (!ActiveDTDManager || ActiveDTDManager->VirtualException) return;
  auto error = New<Verdict>();
  error->Reason = text;
  ActiveDTDManager->VirtualException = error;
}

Boolean ChargeEntityExpansion(Int64 growth) {
  if (growth <= 0) return true;
  if (!ActiveDTDManager) {
    // With no manager active, each charge is judged alone against the floor, and nothing adds up.
    if (growth <= kEntityExpansionFloor) return true;
    return false;
  }
  DTDManagerBase& manager = *ActiveDTDManager;
  // The sum is tested before the growth is booked; refused growth is not added, so a later,
  // smaller charge may still pass.
  if (manager.EntityExpandedBytes + growth > manager.EntityExpansionLimit) {
    MakeNewVirtualException(EntityExpansionMessage(manager.EntityExpansionLimit));
    return false;
  }
  manager.EntityExpandedBytes += growth;
  return true;
}

}  // namespace Dtd
