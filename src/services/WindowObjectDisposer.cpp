#include "services/WindowObjectDisposer.h"

#include "services/Disposal.h"

WindowObjectDisposer::WindowObjectDisposer() {
  SetVisible(false);
  SetEnabled(false);
  SetAcceptFocus(false);
}

void WindowObjectDisposer::Event_Open() {
  // Out of the way of the window's own controls, and filled once, at open.
  SetVisible(false);
  SetEnabled(false);
  SetTop(-60);
  myObjects.Clear();
  Control::Event_Open();
  Event_AddObjects(myObjects);
}

void WindowObjectDisposer::Event_AddObjects(Array<Ref<RefObject>>& objects) {
  if (onAddObjects) onAddObjects(objects);
}

void WindowObjectDisposer::Dispose() {
  for (Integer i = myObjects.Ubound(); i >= 0; --i) {
    // Disposing of one object may take others out of the list.
    if (i > myObjects.Ubound()) continue;
    const Ref<RefObject> object = myObjects[i];
    Disposal::DisposeObject(object);
  }
  myObjects.Clear();
}
