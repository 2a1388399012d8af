// What the find windows and the sort window need of a document window, beyond the controls
// they reach by name (the source field "sourceField", a SourceField, and the tree view
// "treeView", an DocumentTreeView): which view it shows and its own Find command. The
// document window derives from this as well as from Window and DocumentWindowRole; it also
// carries one XMLObjFindManager as its control "FindXMLObject" and answers its events.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/Types.h"

class FindTargetWindow {
 public:
  virtual ~FindTargetWindow() = default;
  // true while the document shows its tree view (ModeIsXML).
  virtual Boolean FindModeIsXML() const = 0;
  // The document's Find command (mFind): in the tree view it opens or brings forward its
  // Tree Find window; in the source view the text find window.
  virtual void FindCommand() = 0;
};

namespace FindTargets {
// The role of a window; nullptr when it has none or is nil.
FindTargetWindow* AsFindTarget(const Ref<Window>& window);
}  // namespace FindTargets
