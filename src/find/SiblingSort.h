// Sorting of sibling nodes in a document's tree view: the selected block of sibling rows
// among themselves, or the children of every selected row, by a text key computed once
// per node. The children are reordered in the document tree itself, the affected rows
// are listed again under one redraw lock, and the view raises Altered so that its window
// takes its after-change step (modified mark, undo snapshot, validation).
#pragma once

#include "platform/runtime/Types.h"
#include "widgets/DocumentTreeView.h"
#include "xml/MarkupNode.h"

namespace SiblingSort {

// The key kinds.
enum KeyKind : Integer {
  kContainedText = 1,   // the text, comment and CDATA content below an element; a node's own text
  kElementName = 2,     // the name of an ordinary element; other nodes have no key
  kXMLSource = 3,       // the element's markup; a node's own text
  kAttributeValues = 4  // the value of the last listed attribute the element has
};

// The message for a selection that is not one block of siblings.
extern const char* const kNotContiguous;
// The key of a node that has none: five 0xFF bytes, after every text key byte-wise.
String MissingKey();

// The key of one node, as SortChildren computes it; attribNames are the trimmed names
// of the attribute list (kind 4).
String KeyOf(const NodeRef& node, Integer keyKind, const Array<String>& attribNames, Boolean ignoreRoot);

// The names of the comma-separated attribute list, each trimmed of white space.
Array<String> AttributeNames(const String& attribs);

// Sorts the children first..last (0-based, inclusive) of element among themselves;
// nothing happens when last < first.
void SortChildren(const MarkupNodeRef& element, Integer first, Integer last, Integer keyKind,
                  const String& attribs, Boolean caseSensitive, Boolean backwards, Boolean ignoreWhite,
                  Boolean ignoreRoot);

// Sorts from the view's selection: with sortChildren the children of every selected
// element row, otherwise the selected block of sibling rows (a selection that is not one
// block is refused with a beep and kNotContiguous). The view raises Altered in every case.
void Sort(DocumentTreeView& view, Boolean sortChildren, Integer keyKind, const String& attribs,
          Boolean caseSensitive, Boolean backwards, Boolean ignoreWhite, Boolean ignoreRoot);

}  // namespace SiblingSort
