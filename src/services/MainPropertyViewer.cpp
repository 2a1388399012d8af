/*
 * Finds or makes the property viewer window and passes edit requests to its PropertyViewerRole.
 * PropertyViewer scans the window list for a window with that role and otherwise makes a
 * "WinPropertyViewer" window. OpenViewer answers the role only while that window is open and
 * visible, so most requests are dropped while the viewer is hidden.
 */
#include "services/MainPropertyViewer.h"

#include "services/AppWindowsHost.h"
#include "services/MainWindowList.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/XMLText.h"

namespace {

PropertyViewerRole* OpenViewer() {
  if (!MainPropertyViewer::PropertyViewerOpen()) return nullptr;
  return AppWindowRoles::AsPropertyViewer(MainPropertyViewer::PropertyViewer());
}

}  // namespace

Ref<Window> MainPropertyViewer::PropertyViewer() {
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<Window> w = WindowAt(i); AppWindowRoles::AsPropertyViewer(w)) return w;
  Ref<Window> viewer = CurrentAppWindowsHost().MakeWindow("WinPropertyViewer");
  // A made window lacking the role gives nil rather than a window of another kind.
  if (viewer && !AppWindowRoles::AsPropertyViewer(viewer)) return nullptr;
  return viewer;
}

// Goes through PropertyViewer, so even this query can create the viewer window when none exists.
Boolean MainPropertyViewer::PropertyViewerOpen() {
  const Ref<Window> viewer = PropertyViewer();
  return viewer && !viewer->IsClosed() && viewer->Visible();
}

void MainPropertyViewer::EditPropertyFor(const TreeVarRef& node, const Ref<Control>& relay) {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer) return;
  if (node)
    viewer->LoadEle(node, relay);
  else
    viewer->ClearLoaded();
}

void MainPropertyViewer::EditPropertyMulti(const Array<TreeVarRef>& nodes, const Ref<Control>& relay) {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer || nodes.Count() == 0) return;
  // The kind of the first node decides for the whole array: an XMLText first sends every node to
  // LoadTextArray.
  if (dynamic_cast<XMLText*>(nodes[0].Get()))
    viewer->LoadTextArray(nodes, relay);
  else
    viewer->LoadXMLArray(nodes, relay);
}

void MainPropertyViewer::EditPropertyNone() {
  if (PropertyViewerRole* viewer = OpenViewer()) viewer->ClearLoaded();
}

void MainPropertyViewer::EditPropertySetFocus() {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer) return;
  MainWindowList::ExpandAndShowWindow(PropertyViewer());
  viewer->SetCustomFocus();
}

void MainPropertyViewer::EditPropertySelAttributes() {
  if (PropertyViewerRole* viewer = OpenViewer()) viewer->SelAttributes();
}

TreeVarRef MainPropertyViewer::EditedPropertyOf() {
  PropertyViewerRole* viewer = OpenViewer();
  return viewer ? viewer->EditedPropertyOf() : nullptr;
}

void MainPropertyViewer::EditPropertySetIsOpen(Boolean open) {
  const Ref<Window> window = PropertyViewer();
  PropertyViewerRole* viewer = AppWindowRoles::AsPropertyViewer(window);
  // Uses the role directly rather than OpenViewer, because showing a hidden viewer is the point.
  // It does nothing when the window already has the asked visibility.
  if (!viewer || window->Visible() == open) return;
  if (open) {
    viewer->ClearLoaded();
    window->Show();
  } else {
    window->Hide();
  }
}

void MainPropertyViewer::TryClosePropertyViewer() {
  Integer documents = 0;
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    if (AppWindowRoles::AsDocumentWindow(WindowAt(i))) ++documents;
    YieldToBackground();
  }
  // The viewer is cleared whatever the count but closed only with fewer than two document windows:
  // with one it closes, with two it stays.
  EditPropertyNone();
  if (documents >= 2) return;
  const Ref<Window> viewer = PropertyViewer();
  if (!viewer || !viewer->Visible()) return;
  MainWindowList::ExpandAndShowWindow(viewer);
  viewer->Close();
}
