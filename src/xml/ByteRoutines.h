// ByteRoutines: byte-level string routines shared by the XML and text layers.
#pragma once

#include <string_view>

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

namespace ByteRoutines {

// The value 0..255 of the byte at the 1-based position (-1 outside the text). A nil text
// raises NilObjectException.
Integer MidAscB(const Tessel& text, Integer position);
// The same for a platform string; 0 outside the string.
Integer MidAscB(const String& text, Integer position);
inline Integer MidAscB(const char* text, Integer position) {
  return MidAscB(String(text ? text : ""), position);
}

// True when a and b hold the same bytes: letter case counts, unlike the platform's "=".
// Tessel arguments must not be nil (NilObjectException).
Boolean StrEqualsB(const Tessel& a, const Tessel& b);
Boolean StrEqualsB(const String& a, const String& b);
// The length of t in bytes.
Integer LenB(const Tessel& t);
// count bytes of t from start on, as a new value (Tessel.Mid).
Tessel MidB(const Tessel& t, Integer start, Integer count);
// count copies of the byte (value modulo 256); empty for count below 1.
String FullString(Integer count, Integer byteValue);
// The four bytes of i, most significant first, on every processor.
String IntegerToString(Integer i);
// The first four bytes of s read as a big-endian signed Integer; a shorter s is read
// as if zero bytes followed it.
Integer StringToInteger(const String& s);
// The bytes of s where they are stored, without a copy: valid only while s is alive
// and unchanged; its size is s's length.
std::string_view UseStringAsMemoryBlock(const String& s);
// True when a and b are the very same stored value, not merely equal texts.
Boolean StringObjectsEqual(const String& a, const String& b);

}  // namespace ByteRoutines
