/*
 * Finds or makes the property viewer window and passes the document windows' requests to its
 * PropertyViewerRole. OpenViewer answers that role only while the viewer is visible, so every Edit
 * routine except EditPropertySetIsOpen does nothing while the viewer is hidden. Asking whether the
 * viewer is open can itself make the window, hidden, when none exists.
 */
#include "services/ViewerLink.h"

#include "services/AppWindowsHost.h"
#include "services/AppWindowList.h"
#include "platform/gui/WindowList.h"
#include "xml/TextNode.h"

namespace {

PropertyViewerRole* OpenViewer() {
  if (!ViewerLink::PropertyViewerOpen()) return nullptr;
  return AppWindowRoles::AsPropertyViewer(ViewerLink::PropertyViewer());
}

}  // namespace

Ref<Window> ViewerLink::PropertyViewer() {
  // A listed window with the viewer role is answered first; a new one is made only when none is
  // found.
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<Window> w = WindowAt(i); AppWindowRoles::AsPropertyViewer(w)) return w;
  Ref<Window> viewer = CurrentAppWindowsHost().MakeWindow("WinPropertyViewer");
  // A made window without the viewer role is not answered, so callers see either a real viewer or
  // nil.
  if (viewer && !AppWindowRoles::AsPropertyViewer(viewer)) return nullptr;
  return viewer;
}

Boolean ViewerLink::PropertyViewerOpen() {
  const Ref<Window> viewer = PropertyViewer();
  return viewer && !viewer->IsClosed() && viewer->Visible();
}

void ViewerLink::EditPropertyFor(const NodeRef& node, const Ref<Control>& relay) {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer) return;
  if (node)
    viewer->LoadEle(node, relay);
  else
    viewer->ClearLoaded();
}

void ViewerLink::EditPropertyMulti(const Array<NodeRef>& nodes, const Ref<Control>& relay) {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer || nodes.Count() == 0) return;
  // The first node alone decides: when it is a text node, all the nodes load as text items.
  if (DownCast<TextNode>(nodes[0].Get()))
    viewer->LoadTextArray(nodes, relay);
  else
    viewer->LoadXMLArray(nodes, relay);
}

void ViewerLink::EditPropertyNone() {
  if (PropertyViewerRole* viewer = OpenViewer()) viewer->ClearLoaded();
}

void ViewerLink::EditPropertySetFocus() {
  PropertyViewerRole* viewer = OpenViewer();
  if (!viewer) return;
  // The window is shown and brought forward first, so the focus lands in a window that is in
  // front.
  AppWindowList::ExpandAndShowWindow(PropertyViewer());
  viewer->SetCustomFocus();
}

void ViewerLink::EditPropertySelAttributes() {
  if (PropertyViewerRole* viewer = OpenViewer()) viewer->SelAttributes();
}

NodeRef ViewerLink::EditedPropertyOf() {
  PropertyViewerRole* viewer = OpenViewer();
  return viewer ? viewer->EditedPropertyOf() : nullptr;
}

void ViewerLink::EditPropertySetIsOpen(Boolean open) {
  const Ref<Window> window = PropertyViewer();
  // The role is taken from the window itself, not through OpenViewer, because opening must work
  // while the viewer is hidden.
  PropertyViewerRole* viewer = AppWindowRoles::AsPropertyViewer(window);
  if (!viewer || window->Visible() == open) return;
  if (open) {
    viewer->ClearLoaded();
    window->Show();
  } else {
    window->Hide();
  }
}

void ViewerLink::TryClosePropertyViewer() {
  Integer documents = 0;
  for (Integer i = WindowCount() - 1; i >= 0; --i)
    if (AppWindowRoles::AsDocumentWindow(WindowAt(i))) ++documents;
  EditPropertyNone();
  if (documents >= 2) return;
  const Ref<Window> viewer = PropertyViewer();
  if (!viewer || !viewer->Visible()) return;
  AppWindowList::ExpandAndShowWindow(viewer);
  viewer->Close();
}
