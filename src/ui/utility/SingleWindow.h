// The accessors of windows of which the program keeps one at a time: the open window of a
// class, or a new one (opened; shown when its layout makes it visible). A closed window is
// gone, so the next call makes a fresh one.
#pragma once

#include "platform/gui/Window.h"
#include "platform/gui/WindowList.h"

// The front-most open window of class W; nil when none.
template <class W>
Ref<W> ExistingWindow() {
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<W> w = TryCast<W>(WindowAt(i)); w && !w->IsClosed()) return w;
  return nullptr;
}

template <class W>
Ref<W> SingleWindow() {
  if (Ref<W> w = ExistingWindow<W>()) return w;
  return NewWindow<W>();
}
