/*
 * Tests TextEncodeByScript, a custom one-byte encoding built from a text map, in which each line
 * maps a byte written as a character reference to a character written either as a reference or in
 * literal UTF-8. Text is decomposed both on the way into UTF-8 and on the way out of it. Failures
 * are given as a 1-based position and the code point involved. The tests also run the map through
 * Encoding and EncodingConverter, and check how damaged or undeclared maps are reported through
 * the message host.
 */
#include <gtest/gtest.h>

#include "EncodingTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/EncodingConverter.h"
#include "text/TextEncodeByScript.h"
#include "text/Nfd.h"

namespace {

using encoding_test::Bytes;
using encoding_test::UseDefaultEncodings;

// The map text is marked as UTF-8, so it is not reported as an undeclared encoding.
Ref<TextEncodeByScript> Mapping(const String& text) {
  Tessel data(text);
  data.SetUTF(8);
  return New<TextEncodeByScript>(data, "Test Map");
}

String Out(const Ref<TextEncodeByScript>& map, const String& utf8, Integer* badChar = nullptr) {
  Integer pos = 0, ch = -1;
  String out = map->UTF8ToCustom(utf8, pos, ch);
  // A position above 0 means a failure, and only then is the bad character passed back.
  if (badChar) *badChar = pos > 0 ? ch : 0;
  return pos > 0 ? "<failed at " + std::to_string(pos) + ">" : out;
}

const char* const kEuroMap =
    "// a small map\n"
    "&#x80; = &#x20AC;   // the euro\n"
    "\n"
    "&#xE9; = \xC3\xA9\n"
    "&#x3D; = &#x2261;\n";

TEST(TextEncodeByScript, MapsBothWays) {
  Ref<TextEncodeByScript> map = Mapping(kEuroMap);
  ASSERT_TRUE(map->Valid());
  // Each byte is mapped on its own: 0x80 becomes the euro sign and "=" becomes U+2261.
  EXPECT_EQ(map->CustomToUTF8("a\x80="), "a\xE2\x82\xAC\xE2\x89\xA1");
  EXPECT_EQ(Out(map, "a\xE2\x82\xAC\xE2\x89\xA1"), "a\x80=");
  // Text is decomposed on both ways: a precomposed right side never matches on the way out.
  EXPECT_EQ(map->CustomToUTF8("\xE9"), "e\xCC\x81");
  Integer bad = 0;
  // é is decomposed before matching, so "e" passes through and U+0301, the second character, is
  // the first one the map cannot encode.
  EXPECT_EQ(Out(map, "\xC3\xA9", &bad), "<failed at 2>");
  EXPECT_EQ(bad, 0x301);
}

TEST(TextEncodeByScript, BytesThatSpellAMappedCharacterInUTF8StayTwoCharacters) {
  Ref<TextEncodeByScript> map = Mapping("&#xC3; = \xC3\x83\n&#xA9; = \xC2\xA9\n&#xE9; = \xC3\xA9\n");
  // The two input bytes, which would spell é if read as UTF-8, are mapped one at a time: C3 gives
  // a decomposed Ã and A9 gives ©.
  EXPECT_EQ(map->CustomToUTF8("\xC3\xA9"), "A\xCC\x83\xC2\xA9");
}

TEST(TextEncodeByScript, UnmappedCharactersAreReportedOnTheWayOut) {
  Ref<TextEncodeByScript> map = Mapping(kEuroMap);
  EXPECT_EQ(map->CustomToUTF8("x\x9Fy"), "x\x9Fy");  // unmapped bytes pass into UTF-8 as they are
  Integer pos = 0, ch = 0;
  String out = map->UTF8ToCustom("ab\xE4\xB8\x80", pos, ch);
  // ab is followed by U+4E00, the third character, which has no mapping, so the position is 3.
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(ch, 0x4E00);
  // The output holds three U+FFFD, matching the three UTF-8 bytes of the unmapped character.
  EXPECT_EQ(out, "ab" + Bytes("EFBFBD EFBFBD EFBFBD"));
}

TEST(TextEncodeByScript, TheReplacementLineOnlySetsTheReplacement) {
  Ref<TextEncodeByScript> map = Mapping(String("\xEF\xBB\xBF") +  // a byte-order mark first
                                        "? = &#xFFFD;\n"
                                        "&#x80; = &#x20AC;\n");
  ASSERT_TRUE(map->Valid());
  // The unmapped byte 0x81 becomes "?", while a "?" in the input stays as it is.
  EXPECT_EQ(map->CustomToUTF8("why? \x80\x81"), "why? \xE2\x82\xAC?");  // "?" stays "?"
  // On the way out, U+FFFD maps back to "?".
  EXPECT_EQ(Out(map, "\xEF\xBF\xBD \xE2\x82\xAC"), "? \x80");
  EXPECT_EQ(Out(map, "\xC2\x80"), "<failed at 1>");  // the byte 80 met in UTF-8 is not mapped back
}

TEST(TextEncodeByScript, ADamagedMappingIsNotValid) {
  RecordingHost host;
  // The right side ends in the middle of a UTF-8 sequence, which makes the whole map invalid.
  Ref<TextEncodeByScript> map = Mapping("&#x80; = \xE2\x82\n");
  EXPECT_FALSE(map->Valid());
  EXPECT_EQ(map->name, "Test Map");
  EXPECT_EQ(host.messages, std::vector<String>{"This file is damaged!"});
  // A map that is not valid has nothing to convert with, so conversion throws.
  EXPECT_THROW(map->CustomToUTF8("x"), NilObjectException);

  Ref<TextEncodeByScript> undeclared = New<TextEncodeByScript>(Tessel("a=b"), "Plain");
  // A map text not marked as UTF-8 is reported as a bad encoding, yet it still parses as valid.
  EXPECT_EQ(host.messages.back(), "Bad Encoding!");
  EXPECT_TRUE(undeclared->Valid());
}

TEST(TextEncodeByScript, ConvertsThroughThePipeline) {
  UseDefaultEncodings();
  Ref<Encoding> custom = New<Encoding>(Mapping(kEuroMap));
  EXPECT_EQ(custom->Name(), "Test Map");
  // A custom map has no network name.
  EXPECT_EQ(custom->NetName(), "");
  EncodingConverter out(EncodingCatalog::UTF8(), custom);
  Ref<ConversionResult> r = New<ConversionResult>();
  r->Data = "\xE2\x82\xAC 5";
  out.Convert(r);
  EXPECT_EQ(r->Data, "\x80 5");
  r->Data = "\xE2\x82\xAC \xE2\x80\x94";
  out.Convert(r);
  EXPECT_EQ(r->ErrMsg, "Conversion from UTF-8 failed");
  EXPECT_EQ(r->ErrChar, 0x2014);
  // 5 is the 1-based byte position of the em dash: the three bytes of the euro sign and one space
  // come before it.
  EXPECT_EQ(r->ErrPos, 5);
  Ref<ConversionResult> failure;
  EXPECT_EQ(custom->ConvertToUTF8("\x80", failure), "\xE2\x82\xAC");
  // A successful conversion leaves the failure result nil.
  EXPECT_FALSE(failure);
}

TEST(TextEncodeByScript, StripsComments) {
  // The text is cut at the first "//", and the space before it is kept.
  EXPECT_EQ(TEBS::StripComment(Tessel("a = b // c // d")).ToString(), "a = b ");
  EXPECT_EQ(TEBS::StripComment(Tessel("a = b")).ToString(), "a = b");
}

}  // namespace
