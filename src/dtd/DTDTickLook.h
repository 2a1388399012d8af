// A look at the stop request every few steps of a loop over many items, as every long
// stretch of a validation takes it: the request is one atomic read, so no clock is needed.
#pragma once

#include "dtd/DTDKeyboardHost.h"
#include "platform/runtime/Types.h"

class DTDTickLook {
 public:
  static constexpr Integer kStride = 64;

  // One step of the loop; false when the look says stop.
  Boolean Step() {
    if (++steps_ % kStride != 0) return true;
    return !Dtd::CancelKeysHeld();
  }

 private:
  Integer steps_ = 0;
};
