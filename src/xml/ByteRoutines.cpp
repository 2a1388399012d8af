/*
 * Byte-level helpers over Tessel and platform strings, addressed by 1-based positions: byte reads,
 * case-sensitive comparison, slicing, runs of one byte, and four-byte big-endian packing of an
 * Integer and back. The byte readers switch the automatic busy cursor off while they run.
 */
#include "xml/ByteRoutines.h"

#include "platform/bytes/FastString.h"
#include "xml/BusyCursorOff.h"

namespace ByteRoutines {

Integer MidAscB(const Tessel& text, Integer position) {
  BusyCursorOff busyOff;
  return text.ByteValue(position);
}

Integer MidAscB(const String& text, Integer position) {
  BusyCursorOff busyOff;
  // Position 0, negatives and positions past the end give 0; position 1 reads text[0].
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]);
}

Boolean StrEqualsB(const Tessel& a, const Tessel& b) {
  if (b.IsNil()) throw NilObjectException();
  return a.Equals(b, false);
}

Boolean StrEqualsB(const String& a, const String& b) { return a == b; }

Integer LenB(const Tessel& t) { return t.Length(); }

Tessel MidB(const Tessel& t, Integer start, Integer count) { return t.Mid(start, count); }

String FullString(Integer count, Integer byteValue) {
  FastString fs;
  fs.AppendMultiByte(byteValue, count);
  return fs.GetResult().ToString();
}

String IntegerToString(Integer i) {
  const UInt32 u = static_cast<UInt32>(i);
  // For example, i = 258 gives the bytes 0, 0, 1, 2.
  const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                         static_cast<char>(u)};
  return String(bytes, 4);
}

Integer StringToInteger(const String& s) {
  UInt32 u = 0;
  // Each step shifts in one byte, so a two-byte s holding 1, 2 gives 0x01020000 = 16908288.
  for (std::size_t k = 0; k < 4; ++k) u = (u << 8) | (k < s.size() ? static_cast<unsigned char>(s[k]) : 0u);
  return static_cast<Integer>(u);
}

std::string_view UseStringAsMemoryBlock(const String& s) { return std::string_view(s.data(), s.size()); }

Boolean StringObjectsEqual(const String& a, const String& b) { return Address(a) == Address(b); }

}  // namespace ByteRoutines
