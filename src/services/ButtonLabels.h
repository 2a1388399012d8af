// The font of text-labelled picture buttons; set at start-up, not kept in
// the preference file.
#pragma once

#include "platform/runtime/Types.h"

namespace ButtonLabels {

extern String ButtonFont;
extern Integer ButtonFontSize;

}  // namespace ButtonLabels
