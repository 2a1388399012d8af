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

// The codes (ErrCode) of a DTD parse's error that is a break of XML 1.0 in the declarations
// rather than a DTD that can't be read: a well-formedness constraint broken outside the
// internal subset (which the document's source check reads), or a validity constraint.
inline constexpr Integer kErrDeclarationNotWellFormed = -3301;
inline constexpr Integer kErrDeclarationInvalid = -3302;

inline VerdictRef DeclarationBreak(const Tessel& message, Integer code) {
  VerdictRef e = MessageError(message);
  e->ErrCode = code;
  return e;
}
