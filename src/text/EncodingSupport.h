// The framework's case-insensitive String comparison and case mapping (ASCII
// letters), as the encoding classes use them for names.
#pragma once

#include <algorithm>

#include "platform/runtime/Types.h"

namespace EncodingSupport {

inline char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char UpperByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline String Lowercase(String s) {
  std::transform(s.begin(), s.end(), s.begin(), LowerByte);
  return s;
}

inline String Uppercase(String s) {
  std::transform(s.begin(), s.end(), s.begin(), UpperByte);
  return s;
}

inline bool EqualsIgnoringCase(const String& a, const String& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerByte(x) == LowerByte(y); });
}

}  // namespace EncodingSupport
