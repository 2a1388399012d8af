// XmlText: trims, words, lists, enumerations, quoting, messages and previews.
#include <algorithm>
#include <string_view>

#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/FastString.h"
#include "xml/BusyCursorOff.h"
#include "xml/ByteRoutines.h"
#include "xml/Dtd.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"

namespace XmlText {

namespace {

// Positions count from 1, so the last byte is at Length().
Integer LastByte(const Tessel& text) { return text.ByteValue(text.Length()); }


// A text built from UTF-8 platform bytes.
Tessel UTF8Text(const String& text) {
  Tessel t(text);
  t.SetUTF(8);
  return t;
}

}  // namespace

Tessel XMLTrimQuotes(const Tessel& text) {
  if (IsEmpty(text)) return Tessel::New();
  const Integer first = text.ByteValue(1);
  // Drops a matching outer pair: "'abc'" (5 bytes) gives Range(2, 5), bytes 2 to 4, "abc";
  // mismatched quotes are answered unchanged.
  if ((first == '"' || first == '\'') && LastByte(text) == first) return text.Range(2, text.Length());
  return text;
}

Tessel XMLTrimWhiteSpace(const Tessel& text) {
  if (IsEmpty(text)) return Tessel::New();
  const std::string_view v = text.View();
  std::size_t first = 0, end = v.size();
  while (first < end && IsXMLWhite(v[first])) ++first;
  // All white: answered empty. Otherwise a non-white byte exists, so the backward scan below stops
  // without a lower bound.
  if (first == end) return Tessel::New();
  while (IsXMLWhite(v[end - 1])) --end;
  if (first == 0 && end == v.size()) return text;
  // 0-based [first, end) becomes 1-based Range(first + 1, end + 1): for "  ab " first is 2 and end
  // is 4, giving bytes 3 and 4, "ab".
  return text.Range(static_cast<Integer>(first) + 1, static_cast<Integer>(end) + 1);
}

Tessel XMLTrimBrackets(const Tessel& text) {
  Tessel trimmed = XMLTrimWhiteSpace(text);
  if (Exists(trimmed) && trimmed.ByteValue(1) == '(' && LastByte(trimmed) == ')')
    return trimmed.Mid(2, trimmed.Length() - 2);
  return trimmed;
}

Tessel XMLMultiWhiteSpaceToSingle(const Tessel& text) {
  // InWhite answers the first white byte from a position and OutWhite the first non-white one, 0
  // for none. Each white run becomes one space: "a \t b" gives "a b".
  Integer run = text.InWhite(1, kToEnd);
  if (run == 0) return text;
  const Integer length = text.Length();
  FastString out(length);
  Integer pos = 1;
  while (run != 0) {
    out.AppendSection(text, pos, run - pos);
    out.AppendByte(' ');
    pos = text.OutWhite(run, kToEnd);
    // The text ends in white space: that run has already become one trailing space and nothing is
    // left to copy.
    if (pos == 0) {
      pos = length + 1;
      break;
    }
    run = text.InWhite(pos, kToEnd);
  }
  if (pos <= length) out.AppendSection(text, pos, kToEnd);
  return out.GetResult(text);
}

Tessel XMLReplaceLines(const Tessel& text) {
  // CR and LF become spaces before runs are collapsed, so "a\r\nb" gives "a b".
  return XMLMultiWhiteSpaceToSingle(text.ReplaceAll('\r', ' ').ReplaceAll('\n', ' '));
}

Integer XMLWordStart(std::string_view v, Integer start, Integer& end) {
  // Read over the bytes, from 0; the answers count from 1.
  std::size_t k = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  while (k < v.size() && IsXMLWhite(v[k])) ++k;
  // Only white space from start on: end is 0 and the answer is 0.
  if (k >= v.size()) {
    end = 0;
    return 0;
  }
  const char b = v[k];
  // The position after the first close from `from` (0-based) on; 1 when there is none.
  const auto after = [&](std::size_t from, char close) {
    // at + 1 is the close's 1-based position, so at + 2 is the byte after it; the answer 1 never
    // lies past a word's start, which is how callers see an unclosed word.
    const std::size_t at = from < v.size() ? v.find(close, from) : std::string_view::npos;
    return at == std::string_view::npos ? 1 : static_cast<Integer>(at) + 2;
  };
  if (b == '"' || b == '\'') {
    // The matching quote is searched for after the opening one, so the opener cannot close itself.
    end = after(k + 1, b);
  } else if (b == '(') {
    // Brackets do not nest: in "(a (b) c)" the first ")" is at index 5, so end is 7 and the word
    // is "(a (b)".
    end = after(k, ')');
  } else if (b == '[') {
    end = after(k, ']');
  } else {
    std::size_t w = k;
    while (w < v.size() && !IsXMLWhite(v[w])) ++w;
    // A plain word runs to the next white byte: in "ab cd" from 1, w stops at index 2, so end is
    // 3.
    end = static_cast<Integer>(w) + 1;
  }
  return static_cast<Integer>(k) + 1;
}

std::string_view XMLWordView(std::string_view v, Integer start, Integer& end) {
  const Integer s = XMLWordStart(v, start, end);
  // end <= s means an unclosed quote or bracket, where end was set to 1.
  if (s == 0 || end <= s) return std::string_view();
  return v.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(end - s));
}

