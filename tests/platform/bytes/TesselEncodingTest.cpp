// UTF-8 positions, validation, repair, byte-order marks and form conversion.
#include <gtest/gtest.h>

#include "platform/bytes/Tessel.h"
#include "platform/bytes/Utf8.h"

namespace {

// Wraps bytes in a Tessel whose UTF form and byte order are set by the caller, big-endian unless
// told otherwise.
Tessel Declared(std::string_view bytes, Integer form, bool bigEndian = true) {
  Tessel t(bytes);
  t.SetUTF(form);
  t.SetBigEndian(bigEndian);
  return t;
}

// The explicit length keeps embedded NUL bytes, which a plain C-string view would stop at.
std::string_view Bytes(const char* s, std::size_t n) { return std::string_view(s, n); }

TEST(TesselUtf8, CharacterPositions) {
  // a é € 𝄞 b: byte starts 1, 2, 4, 7, 11
  Tessel t(
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
      "b");
  EXPECT_EQ(t.LengthUTF8(), 5);
  // The sixth start, 12, is one past the last byte, the position just after the fifth character.
  const Integer starts[] = {1, 2, 4, 7, 11, 12};
  for (Integer c = 1; c <= 6; ++c) {
    EXPECT_EQ(t.Scan_UTF8ToByte(c), starts[c - 1]) << c;
    EXPECT_EQ(t.Scan_ByteToUTF8(starts[c - 1]), c) << c;
  }
  // Character 0 is clamped to the first byte, and a count past the end to Length + 1.
  EXPECT_EQ(t.Scan_UTF8ToByte(0), 1);
  EXPECT_EQ(t.Scan_UTF8ToByte(99), 12);
  // Byte 5 is a continuation byte of the euro sign that starts at byte 4, so it belongs to
  // character 3.
  EXPECT_EQ(t.Scan_ByteToUTF8(5), 3);  // inside the euro sign
  // The five bytes from byte 2 cover "é" (2 to 3) and "€" (4 to 6), so two characters; a length of
  // 0 counts none.
  EXPECT_EQ(t.ScanMid_ByteToUTF8(2, 5), 2);
  EXPECT_EQ(t.ScanMid_ByteToUTF8(1, kToEnd), 5);
  EXPECT_EQ(t.ScanMid_ByteToUTF8(3, 0), 0);
  EXPECT_EQ(t.UTF8Value(7), 0x1D11E);
  // Byte 8 is a continuation byte, not a character start, so no value is decoded.
  EXPECT_EQ(t.UTF8Value(8), -1);
  EXPECT_EQ(t.UTF8CharLength(4), 3);
  // A stray byte counts as one character.
  EXPECT_EQ(Tessel(Bytes("a\x80"
                         "b",
                         3))
                .LengthUTF8(),
            3);
}

// The word-wide count of characters agrees with a byte-by-byte one wherever a stretch starts
// and ends, and over more words than a lane holds.
TEST(TesselUtf8, CountLeadsAgreesWithAByteByByteCount) {
  // Mixes one-, two-, three- and four-byte characters so that character boundaries fall at every
  // offset.
  std::string text;
  for (int i = 0; text.size() < 5000; ++i)
    text += i % 5 == 0 ? "\xF0\x9D\x84\x9E" : i % 3 == 0 ? "\xE2\x82\xAC" : i % 2 ? "\xC3\xA9" : "ab";
  text += std::string(3000, '\x80');  // stray continuation bytes: more than 255 words of them
  // A reference count that visits each byte and counts those that are not continuation bytes.
  const auto bytewise = [&](std::size_t from, std::size_t n) {
    std::size_t leads = 0;
    for (std::size_t i = from; i < from + n; ++i) leads += !utf8::IsContinuation(static_cast<unsigned char>(text[i]));
    return leads;
  };
  // Starts and lengths sit on either side of multiples of 8, and 2040 is 255 × 8, so the lengths
  // 2039 to 2041 straddle that count of eight-byte words.
  const std::size_t starts[] = {0, 1, 3, 7, 9, 2050};
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 2039, 2040, 2041, 4100};
  for (std::size_t from : starts) {
    for (std::size_t n : lengths)
      EXPECT_EQ(utf8::CountLeads(text.data() + from, n), bytewise(from, n)) << from << " " << n;
    EXPECT_EQ(utf8::CountLeads(text.data() + from, text.size() - from), bytewise(from, text.size() - from)) << from;
  }
}

