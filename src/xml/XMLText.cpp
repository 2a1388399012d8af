/*
 * Keeps a text node's content in Text, where character data, a CDATA section and a comment are
 * each one string, the last two with their markers included. The kind is not stored separately:
 * IsCData and IsExComment read it from the text, and GetText strips the markers. SetText and
 * SetEscapedText wrap new content in the markers the node already has. A nil Text reads as empty.
 */
#include "xml/XMLText.h"

#include "platform/bytes/FastString.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

namespace {
constexpr const char* kCDataOpen = "<![CDATA[";
constexpr const char* kCDataClose = "]]>";
constexpr const char* kCommentOpen = "<!--";
constexpr const char* kCommentClose = "-->";

Tessel Delimited(const char* open, const Tessel& content, const char* close) {
  FastString out;
  out.AppendData(open);
  out.AppendData(content);
  out.AppendData(close);
  return out.GetResult(content);
}
}  // namespace

Tessel XMLText::Stored() const { return Text.IsNil() ? Tessel::New() : Text; }

Tessel XMLText::GetText() const {
  const Tessel stored = Stored();
  // Mid takes a 1-based start and a count. The 9-byte CDATA opener ends at byte 9, and the two
  // markers take 12 bytes, so "<![CDATA[ab]]>" (14 bytes) gives Mid(10, 2) = "ab". A comment drops
  // 4 + 3 bytes the same way.
  if (IsCData()) return stored.Mid(10, stored.Length() - 12);
  if (IsExComment()) return stored.Mid(5, stored.Length() - 7);
  return stored;
}

void XMLText::SetTextAsCData(const Tessel& content) { Text = Delimited(kCDataOpen, content, kCDataClose); }

void XMLText::SetTextAsExComment(const Tessel& content) {
  Text = Delimited(kCommentOpen, content, kCommentClose);
}

Boolean XMLText::IsExComment() const { return XML_Commands::IsComment(Text); }

Boolean XMLText::IsCData() const {
  // Byte 2 of the CDATA opener is '!', so this cheap test turns away most text before the marker
  // comparisons. The closer must fill the last three bytes, from position length - 2.
  if (Text.IsNil() || Text.ByteValue(2) != '!') return false;
  const Integer length = Text.Length();
  return Text.MidEquals(1, kToEnd, kCDataOpen) && length >= 3 &&
         Text.MidEquals(length - 2, kToEnd, kCDataClose);
}

// The kind is read from the current Text before it is replaced, so new content keeps the node's
// existing CDATA or comment markers.
void XMLText::SetText(const Tessel& content) {
  if (IsCData())
    SetTextAsCData(content);
  else if (IsExComment())
    SetTextAsExComment(content);
  else
    Text = content;
}

void XMLText::Copy(const XMLTextRef& source) { Text = source->Text; }

void XMLText::Constructor() {}

void XMLText::Constructor(const Tessel& text, const Ref<XML_Element>& parent) {
  Text = text;
  Parent = parent;
}

Boolean XMLText::IsWhiteSpace() const { return Text.IsNil() || Text.OutWhite(1, kToEnd) == 0; }

void XMLText::SetEscapedText(const Tessel& userText) {
  if (IsCData())
    SetTextAsCData(XML_Commands::EscapeCDataString(userText));
  else if (IsExComment())
    SetTextAsExComment(XML_Commands::EscapeExCommentString(userText));
  else
    Text = XML_Commands::EscapeXMLString(userText);
}

Tessel XMLText::GetEscapedText() const {
  if (IsCData()) return XML_Commands::UnEscapeCDataString(GetText());
  if (IsExComment()) return XML_Commands::UnEscapeExCommentString(GetText());
  return XML_Commands::UnEscapeXMLString(Stored());
}

Boolean XMLText::IsPlainText() const { return Text.IsNil() || Text.ByteValue(1) != '<'; }

Boolean XMLText::IsDTDIgnorable() const { return IsWhiteSpace() || IsExComment(); }