Tessel XMLGetWord(const Tessel& text, Integer start, Integer& end) {
  const Integer s = XMLWordStart(text.View(), start, end);
  if (s == 0) return Tessel::New();
  return text.Range(s, end);
}

Tessel XMLGetWordTrimQuotes(const Tessel& text, Integer start, Integer& end) {
  const std::string_view v = text.View();
  const Integer s = XMLWordStart(v, start, end);
  if (s == 0 || end <= s) return Tessel::New();
  // The word is bytes s .. end - 1; in its own quotes, those are left out.
  const char first = v[static_cast<std::size_t>(s - 1)];
  // v[end - 2] is the word's last byte: "'ab' x" gives s 1 and end 5, so Range(2, 4), "ab".
  if ((first == '"' || first == '\'') && v[static_cast<std::size_t>(end - 2)] == first)
    return text.Range(s + 1, end - 1);
  return text.Range(s, end);
}

void XMLStringToArray(const Tessel& text, const Ref<ByteSet>& separators, Array<Tessel>& items) {
  items.Clear();
  const Integer length = text.Length();
  Integer pos = 1;
  for (;;) {
    // Each item is a maximal run of non-separator bytes, so repeated separators yield no empty
    // items; a last item reaching the end gets e = length + 1.
    const Integer s = text.OutCharSet(pos, kToEnd, separators);
    if (s == 0) return;
    Integer e = text.InCharSet(s + 1, kToEnd, separators);
    if (e == 0) e = length + 1;
    items.Append(text.Mid(s, e - s));
    pos = e;
  }
}

void XMLStringToArrayWhite(const Tessel& text, Array<Tessel>& items) {
  items.Clear();
  const Integer length = text.Length();
  Integer pos = 1;
  for (;;) {
    const Integer s = text.OutWhite(pos, kToEnd);
    if (s == 0) return;
    Integer e = text.InWhite(s + 1, kToEnd);
    if (e == 0) e = length + 1;
    items.Append(text.Mid(s, e - s));
    pos = e;
  }
}

