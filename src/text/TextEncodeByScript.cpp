/*
 * Parses a mapping text into two MultiReplace tables: ToUni, from encoding bytes to Unicode, and
 * FromUni, the reverse. TEBS holds the shared helpers that decode character references and strip
 * comments. FromUni is first seeded so that each byte from 128 to 255 becomes U+FFFD. A byte of
 * any character that no line maps therefore still matches a key. UTF8ToCustom walks FromUni's
 * dictionary key by key to report the first character matched only by such a seed.
 */
#include "text/TextEncodeByScript.h"

#include "platform/bytes/TesselFields.h"
#include "text/Files.h"
#include "text/Nfd.h"
#include "xml/Diagnostics.h"
#include "xml/BusyCursorOff.h"

namespace TEBS {

Ref<MultiReplace> Entities;
Tessel kComment;

void Init() {
  BusyCursorOff quiet;
  // Built once and shared by every parser.
  if (Entities) return;
  Entities = New<MultiReplace>();
  Entities->SetXMLEntity(true);
}

Tessel StripComment(const Tessel& line) {
  BusyCursorOff quiet;
  if (kComment.IsNil()) kComment = Tessel("//");
  Integer p = line.InStr(1, kToEnd, kComment);
  // p is 1-based, so Left(p - 1) keeps everything before the slashes.
  return p > 0 ? line.Left(p - 1) : line;
}

}  // namespace TEBS

namespace {

// A key of the table to the encoding that only stands in for one byte of a character no line maps.
bool IsUnmappedFiller(const Tessel& text, Integer pos, Integer keyLength) {
  // Mapping keys are whole UTF-8 characters, so a one-byte key at 0x80 or above is taken for a
  // seeded filler entry.
  return keyLength == 1 && text.ByteValue(pos) >= 0x80;
}

}  // namespace

TextEncodeByScript::TextEncodeByScript(const Tessel& data, const String& name) : name(name) {
  BusyCursorOff quiet;
  Tessel copy = data.ObjectCopy();
  Integer mark = copy.EncodingReadBOM();
  // mark is the byte-order mark's length, so the text starts right after it.
  Tessel text = copy.Mid(mark + 1);
  Diagnostics::Assert(text.UTF() == 8, "Bad Encoding!");
  if (text.Verify() > 0) {
    Files::BeepBox("This file is damaged!");
    return;
  }
  TEBS::Init();
  TesselFields lines(text, Tessel("\n"));
  TesselFields sides(Tessel(), Tessel("="));
  Ref<MultiReplace> toUni = New<MultiReplace>();
  Ref<MultiReplace> fromUni = New<MultiReplace>();
  const Tessel u = Tessel::Chr(0xFFFD);
  for (Integer b = 128; b <= 255; ++b) fromUni->Add(Tessel::ChrB(b), u);
  Tessel replacement;
  while (lines.MoveNext()) {
    sides.SetData(TEBS::StripComment(lines.Field()));
    Tessel left = TEBS::Entities->ReplaceAll(sides.NextField().Trim());
    Tessel right = TEBS::Entities->ReplaceAll(sides.NextField().Trim());
    if (IsEmpty(left) && IsEmpty(right)) continue;
    Tessel bytes = left.ConvertTo(0, true).UnSplit();
    right.UnSplit();
    if (right.Equals(u)) {
      // The replacement line names R and how U+FFFD is written; it maps nothing into UTF-8.
      replacement = left.UnSplit();
      // Only FromUni gets this pair, so U+FFFD in UTF-8 is written as the line's bytes, while
      // ToUni keeps no entry for them.
      fromUni->Add(right, bytes);
      continue;
    }
    fromUni->Add(right, bytes);
    toUni->Add(bytes, right);
  }
  if (!replacement.IsNil()) {
    Ref<ByteKeyTable> known = toUni->Dictionary();
    // Every high byte that no line maps on its own becomes R in ToUni; without a replacement line
    // such bytes pass through unchanged.
    for (Integer b = 128; b <= 255; ++b)
      if (!known->HasKey(Tessel::ChrB(b))) toUni->Add(Tessel::ChrB(b), replacement);
  }
  ToUni = toUni;
  FromUni = fromUni;
}

String TextEncodeByScript::CustomToUTF8(const String& s) const {
  Tessel t(s);
  t.SetUTF(8);
  return Nfd::NFD(ToUni->ReplaceAll(t)).ToString();
}

String TextEncodeByScript::UTF8ToCustom(const String& s, Integer& badPos, Integer& badChar) const {
  Tessel t(s);
  t.SetUTF(8);
  t = Nfd::NFD(t);
  badPos = 0;
  badChar = -1;
  // The replacement pass of the table, walked to find the first character it has no line for.
  const ByteKeyTable& table = *FromUni->Dictionary();
  const char* begin = t.Data();
  const char* end = begin + t.Length();
  for (const char* p = begin; p < end;) {
    Integer keyLength = 0;
    const char* found = table.Find(p, end, nullptr, &keyLength, nullptr);
    // end means no key matches in the rest of the text.
    if (found == end) break;
    // Made 1-based for the Tessel accessors.
    Integer pos = static_cast<Integer>(found - begin) + 1;
    if (IsUnmappedFiller(t, pos, keyLength)) {
      badPos = pos;
      badChar = t.UTF8Value(pos);
      break;
    }
    // Resumes right after the matched key, as a replacement pass would.
    p = found + keyLength;
  }
  return FromUni->ReplaceAll(t).ToString();
}
