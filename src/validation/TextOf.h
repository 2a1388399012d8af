// The bytes of a Tessel as a String; a nil Tessel gives the empty text.
#pragma once

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

inline String TextOf(const Tessel& t) { return t.IsNil() ? String() : t.ToString(); }
