/*
 * Compares two strings byte by byte as unsigned values, lowering ASCII capitals in mode 1, and
 * orders a shared prefix by length.
 */
#include "platform/runtime/StrComp.h"

#include <algorithm>

namespace {
// Adding 32 maps 'A' to 'a'. Bytes outside 'A' to 'Z' are left as they are.
unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
}  // namespace

Integer StrComp(const String& a, const String& b, Integer mode) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (mode == 1) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
