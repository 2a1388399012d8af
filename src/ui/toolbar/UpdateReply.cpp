/*
 * Checks the update reply before any use of it. A body that is too long, or is not digits with at
 * most one point, is garbage. Otherwise the number is kept as text and compared with the program's
 * version.
 */
#include "ui/toolbar/UpdateReply.h"

#include <charconv>

#include "platform/bytes/Tessel.h"

namespace UpdateReply {

namespace {

// For example, "1.2.3" fails at its second point. "." alone, and the empty string, fail because no
// digit was seen.
bool IsDecimal(const String& s) {
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

UpdateVerdict Judge(const String& content, Double ownVersion, String& version) {
  version.clear();
  // The length is tested before trimming, so a short number padded past kMaxLength bytes is still
  // garbage.
  if (content.size() > kMaxLength) return UpdateVerdict::kGarbage;
  const String text = Tessel(content).Trim().ToString();
  if (!IsDecimal(text)) return UpdateVerdict::kGarbage;
  version = text;
  // from_chars reads the point whatever the desktop's locale.
  Double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  // Example: a reply of " 1.25" trims to "1.25", and against an own version of 1.2 that gives
  // kNewer.
  return v > ownVersion ? UpdateVerdict::kNewer : UpdateVerdict::kNotNewer;
}

}  // namespace UpdateReply
