// Dtd: what the XML layer needs of the DTD engine's module state: the manager
// whose DTD parse or validation is running, and the recording of that run's first error.
// DTDManagerBase lets the DTD engine's manager be that object without this layer
// depending on the engine.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

// The total bytes that entity references may add to texts during one DTD parse or one
// document's entity mapping: at least this floor, or 100 times the source size.
inline constexpr Int64 kEntityExpansionFloor = 10 * 1024 * 1024;
inline constexpr Int64 kEntityExpansionPerSourceByte = 100;

// The limit for a source of the given size.
Int64 EntityExpansionLimitFor(Int64 sourceBytes);

// The message of a refused expansion, naming the limit.
Tessel EntityExpansionMessage(Int64 limit);

class DTDManagerBase : public RefObject {
 public:
  // The pending error of the running parse or validation; the first one wins.
  VerdictRef VirtualException;
  // Bytes added by entity expansion so far in this run, and the most it may add.
  Int64 EntityExpandedBytes = 0;
  Int64 EntityExpansionLimit = kEntityExpansionFloor;
};

namespace Dtd {

// The comparisons of names that the DTD engine's look-ups made on this thread: the slots a
// name table probed, the entries a list scan or a binary search compared, the names an
// ordered filing compared. Tests read it to bound the engine's work by the size of its
// input, whatever the machine's speed.
inline thread_local Int64 NameComparisons = 0;

// The manager whose DTD parse or validation is running on the calling thread; nil when none.
extern thread_local Ref<DTDManagerBase> ActiveDTDManager;

// Records text as the active manager's pending error unless one is already pending.
void MakeNewVirtualException(const Tessel& text);

// Books growth bytes of entity expansion against the active manager's limit. Answers
// false, and records the refusal as the pending error, when the limit would be passed;
// growth above kEntityExpansionFloor is refused even when no manager is active.
Boolean ChargeEntityExpansion(Int64 growth);

}  // namespace Dtd
