// HolderDocumentTarget: what a document window offers the holders for inserting an item:
// its view, its source selection, and insertion at its tree selection. The document
// window implements it; the holders find the front one in the window list.
#pragma once

#include <functional>

#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"

class HolderDocumentTarget {
 public:
  virtual ~HolderDocumentTarget() = default;
  // The source view is showing (else the tree view).
  virtual Boolean ModeIsSource() = 0;
  // The source field's selected text.
  virtual String SelText() = 0;
  // Replaces the selection with text, then selects part's characters counted from the
  // end of before; part "***" (any case) selects the whole of text.
  virtual void SetSelText(const String& text, const String& before, const String& part) = 0;
  // Inserts the node at the tree selection; a nameless document node stands for its
  // top-level nodes, inserted in order.
  virtual void InsertInXML(const NodeRef& node) = 0;
};

namespace HolderDocuments {
// The front-most document window, the first window in the window list that is a
// HolderDocumentTarget; nullptr when none, or when that window's input is held (it is being
// judged). Tests may install their own finder.
HolderDocumentTarget* FindDocumentWindow();
using Finder = std::function<HolderDocumentTarget*()>;
Finder SetFinder(Finder finder);
}  // namespace HolderDocuments
