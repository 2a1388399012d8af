// The installed fonts, in the order the desktop's font database lists them.
#pragma once

#include "platform/runtime/Types.h"

Integer FontCount();
// The name of font i (0-based); empty outside 0..FontCount() - 1.
String Font(Integer i);
