/*
 * Converts between numbers and text and checks ranges. IntStr formats through one shared
 * FastString buffer, which GetResult empties for the next call. Val scans the leading number
 * itself, so that only decimal forms and the &h, &o and &b prefixes are read, and hands the
 * delimited decimal span to strtod. ValInteger truncates and clamps Val's result.
 */
#include "services/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/bytes/FastString.h"

namespace Numbers {

namespace {

// The buffer IntStr builds its texts in; taking the result leaves it empty.
FastString& TempFS() {
  static FastString tempFS(0);
  return tempFS;
}

bool IsDigitIn(char c, int radix) {
  if (radix == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  // For radix 2 or 8 the accepted range is '0' to '0' + radix - 1: radix 8 accepts '0' to '7' and
  // stops at '8'.
  return c >= '0' && c < static_cast<char>('0' + radix);
}

Double RadixValue(const String& text, std::size_t i, int radix) {
  Double value = 0;
  for (; i < text.size() && IsDigitIn(text[i], radix); ++i) {
    const char c = text[i];
    // c | 0x20 lowers a hex letter, so 'A' and 'a' both give 10; "&h1F" gives 1 * 16 + 15 = 31.
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * radix + digit;
  }
  return value;
}

}  // namespace

String IntStr(Integer n) {
  FastString& fs = TempFS();
  fs.AppendIntegerAsText(n, 1);
  return fs.GetResult().ToString();
}

String YesOrNoBoolToString(Boolean value) { return value ? "Yes" : "No"; }

Integer BoolToInt(Boolean value) { return value ? 1 : 0; }

Integer InNumericLimits(Integer lower, Integer value, Integer upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

Boolean IsInLimits(Integer lower, Integer value, Integer upper) { return lower <= value && value <= upper; }

Boolean InRangeOfCenter(Integer value, Integer center, Integer range) {
  const Int64 v = value;
  // Both bounds are widened to Int64 before range is added or subtracted, so a center near the
  // Integer limits does not wrap.
  return static_cast<Int64>(center) - range <= v && v <= static_cast<Int64>(center) + range;
}

Double Val(const String& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // "&" needs one more character to count as a prefix. An unknown kind such as "&x1" gives 0, and
  // so does a prefix with no digits after it, such as "&h".
  if (i + 1 < text.size() && text[i] == '&') {
    const char kind = static_cast<char>(text[i + 1] | 0x20);
    const int radix = kind == 'h' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
    return radix ? RadixValue(text, i + 2, radix) : 0;
  }
  // Sign, digits, fraction and exponent are delimited here, because strtod alone would
  // also read "0x1A", "inf" and "nan".
  std::size_t j = i;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
  const std::size_t digits = j;
  while (j < text.size() && IsDigitIn(text[j], 10)) ++j;
  if (j < text.size() && text[j] == '.') {
    ++j;
    while (j < text.size() && IsDigitIn(text[j], 10)) ++j;
  }
  // No digits at all, or just an optional sign and a lone ".", gives 0: for "-." the scan stops at
  // digits + 1 with text[digits] == '.'.
  if (j == digits || (j == digits + 1 && text[digits] == '.')) return 0;
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    // The exponent is taken only when a digit follows e and its sign, so "2e" and "2e+" read as 2.
    if (k < text.size() && IsDigitIn(text[k], 10)) {
      while (k < text.size() && IsDigitIn(text[k], 10)) ++k;
      j = k;
    }
  }
  return std::strtod(text.substr(i, j - i).c_str(), nullptr);
}

Integer ValInteger(const String& text) {
  // The fraction is dropped toward zero ("-3.9" gives -3); the infinities strtod answers on
  // overflow clamp to the Integer bounds.
  const Double v = std::trunc(Val(text));
  if (std::isnan(v)) return 0;
  if (v >= static_cast<Double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  if (v <= static_cast<Double>(std::numeric_limits<Integer>::min()))
    return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(v);
}

}  // namespace Numbers
