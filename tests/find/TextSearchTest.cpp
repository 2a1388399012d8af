/*
 * Checks a text search that answers 1-based character positions in UTF-8 text, with 0 for no hit;
 * Options sets the case, whole-word and wrap flags. MyInStr is tried with different start
 * positions, wrap, and the rejection of hits inside words. IsBlack decides which characters end a
 * word. ReplaceAll answers the new text and counts the replacements, and the last test converts
 * between character and byte positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "find/TextSearch.h"

namespace {

TextSearch Options(bool caseSensitive, bool wholeWords, bool wrap) {
  TextSearch s;
  s.CaseSensitive = caseSensitive;
  s.WholeWords = wholeWords;
  s.Wrap = wrap;
  return s;
}

}  // namespace

TEST(TextSearchTest, FindsByCharacterPositions) {
  struct Case {
    const char* source;
    const char* find;
    Integer start;
    bool caseSensitive, wholeWords, wrap;
    Integer expected;
  };
  // In "éab" the "ab" sits at character 2, though at byte 3, so a start of 3 is already past it.
  // With whole words, "aaa aa" rejects hits at 1 and 2 before taking 5. Since "_" and letters such
  // as é and ß end a word, "cat" counts at 1 in "cat_x" and at 7 in "xcat écatß". Wrap restarts
  // from 1, so "cats cat" searched from 7 finds 6.
  const std::vector<Case> cases = {
      {"a body", "", 1, false, false, false, 0},
      {"", "a", 1, false, false, true, 0},
      {"a body", "Body", 1, false, false, false, 3},
      {"a body", "Body", 1, true, false, false, 0},
      {"a body", "body", 1, true, false, false, 3},
      {"\xC3\xA9"
       "ab",
       "ab", 1, true, false, false, 2},
      {"\xC3\xA9"
       "ab",
       "ab", 3, true, false, false, 0},
      {"\xC3\xA9"
       "aB",
       "Ab", 1, false, false, false, 2},
      // Backward steps are made by searching from the start again; forward steps and wrap:
      {"foo bar foo", "foo", 2, false, false, false, 9},
      {"foo bar foo", "foo", 10, false, false, false, 0},
      {"foo bar foo", "foo", 10, false, false, true, 1},
      {"bar", "foo", 1, false, false, true, 0},
      // Whole words: a rejected hit is followed by the next character, so overlaps count.
      {"aaa aa", "aa", 1, false, true, false, 5},
      {"xaa aa", "aa", 1, false, false, false, 2},
      {"catalog cat", "cat", 1, false, true, false, 9},
      {"cat_x cat-y", "cat", 1, false, true, false, 1},
      {"xcat \xC3\xA9"
       "cat\xC3\x9F",
       "cat", 1, false, true, false, 7},
      {"concat catalog", "cat", 1, false, true, true, 0},
      {"cats cat", "cat", 7, false, true, true, 6},
  };
  for (const Case& c : cases) {
    const TextSearch s = Options(c.caseSensitive, c.wholeWords, c.wrap);
    EXPECT_EQ(s.MyInStr(c.start, c.source, c.find), c.expected)
        << c.source << " / " << c.find << " from " << c.start;
  }
}

TEST(TextSearchTest, IsBlackSeparatesAllButLettersAndDigits) {
  // Underscore, hyphen, space, CR, dot and non-ASCII letters all count as separators here; only
  // the ASCII letters and the digit tried are word characters.
  for (const char* ch : {"_", "-", " ", "\xC3\xA9", "\xC3\x9F", "\r", "."})
    EXPECT_TRUE(TextSearch::IsBlack(ch)) << ch;
  for (const char* ch : {"q", "Q", "7"}) EXPECT_FALSE(TextSearch::IsBlack(ch)) << ch;
}

TEST(TextSearchTest, ReplaceAll) {
  struct Case {
    const char* source;
    const char* find;
    const char* replacement;
    bool caseSensitive, wholeWords;
    const char* expected;
    Integer count;
  };
  // "aaaa" gives two replacements, because the search resumes after each hit and hits never
  // overlap.
  const std::vector<Case> cases = {
      {"Foo FOO foo", "foo", "x", false, false, "x x x", 3},
      {"Foo FOO foo", "foo", "x", true, false, "Foo FOO x", 1},
      {"abc", "zz", "x", false, false, "abc", 0},
      {"aaaa", "aa", "b", true, false, "bb", 2},
      {"cat concat cat.", "cat", "dog", false, true, "dog concat dog.", 2},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", "t", "TT", true, false, "\xC3\xA9TT\xC3\xA9 \xC3\xA9TT\xC3\xA9",
       2},
  };
  for (const Case& c : cases) {
    const TextSearch s = Options(c.caseSensitive, c.wholeWords, false);
    Integer count = -1;
    EXPECT_EQ(s.ReplaceAll(c.source, c.find, c.replacement, count), c.expected) << c.source;
    EXPECT_EQ(count, c.count) << c.source;
  }
}

TEST(TextSearchTest, PositionConversions) {
  const char* text =
      "a\xC3\xA9"
      "b";  // a é b: bytes 1, 2-3, 4
  // In "aéb", character 3 (b) starts at byte 4, and character 4, one past the end, maps to byte 5;
  // ByteToChar maps both back.
  EXPECT_EQ(TextSearch::CharToByte(text, 3), 4);
  EXPECT_EQ(TextSearch::CharToByte(text, 4), 5);
  EXPECT_EQ(TextSearch::ByteToChar(text, 4), 3);
  EXPECT_EQ(TextSearch::ByteToChar(text, 5), 4);
}
