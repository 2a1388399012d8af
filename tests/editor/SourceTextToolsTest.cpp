/*
 * Tests free text functions used on source text: white-space trimming, CleanXML re-indenting,
 * entity mappings, and byte, character and line counts with number parsing. SetUpTestSuite builds
 * the XML tables once, before the suite's first test runs.
 */
#include <gtest/gtest.h>

#include "editor/SourceTextTools.h"
#include "xml/XML_Constants.h"

namespace {

using namespace SourceTextTools;

class SourceTextToolsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { XML_Constants::CreateTheXmlTables(); }
};

TEST_F(SourceTextToolsTest, TrimKeepsOneWhiteByteOnEachSide) {
  // Each white run at an end shrinks to a single space, so "  \n  abc  \n " gives " abc ". Text
  // with no outer white stays as it is. All-white or empty input gives an empty result, not a lone
  // space.
  EXPECT_EQ(TrimWhiteSpaceExceptEnds(Tessel(String("  \n  abc  \n "))).ToString(), " abc ");
  EXPECT_EQ(TrimWhiteSpaceExceptEnds(Tessel(String("abc"))).ToString(), "abc");
  EXPECT_EQ(TrimWhiteSpaceExceptEnds(Tessel(String("\n\t abc"))).ToString(), " abc");
  EXPECT_EQ(TrimWhiteSpaceExceptEnds(Tessel(String(" \r\n "))).ToString(), "");
  EXPECT_EQ(TrimWhiteSpaceExceptEnds(Tessel(String())).ToString(), "");
}

TEST_F(SourceTextToolsTest, CleanReindentsAFragment) {
  String out;
  // With these arguments the output uses two spaces per level and CR between lines, with no CR at
  // the end. The text "  x  \n " inside b becomes " x ".
  ASSERT_TRUE(CleanXML("  <a><b>  x  \n </b><c/></a>\n", 0, 2, 32, out));
  EXPECT_EQ(out, "<a>\r  <b> x </b>\r  <c/>\r</a>");
  // A selection two levels down (its first tag stays at the caret) is indented as there;
  // tabs; the indent clamps at 6.
  ASSERT_TRUE(CleanXML("<b><c/></b>", 2, 9, 9, out));
  EXPECT_EQ(out, "<b>\r" + String(18, '\t') + "<c/>\r" + String(12, '\t') + "</b>");
  // Comments keep their white space.
  ASSERT_TRUE(CleanXML("<a><!--  k  --></a>", 0, 1, 32, out));
  EXPECT_EQ(out, "<a>\r <!--  k  -->\r</a>");
}

TEST_F(SourceTextToolsTest, CleanOfWhiteTextEmptiesItAndIllFormedTextFails) {
  String out = "kept";
  // Text that is only white space cleans to an empty string and still counts as success, so out is
  // overwritten.
  ASSERT_TRUE(CleanXML(" \r\n\t ", 0, 2, 32, out));
  EXPECT_EQ(out, "");
  out = "kept";
  // On failure out keeps its old value, so a caller can leave the source untouched when it gets
  // false.
  EXPECT_FALSE(CleanXML("<a><b></a>", 0, 2, 32, out));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(CleanErrorMessage(false), "The document is not a well-formed fragment and so can't be cleaned.");
  EXPECT_EQ(CleanErrorMessage(true),
            "This selected text is not a well-formed fragment and so can't be cleaned.");
}

TEST_F(SourceTextToolsTest, EntityMappings) {
  // MapToNumeric turns every character, plain ASCII included, into an uppercase hex reference.
  // MapToNative turns decimal, hex and the five named references back into characters, so the two
  // together round-trip.
  EXPECT_EQ(MapToNumeric("aé<"), "&#x61;&#xE9;&#x3C;");
  EXPECT_EQ(MapToNative(MapToNumeric("aé<")), "aé<");
  EXPECT_EQ(MapToEntity("a<b>&c"), "a&lt;b&gt;&amp;c");
  EXPECT_EQ(MapToNative("&lt;&gt;&amp;&quot;&apos;&#233;&#xE9;"), "<>&\"'éé");
  EXPECT_EQ(MapToNumeric(""), "");
}

TEST_F(SourceTextToolsTest, SizeCountsAndAnswers) {
  // ByteCount counts UTF-8 bytes: two for é plus one for CR makes 3. CharCount counts characters,
  // so é, the arrow and a make 3.
  EXPECT_EQ(ByteCount("é\r"), 3);
  EXPECT_EQ(CharCount("é→a"), 3);
  EXPECT_EQ(LineCount(""), 0);
  EXPECT_EQ(LineCount("a"), 1);
  // CRLF, CR and LF each end a line, and a final line end opens one more line: here a, b, c and an
  // empty fourth line give 4. Empty text has no lines.
  EXPECT_EQ(LineCount("a\r\nb\rc\n"), 4);
  EXPECT_EQ(AnswerNumber("12"), 12);
  // Only the leading digits are read, so "3.7x" gives 3 and text with no digits gives 0.
  EXPECT_EQ(AnswerNumber("3.7x"), 3);
  EXPECT_EQ(AnswerNumber("x"), 0);
}

}  // namespace
