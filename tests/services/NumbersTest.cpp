// Numbers: their text, reading them from text, and the range checks.
#include "AppTestSupport.h"
#include "services/Numbers.h"

namespace apptest {
namespace {

using namespace Numbers;

class NumbersTest : public AppTest {};

TEST_F(NumbersTest, IntStrHandsBackOnlyItsOwnNumber) {
  EXPECT_EQ(IntStr(12), "12");
  EXPECT_EQ(IntStr(7), "7");
  // The minimum is written as -2147483647 - 1 so that the literal stays an int; its text keeps the
  // sign and all ten digits.
  EXPECT_EQ(IntStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntStr(1000000), "1000000");
}

TEST_F(NumbersTest, ValReadsTheNumberAtTheStart) {
  // Reading truncates toward zero ("-2.9" gives -2) and clamps past the Integer range. Hex is read
  // only after "&h", so "0x1A" stops at its 0.
  const std::pair<const char*, Integer> cases[] = {
      {"", 0},       {"abc", 0},    {"-1", -1},  {"  42", 42},
      {"12abc", 12}, {"1e3", 1000}, {"2.9", 2},  {"-2.9", -2},
      {"&h10", 16},  {"&b101", 5},  {"0x1A", 0}, {"1e999", 2147483647},
      {".5", 0},     {"+.", 0},     {"inf", 0},  {"-99999999999", -2147483647 - 1}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ValInteger(text), expected) << text;
}

// Arguments are lower, value, upper. With lower 5 above upper 2, a value of 1 is below 5 and gives
// 5, while 9 passes that test and is cut to 2.
TEST_F(NumbersTest, LimitsTestTheLowerBoundFirst) {
  EXPECT_EQ(InNumericLimits(0, 5, 2), 2);
  EXPECT_EQ(InNumericLimits(0, -1, 2), 0);
  EXPECT_EQ(InNumericLimits(0, 1, 2), 1);
  EXPECT_EQ(InNumericLimits(5, 9, 2), 2);
  EXPECT_EQ(InNumericLimits(5, 1, 2), 5);
  EXPECT_TRUE(IsInLimits(0, 2, 2));
  EXPECT_FALSE(IsInLimits(0, 3, 2));
  EXPECT_TRUE(InRangeOfCenter(7, 10, 3));
  EXPECT_FALSE(InRangeOfCenter(6, 10, 3));
  // The centre plus the range passes the Integer maximum here, yet the value still counts as in
  // range.
  EXPECT_TRUE(InRangeOfCenter(2147483647, 2147483640, 10));
}

}  // namespace
}  // namespace apptest
