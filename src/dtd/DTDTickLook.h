// A look at the cancel keys once a tick (1/60 s) from a loop over many items, as every long
// stretch of a validation takes it: the clock is read once every kStride steps, not for each
// item, and the keys (whose host may let the event loop run) once the tick has passed.
#pragma once

#include "dtd/DTDKeyboardHost.h"
#include "platform/runtime/RuntimeHost.h"

class DTDTickLook {
 public:
  static constexpr Integer kStride = 64;

  // The first look comes a tick after the event loop last ran, which may be before this loop.
  DTDTickLook() : lookAt_(TicksAtLastYield() + 1) {}
  // One step of the loop; false when the look says stop.
  Boolean Step() {
    if (++steps_ % kStride != 0 || Ticks() < lookAt_) return true;
    lookAt_ = Ticks() + 1;
    return !Dtd::CancelKeysHeld();
  }

 private:
  Integer lookAt_;
  Integer steps_ = 0;
};