// Verify answers 0 for valid text, and otherwise the 1-based position of the first byte that
// breaks the declared form.
TEST(TesselUtf8, VerifyFindsTheFirstBadByte) {
  struct Case {
    std::string_view bytes;
    Integer form;
    bool bigEndian;
    Integer expected;
  } cases[] = {
      {"plain", 8, true, 0},
      {"caf\xC3\xA9", 8, true, 0},
      {"ab\xC3", 8, true, 3},             // unfinished at the end
      {"a\xC3(", 8, true, 2},             // bad continuation
      {"a\xC0\xAF", 8, true, 2},          // overlong
      {"a\xED\xA0\x80", 8, true, 2},      // surrogate
      {"a\xF4\x90\x80\x80", 8, true, 2},  // above U+10FFFF
      {"\xFF", 8, true, 1},
      {"\xFF\xFE\x80", 0, true, 0},  // form 0 is always valid
      {Bytes("\x00"
             "a\xD8\x00\xDC\x00",
             6),
       16, true, 0},
      {Bytes("\x00"
             "a\xDC\x00",
             4),
       16, true, 3},  // lone low surrogate
      {Bytes("\x00"
             "a\x00",
             3),
       16, true, 3},  // odd length
      {Bytes("a\x00", 2), 16, false, 0},
      {Bytes("\x00\x00\x00"
             "a\x00\x11\x00\x00",
             8),
       32, true, 5},
      {Bytes("\x00\x00\x00"
             "a\x00",
             5),
       32, true, 5},
  };
  // In the 16-bit cases a lone low surrogate or a trailing odd byte is reported at byte 3; in the
  // 32-bit cases the unit 0x110000, or a partial unit, is reported at byte 5.
  for (const Case& c : cases)
    EXPECT_EQ(Declared(c.bytes, c.form, c.bigEndian).Verify(), c.expected) << c.bytes;
}

// Only a lead byte followed by fewer continuation bytes than it needs is counted; complete text, a
// stray continuation, and E0 80 (overlong, so never valid) all give 0.
TEST(TesselUtf8, BadUtf8AtEndCountsOnlyAnUnfinishedSequence) {
  struct Case {
    std::string_view bytes;
    Integer expected;
  } cases[] = {
      {"abc", 0},       {"ab\xC3", 1}, {"a\xE2\x82", 2}, {"\xF0\x9D\x84", 3},
      {"a\xC3\xA9", 0}, {"a\x80", 0},  {"a\xE0\x80", 0},  // E0 80 can never be finished
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Tessel(c.bytes).Scan_BadUTF8AtEnd(), c.expected) << c.bytes;
}

TEST(TesselUtf8, CleanseRemovesOrReplacesBadBytesAndKeepsGoodText) {
  // The bytes hold a stray FF, a C3 followed by "(", and an unfinished E2 82 at the end, twelve
  // bytes in all.
  Tessel bad(Bytes("ok \xC3\xA9 \xFF\xC3( \xE2\x82", 12));
  // With 128 each bad byte is dropped; the default writes "?" instead, one for FF, one for C3, and
  // one for the unfinished E2 82 pair.
  EXPECT_EQ(bad.Cleanse(128).ToString(), "ok \xC3\xA9 ( ");
  EXPECT_EQ(bad.Cleanse().ToString(),
            "ok \xC3\xA9 ?"
            "?( ?");
  EXPECT_EQ(bad.Cleanse(0xFFFD).Verify(), 0);
  Tessel cleaned = bad.Cleanse(128);
  // Cleansed output is marked as UTF-8 and passes Verify.
  EXPECT_EQ(cleaned.UTF(), 8);
  EXPECT_EQ(cleaned.Verify(), 0);
  EXPECT_EQ(Tessel("fine").Cleanse(128).ToString(), "fine");
  EXPECT_TRUE(Tessel("abc").IsASCII());
  // A non-ASCII byte past the first eight bytes is still found.
  EXPECT_FALSE(Tessel("abcdefgh\xC3\xA9").IsASCII());
}

