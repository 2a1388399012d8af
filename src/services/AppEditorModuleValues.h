// AppEditorModule's small routines for numbers, dates, names, ranges and parsed
// fragments, used all over the program (messages, reports, settings, the tree view).
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Node.h"
#include "xml/MarkupNode.h"

namespace AppEditorModule {

// The decimal text of n, without padding or grouping.
String IntStr(Integer n);
// "Yes" or "No".
String YesOrNoBoolToString(Boolean value);
// 1 or 0.
Integer BoolToInt(Boolean value);

// Today in the user's short date form.
String DateString();
// Today in the long date form, a space and the time in the long time form.
String DateStringLong();
// "Name: '<name>'" CR "Path: <path>"; empty for nil.
String FileNameAndPath(const Ref<FileRef>& item);

// lower when value < lower, else upper when value > upper, else value (lower is tested
// first, so lower wins when the bounds are crossed).
Integer InNumericLimits(Integer lower, Integer value, Integer upper);
// lower <= value <= upper.
Boolean IsInLimits(Integer lower, Integer value, Integer upper);
// center - range <= value <= center + range.
Boolean InRangeOfCenter(Integer value, Integer center, Integer range);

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

// The bytes after the last "." of name, case kept; empty when there is none.
String GetSuffix(const Tessel& name);

// find occurs in text (ignoring ASCII letter case unless binary); an empty find matches
// only an empty text, and an empty text matches no other find.
Boolean FixedInStrOrBothNil(const String& text, const String& find, Boolean binary);

// The framework's Val: the number at the start of text (after spaces and TABs), read as
// a decimal number with optional sign, fraction and exponent, or as "&h", "&o" or "&b"
// followed by digits; 0 when none is there.
Double Val(const String& text);
// Val converted to Integer: the fraction is dropped and values beyond the Integer range
// give the nearest bound.
Integer ValInteger(const String& text);

}  // namespace AppEditorModule