void XMLEnumToStringArray(const Tessel& text, Array<Tessel>& items) {
  items.Clear();
  const XmlTables& globals = *XML_Constants::TheXmlTables;
  // s is the first byte that is neither white nor "(", e the position the reverse scan finds that
  // is neither white nor ")".
  Integer s = text.OutCharSet(1, kToEnd, globals.uDTDWhiteAndBStart);
  Integer e = text.OutRevCharSet(1, kToEnd, globals.uDTDWhiteAndBEnd);
  if (s == 0 || e == 0) return;
  e += text.UTF8CharLength(e) - 1;  // the last byte of that character
  // Nothing between the brackets: for "()" s is 2 and e is 1.
  if (e < s) return;
  const std::string_view v = text.View();
  for (;;) {
    Integer bar = text.InByte(s, e, '|');
    const bool last = bar == 0;
    if (last) bar = e + 1;
    // The value between s and the bar, trimmed: its bytes are taken once.
    Integer first = s, after = std::min<Integer>(bar, static_cast<Integer>(v.size()) + 1);
    while (first < after && IsXMLWhite(v[static_cast<std::size_t>(first - 1)])) ++first;
    while (after > first && IsXMLWhite(v[static_cast<std::size_t>(after - 2)])) --after;
    // A value empty after trimming, as between the bars of "a||b", is skipped; "(a | b)" yields
    // "a" and "b".
    if (after > first) items.Append(text.Mid(first, after - first));
    if (last) return;
    s = bar + 1;
  }
}

Tessel XMLArrayStringToString(const Array<Tessel>& items, const Tessel& separator) {
  if (items.Empty()) return Tessel::New();
  // One item comes back as itself; {"a", "b"} with ", " gives "a, b".
  if (items.Count() == 1) return items[0];
  FastString out;
  out.AppendData(items[0]);
  for (Integer i = 1; i <= items.Ubound(); ++i) {
    out.AppendData(separator);
    out.AppendData(items[i]);
  }
  return out.GetResult(items[0]);
}

Tessel NamedListToEnum(const Array<Tessel>& items) {
  if (items.Empty()) return Tessel::New();
  // One item comes back without parentheses; {"a", "b"} gives "(a | b)".
  if (items.Count() == 1) return items[0];
  FastString out;
  out.AppendByte('(');
  for (Integer i = 0; i <= items.Ubound(); ++i) {
    if (i > 0) out.AppendData(" | ");
    out.AppendData(items[i]);
  }
  out.AppendByte(')');
  return out.GetResult(items[0]);
}

Boolean XMLBinArrayStr(const Array<Tessel>& items, const Tessel& key, Boolean flag, Integer& index) {
  (void)flag;
  Integer lo = 0;
  Integer hi = items.Ubound();
  // Last compared with first below 1 means descending, so equal ends count as descending; fewer
  // than two items count as ascending.
  const bool ascending = !(items.Count() >= 2 && items[hi].Compare(items[0]) < 1);
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    ++Dtd::NameComparisons;
    const Integer c = key.Compare(items[mid]);
    if (c == 0) {
      index = mid;
      return true;
    }
    if ((ascending && c < 0) || (!ascending && c > 0))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  // lo is where key would go: ascending {"a", "c"} with key "b" moves lo to 1 at mid 0, then hi to
  // 0 at mid 1, so index is 1.
  index = lo;
  return false;
}

Integer XMLInArray(const Array<Tessel>& items, Integer start, const Tessel& key, Boolean lexical) {
  BusyCursorOff busyOff;
  for (Integer i = start; i <= items.Ubound(); ++i) {
    ++Dtd::NameComparisons;
    if (items[i].Equals(key, lexical)) return i;
  }
  // Also -1 when start is past Ubound.
  return -1;
}

Tessel XMLSurroundChars(const Tessel& text, Integer open, Integer close) {
  FastString out(text.Length() + 2);
  out.AppendByte(open);
  out.AppendData(text);
  out.AppendByte(close);
  return out.GetResult(text);
}

Tessel XMLQuoteString(const Tessel& text) {
  // A text holding a double quote gets single quotes, even when it also holds a single quote; any
  // other gets double quotes.
  if (text.InByte(1, kToEnd, '"') > 0) return XMLSurroundChars(text, '\'', '\'');
  return XMLSurroundChars(text, '"', '"');
}

