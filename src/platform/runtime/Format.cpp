/*
 * Formats a number by cutting the pattern at its first run of place characters; anything after
 * that run, including any later places, is kept as literal suffix. The value is printed with
 * snprintf, rounded to every decimal place. Optional trailing zeros are then trimmed, leading
 * zeros are stripped or padded to the count of "0" places, thousands are grouped, and the sign is
 * put back.
 */
#include "platform/runtime/Format.h"

#include <cmath>
#include <cstdio>

namespace {
bool IsPlace(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }
}  // namespace

String Format(Double value, const String& pattern) {
  // Split the pattern into literal prefix, number part and literal suffix.
  std::size_t first = 0;
  while (first < pattern.size() && !IsPlace(pattern[first])) ++first;
  std::size_t last = first;
  while (last < pattern.size() && IsPlace(pattern[last])) ++last;
  const String prefix = pattern.substr(0, first), suffix = pattern.substr(last);
  const String number = pattern.substr(first, last - first);

  const std::size_t point = number.find('.');
  const String whole = number.substr(0, point);
  const String decimals = point == String::npos ? String() : number.substr(point + 1);
  int minWhole = 0, requiredDecimals = 0, optionalDecimals = 0;
  bool group = false;
  for (char c : whole) {
    if (c == '0') ++minWhole;
    if (c == ',') group = true;
  }
  for (char c : decimals) {
    if (c == '0') ++requiredDecimals;
    if (c == '#') ++optionalDecimals;
  }
  const int places = requiredDecimals + optionalDecimals;

  // The value != 0 test keeps negative zero from being shown with a sign.
  const bool negative = std::signbit(value) && value != 0;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", places, std::fabs(value));
  String digits(buffer);
  String intPart = digits.substr(0, digits.find('.'));
  String fracPart = places > 0 ? digits.substr(digits.find('.') + 1) : String();
  // Zeros are dropped only past the "0" decimals. For 2.41 with "#.####", snprintf gives "2.4100",
  // which is trimmed to "41".
  while (static_cast<int>(fracPart.size()) > requiredDecimals && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();

  // Leading zeros only as many as the pattern's "0" places ask for.
  std::size_t nonZero = intPart.find_first_not_of('0');
  // An all-zero whole part becomes empty, so 0.5 with "#.0000" gives ".5000".
  intPart = nonZero == String::npos ? String() : intPart.substr(nonZero);
  while (static_cast<int>(intPart.size()) < minWhole) intPart.insert(intPart.begin(), '0');
  if (group && intPart.size() > 3) {
    String grouped;
    // For "1235", lead is 1, so a comma goes before index 1, giving "1,235".
    const std::size_t lead = intPart.size() % 3;
    for (std::size_t i = 0; i < intPart.size(); ++i) {
      if (i != 0 && (i - lead) % 3 == 0) grouped += ',';
      grouped += intPart[i];
    }
    intPart = grouped;
  }

  String out = intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  // The sign is left off when rounding leaves no nonzero digit, so -0.001 with "0.00" gives
  // "0.00", not "-0.00".
  const bool allZero = out.find_first_of("123456789") == String::npos;
  if (negative && !allZero) out.insert(out.begin(), '-');
  return prefix + out + suffix;
}
