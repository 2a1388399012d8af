// UTF-8 decoding and encoding shared by the byte-string classes (not part of their interface).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace utf8 {

inline bool IsContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// The number of the n bytes from p that are no continuation byte: the characters of valid
// UTF-8. Eight bytes at a time, their continuation bytes summed in a lane per byte.
inline std::size_t CountLeads(const char* p, std::size_t n) noexcept {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kLow16 = 0x00FF00FF00FF00FFull;
  std::size_t i = 0, continuations = 0;
  while (n - i >= 8) {
    // A lane counts up to 255 words before the lanes are added up.
    const std::size_t stop = i + 8 * std::min<std::size_t>((n - i) / 8, 255);
    std::uint64_t lanes = 0;
    for (; i < stop; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // Bit 7 set and bit 6 clear: bit 6 moves up into bit 7 of the same byte.
      lanes += (w & ~(w << 1) & kHigh) >> 7;
    }
    lanes = (lanes & kLow16) + ((lanes >> 8) & kLow16);
    continuations += static_cast<std::size_t>((lanes * 0x0001000100010001ull) >> 48);
  }
  for (; i < n; ++i) continuations += IsContinuation(static_cast<unsigned char>(p[i]));
  return n - continuations;
}

// The number of bytes a lead byte announces (2..4), 0 for a byte that leads no valid sequence.
inline int SequenceLength(unsigned char b) noexcept {
  if (b < 0xC2) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF5) return 4;
  return 0;
}

// The allowed range of the second byte after a lead byte (narrower than 80..BF for E0, ED,
// F0 and F4, which rules out overlong forms, surrogates and values above U+10FFFF).
inline void SecondByteRange(unsigned char lead, unsigned char* lo, unsigned char* hi) noexcept {
  *lo = 0x80;
  *hi = 0xBF;
  if (lead == 0xE0) *lo = 0xA0;
  if (lead == 0xED) *hi = 0x9F;
  if (lead == 0xF0) *lo = 0x90;
  if (lead == 0xF4) *hi = 0x8F;
}

// How many bytes from p form a valid sequence or a valid beginning of one (the "maximal
// subpart"), and how many the full sequence needs. For an ASCII byte both are 1; for a byte
// that begins nothing valid, valid is 0 and needed 1.
inline void Prefix(const unsigned char* p, const unsigned char* end, int* valid, int* needed) noexcept {
  unsigned char b = *p;
  if (b < 0x80) {
    *valid = *needed = 1;
    return;
  }
  int n = SequenceLength(b);
  if (n == 0) {
    *valid = 0;
    *needed = 1;
    return;
  }
  *needed = n;
  int k = 1;
  unsigned char lo, hi;
  SecondByteRange(b, &lo, &hi);
  while (k < n && p + k < end) {
    unsigned char c = p[k];
    if (k == 1 ? (c < lo || c > hi) : !IsContinuation(c)) break;
    ++k;
  }
  *valid = k;
}

// The length (1..4) of the valid UTF-8 character at p, 0 when none starts there;
// *cp receives its code point.
inline int Decode(const unsigned char* p, const unsigned char* end, std::uint32_t* cp) noexcept {
  unsigned char b = *p;
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  int valid, needed;
  Prefix(p, end, &valid, &needed);
  if (valid != needed || valid < 2) return 0;
  std::uint32_t v = b & (0x7F >> needed);
  for (int i = 1; i < needed; ++i) v = (v << 6) | (p[i] & 0x3F);
  *cp = v;
  return needed;
}

// The byte length of the character at p: a valid sequence's length, else 1.
inline int CharLength(const unsigned char* p, const unsigned char* end) noexcept {
  if (*p < 0x80) return 1;
  std::uint32_t cp;
  int n = Decode(p, end, &cp);
  return n ? n : 1;
}

inline bool IsScalar(std::int64_t cp) noexcept {
  return cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Writes the UTF-8 of a scalar value to out (room for 4); answers the byte count.
inline int Encode(std::uint32_t cp, char* out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The start of the character that holds position q, looking back no further than lo: a lead
// byte at most 3 bytes back whose valid sequence covers q; else q itself.
inline std::size_t CharStartAt(const unsigned char* base, std::size_t lo, std::size_t q,
                               const unsigned char* end) noexcept {
  if (!IsContinuation(base[q])) return q;
  for (std::size_t back = 1; back <= 3 && q >= lo + back; ++back) {
    std::size_t s = q - back;
    if (!IsContinuation(base[s])) {
      std::uint32_t cp;
      int n = Decode(base + s, end, &cp);
      return (n > 0 && s + static_cast<std::size_t>(n) > q) ? s : q;
    }
  }
  return q;
}

}  // namespace utf8
