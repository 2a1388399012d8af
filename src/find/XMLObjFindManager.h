// Ties one document window to its own Tree Find window: opens it or brings it forward,
// shows and hides it with the document's view, closes it with the document, and gives it
// the node to search under, whether a search is possible now, and a way to show a found
// node in the document's tree. The document window carries one as its control
// "FindXMLObject" (a control without a widget, so the dispose protocol reaches it) and
// answers its four events. Once the owner has closed (or when the manager was never placed
// on a window) the events are not raised: the answers are nil and false, so a Tree Find
// window that outlives its document finds nothing.
#pragma once

#include <functional>

#include "services/DisposableObject.h"
#include "platform/gui/Control.h"
#include "widgets/DocumentTreeView.h"
#include "xml/MarkupNode.h"

class TreeFindWindow;

class XMLObjFindManager : public Control, public DisposableObject {
 public:
  XMLObjFindManager();
  ~XMLObjFindManager() override;
  // Closes the Tree Find window when one is open, then forgets it. Tolerates the
  // re-entry through the window's own close.
  void Dispose() override;
  // Opens a new Tree Find window bound to this manager, or brings the open one forward.
  virtual void OpenFind();
  // The node to search under; nil when the owner does not answer.
  virtual MarkupNodeRef Root();
  // Shows node in the owner's tree view: the path opened, the row selected alone and
  // scrolled to.
  virtual void ShowItem(const NodeRef& node);
  // Forgets the Tree Find window without closing it.
  virtual void FindClosed();
  // Whether a search is possible now (the tree view is live); false when not answered.
  virtual Boolean CanFind();
  // Shows or hides the Tree Find window, when there is one; creates none.
  virtual void SetFindVis(Boolean visible);

  // This document window's Tree Find window; nil while none is open.
  Ref<TreeFindWindow> TreeFind;

  // The owner is a window that has not closed.
  bool OwnerIsOpen() const;

  // The owner's answers.
  std::function<MarkupNodeRef()> EvGetRoot;
  std::function<Ref<DocumentTreeView>()> EvGetListBox;
  std::function<Ref<Window>()> EvGetWindow;
  std::function<Boolean()> EvCanFind;
};
