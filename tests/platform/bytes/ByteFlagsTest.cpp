// ByteFlags, the byte table of every byte scan, and XML white space, its one definition.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/bytes/ByteFlags.h"

namespace {

// Made at compile time: a table that could not be would not build here.
constexpr ByteFlags kQuotesAndNul(std::string_view("'\"\0", 3));
constexpr ByteFlags kHigh = ByteFlags::Where([](unsigned char b) { return b >= 0x80; });
constexpr ByteFlags kStops = kXMLWhite | ByteFlags("<>");
static_assert(kQuotesAndNul.Has('\0') && kQuotesAndNul.Has('"') && !kQuotesAndNul.Has('a'));

TEST(ByteFlagsTest, MembersUnionsAndWhiteSpace) {
  EXPECT_EQ(kQuotesAndNul.Count(), 3);
  // A byte from 0x80 up is flagged whether it comes as char or as unsigned char.
  EXPECT_EQ(kHigh.Count(), 128);
  EXPECT_TRUE(kHigh.Has(static_cast<char>(0xC3)));
  EXPECT_TRUE(kHigh[0xFF]);
  EXPECT_FALSE(kHigh.Has('\x7F'));

  EXPECT_EQ(kStops.Count(), 6);
  EXPECT_TRUE(kStops.Has('<') && kStops.Has('\n'));

  ByteFlags flags("ab");
  flags.Set('a', false);
  flags.Set(static_cast<unsigned char>(0xA0));
  EXPECT_FALSE(flags.Has('a'));
  EXPECT_TRUE(flags.Has('b') && flags[0xA0]);

  // XML's S and nothing else: not the no-break space's bytes, form feed or vertical tab.
  int white = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(kXMLWhite.Has(c), IsXMLWhite(c)) << b;
    white += IsXMLWhite(c);
  }
  EXPECT_EQ(white, 4);
  for (const char c : std::string_view(" \t\r\n")) EXPECT_TRUE(IsXMLWhite(c));
}

}  // namespace
