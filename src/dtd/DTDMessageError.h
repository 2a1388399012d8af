// The error answered by a DTD parse, a DOCTYPE extraction or a validation step when only
// its message is known (no position, node, code or rule).
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

inline VerdictRef MessageError(const Tessel& message) {
  VerdictRef e = New<Verdict>();
  e->Reason = message;
  return e;
}

inline VerdictRef MessageError(const char* message) { return MessageError(Tessel(message)); }
