// The application object's bridge to the property viewer, the one window that edits what
// is selected in the front document window. Document windows never reach the viewer
// themselves: they pass the selected node or nodes and their relay (the WindowRelay
// through which the viewer answers) through these routines, which do nothing while the
// viewer is not visible. All members are static; the application object derives from
// ViewerLink. Main thread only.
#pragma once

#include "services/AppWindowRoles.h"
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"

struct ViewerLink {
  // The viewer window, made (hidden) when it does not exist yet; nil while the program has
  // no property viewer.
  static Ref<Window> PropertyViewer();
  // Whether the viewer is visible.
  static Boolean PropertyViewerOpen();
  // A nil node empties the viewer; any other node is loaded with the relay.
  static void EditPropertyFor(const NodeRef& node, const Ref<Control>& relay);
  // The nodes together: as text items when the first is text, else as elements.
  static void EditPropertyMulti(const Array<NodeRef>& nodes, const Ref<Control>& relay);
  static void EditPropertyNone();
  // Brings the viewer to the front and puts the focus in its editing field.
  static void EditPropertySetFocus();
  static void EditPropertySelAttributes();
  // The node the open viewer edits; nil when it is hidden or shows several.
  static NodeRef EditedPropertyOf();
  // Shows the viewer (emptied first) or hides it; nothing when it already is so.
  static void EditPropertySetIsOpen(Boolean open);
  // A document window is about to close: the viewer lets go of its node, and when that
  // was the last document window it is asked to close (outside a quit it hides itself).
  static void TryClosePropertyViewer();
};
