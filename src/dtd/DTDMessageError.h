// The error answered by a DTD parse, a DOCTYPE extraction or a validation step when only
// its message is known (no position, node, code or rule).
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/bytes/Tessel.h"
#include "xml/XMLParseException.h"

inline XMLParseExceptionRef MessageError(const Tessel& message) {
  XMLParseExceptionRef e = New<XMLParseException>();
  e->Reason = message;
  return e;
}

inline XMLParseExceptionRef MessageError(const char* message) { return MessageError(Tessel(message)); }
