// The framework's number formatting by a pattern of digit places.
#pragma once

#include "platform/runtime/Types.h"

// The pattern's number part is digit places: "0" always shows a digit, "#"
// only a significant one; "," in the whole part groups thousands; "." starts
// the decimals, rounded to the places given, "#" decimals dropping trailing
// zeros (and the point when none is left). Text before and after the number
// part is kept. Examples: Format(2.41, "#.####") is "2.41", Format(0.5,
// "#.0000") is ".5000", Format(1234.5, "#,##0") is "1,235", Format(0.3, "#") is "".
String Format(Double value, const String& pattern);
