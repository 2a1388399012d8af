// How the nodes of a document look as rows of the tree view, and a quick count of the
// open tags before a position of source text.
#pragma once

#include "platform/gui/Picture.h"
#include "platform/bytes/Tessel.h"
#include "xml/Node.h"
#include "xml/MarkupNode.h"

namespace NodeRowLook {

// The row text (still escaped as stored), the icon and whether the row is a leaf (has no
// disclosure triangle) of node; a nil node leaves the three as they came.
void GetRowTypeForXML(const NodeRef& node, String& text, Ref<Picture>& picture, Boolean& isLeaf);

// The element has a child that gets a row: an element, or a text that is not white space
// only and is not a comment hidden by the view setting.
Boolean HasVisibleChildren(const MarkupNodeRef& element);

// The child gets a row of its own when its parent is listed.
Boolean IsVisibleChild(const NodeRef& child);

// How deeply elements are nested at byte position endPos (1-based) of source text, by a
// walk over the tags before it: start tags add one, end tags take one (never below 0);
// empty-element tags, comments, declarations, processing instructions and CDATA
// sections count nothing.
Integer GetInCount(const Tessel& text, Integer endPos);

}  // namespace NodeRowLook
