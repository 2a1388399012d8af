/*
 * Builds a ByteSet from definition strings and tests characters against it. Members below U+0080
 * and lone bytes live in the 256-entry flag table bytes_, while code points from U+0080 are kept
 * in multi_ as sorted, merged ranges. asciiOnly_ turns false as soon as anything at or above 0x80
 * is added. MatchAt decodes the character at a position and answers from the table or from a
 * binary search of the ranges; Contains, Count and the Tessel set searches rest on these two
 * stores.
 */
#include "platform/bytes/ByteSet.h"

#include <algorithm>

#include "platform/bytes/Utf8.h"

namespace {

using Byte = unsigned char;

// One member character read from a definition string: a code point (valid UTF-8) or a lone
// byte (any byte that starts no valid sequence).
struct Member {
  std::uint32_t value;
  bool loneByte;
  std::size_t length;
};

// Where decoding fails, the byte itself becomes a lone-byte member of length 1, so the reader
// always advances at least one byte.
Member ReadMember(const Byte* p, const Byte* end) {
  std::uint32_t cp;
  int n = utf8::Decode(p, end, &cp);
  if (n) return {cp, false, static_cast<std::size_t>(n)};
  return {*p, true, 1};
}

}  // namespace

ByteSet::ByteSet() = default;
ByteSet::ByteSet(const char* chars, Boolean ranges) { Add(chars, ranges); }
ByteSet::ByteSet(const String& chars, Boolean ranges) { Add(chars, ranges); }
ByteSet::ByteSet(std::string_view chars, Boolean ranges) { Add(chars, ranges); }
ByteSet::ByteSet(const Tessel& chars, Boolean ranges) { Add(chars, ranges); }

void ByteSet::Add(const TesselArg& chars, Boolean ranges) { AddChars(chars.View(), ranges); }

void ByteSet::AddChars(std::string_view chars, bool ranges) {
  const Byte* p = reinterpret_cast<const Byte*>(chars.data());
  const Byte* end = p + chars.size();
  while (p < end) {
    Member first = ReadMember(p, end);
    p += first.length;
    // A range needs a byte after the "-" and a decoded first character. With "a-" at the end, or a
    // lone byte before "-", the "-" is read as a member on the next turn.
    if (ranges && p + 1 < end && *p == '-' && !first.loneByte) {
      Member last = ReadMember(p + 1, end);
      // When the character after "-" is a lone byte, no range is made: first is added alone, and
      // the "-" and that byte are read as members in later turns.
      if (!last.loneByte) {
        AddRange(static_cast<Integer>(first.value), static_cast<Integer>(last.value));
        p += 1 + last.length;
        continue;
      }
    }
    if (first.loneByte)
      AddByte(static_cast<Integer>(first.value));
    else
      AddCodePoint(static_cast<Integer>(first.value));
  }
}

void ByteSet::AddByte(Integer byteValue) {
  Byte b = static_cast<Byte>(byteValue & 0xFF);
  bytes_.Set(b);
  if (b >= 0x80) asciiOnly_ = false;
}

void ByteSet::AddCodePoint(Integer codePoint) { AddRange(codePoint, codePoint); }

// Bounds are clamped to 0..0x10FFFF, and an inverted pair adds nothing. The ASCII part goes to the
// byte table; the rest is appended, sorted and merged so that touching ranges join. For example,
// [0x100,0x1FF] and then [0x200,0x2FF] become the one range [0x100,0x2FF].
void ByteSet::AddRange(Integer firstCodePoint, Integer lastCodePoint) {
  std::int64_t lo = std::max<std::int64_t>(firstCodePoint, 0);
  std::int64_t hi = std::min<std::int64_t>(lastCodePoint, 0x10FFFF);
  if (lo > hi) return;
  for (; lo <= hi && lo < 0x80; ++lo) bytes_.Set(static_cast<Byte>(lo));
  if (lo > hi) return;
  asciiOnly_ = false;
  multi_.emplace_back(static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi));
  std::sort(multi_.begin(), multi_.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
  for (const auto& r : multi_) {
    if (!merged.empty() && r.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  multi_.swap(merged);
}

bool ByteSet::HasMulti(std::uint32_t cp) const noexcept {
  // Finds the last range whose start is at most cp; cp is a member when it does not pass that
  // range's end.
  auto it = std::upper_bound(multi_.begin(), multi_.end(), cp,
                             [](std::uint32_t v, const auto& r) { return v < r.first; });
  if (it == multi_.begin()) return false;
  --it;
  return cp <= it->second;
}

Boolean ByteSet::Contains(const TesselArg& ch) const {
  if (ch.Size() == 0) return false;
  return MatchAt(ch.Data(), ch.Data() + ch.Size()) > 0;
}

Boolean ByteSet::ContainsCodePoint(Integer codePoint) const {
  if (codePoint < 0) return false;
  if (codePoint < 0x80) return bytes_[static_cast<Byte>(codePoint)];
  return HasMulti(static_cast<std::uint32_t>(codePoint));
}

Integer ByteSet::Count() const {
  std::int64_t n = bytes_.Count();
  // Lone bytes from 0x80 sit in the byte table and are counted there, apart from the code-point
  // ranges.
  for (const auto& r : multi_) n += r.second - r.first + 1;
  return static_cast<Integer>(n);
}

Integer ByteSet::MatchAt(const char* p, const char* end, Integer* charLength) const noexcept {
  const Byte* s = reinterpret_cast<const Byte*>(p);
  if (*s < 0x80) {
    if (charLength) *charLength = 1;
    return bytes_[*s] ? 1 : 0;
  }
  std::uint32_t cp;
  int n = utf8::Decode(s, reinterpret_cast<const Byte*>(end), &cp);
  // A byte from 0x80 that starts no valid sequence is looked up as a lone byte, with length 1.
  if (n == 0) {
    if (charLength) *charLength = 1;
    return bytes_[*s] ? 1 : 0;
  }
  if (charLength) *charLength = n;
  return HasMulti(cp) ? n : 0;
}
