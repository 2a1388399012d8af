// The dispose protocol: the one dispatcher that disposes an object of the
// program's disposable classes (DisposableObject.h), the release of every control of a
// closing window, and the idiom that disposes a held reference and clears it in one step.
#pragma once

#include "services/DisposableObject.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"

namespace Disposal {

// Calls Dispose when the object is a DisposableObject; nil and any other object are left
// alone.
void DisposeObject(const Ref<RefObject>& object);

// Disposes the window's controls from the last made to the first. A window's close
// handler calls it once the close goes ahead. A nil window raises NilObjectException.
void DisposeWindow(const Ref<Window>& window);
void DisposeWindow(Window* window);

// Disposes the object (when not nil) and answers nil, for `ref = DisposeProperty(ref);`.
template <class T>
Ref<T> DisposeProperty(const Ref<T>& object) {
  if (object) DisposeObject(object);
  return nullptr;
}

}  // namespace Disposal
