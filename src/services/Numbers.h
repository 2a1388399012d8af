// Numbers: their text and back, truth values as numbers and words, and range checks.
#pragma once

#include "platform/runtime/Types.h"

namespace Numbers {

// The decimal text of n, without padding or grouping.
String IntStr(Integer n);
// "Yes" or "No".
String YesOrNoBoolToString(Boolean value);
// 1 or 0.
Integer BoolToInt(Boolean value);

// lower when value < lower, else upper when value > upper, else value (lower is tested
// first, so lower wins when the bounds are crossed).
Integer InNumericLimits(Integer lower, Integer value, Integer upper);
// lower <= value <= upper.
Boolean IsInLimits(Integer lower, Integer value, Integer upper);
// center - range <= value <= center + range.
Boolean InRangeOfCenter(Integer value, Integer center, Integer range);

// The framework's Val: the number at the start of text (after spaces and TABs), read as
// a decimal number with optional sign, fraction and exponent, or as "&h", "&o" or "&b"
// followed by digits; 0 when none is there.
Double Val(const String& text);
// Val converted to Integer: the fraction is dropped and values beyond the Integer range
// give the nearest bound.
Integer ValInteger(const String& text);

}  // namespace Numbers
