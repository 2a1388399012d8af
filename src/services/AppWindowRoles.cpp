/*
 * Resolves window roles by a dynamic_cast on the window object, and keeps the tool-bar accessor in
 * a function-local std::function. ToolBarWindow uses the installed accessor when there is one, and
 * otherwise answers the first tool-bar window in the list.
 */
#include "services/AppWindowRoles.h"

#include "platform/gui/WindowList.h"

namespace AppWindowRoles {

namespace {

ToolBarAccessor& Accessor() {
  static ToolBarAccessor accessor;
  return accessor;
}

}  // namespace

DocumentWindowRole* AsDocumentWindow(const Ref<Window>& window) {
  return dynamic_cast<DocumentWindowRole*>(window.Get());
}

ToolBarWindowRole* AsToolBar(const Ref<Window>& window) {
  return dynamic_cast<ToolBarWindowRole*>(window.Get());
}

PropertyViewerRole* AsPropertyViewer(const Ref<Window>& window) {
  return dynamic_cast<PropertyViewerRole*>(window.Get());
}

bool IsFindReplaceWindow(const Ref<Window>& window) {
  return dynamic_cast<FindReplaceWindowRole*>(window.Get()) != nullptr;
}

ToolBarAccessor SetToolBarAccessor(ToolBarAccessor accessor) {
  // The old accessor is moved out before the new one moves in, so the caller gets it back and can
  // install it again later.
  ToolBarAccessor previous = std::move(Accessor());
  Accessor() = std::move(accessor);
  return previous;
}

Ref<Window> ToolBarWindow() {
  if (Accessor()) return Accessor()();
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (AsToolBar(w)) return w;
  }
  return nullptr;
}

}  // namespace AppWindowRoles
