// Helpers shared by the encoding tests.
#pragma once

#include <string>

#include "platform/runtime/Types.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"

namespace encoding_test {

// The bytes written as hexadecimal digits ("00 41" or "0041").
inline String Bytes(const std::string& hex) {
  String out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits.push_back(c);
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// The registry as the application fills it at start-up.
inline void UseDefaultEncodings() {
  if (EncodingCatalog::Count() == 20) return;
  EncodingCatalog::Clear();
  EncodingServices::BuildDefaultEncodings();
}

}  // namespace encoding_test
