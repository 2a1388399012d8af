/*
 * Tests conversion between UTF-8 and the program's other encodings. It checks whole-text and
 * byte-by-byte round trips against reference bytes, byte-order marks in the Unicode forms, errors
 * for characters a target cannot hold and for bad or cut-off input, and the identity and codes of
 * encoding objects. GetTextConverter(source, target) gives a converter that keeps state. convert
 * takes chunks, Finish flushes what it holds, and after an error it returns nothing until Reset.
 * ConvertEncoding takes the text, then the target, then the source.
 */
#include <gtest/gtest.h>

#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"

namespace {

// Reads pairs of hex digits into bytes, so "4100" becomes 'A' and a zero byte; an odd last digit
// is dropped because the loop needs both characters.
String FromHex(const char* hex) {
  String out;
  for (const char* p = hex; p[0] && p[1]; p += 2)
    out.push_back(static_cast<char>(std::stoi(String(p, 2), nullptr, 16)));
  return out;
}

struct EncodingCase {
  // A function rather than an object, so that lambdas can ask GetTextEncoding for bases that have
  // no named accessor when the test runs.
  Ref<TextEncoding> (*encoding)();
  const char* utf8;
  const char* bytes;  // as written by the iconv command
};

// Every platform encoding the program offers, with bytes made by `iconv -f UTF-8 -t <name>`.
const EncodingCase kCases[] = {
    {Encodings::MacRoman, "café – “quoted” ©", "6361668e20d020d271756f746564d320a9"},
    {Encodings::DOSLatin1, "café ½ ÿ", "6361668220ab2098"},
    {Encodings::MacJapanese, "日本語のテキスト", "93fa967b8cea82cc8365834c83588367"},
    {Encodings::MacChineseTrad, "中文繁體字", "a4a4a4e5c163c5e9a672"},
    {Encodings::ISOLatin1, "café ÿ ¤", "636166e920ff20a4"},
    {Encodings::WindowsLatin1, "café € „quoted“", "636166e92080208471756f74656493"},
    {Encodings::KOI8_R, "Привет, мир", "f0d2c9d7c5d42c20cdc9d2"},
    {[] { return GetTextEncoding(TextEncodingBase::kGB_2312_80); }, "中文简体", "d6d0cec4bcf2cce5"},
    {[] { return GetTextEncoding(TextEncodingBase::kGBK_95); }, "镕基 中文", "e946bbf920d6d0cec4"},
    {[] { return GetTextEncoding(TextEncodingBase::kISO_2022_JP); }, "日本語 text",
     "1b2442467c4b5c386c1b28422074657874"},
    {[] { return GetTextEncoding(TextEncodingBase::kEUC_JP); }, "日本語のテキスト",
     "c6fccbdcb8eca4cea5c6a5ada5b9a5c8"},
    {Encodings::ShiftJIS, "日本語のテキスト", "93fa967b8cea82cc8365834c83588367"},
};

TEST(TextConverter, RoundTripsEveryOfferedEncodingThroughUTF8) {
  for (const EncodingCase& c : kCases) {
    Ref<TextEncoding> enc = c.encoding();
    // A null encoding ends the test here, before any conversion is tried.
    ASSERT_TRUE(enc) << c.utf8;
    SCOPED_TRACE(enc->internetName());
    String bytes = FromHex(c.bytes);
    Ref<TextConverter> out = GetTextConverter(Encodings::UTF8(), enc);
    Ref<TextConverter> in = GetTextConverter(enc, Encodings::UTF8());
    ASSERT_TRUE(out && in);
    EXPECT_EQ(out->ConvertAll(c.utf8), bytes);
    EXPECT_EQ(in->ConvertAll(bytes), c.utf8);
    // Both directions must finish without an error; a converter that stopped early would also fail
    // the equality checks above.
    EXPECT_FALSE(out->HasError() || in->HasError());
  }
}

// Feeding one byte or one UTF-8 byte at a time splits every multi-byte character and ISO-2022-JP
// escape sequence across calls, so each converter must hold partial input and its shift state
// until the next call or Finish.
TEST(TextConverter, KeepsItsStateAcrossChunksCutAnywhere) {
  for (const EncodingCase& c : kCases) {
    Ref<TextEncoding> enc = c.encoding();
    SCOPED_TRACE(enc->internetName());
    String bytes = FromHex(c.bytes);
    Ref<TextConverter> in = GetTextConverter(enc, Encodings::UTF8());
    Ref<TextConverter> out = GetTextConverter(Encodings::UTF8(), enc);
    String utf8, back;
    for (char b : bytes) utf8 += in->convert(String(1, b));
    utf8 += in->Finish();
    for (char b : String(c.utf8)) back += out->convert(String(1, b));
    back += out->Finish();
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(back, bytes);
  }
}

// The unmarked UTF16 and UCS4 forms are written and read big-endian here: 'A' and U+0100 give 0041
// 0100, the same bytes as UTF16BE.
TEST(TextConverter, UnicodeFormsNeverWriteOrExpectAByteOrderMark) {
  struct Case {
    Ref<TextEncoding> enc;
    const char* hex;
  } cases[] = {{Encodings::UTF16(), "00410100"},           {Encodings::UTF16BE(), "00410100"},
               {Encodings::UTF16LE(), "41000001"},         {Encodings::UCS4(), "0000004100000100"},
               {Encodings::UTF32BE(), "0000004100000100"}, {Encodings::UTF32LE(), "4100000000010000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(ConvertEncoding("A\xC4\x80", c.enc), FromHex(c.hex));
    EXPECT_EQ(ConvertEncoding(FromHex(c.hex), Encodings::UTF8(), c.enc), "A\xC4\x80");
  }
  // A mark in the data is a character like any other.
  EXPECT_EQ(ConvertEncoding(FromHex("feff0041"), Encodings::UTF8(), Encodings::UTF16()),
            "\xEF\xBB\xBF"
            "A");
}

TEST(TextConverter, ReportsTheCharacterTheTargetCannotHold) {
  Ref<TextConverter> conv = GetTextConverter(Encodings::UTF8(), Encodings::ISOLatin1());
  String out = conv->convert("ab");
  out += conv->convert(
      "c\xE2\x82\xAC"
      "d");
  EXPECT_EQ(out, "abc");
  ASSERT_TRUE(conv->HasError());
  // Positions are 1-based and counted across calls: a, b and c are bytes 1 to 3, so the euro sign
  // starts at byte 4. Output stops before it, so "d" is never written.
  EXPECT_EQ(conv->Error().position, 4);
  EXPECT_EQ(conv->Error().character, 0x20AC);
  EXPECT_EQ(conv->Error().message, "The character U+20AC at byte 4 cannot be written in ISO-8859-1.");
  EXPECT_EQ(conv->convert("more"), "");  // stopped until Reset
  conv->Reset();
  EXPECT_EQ(conv->ConvertAll("\xC3\xA9"), "\xE9");
  EXPECT_FALSE(conv->HasError());

  // Between two platform encodings the failing character is read from the source.
  TextConversionError err;
  // The third argument is the source, windows-1252, where byte 0x80 is U+20AC, which ISO-8859-1
  // lacks. On error the whole result is empty, and the error points at byte 2.
  EXPECT_EQ(ConvertEncoding("x\x80", Encodings::ISOLatin1(), Encodings::WindowsLatin1(), &err), "");
  EXPECT_EQ(err.position, 2);
  EXPECT_EQ(err.character, 0x20AC);
}

TEST(TextConverter, ReportsBadAndUnfinishedInput) {
  struct Case {
    Ref<TextEncoding> source;
    String bytes;
    Integer position;
  } cases[] = {
      {Encodings::UTF8(),
       "ab\xFF"
       "c",
       3},
      {Encodings::WindowsLatin1(), "ab\x81", 3},  // undefined in code page 1252
      {Encodings::ShiftJIS(), "a\x93", 2},        // ends inside a two-byte character
      {Encodings::UTF16(),
       String("\x00"
              "A\x00",
              3),
       3},  // odd length
  };
  for (const Case& c : cases) {
    TextConversionError err;
    EXPECT_EQ(ConvertEncoding(c.bytes, Encodings::UTF8(), c.source, &err), "");
    EXPECT_EQ(err.position, c.position) << c.source->internetName();
    // The character is -1 when the input itself is bad rather than unrepresentable in the target.
    EXPECT_EQ(err.character, -1);
    EXPECT_FALSE(err.message.empty());
  }
}

TEST(TextEncoding, IsOneObjectPerEncodingWithItsCodeAndNames) {
  // Asking by base, variant and format returns the same object as the named accessor: there is one
  // object per encoding.
  EXPECT_EQ(Encodings::UTF8().Get(), GetTextEncoding(0x0100, 0, 2).Get());
  EXPECT_EQ(Encodings::UTF8()->code(), 0x08000100);
  EXPECT_EQ(Encodings::UTF16LE()->code(), 0x14000100);
  EXPECT_EQ(Encodings::ISOLatin1()->internetName(), "ISO-8859-1");
  EXPECT_TRUE(Encodings::WindowsANSI()->Equals(Encodings::WindowsLatin1()));
  EXPECT_FALSE(Encodings::UTF16()->Equals(Encodings::UTF16LE()));
  EXPECT_FALSE(Encodings::UTF8()->Equals(nullptr));
  // An unknown base gives no encoding, and a null encoding gives no converter.
  EXPECT_FALSE(GetTextEncoding(0x7777));
  EXPECT_FALSE(GetTextConverter(nullptr, Encodings::UTF8()));
}

}  // namespace
