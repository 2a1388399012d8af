// Judging the reply of the update check: the body of the version file is untrusted text.
// It is only ever compared: a short decimal number (digits with at most one point, white
// space around it ignored) against the program's own version; anything else is garbage.
#pragma once

#include "platform/runtime/Types.h"

enum class UpdateVerdict { kGarbage, kNotNewer, kNewer };

namespace UpdateReply {

// Longest body that can still be a version number.
constexpr size_t kMaxLength = 32;

// The verdict on content; version receives the trimmed number when it is one.
UpdateVerdict Judge(const String& content, Double ownVersion, String& version);

}  // namespace UpdateReply
