// What the application's window services need to know of windows and controls that other
// parts of the program define: whether a window shows a document (and its file), is the
// text find window, the tool bar or the clipboard viewer, and whether a control follows
// the font settings. A window or control takes a role by deriving from its interface as
// well as from Window or Control; the services test for it with a dynamic cast, so a
// window with no role is a plain window to them.
#pragma once

#include <functional>

#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"
#include "xml/MarkupNode.h"

// A window that shows a document.
class DocumentWindowRole {
 public:
  virtual ~DocumentWindowRole() = default;
  // The document's file; nil while the document is untitled.
  virtual Ref<FileRef> DocumentFile() const = 0;
  // Gives the tree view the window's own tree again, so that its rows are rebuilt under
  // the current view settings.
  virtual void ReshowTree() {}
  // Takes over the settings that follow the preferences window (the period of the
  // source validation).
  virtual void UpdateFonts() {}
  // True for an untitled window made while the program was starting, until its document
  // is changed or saved: the first document opened then takes its place.
  virtual Boolean FirstUntitled() const { return false; }
  // The program is about to quit: the window asks what its document needs (whether to
  // save changes) and answers false when the user cancels. A true answer means the close
  // that follows asks nothing more. Asked of every document window before any closes.
  virtual Boolean ReadyToQuit() { return true; }
  // The quit that asked ReadyToQuit did not happen: the next close asks again.
  virtual void QuitCancelled() {}
  // The document node of the tree the window holds (nameless; its children are the
  // document's top-level nodes); nil when it has none.
  virtual MarkupNodeRef DocumentRoot() const { return nullptr; }
  // Whether the document is shown in the tree view (false in the source view).
  virtual Boolean DocumentModeIsXML() const { return false; }
};

// The text find and replace window.
class FindReplaceWindowRole {
 public:
  virtual ~FindReplaceWindowRole() = default;
};

// The tool-bar window.
class ToolBarWindowRole {
 public:
  virtual ~ToolBarWindowRole() = default;
  // Flips whether the user has hidden the bar, and shows or hides it to match.
  virtual void ToggleVis() = 0;
  // Whether the bar floats as a palette rather than docking as a strip.
  virtual Boolean Detached() const = 0;
  virtual void SetDetached(Boolean detached) = 0;
  // Sets the tip of the new-comment button from the view settings.
  virtual void SetCommentTip() = 0;
  // Enables the tool buttons for the front visible document window, given that window.
  virtual void SetControlsEnabled(const Ref<Window>& documentWindow) = 0;
  // Sizes and places the bar once it has opened (window placement asks for it when it is
  // asked to place the bar itself).
  virtual void Setup() {}
  // Shows the bar unless the user has hidden it (the program came to the front).
  virtual void BarShow() {}
};

// The property viewer: one window for the whole program, editing what is selected in the
// front document window. relay is the document window's WindowRelay, through which the
// viewer sends its edits back.
class PropertyViewerRole {
 public:
  virtual ~PropertyViewerRole() = default;
  // Shows nothing and forgets the node and relay it held.
  virtual void ClearLoaded() = 0;
  virtual void LoadEle(const NodeRef& node, const Ref<Control>& relay) = 0;
  // Several nodes at once: as text items, or as elements.
  virtual void LoadTextArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) = 0;
  virtual void LoadXMLArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) = 0;
  // Moves the keyboard focus into its editing field.
  virtual void SetCustomFocus() {}
  // Focuses its attribute list and selects the first attribute.
  virtual void SelAttributes() {}
  // The node it edits; nil while it shows several or none.
  virtual NodeRef EditedPropertyOf() const = 0;
  // A document window has taken its place: until the viewer has a frame of its own (one
  // stored from an earlier run), it stands beside that window rather than behind it.
  virtual void PlaceBeside(const Ref<Window>& documentWindow) { (void)documentWindow; }
};

// The clipboard viewer.
class ClipboardViewerRole {
 public:
  virtual ~ClipboardViewerRole() = default;
  // Shows what the clipboard holds now.
  virtual void ShowClip() = 0;
};

// A control that follows the font and colour settings.
class FontFollowingControl {
 public:
  virtual ~FontFollowingControl() = default;
  virtual void UpdateFonts() = 0;
};

namespace AppWindowRoles {

// The role of a window, or nullptr when it has none (or the window is nil).
DocumentWindowRole* AsDocumentWindow(const Ref<Window>& window);
ToolBarWindowRole* AsToolBar(const Ref<Window>& window);
PropertyViewerRole* AsPropertyViewer(const Ref<Window>& window);
bool IsFindReplaceWindow(const Ref<Window>& window);

// The tool bar's accessor: answers the single tool-bar window, making it when it does not
// exist yet. The tool bar installs it; until then the accessor answers the tool-bar
// window in the window list, or nil.
using ToolBarAccessor = std::function<Ref<Window>()>;
// Answers the accessor it replaces (an empty one restores the stand-in).
ToolBarAccessor SetToolBarAccessor(ToolBarAccessor accessor);
Ref<Window> ToolBarWindow();

}  // namespace AppWindowRoles
