// ByteSet: a set of characters for the Tessel set searches (InCharSet and friends).
// Members are whole UTF-8 characters: a definition string is read as UTF-8, each valid
// sequence being one member (U+00A0, bytes C2 A0, is one member and matches neither C2 nor A0
// standing alone); each byte that starts no valid sequence is a single-byte member.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/Tessel.h"

class ByteSet : public RefObject {
 public:
  ByteSet();
  // The characters of chars. With ranges true, "x-y" between two characters adds every code
  // point from x to y (a "-" at the start or end is itself a member); with ranges false every
  // "-" is a member.
  ByteSet(const char* chars, Boolean ranges = false);
  ByteSet(const String& chars, Boolean ranges = false);
  ByteSet(std::string_view chars, Boolean ranges = false);
  ByteSet(const Tessel& chars, Boolean ranges = false);

  void Add(const TesselArg& chars, Boolean ranges = false);
  // One single-byte member (0..255). A byte from 128 up only matches where it starts no
  // valid UTF-8 sequence.
  void AddByte(Integer byteValue);
  // One code point (its UTF-8 character; below 128 the same as AddByte).
  void AddCodePoint(Integer codePoint);
  void AddRange(Integer firstCodePoint, Integer lastCodePoint);

  // true when the first character of ch (read as above) is a member.
  Boolean Contains(const TesselArg& ch) const;
  Boolean ContainsCodePoint(Integer codePoint) const;
  Boolean ContainsByte(Integer byteValue) const {
    return byteValue >= 0 && byteValue < 256 && bytes_[static_cast<unsigned char>(byteValue)];
  }
  // The number of members (code points and single bytes).
  Integer Count() const;
  // true when every member is a byte below 128 (searches then run on a byte table).
  Boolean IsASCIIOnly() const noexcept { return asciiOnly_; }

  // The length of the member character starting at p (p < end), 0 when the character
  // there is not a member. *charLength receives the length of that character.
  Integer MatchAt(const char* p, const char* end, Integer* charLength = nullptr) const noexcept;
  // The single-byte members.
  const ByteFlags& ByteTable() const noexcept { return bytes_; }

 private:
  void AddChars(std::string_view chars, bool ranges);
  bool HasMulti(std::uint32_t cp) const noexcept;

  ByteFlags bytes_;
  bool asciiOnly_ = true;
  // Code-point ranges of members from U+0080, kept sorted and merged.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> multi_;
};
