/*
 * Reads and writes a text node's stored source form, in which the delimiters themselves mark CDATA
 * or a comment. The content getters strip the delimiters and the setters add them back, so each
 * setter keeps whatever kind the current bytes show. Escaping and unescaping go to XmlText, chosen
 * per kind.
 */
#include "xml/TextNode.h"

#include "platform/bytes/FastString.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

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

Tessel TextNode::Stored() const { return Text.IsNil() ? Tessel::New() : Text; }

Tessel TextNode::GetText() const {
  const Tessel stored = Stored();
  // Positions count from 1. "<![CDATA[" fills bytes 1 to 9, so the content starts at 10, and the 9
  // + 3 delimiter bytes give length minus 12: for "<![CDATA[ab]]>" (14 bytes) that is Mid(10, 2) =
  // "ab". The comment case works the same way with 4 + 3 delimiter bytes.
  if (IsCData()) return stored.Mid(10, stored.Length() - 12);
  if (IsExComment()) return stored.Mid(5, stored.Length() - 7);
  return stored;
}

void TextNode::SetTextAsCData(const Tessel& content) { Text = Delimited(kCDataOpen, content, kCDataClose); }

void TextNode::SetTextAsExComment(const Tessel& content) {
  Text = Delimited(kCommentOpen, content, kCommentClose);
}

Boolean TextNode::IsExComment() const { return XmlText::IsComment(Text); }

Boolean TextNode::IsCData() const {
  // A '!' at byte 2 is a cheap first filter that CDATA and comments share; a nil text is never
  // CDATA.
  if (Text.IsNil() || Text.ByteValue(2) != '!') return false;
  const Integer length = Text.Length();
  return Text.MidEquals(1, kToEnd, kCDataOpen) && length >= 3 &&
         Text.MidEquals(length - 2, kToEnd, kCDataClose);
}

// The kind is read from the current text before it is replaced, so a node that was never set, or
// that holds plain text, stores the content exactly as given.
void TextNode::SetText(const Tessel& content) {
  if (IsCData())
    SetTextAsCData(content);
  else if (IsExComment())
    SetTextAsExComment(content);
  else
    Text = content;
}

void TextNode::Copy(const TextNodeRef& source) { Text = source->Text; }

void TextNode::Constructor() {}

void TextNode::Constructor(const Tessel& text, const Ref<MarkupNode>& parent) {
  Text = text;
  Parent = parent;
}

Boolean TextNode::IsWhiteSpace() const { return Text.IsNil() || Text.OutWhite(1, kToEnd) == 0; }

void TextNode::SetEscapedText(const Tessel& userText) {
  if (IsCData())
    SetTextAsCData(XmlText::EscapeCDataString(userText));
  else if (IsExComment())
    SetTextAsExComment(XmlText::EscapeExCommentString(userText));
  else
    Text = XmlText::EscapeXMLString(userText);
}

Tessel TextNode::GetEscapedText() const {
  if (IsCData()) return XmlText::UnEscapeCDataString(GetText());
  if (IsExComment()) return XmlText::UnEscapeExCommentString(GetText());
  return XmlText::UnEscapeXMLString(Stored());
}

Boolean TextNode::IsPlainText() const { return Text.IsNil() || Text.ByteValue(1) != '<'; }

Boolean TextNode::IsDTDIgnorable() const { return IsWhiteSpace() || IsExComment(); }
