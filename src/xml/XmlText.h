// XmlText: the XML layer's module of free routines on markup strings and nodes:
// name and value checks, escaping and unescaping (through the tables of
// XML_Constants::TheXmlTables), trims, words, lists, enumerations, messages, previews,
// node factories and child text.
#pragma once

#include <exception>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"
#include "xml/Node.h"
#include "xml/ParseObserver.h"
#include "xml/OffsetTable.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace XmlText {

// ---- Checks ----
// Present and free of "<", ">", "?", space, "!", quotes, CR, LF, byte 3 and TAB.
Boolean TextOKForElementName(const Tessel& text);
// Present and free of "<", "'", space, "=", double quote, CR, LF, byte 3 and TAB.
Boolean TextOKForAttribName(const Tessel& text);
// No "<", and not both kinds of quote. The text must exist.
Boolean TextOKForAttribValue(const Tessel& text);
// Present, and a name token of XML 1.0 (NameChars only, non-ASCII ones included).
Boolean XMLNameTokenIsValid(const Tessel& text);
// The stored form of a comment: "<!--" ... "-->" (the delimiters may overlap).
Boolean IsComment(const Tessel& text);

// ---- Escaping (a missing text is reported through Assert and answers an empty value) ----
Tessel EscapeXMLString(const Tessel& text);
Tessel UnEscapeXMLString(const Tessel& text);
// Escapes only when needed: a value without "<", "&", ">" that holds at most one kind of
// quote is answered itself.
Tessel EscapeXMLAttrib(const Tessel& value);
Tessel UnEscapeXMLAttrib(const Tessel& text);
Tessel EscapeCDataString(const Tessel& text);
Tessel UnEscapeCDataString(const Tessel& text);
Tessel EscapeExCommentString(const Tessel& text);
Tessel UnEscapeExCommentString(const Tessel& text);
Tessel EscapeWhiteSpace(const Tessel& text);
Tessel UnEscapeWhiteSpace(const Tessel& text);
// Every backslash-n pair becomes CR.
Tessel XMLUnEscapeNL(const Tessel& text);
// Every character as "&#x" + hexadecimal code point + ";".
Tessel EscapeToNumeric(const Tessel& text);
// A set of the string's characters (whole UTF-8 characters, no ranges).
Ref<ByteSet> XMLStringToCharSet(const String& chars);

// ---- Trims and white space ----
Tessel XMLTrimQuotes(const Tessel& text);
Tessel XMLTrimWhiteSpace(const Tessel& text);
Tessel XMLTrimBrackets(const Tessel& text);
Tessel XMLMultiWhiteSpaceToSingle(const Tessel& text);
Tessel XMLReplaceLines(const Tessel& text);

// ---- Words and lists ----
// The next word, quoted string or bracketed group at or after start; end is set past it
// (0: nothing left; 1: an unclosed quote or bracket).
Tessel XMLGetWord(const Tessel& text, Integer start, Integer& end);
// The same word's first position in v (0: nothing left), end set as XMLGetWord sets it.
Integer XMLWordStart(std::string_view v, Integer start, Integer& end);
// The same word as a view into v (empty when nothing is left or it is unclosed).
std::string_view XMLWordView(std::string_view v, Integer start, Integer& end);
// XMLTrimQuotes(XMLGetWord(text, start, end)), without a string for the untrimmed word.
Tessel XMLGetWordTrimQuotes(const Tessel& text, Integer start, Integer& end);
void XMLStringToArray(const Tessel& text, const Ref<ByteSet>& separators, Array<Tessel>& items);
void XMLStringToArrayWhite(const Tessel& text, Array<Tessel>& items);
// The members of an enumeration such as "(a | b | c)".
void XMLEnumToStringArray(const Tessel& text, Array<Tessel>& items);
Tessel XMLArrayStringToString(const Array<Tessel>& items, const Tessel& separator);
Tessel NamedListToEnum(const Array<Tessel>& items);
// Binary search in an array sorted either way; index is the match or the insertion point.
// flag has no effect: comparisons are byte-exact.
Boolean XMLBinArrayStr(const Array<Tessel>& items, const Tessel& key, Boolean flag, Integer& index);
Integer XMLInArray(const Array<Tessel>& items, Integer start, const Tessel& key, Boolean lexical);

// ---- Quoting ----
Tessel XMLSurroundChars(const Tessel& text, Integer open, Integer close);
Tessel XMLQuoteString(const Tessel& text);
Tessel XMLBracketString(const Tessel& text);

// ---- Messages ----
// Each "&*;" of the template replaced by the next argument.
Tessel XMLMsg(const Tessel& templateText, const Array<Tessel>& arguments);
Tessel XMLMsg(const String& templateText);
Tessel XMLMsg(const String& templateText, const Tessel& argument);
Tessel XMLMsg(const String& templateText, const Tessel& a, const Tessel& b, const Tessel& c);
// A beep and a message box: the exception's kind text, a space and the context.
void XMLMsgException(const std::exception& exception, const String& context);

// ---- Previews and small routines ----
// At most n bytes from the start, never ending inside a character.
String XMLLeftU8(const String& text, Integer n);
// Text longer than n bytes cut to at most n bytes, ending in "...".
Tessel CutTextOffAt(const Tessel& text, Integer n);
Integer ZeroIsEnd(Integer value, Integer end);

// ---- Node factories and child text ----
MarkupNodeRef NewMarkupNode(const Tessel& name, Boolean isEmpty);
MarkupNodeRef NewMarkupNode(const Tessel& name);
TextNodeRef NewTextNode(const Tessel& text);
TextNodeRef NewXMLExComment(const Tessel& content);
TextNodeRef NewXMLCData(const Tessel& content);
// A detached deep copy of an element or text node; nil for anything else.
NodeRef CopyXML(const NodeRef& node);
// Dispose when the object is a node or Disposable; anything else is left alone.
void XMLDispose(const Ref<RefObject>& object);
void XMLDispose(const NodeRef& node);
// The unescaped text of the last child element of that name; empty when there is none.
Tessel ChildTextGet(const MarkupNodeRef& element, const Tessel& name);
// Makes text the only content of the named child element, creating it when absent.
void ChildTextSet(const MarkupNodeRef& element, const Tessel& name, const Tessel& text);

// ---- Reading and writing (defined in MarkupNodeParse.cpp / MarkupNodeRender.cpp) ----
Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc, VerdictRef& err,
                       const OffsetTableRef& positions, const ParseObserverRef& callBack);
Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc, VerdictRef& err);
Boolean ParseXMLSource(const Tessel& source, MarkupNodeRef& doc);
// A one-line preview of any node, at most 72 bytes.
Tessel ElementPreview(const NodeRef& node);
// ---- End of reading and writing ----

}  // namespace XmlText