Tessel XMLBracketString(const Tessel& text) {
  if (IsEmpty(text)) return text;
  if (text.ByteValue(1) == '(' && LastByte(text) == ')') return text;
  return XMLSurroundChars(text, '(', ')');
}

Tessel XMLMsg(const Tessel& templateText, const Array<Tessel>& arguments) {
  if (IsEmpty(templateText)) return Tessel::New();
  const Tessel m = XMLUnEscapeNL(templateText);
  FastString out(m.Length());
  Integer prev = 0;
  Integer p = 0;
  for (const Tessel& argument : arguments) {
    // The search resumes after the previous placeholder, whose last byte prev holds (p + 2): "x
    // &*; y" with "A" gives "x A y". Surplus arguments are dropped; surplus placeholders stay in
    // the text.
    p = m.InStr(p + 1, kToEnd, "&*;");
    if (p == 0) break;
    out.AppendSection(m, prev + 1, p - 1 - prev);
    out.AppendData(argument);
    prev = p + 2;
  }
  // Copies what follows the last placeholder used, or the whole template when none was found.
  if (prev < m.Length()) out.AppendSection(m, prev + 1, kToEnd);
  return out.GetResult(templateText);
}

Tessel XMLMsg(const String& templateText) { return XMLUnEscapeNL(UTF8Text(templateText)); }

Tessel XMLMsg(const String& templateText, const Tessel& argument) {
  return XMLMsg(UTF8Text(templateText), Array<Tessel>{argument});
}

Tessel XMLMsg(const String& templateText, const Tessel& a, const Tessel& b, const Tessel& c) {
  return XMLMsg(UTF8Text(templateText), Array<Tessel>{a, b, c});
}

void XMLMsgException(const std::exception& exception, const String& context) {
  const char* kind = "Runtime exception";
  // The first matching kind in this order is taken; any other exception is reported as "Runtime
  // exception".
  if (dynamic_cast<const NilObjectException*>(&exception))
    kind = "NilObject exception";
  else if (dynamic_cast<const OutOfBoundsException*>(&exception))
    kind = "OutOfBounds exception";
  else if (dynamic_cast<const StackOverflowException*>(&exception))
    kind = "StackOverFlow exception";
  else if (dynamic_cast<const IllegalCastException*>(&exception))
    kind = "IllegalCast exception";
  else if (dynamic_cast<const TypeMismatchException*>(&exception))
    kind = "TypeMismatch exception";
  else if (dynamic_cast<const Verdict*>(&exception))
    kind = "XMLParse exception";
  Beep();
  MsgBox(String(kind) + " " + context);
}

String XMLLeftU8(const String& text, Integer n) {
  if (static_cast<Int64>(text.size()) <= n) return text;
  // Walks back from byte n: an ASCII byte is kept, a lead byte (above 0xBF) is cut before,
  // continuation bytes are passed over. For "abé" and n 3, byte 3 is é's lead byte, so "ab" is
  // answered.
  for (Integer k = n; k >= 1; --k) {
    const Integer b = ByteRoutines::MidAscB(text, k);
    if (b < 0x80) return text.substr(0, static_cast<std::size_t>(k));
    if (b > 0xBF) return text.substr(0, static_cast<std::size_t>(k - 1));
  }
  // No boundary found, or n below 1: empty.
  return String();
}

Tessel CutTextOffAt(const Tessel& text, Integer n) {
  if (IsEmpty(text)) return Tessel::New();
  if (text.Length() <= n) return text;
  // Room is kept for "...": with n 10, a 20-byte text gives at most 7 bytes and "...".
  FastString out(std::max<Integer>(n, 3));
  out.AppendData(XMLLeftU8(text.ToString(), n - 3));
  out.AppendData("...");
  return out.GetResult(text);
}

Integer ZeroIsEnd(Integer value, Integer end) { return value == 0 ? end : value; }

}  // namespace XmlText
