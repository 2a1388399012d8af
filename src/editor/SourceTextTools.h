// The source view's text tools, on plain UTF-8 text: Clean XML (re-indent a document or
// a fragment), the entity mappings of a selection and the counts the size labels show. The
// window applies them to its source field.
#pragma once

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/ParseObserver.h"

namespace SourceTextTools {

// Keeps one white-space byte on each side that had white space and drops the rest of the
// run; only white space gives the empty text; text with no white space at either end is
// answered as it is.
Tessel TrimWhiteSpaceExceptEnds(const Tessel& text);

// Clean XML: input trimmed, parsed as a fragment, its text nodes' white space trimmed
// (TrimWhiteSpaceExceptEnds) and rendered again with indentPerLevel (clamped to 0..6)
// indent bytes per level from depth on, lines ended by CR. All-white input cleans to the
// empty text. False (out untouched) when the input is not a well-formed fragment.
Boolean CleanXML(const String& input, Integer depth, Integer indentPerLevel, Integer indentByte, String& out,
                 const ParseObserverRef& callBack = nullptr);
// Its message for a fragment that does not parse.
String CleanErrorMessage(Boolean selection);

// The three entity mappings of a selection.
String MapToNumeric(const String& text);  // every character as "&#x..;"
String MapToEntity(const String& text);   // & < > as entity references
String MapToNative(const String& text);   // references back to their characters

// Characters (not bytes) in UTF-8 text.
Integer CharCount(const String& text);

// The size labels' counts: bytes, and lines (any line end; 0 for the empty text).
Integer ByteCount(const String& text);
Integer LineCount(const String& text);

// A go-to answer as the number it starts with; anything else reads 0.
Integer AnswerNumber(const String& answer);

}  // namespace SourceTextTools
