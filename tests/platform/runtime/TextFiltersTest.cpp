/*
 * Checks the text filters (Base64 decoding, quoted-printable decoding and line-ending replacement)
 * against input and output pairs.
 */
#include <gtest/gtest.h>

#include "platform/runtime/TextFilters.h"

namespace {

TEST(TextFilters, DecodesBase64) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {"TWFu", "Man"},
               {"TWE=", "Ma"},
               {"TQ==", "M"},
               {"Y2Fmw6k=\r\n", "caf\xC3\xA9"},
               {"TW\r\nFu IA==", "Man "},  // line breaks and blanks are skipped
               {"TWFuTQ", "ManM"}};        // unpadded
  // Padding is optional and CR, LF and spaces are skipped, so "TWFuTQ" gives "Man" and then "M"
  // from the two-character group.
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.in), c.out) << c.in;
}

TEST(TextFilters, DecodesQuotedPrintable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"caf=C3=A9", "caf\xC3\xA9"},
               {"caf=c3=a9", "caf\xC3\xA9"},
               {"long=\r\nline", "longline"},
               {"long= \nline", "longline"},
               {"a=\rb", "ab"},
               {"end=", "end"},
               {"2=3 and =ZZ", "2=3 and =ZZ"},  // not an escape: kept
               {"a\r\nb", "a\r\nb"}};
  // An '=' before a line break (CR LF, LF, a lone CR, blanks before it, or the end of the text) is
  // a soft break and vanishes. Hex escapes accept either case; "=3 " and "=ZZ" are not two hex
  // digits and stay as written.
  for (const Case& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.in), c.out) << c.in;
}

TEST(TextFilters, ReplacesEveryKindOfLineEnd) {
  EXPECT_EQ(ReplaceLineEndings("a\r\nb\rc\nd", EndOfLine::kUNIX), "a\nb\nc\nd");
  // Only CR LF is one line end, so "\n\r" is two ends and "\r\r\n" is also two.
  EXPECT_EQ(ReplaceLineEndings("a\n\rb\r\r\n", EndOfLine::kWindows), "a\r\n\r\nb\r\n\r\n");
  EXPECT_EQ(ReplaceLineEndings("\r\n", EndOfLine::kMacintosh), "\r");
  EXPECT_EQ(ReplaceLineEndings("", EndOfLine::kUNIX), "");
}

}  // namespace
