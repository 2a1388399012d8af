// The framework's string comparison with a mode.
#pragma once

#include "platform/runtime/Types.h"

// -1 when a sorts before b, 0 when equal, +1 after. Mode 0 compares the bytes
// as unsigned values (a prefix sorts first, so UTF-8 text sorts by code
// point); mode 1 ignores the case of ASCII letters, other bytes compare as in mode 0.
Integer StrComp(const String& a, const String& b, Integer mode);
