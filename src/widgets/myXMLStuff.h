// How the nodes of a document look as rows of the tree view, and a quick count of the
// open tags before a position of source text.
#pragma once

#include "platform/gui/Picture.h"
#include "platform/bytes/Tessel.h"
#include "xml/TreeVar.h"
#include "xml/XML_Element.h"

namespace myXMLStuff {

// The row text (still escaped as stored), the icon and whether the row is a leaf (has no
// disclosure triangle) of node; a nil node leaves the three as they came.
void GetRowTypeForXML(const TreeVarRef& node, String& text, Ref<Picture>& picture, Boolean& isLeaf);

// The element has a child that gets a row: an element, or a text that is not white space
// only and is not a comment hidden by the view setting.
Boolean HasVisibleChildren(const XML_ElementRef& element);

// The child gets a row of its own when its parent is listed.
Boolean IsVisibleChild(const TreeVarRef& child);

// How deeply elements are nested at byte position endPos (1-based) of source text, by a
// walk over the tags before it: start tags add one, end tags take one (never below 0);
// empty-element tags, comments, declarations, processing instructions and CDATA
// sections count nothing.
Integer GetInCount(const Tessel& text, Integer endPos);

}  // namespace myXMLStuff
