/*
 * Gets a window's find-target role by dynamic cast, nil-safe.
 */
#include "find/FindTargetWindow.h"

namespace FindTargets {

FindTargetWindow* AsFindTarget(const Ref<Window>& window) {
  return window ? dynamic_cast<FindTargetWindow*>(window.Get()) : nullptr;
}

}  // namespace FindTargets
