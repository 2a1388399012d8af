/*
 * Checks TextRope against a plain std::string model. Each edit is applied to both, and then the
 * character count, byte count and a window of text around the edit must agree. ByteOf converts the
 * character positions that TextRope takes into byte offsets for the model. The second test opens
 * text with LF line ends through ResetLfAsCr, which must read as CRs while the LF bytes are never
 * handed out as the whole text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "widgets/TextRope.h"

namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "\xC3\xA9" counts as one
// character.
Integer Chars(const std::string& s) {
  Integer n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return n;
}

// The byte offset of character pos of s.
std::size_t ByteOf(const std::string& s, Integer pos) {
  // Trace for "a\xC3\xA9b" with pos 2: the first step stops at byte 1, and the second step skips
  // the continuation byte A9, ending at 3. A pos past the end stops at s.size().
  std::size_t b = 0;
  for (; pos > 0 && b < s.size(); --pos) {
    ++b;
    while (b < s.size() && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) ++b;
  }
  return b;
}

TEST(TextRopeTest, ReplacementsAnywhereKeepTheText) {
  // A text of several pieces with letters of every length, edited at piece boundaries, in the
  // middle, at both ends, by small and by large parts.
  std::string model;
  // Each step adds either a 3-byte euro sign, a 4-byte symbol or "ab" plus a 2-byte letter, so the
  // text has characters of 1 to 4 bytes.
  for (int i = 0; i < 30000; ++i)
    model += i % 7 == 0 ? "\xE2\x82\xAC" : i % 11 == 0 ? "\xF0\x9D\x84\x9E" : "ab\xC3\xA9";
  const Tessel original(model);
  TextRope rope;
  rope.Reset(original);
  // SameObject shows that an unedited rope hands back the very Tessel it was reset with.
  EXPECT_TRUE(rope.Flat().SameObject(original));  // untouched: shared, not copied
  const std::string big(200000, 'q');
  struct Edit {
    Integer start, end;
    std::string text;
  };
  // A start or end of -1 stands for the current end of the text and is resolved against the model
  // before each edit.
  const Edit edits[] = {{0, 0, "start"},
                        {21845, 21846, "x"},
                        {21840, 65000, ""},
                        {100, 100, big},
                        {5, 150000, "\xC3\xA9"},
                        {-1, -1, "end"},
                        {10, 12, "\xF0\x9D\x84\x9E\r"}};
  for (const Edit& e : edits) {
    const Integer n = Chars(model);
    const Integer start = e.start < 0 ? n : e.start, end = e.end < 0 ? n : e.end;
    EXPECT_EQ(rope.Read(start, end),
              model.substr(ByteOf(model, start), ByteOf(model, end) - ByteOf(model, start)));
    rope.Replace(start, end, e.text);
    model.replace(ByteOf(model, start), ByteOf(model, end) - ByteOf(model, start), e.text);
    ASSERT_EQ(rope.Chars(), Chars(model));
    ASSERT_EQ(rope.Bytes(), static_cast<Integer>(model.size()));
    EXPECT_EQ(rope.Read(start > 3 ? start - 3 : 0, start + 5),
              model.substr(ByteOf(model, start > 3 ? start - 3 : 0),
                           ByteOf(model, start + 5) - ByteOf(model, start > 3 ? start - 3 : 0)));
  }
  const Tessel flat = rope.Flat();
  EXPECT_EQ(flat.View(), model);
  // A second Flat with no edit in between returns the same object, so the flattening is done only
  // once.
  EXPECT_TRUE(rope.Flat().SameObject(flat));  // flattened once, then kept
  EXPECT_EQ(rope.Read(0, rope.Chars()), model);
}

TEST(TextRopeTest, ATextOfLfLineEndsReadsWithCrsWithoutACopy) {
  std::string lf;
  for (int i = 0; i < 60000; ++i) lf += i % 5 == 0 ? "\n" : i % 7 == 0 ? "\xE2\x82\xAC" : "ab";
  std::string model = lf;
  std::replace(model.begin(), model.end(), '\n', '\r');
  TextRope rope;
  rope.ResetLfAsCr(Tessel(lf));
  EXPECT_TRUE(rope.Whole().IsNil());  // never the LF bytes as the text
  TextRope::ByteCursor a, b;
  // Read from position 0, the rope's bytes match the CR model and not the LF source.
  EXPECT_TRUE(rope.BytesAt(0, model, a));
  EXPECT_FALSE(rope.BytesAt(0, lf, b));
  // Edits that keep parts of the shared pieces, at their edges and inside, small and large.
  const std::string big(200000, '\n');
  struct Edit {
    Integer start, end;
    std::string text;
  };
  const Edit edits[] = {{3, 5, "x\r"}, {65530, 65540, ""}, {100, 100, big}, {0, 150000, "\r"}, {7, 7, "y"}};
  for (const Edit& e : edits) {
    rope.Replace(e.start, e.end, e.text);
    model.replace(ByteOf(model, e.start), ByteOf(model, e.end) - ByteOf(model, e.start), e.text);
    ASSERT_EQ(rope.Bytes(), static_cast<Integer>(model.size()));
    EXPECT_EQ(rope.Read(0, rope.Chars()), model);
    std::string pieces;
    // EachPieceIn passes its pieces in order, and joined they must equal the model without its
    // first and last character.
    rope.EachPieceIn(1, rope.Chars() - 1, [&](std::string_view v) { pieces.append(v); });
    EXPECT_EQ(pieces, model.substr(1, ByteOf(model, Chars(model) - 1) - 1));
  }
  TextRope::ByteCursor c;
  EXPECT_TRUE(rope.BytesAt(0, model, c));
  EXPECT_EQ(rope.Flat().View(), model);
}

}  // namespace
