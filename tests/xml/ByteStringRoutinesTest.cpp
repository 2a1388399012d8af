/*
 * Tests the byte-level string helpers: exact comparison, 1-based byte access and slicing, byte
 * repetition, four-byte big-endian packing of integers, and object identity.
 */
#include <gtest/gtest.h>

#include "platform/runtime/RuntimeException.h"
#include "xml/ByteRoutines.h"

using namespace ByteRoutines;

namespace {

TEST(ByteStringRoutines, EqualityIsByteExact) {
  EXPECT_FALSE(StrEqualsB(String("abc"), String("ABC")));
  EXPECT_TRUE(StrEqualsB(String(""), String("")));
  EXPECT_TRUE(StrEqualsB(String("a\0b", 3), String("a\0b", 3)));
  EXPECT_FALSE(StrEqualsB(String("a\0b", 3), String("a\0c", 3)));
  EXPECT_FALSE(StrEqualsB(Tessel("abc"), Tessel("aBc")));
  EXPECT_TRUE(StrEqualsB(Tessel("abc"), Tessel("abc")));
  // A default Tessel is nil, so comparing it throws.
  EXPECT_THROW(StrEqualsB(Tessel(), Tessel("a")), NilObjectException);
}

TEST(ByteStringRoutines, BytesLengthsAndRanges) {
  // Positions are 1-based: byte 1 of "\xC3\xA9" is 0xC3 = 195.
  EXPECT_EQ(MidAscB(String("\xC3\xA9"), 1), 195);
  EXPECT_EQ(MidAscB(String("\xC3\xA9"), 2), 169);
  EXPECT_EQ(LenB(Tessel("\xC3\xA9x")), 3);
  EXPECT_EQ(MidB(Tessel("abcdef"), 2, 3).ToString(), "bcd");
  EXPECT_EQ(FullString(80, 45), String(80, '-'));
  EXPECT_EQ(FullString(0, 45), "");
  EXPECT_EQ(FullString(2, 255), "\xFF\xFF");
}

TEST(ByteStringRoutines, IntegersAsFourBigEndianBytes) {
  const std::pair<Integer, String> cases[] = {
      {1, String("\0\0\0\1", 4)},
      {-1, "\xFF\xFF\xFF\xFF"},
      {0x64726167, "drag"},
      {static_cast<Integer>(0x80000000u), String("\x80\0\0\0", 4)},
  };
  for (const auto& [value, bytes] : cases) {
    EXPECT_EQ(IntegerToString(value), bytes) << value;
    EXPECT_EQ(StringToInteger(bytes), value) << value;
  }
  // Input is read big-endian from its first four bytes, and a shorter input is padded with zero
  // low bytes, so "\x01" gives 0x01000000.
  EXPECT_EQ(StringToInteger("dragon"), 0x64726167);  // only the first four bytes
  EXPECT_EQ(StringToInteger("\x01"), 0x01000000);
}

TEST(ByteStringRoutines, StoredValuesAndBlocks) {
  String a = "same text";
  String b = "same text";
  EXPECT_TRUE(StringObjectsEqual(a, a));
  // Equal texts in two objects compare false, so the check is by identity.
  EXPECT_FALSE(StringObjectsEqual(a, b));
  // The view points at a's own buffer.
  std::string_view block = UseStringAsMemoryBlock(a);
  EXPECT_EQ(block.data(), a.data());
  EXPECT_EQ(block.size(), a.size());
}

}  // namespace
