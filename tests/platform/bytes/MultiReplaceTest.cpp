// The multi-search-and-replace pass and character-reference decoding.
#include <gtest/gtest.h>

#include "platform/bytes/MultiReplace.h"

namespace {

Ref<MultiReplace> Table(std::initializer_list<std::pair<const char*, const char*>> entries, bool entity = false) {
  Ref<MultiReplace> m = New<MultiReplace>();
  for (const auto& e : entries) m->Add(e.first, e.second);
  m->SetXMLEntity(entity);
  return m;
}

String Replaced(const Ref<MultiReplace>& m, const char* text) { return m->ReplaceAll(Tessel(text)).ToString(); }

// One pass tried at each position, with the longest key winning: "abcabxab" matches "abc" at 1
// (3), "ab" at 4 (2), leaves "x", then "ab" again (2), giving "32x2".
TEST(MultiReplace, OnePassLongestKeyWins) {
  Ref<MultiReplace> m = Table({{"a", "1"}, {"ab", "2"}, {"abc", "3"}, {"b", "a"}});
  EXPECT_EQ(Replaced(m, "abcabxab"), "32x2");
  EXPECT_EQ(Replaced(m, "bb"), "aa");  // replacements are not searched again
  // In "ba" the "b" becomes "a", the scan moves on to the original "a", which becomes "1"; the
  // inserted "a" is never matched.
  EXPECT_EQ(Replaced(m, "ba"), "a1");
  EXPECT_EQ(Replaced(m, ""), "");
}

TEST(MultiReplace, TheXmlTablesBehaveAsEscapes) {
  Ref<MultiReplace> eString = Table({{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}});
  EXPECT_EQ(Replaced(eString, "a<b & \"c\">'"), "a&lt;b &amp; \"c\"&gt;'");
  Ref<MultiReplace> dString =
      Table({{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}, true);
  EXPECT_EQ(Replaced(dString, "&amp;lt;"), "&lt;");  // decoded once, never twice
  // The numeric references are not table keys; the entity flag decodes them, and U+00E9 comes out
  // as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(Replaced(dString, "&lt;&quot;&#65;&#x42;&#xe9;"), "<\"AB\xC3\xA9");
  // No entity flag here, so only the two literal keys act; each spelling of the terminator decodes
  // to "]]>".
  Ref<MultiReplace> dCData = Table({{"]]&gt;", "]]>"}, {"]]&#62;", "]]>"}});
  EXPECT_EQ(Replaced(dCData, "x]]&#62;y]]&gt;"), "x]]>y]]>");
}

TEST(MultiReplace, NumericReferencesDecodeOnlyXmlCharacters) {
  Ref<MultiReplace> m = Table({}, true);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&#60;", "<"},
      {"&#x3C;&#x3c;", "<<"},
      {"&#x20;&#xD;&#xA;&#x9;", " \r\n\t"},
      {"&#x1D11E;", "\xF0\x9D\x84\x9E"},
      {"&#0060;", "<"},
      {"&#0;", "&#0;"},          // not an XML character
      {"&#xD800;", "&#xD800;"},  // surrogate
      {"&#xFFFE;", "&#xFFFE;"},
      {"&#x110000;", "&#x110000;"},  // above U+10FFFF
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#1;", "&#1;"},
      {"&#X41;", "&#X41;"},  // upper-case X is not a reference
      {"&#;&#x;&#12", "&#;&#x;&#12"},
      {"&#6a;", "&#6a;"},
      {"a&b", "a&b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Replaced(m, c.in), c.out) << c.in;
  // Without the entity flag a numeric reference passes through untouched.
  Ref<MultiReplace> off = Table({});
  EXPECT_EQ(Replaced(off, "&#60;"), "&#60;");
}

TEST(MultiReplace, TableKeyBeatsReferenceOfTheSameLength) {
  // The key and the reference "&#60;" are both five bytes, and the table key wins; "&#62;" is no
  // key, so the entity flag decodes it.
  Ref<MultiReplace> m = Table({{"&#60;", "[lt]"}}, true);
  EXPECT_EQ(Replaced(m, "&#60;&#62;"), "[lt]>");
}

TEST(MultiReplace, AddAgainReplacesAndResultsKeepTheForm) {
  // The second "x" overrides the first, so the later value "2" is used, and the empty key is never
  // stored, leaving one entry.
  Ref<MultiReplace> m = Table({{"x", "1"}, {"x", "2"}, {"", "ignored"}});
  EXPECT_EQ(m->Count(), 1);
  EXPECT_EQ(Replaced(m, "axa"), "a2a");
  EXPECT_TRUE(m->Dictionary()->HasKey("x"));
  Tessel text("none here");
  text.SetUTF(8);
  // Even with no match, ReplaceAll answers a different object with the same bytes and the input's
  // UTF form.
  Tessel same = m->ReplaceAll(text);
  EXPECT_FALSE(same.SameObject(text));
  EXPECT_EQ(same.View(), text.View());
  EXPECT_EQ(same.UTF(), 8);
  // A Tessel built from a literal starts in form 0, and the result keeps that form.
  EXPECT_EQ(m->ReplaceAll(Tessel("x")).UTF(), 0);
  // A nil input gives an empty, non-nil result, since Length on nil throws.
  EXPECT_EQ(m->ReplaceAll(Tessel()).Length(), 0);
  m->Add("y", Tessel());  // a nil replacement deletes
  EXPECT_EQ(Replaced(m, "yay"), "a");
  FastString out;
  out.AppendData(">");
  // ReplaceAllInto appends to what the buffer already holds rather than clearing it.
  m->ReplaceAllInto("xy", out);
  EXPECT_EQ(out.View(), ">2");
}

}  // namespace
