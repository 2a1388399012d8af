// StringConverters: small text helpers shared with the tool bar's code.
#pragma once

#include "platform/runtime/Types.h"

namespace StringConverters {

// s between two double quotes, nothing inside escaped. For showing a path to the user
// only: a quoted text is no safe shell word (a quote or "$" inside s would break out),
// so programs are always started with an argument list, never with a command line
// built from this.
inline String Quote(const String& s) { return "\"" + s + "\""; }

}  // namespace StringConverters
