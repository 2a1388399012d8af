/*
 * Implements the source view's text tools on UTF-8 strings. Clean XML trims the input and parses
 * it through XmlText. It then trims the white space inside each text node, keeping one byte at
 * each end, renders the tree again and disposes of it on every path after the parse. The counts
 * walk the bytes directly: characters skip UTF-8 continuation bytes, and lines count CR, LF and
 * CRLF as one line end each.
 */
#include "editor/SourceTextTools.h"

#include <algorithm>
#include <cstdlib>

#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/FastString.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace SourceTextTools {

namespace {

// A UTF-8 continuation byte has the bit pattern 10xxxxxx; every other byte starts a character.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Tessel TrimWhiteSpaceExceptEnds(const Tessel& text) {
  const String s = text.ToString();
  const size_t n = s.size();
  size_t first = 0;
  while (first < n && IsXMLWhite(s[first])) ++first;
  if (first == n) return Tessel(String());
  // The backward scan can't run past the start, because a non-white byte exists at first.
  size_t last = n - 1;
  while (IsXMLWhite(s[last])) --last;
  if (first == 0 && last == n - 1) return text;
  // Each end steps back one byte so a single white-space byte survives; for "  ab   " (n=7),
  // first=2 and last=3 widen to 1..4, answering " ab ".
  if (first > 0) --first;
  if (last < n - 1) ++last;
  return Tessel(s.substr(first, last + 1 - first));
}

Boolean CleanXML(const String& input, Integer depth, Integer indentPerLevel, Integer indentByte, String& out,
                 const ParseObserverRef& callBack) {
  const Tessel trimmed = XmlText::XMLTrimWhiteSpace(Tessel(input));
  if (trimmed.Length() == 0) {
    out.clear();
    return true;
  }
  MarkupNodeRef doc;
  VerdictRef err;
  // A parse that reports failure, leaves an error or gives no document counts as not well-formed;
  // a partial document is disposed of first.
  if (!XmlText::ParseXMLSource(trimmed, doc, err, nullptr, callBack) || err || !doc) {
    if (doc) doc->Dispose();
    return false;
  }
  const NodeRef list = doc->ListAllProgenyFlat();
  // Only text nodes are changed; the flat list is released once the trimming is done.
  for (Integer i = list->UboundChild(); i >= 0; --i) {
    const NodeRef& node = list->Children()[i];
    if (DownCast<TextNode>(node.Get())) node->Text = TrimWhiteSpaceExceptEnds(node->Text);
  }
  list->UnReference();
  FastString buffer;
  // Indent is clamped to 0..6 per level and depth to at least 0; CR is the line end given to
  // Render.
  const Boolean rendered = doc->Render(std::clamp<Integer>(indentPerLevel, 0, 6), std::max<Integer>(depth, 0),
                                       indentByte, Tessel(String("\r")), false, 0, nullptr, callBack, buffer);
  doc->Dispose();
  if (!rendered) return false;
  // out is written only after a successful render, so it stays untouched on every failure.
  out = buffer.ToTessel().ToString();
  return true;
}

String CleanErrorMessage(Boolean selection) {
  return selection ? "This selected text is not a well-formed fragment and so can't be cleaned."
                   : "The document is not a well-formed fragment and so can't be cleaned.";
}

String MapToNumeric(const String& text) { return XmlText::EscapeToNumeric(Tessel(text)).ToString(); }
String MapToEntity(const String& text) { return XmlText::EscapeXMLString(Tessel(text)).ToString(); }
String MapToNative(const String& text) { return XmlText::UnEscapeXMLString(Tessel(text)).ToString(); }

Integer CharCount(const String& text) {
  Integer count = 0;
  for (unsigned char c : text)
    if (!IsContinuation(c)) ++count;
  return count;
}

Integer ByteCount(const String& text) { return static_cast<Integer>(text.size()); }

Integer LineCount(const String& text) {
  if (text.empty()) return 0;
  Integer lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR counts alone only when no LF follows, so "a\r\nb" counts 2 lines; a trailing end adds a
    // line, so "a\n" also counts 2.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

Integer AnswerNumber(const String& answer) {
  const char* s = answer.c_str();
  char* end = nullptr;
  const double value = std::strtod(s, &end);
  // No number parsed, or NaN (the only value unequal to itself), reads 0.
  if (end == s || !(value == value)) return 0;
  // Clamping to ±2,000,000,000 keeps the cast in range; the cast truncates toward zero, so "12.9x"
  // gives 12.
  if (value > 2e9) return 2000000000;
  if (value < -2e9) return -2000000000;
  return static_cast<Integer>(value);
}

}  // namespace SourceTextTools
