// XmlText: name and value checks, escaping and unescaping.
#include "xml/XmlText.h"

#include "platform/bytes/FastString.h"
#include "xml/Diagnostics.h"
#include "xml/XMLCharClass.h"
#include "xml/XML_Constants.h"

namespace XmlText {

namespace {

using Table = Ref<MultiReplace> XmlTables::*;
using CharSet = Ref<ByteSet> XmlTables::*;

// The tables; a call before start-up has made them raises NilObjectException.
XmlTables& Globals() { return *XML_Constants::TheXmlTables; }

// Reads the chosen member of the global tables through the member pointer, so each check names its
// set as &XmlTables::member.
const Ref<ByteSet>& SetOf(CharSet set) { return Globals().*set; }

// Reports a missing text or table through Assert. A missing text answers an empty value
// and a missing table raises NilObjectException: neither is handed to the replacer.
Tessel Replace(const Tessel& text, Table table, const char* message) {
  Diagnostics::Assert(!text.IsNil() && (Globals().*table), message);
  if (text.IsNil()) return Tessel::New();
  const Ref<MultiReplace>& replacer = Globals().*table;
  return replacer->ReplaceAll(text);
}

// InCharSet answers the first position (from 1) holding a byte of the set, or 0 when there is
// none.
Boolean HasNoneOf(const Tessel& text, CharSet set) { return text.InCharSet(1, kToEnd, SetOf(set)) == 0; }

// True only when the text holds at least one single quote and at least one double quote.
Boolean HasBothQuotes(const Tessel& text) {
  return text.InByte(1, kToEnd, '\'') > 0 && text.InByte(1, kToEnd, '"') > 0;
}

}  // namespace

Boolean TextOKForElementName(const Tessel& text) {
  return Exists(text) && HasNoneOf(text, &XmlTables::uXMLToEscapeTagName);
}

Boolean TextOKForAttribName(const Tessel& text) {
  return Exists(text) && HasNoneOf(text, &XmlTables::uXMLToEscapeAttribName);
}

Boolean TextOKForAttribValue(const Tessel& text) {
  return text.InByte(1, kToEnd, '<') == 0 && !HasBothQuotes(text);
}

Boolean XMLNameTokenIsValid(const Tessel& text) {
  return Exists(text) && XMLCharClass::IsNmtoken(text.View());
}

Boolean IsComment(const Tessel& text) {
  if (text.IsNil() || text.ByteValue(2) != '!') return false;
  const Integer length = text.Length();
  // The end test starts at length - 2, the first of the last three bytes: for "<!-- x -->" (10
  // bytes) that is byte 8. The byte-2 test before it rejects most texts without a string compare.
  return length >= 3 && text.MidEquals(1, kToEnd, "<!--") && text.MidEquals(length - 2, kToEnd, "-->");
}

Tessel EscapeXMLString(const Tessel& text) { return Replace(text, &XmlTables::EString, "EscapeXMLString"); }

Tessel UnEscapeXMLString(const Tessel& text) {
  // Two separate Asserts, so the message tells a nil text from a missing table.
  Diagnostics::Assert(!text.IsNil(), "UnEscapeXMLString1");
  Diagnostics::Assert(!Globals().DString.IsNil(), "UnEscapeXMLString2");
  if (text.IsNil()) return Tessel::New();
  return Globals().DString->ReplaceAll(text);
}

Tessel EscapeXMLAttrib(const Tessel& value) {
  Diagnostics::Assert(!value.IsNil() && Globals().EAttrib, "EscapeXMLAttrib");
  if (value.IsNil()) return Tessel::New();
  // Fast path: the value itself is answered, so a value holding only single quotes keeps them as
  // they are, although EAttrib would write each as &#39;.
  if (HasNoneOf(value, &XmlTables::uXMLToEscapeString) && !HasBothQuotes(value)) return value;
  return Globals().EAttrib->ReplaceAll(value);
}

Tessel UnEscapeXMLAttrib(const Tessel& text) {
  return Replace(text, &XmlTables::DAttrib, "UnEscapeXMLAttrib");
}

Tessel EscapeCDataString(const Tessel& text) {
  return Replace(text, &XmlTables::ECData, "EscapeCDataString");
}

Tessel UnEscapeCDataString(const Tessel& text) {
  return Replace(text, &XmlTables::DCData, "UnEscapeCDataString");
}

Tessel EscapeExCommentString(const Tessel& text) {
  return Replace(text, &XmlTables::EExComment, "EscapeExCommentString");
}

Tessel UnEscapeExCommentString(const Tessel& text) {
  return Replace(text, &XmlTables::DExComment, "UnEscapeExCommentString");
}

Tessel EscapeWhiteSpace(const Tessel& text) {
  return Replace(text, &XmlTables::EWhiteSpace, "EscapeWhiteSpace");
}

Tessel UnEscapeWhiteSpace(const Tessel& text) {
  return Replace(text, &XmlTables::DWhiteSpace, "UnEscapeWhiteSpace");
}

// The two-byte sequence backslash, n becomes a single CR byte, not LF.
Tessel XMLUnEscapeNL(const Tessel& text) { return text.ReplaceAll("\\n", "\r"); }

Tessel EscapeToNumeric(const Tessel& text) {
  if (IsEmpty(text)) return Tessel::New();
  const Integer length = text.Length();
  FastString out(2 * (length + 1));
  for (Integer pos = 1; pos <= length;) {
    // For a valid character UTF8Value gives its code point and UTF8CharLength its byte count, so a
    // two-byte character yields one reference and moves pos on by 2.
    Integer codePoint = text.UTF8Value(pos);
    Integer step = text.UTF8CharLength(pos);
    if (codePoint < 0) {  // a byte that starts no character stands for itself
      codePoint = text.ByteValue(pos);
      step = 1;
    }
    out.AppendData("&#x");
    out.AppendHex(codePoint, 2);
    out.AppendByte(';');
    pos += step;
  }
  return out.GetResult(text);
}

Ref<ByteSet> XMLStringToCharSet(const String& chars) { return New<ByteSet>(chars, false); }

}  // namespace XmlText
