// Small helpers shared by the tree view's source files.
#pragma once

#include <exception>

#include "services/Messages.h"
#include "platform/runtime/Types.h"

namespace XMLListSupport {

// Runs f; an unexpected run-time error is reported under the label ("xmllist: ...") and
// ends the operation there.
template <class F>
void Guarded(const char* label, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Messages::MsgExType(e, label);
  }
}

// Each line ending (CR, LF or CR LF) as one space.
inline String LineEndsToSpaces(const String& s) {
  if (s.find_first_of("\r\n") == String::npos) return s;
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r') {
      out += ' ';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace XMLListSupport
