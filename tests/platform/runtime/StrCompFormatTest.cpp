/*
 * Table-driven checks of StrComp's two comparison modes and of the digit patterns Format applies
 * to numbers.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Format.h"
#include "platform/runtime/StrComp.h"

namespace {

TEST(StrCompTest, ModesOrderBytesOrIgnoreCase) {
  struct Case {
    const char *a, *b;
    Integer mode, expected;
  };
  // Mode 0 compares bytes, so "B" (0x42) sorts before "a" (0x61) and gives -1; mode 1 ignores case
  // and gives 1. A string that is a prefix of another sorts first.
  const Case cases[] = {
      {"B", "a", 0, -1},
      {"B", "a", 1, 1},
      {"abc", "ABC", 0, 1},
      {"abc", "ABC", 1, 0},
      {"ab", "abc", 0, -1},
      {"abc", "ab", 1, 1},
      {"", "", 0, 0},
      {"\xC3\xA9", "z", 0, 1},         // bytes are unsigned: é after z
      {"\xFF\xFF", "\xFF\xFF", 1, 0},  // bytes that are not UTF-8 compare too
  };
  for (const Case& c : cases) EXPECT_EQ(StrComp(c.a, c.b, c.mode), c.expected) << c.a << " / " << c.b;
}

TEST(FormatTest, DigitPlacesOfThePattern) {
  struct Case {
    Double value;
    const char *pattern, *expected;
  };
  // '#' is an optional digit and '0' a required one; extra places are rounded (12.3456789 to
  // 12.3457). With "#", 0.3 gives an empty text, and -0.0001 rounds to ".00" with no sign. Other
  // characters such as v and s are copied as they are.
  const Case cases[] = {
      {2.41, "#.####", "2.41"},
      {0.5, "#.0000", ".5000"},
      {12.3456789, "#.0000", "12.3457"},
      {3.0, "#.####", "3"},
      {4567.5, "#", "4568"},
      {0.3, "#", ""},
      {1234567.25, "#,##0.00", "1,234,567.25"},
      {7, "000", "007"},
      {-2.5, "#.0", "-2.5"},
      {-0.0001, "#.00", ".00"},
      {42, "v#", "v42"},
      {0.125, "0.###s", "0.125s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.pattern << " " << c.value;
}

}  // namespace
