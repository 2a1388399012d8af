/*
 * Dispatches Dispose to disposable objects and disposes every control of a window.
 */
#include "services/Disposal.h"

namespace Disposal {

void DisposeObject(const Ref<RefObject>& object) {
  if (auto* disposable = dynamic_cast<DisposableObject*>(object.Get())) disposable->Dispose();
}

void DisposeWindow(Window* window) {
  if (!window) throw NilObjectException();
  // Holds the window alive while its controls' Dispose calls drop their references to it.
  Ref<Window> keep(window);
  for (Integer i = window->ControlCount() - 1; i >= 0; --i) DisposeObject(window->ControlAt(i));
}

void DisposeWindow(const Ref<Window>& window) { DisposeWindow(window.Get()); }

}  // namespace Disposal