TEST(TesselEncoding, ByteOrderMarks) {
  // Form 1 with the flag set also gives the UTF-8 mark, and form 0 has no mark.
  EXPECT_EQ(Tessel::BOM(8).ToString(), "\xEF\xBB\xBF");
  EXPECT_EQ(Tessel::BOM(1, true).ToString(), "\xEF\xBB\xBF");
  EXPECT_EQ(Tessel::BOM(16, true).View(), Bytes("\xFE\xFF", 2));
  EXPECT_EQ(Tessel::BOM(16, false).View(), Bytes("\xFF\xFE", 2));
  EXPECT_EQ(Tessel::BOM(32, true).View(), Bytes("\x00\x00\xFE\xFF", 4));
  EXPECT_EQ(Tessel::BOM(32, false).View(), Bytes("\xFF\xFE\x00\x00", 4));
  EXPECT_EQ(Tessel::BOM(0).Length(), 0);

  struct Case {
    std::string_view bytes;
    Integer length, form;
    bool bigEndian;
  } cases[] = {
      {"\xEF\xBB\xBF<a/>", 3, 8, true},
      {Bytes("\xFE\xFF\x00<", 4), 2, 16, true},
      {Bytes("\xFF\xFE<\x00", 4), 2, 16, false},
      {Bytes("\x00\x00\xFE\xFF", 4), 4, 32, true},
      {Bytes("\xFF\xFE\x00\x00<\x00\x00\x00", 8), 4, 32, false},
  };
  // EncodingReadBOM answers the length of the mark and sets the form and byte order; FF FE 00 00
  // is read as a 32-bit little-endian mark, not a 16-bit one.
  for (const Case& c : cases) {
    Tessel t(c.bytes);
    EXPECT_EQ(t.EncodingReadBOM(), c.length);
    EXPECT_EQ(t.UTF(), c.form);
    EXPECT_EQ(t.BigEndian(), c.bigEndian);
  }
  // With no mark it answers 0 and leaves the declared form and byte order as they were.
  Tessel noMark = Declared("<a/>", 8, false);
  EXPECT_EQ(noMark.EncodingReadBOM(), 0);
  EXPECT_EQ(noMark.UTF(), 8);
  EXPECT_FALSE(noMark.BigEndian());
}

// The form and order are guessed from where the zero bytes fall around "<"; a leading FF FE is
// taken as 16-bit little-endian.
TEST(TesselEncoding, XmlLayoutGuess) {
  struct Case {
    std::string_view bytes;
    Integer form;
    bool bigEndian;
  } cases[] = {
      {"<?xml", 8, true},
      {Bytes("\x00<\x00?", 4), 16, true},
      {Bytes("<\x00?\x00", 4), 16, false},
      {Bytes("\x00\x00\x00<", 4), 32, true},
      {Bytes("<\x00\x00\x00", 4), 32, false},
      {"\xFF\xFE<", 16, false},
  };
  for (const Case& c : cases) {
    Tessel t(c.bytes);
    t.EncodingXMLGuess();
    EXPECT_EQ(t.UTF(), c.form) << c.bytes;
    EXPECT_EQ(t.BigEndian(), c.bigEndian) << c.bytes;
  }
}

TEST(TesselEncoding, ConvertBetweenForms) {
  Tessel utf8 = Declared("A\xC3\xA9\xF0\x9D\x84\x9E", 8);
  Tessel be16 = utf8.ConvertTo(16, true);
  // U+1D11E needs a surrogate pair in UTF-16: D834 DD1E.
  EXPECT_EQ(be16.View(), Bytes("\x00"
                               "A\x00\xE9\xD8\x34\xDD\x1E",
                               8));
  EXPECT_EQ(be16.UTF(), 16);
  EXPECT_EQ(be16.Verify(), 0);
  EXPECT_EQ(be16.ConvertToUTF8().View(), utf8.View());
  Tessel le32 = utf8.ConvertTo(32, false);
  // Three characters at four bytes each make twelve bytes.
  EXPECT_EQ(le32.Length(), 12);
  EXPECT_EQ(le32.ConvertToUTF8().View(), utf8.View());
  // Form 0: one byte per character below U+0100; others become "?".
  EXPECT_EQ(utf8.ConvertTo(0).View(), Bytes("A\xE9?", 3));
  // Form 0 bytes are read as code points below U+0100, so A3 becomes C2 A3.
  EXPECT_EQ(Declared("\xA3", 0).ConvertToUTF8().ToString(), "\xC2\xA3");
  // The same form gives the same bytes, invalid ones included.
  Tessel invalid = Declared("a\xFF", 8);
  EXPECT_EQ(invalid.ConvertToUTF8().View(), invalid.View());
  // The invalid FF becomes U+FFFD (FF FD) after the big-endian "a".
  EXPECT_EQ(invalid.ConvertTo(16).View(), Bytes("\x00"
                                                "a\xFF\xFD",
                                                4));
}

}  // namespace
