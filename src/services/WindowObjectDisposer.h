// A hidden control through which a window disposes objects that are not its controls:
// when the control opens it raises AddObjects with its list, the window puts into the
// list what it wants disposed with it, and when the window's controls are disposed
// (Disposal::DisposeWindow) the list is disposed from the last object to the first
// and emptied. Invisible and disabled; it has no widget.
#pragma once

#include <functional>

#include "services/DisposableObject.h"
#include "platform/gui/Control.h"
#include "platform/runtime/Array.h"

class WindowObjectDisposer : public Control, public DisposableObject {
 public:
  WindowObjectDisposer();

  // The objects disposed with the window.
  Array<Ref<RefObject>> myObjects;

  // Hides and disables the control, moves it above the content area, empties the list and
  // raises AddObjects after the control's own Open.
  void Event_Open() override;
  virtual void Event_AddObjects(Array<Ref<RefObject>>& objects);
  std::function<void(Array<Ref<RefObject>>& objects)> onAddObjects;

  // Disposes each object of the list, last first, letting background work run after each,
  // then empties the list.
  void Dispose() override;
};
