// The source view's indent unit, byte ranges of its text as character ranges, and the
// unwrapping of a parsed fragment.
#pragma once

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/MarkupNode.h"
#include "xml/Node.h"

namespace SourceText {

// SourceViewIndent spaces (empty when it is 0 or less).
String MakeSpacesAsTab();
// The byte rendered source is indented with: TAB when SourceIndentIsTab, else space.
Integer XIndentC();

// Turns a byte range of UTF-8 text into the character range, in place. The length is
// counted from the old byte start, so it is worked out before start changes.
void ByteToU8Pos(const Tessel& text, Integer& start, Integer& length);

// Unwraps a parsed fragment: a named node is answered itself; a document node with one
// child hands that child over, detached; with no child nil; with more, itself.
NodeRef RaiseXML(const MarkupNodeRef& x);

}  // namespace SourceText
