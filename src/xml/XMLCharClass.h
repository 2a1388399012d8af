// The character classes of XML 1.0 (Fifth Edition) on UTF-8 bytes: Char (production 2),
// NameStartChar and NameChar (4, 4a), Name (5) and Nmtoken (7), and the reference forms
// (66-68). Shared by the markup scanner and the DTD engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/bytes/ByteFlags.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace XMLCharClass {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Char: TAB, LF, CR, #x20-#xD7FF, #xE000-#xFFFD, #x10000-#x10FFFF.
constexpr bool IsChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}
bool IsNameStart(std::uint32_t c);
bool IsNameChar(std::uint32_t c);

// The code point of the UTF-8 sequence at p (at most n bytes), its length in *length;
// a byte that starts no valid sequence answers itself with length 1.
std::uint32_t Decode(const char* p, std::size_t n, std::size_t* length);

// What a verdict says of the character c that is not a Char.
std::string NotACharMessage(std::uint32_t c);

// A control byte that is not TAB, LF or CR.
constexpr bool IsBadControl(unsigned char c) { return c < 0x20 && c != 0x9 && c != 0xA && c != 0xD; }

// U+FFFE or U+FFFF at p (EF BF BE, EF BF BF), left bytes on from p.
inline bool IsNonCharAt(const char* p, std::size_t left) {
  return left >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
         (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE;
}

// The offset of the first character of p[0..n) that is not a Char (ASCII control bytes other
// than TAB, LF and CR; U+FFFE and U+FFFF), or of the first byte equal to a stop byte (byte
// values; kStops of them are used); kNone when there is none. Bytes that form no valid UTF-8
// sequence are left to the encoding checks. The bytes up to end may be read (it lies at or
// after p + n, inside the same buffer): short ranges are then compared sixteen at a time too.
// The search over a long range, thirty-two bytes at a time where the processor can (nil
// where it can't).
using LongSearch = std::size_t (*)(const char* p, std::size_t n, int stop, int stop2);
extern const LongSearch kLongFirstNonChar;

template <int kStops>
inline std::size_t FirstNonChar(const char* p, std::size_t n, const char* end, int stop = -1,
                                int stop2 = -1) {
  if (n >= 64 && kLongFirstNonChar) return kLongFirstNonChar(p, n, stop, stop2);
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x1F);
  const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
  const __m128i s1 = _mm_set1_epi8(static_cast<char>(stop));
  const __m128i s2 = _mm_set1_epi8(static_cast<char>(stop2));
  for (; i < n && end - (p + i) >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Control bytes but TAB, LF and CR (which are frequent: passing them here saves a branch
    // each), EF, and the stops.
    const __m128i white = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(9)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(10))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(13)));
    __m128i marked = _mm_or_si128(_mm_andnot_si128(white, _mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes)),
                                  _mm_cmpeq_epi8(bytes, ef));
    if constexpr (kStops >= 1) marked = _mm_or_si128(marked, _mm_cmpeq_epi8(bytes, s1));
    if constexpr (kStops >= 2) marked = _mm_or_si128(marked, _mm_cmpeq_epi8(bytes, s2));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (n - i < 16) mask &= (1u << (n - i)) - 1;
    for (; mask; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      const unsigned char c = static_cast<unsigned char>(p[at]);
      if (c == stop || c == stop2 || (c == 0xEF ? IsNonCharAt(p + at, n - at) : IsBadControl(c))) return at;
    }
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == stop || c == stop2 || IsBadControl(c) || (c == 0xEF && IsNonCharAt(p + i, n - i))) return i;
  }
  return kNone;
}
inline std::size_t FirstNonChar(std::string_view s) {
  return FirstNonChar<0>(s.data(), s.size(), s.data() + s.size());
}

// The offset of the first character that breaks Name (5), or Nmtoken (7) with
// nameToken; kNone when the text is one. An empty text breaks at 0.
std::size_t NameBreak(std::string_view s, bool nameToken = false);
inline bool IsName(std::string_view s) { return NameBreak(s) == kNone; }
inline bool IsNmtoken(std::string_view s) { return NameBreak(s, true) == kNone; }

// VersionNum (26): "1." and one or more digits.
inline bool IsVersionNum(std::string_view v) {
  bool good = v.size() >= 3 && v[0] == '1' && v[1] == '.';
  for (std::size_t i = 2; good && i < v.size(); ++i) good = v[i] >= '0' && v[i] <= '9';
  return good;
}
// EncName (81): a Latin letter, then Latin letters, digits, '.', '_' and '-'.
inline bool IsEncName(std::string_view v) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  bool good = !v.empty() && letter(v[0]);
  for (std::size_t i = 1; good && i < v.size(); ++i)
    good = letter(v[i]) || (v[i] >= '0' && v[i] <= '9') || v[i] == '.' || v[i] == '_' || v[i] == '-';
  return good;
}

// The character a character reference's body names ("#65", "#x41": the bytes between "&" and
// ";"); -1 when the body is no CharRef of production 66, 0 when it names a character that is
// no Char (WFC Legal Character).
std::int64_t CharRefValue(std::string_view body);

// Appends the UTF-8 bytes of code point c.
void AppendUTF8(std::string& out, std::uint32_t c);

// An attribute value as XML 1.0 normalises it (3.3.3): character references and the
// predefined entities replaced, TAB, CR and LF made spaces, then for every type but CDATA
// (tokenized) the spaces at the ends dropped and the runs inside made one. References to
// other entities stay as they are, unless entityText gives their replacement text (true
// with text set, for the name of an internal entity), which is normalised in their place.
using EntityTextLookup = std::function<bool(std::string_view name, std::string_view& text)>;
std::string NormalizedAttributeValue(std::string_view raw, bool tokenized,
                                     const EntityTextLookup* entityText = nullptr);
// The value needs no normalising: no reference, TAB, CR nor LF, and when tokenized no
// space at its ends nor two in a row.
bool IsNormalizedAttributeValue(std::string_view raw, bool tokenized);

// One of the five predefined entities (amp, lt, gt, apos, quot).
inline bool IsPredefinedEntity(std::string_view name) {
  // Byte by byte: this runs for every reference of a text.
  const char* n = name.data();
  switch (name.size()) {
    case 2:
      return (n[0] == 'l' || n[0] == 'g') && n[1] == 't';
    case 3:
      return n[0] == 'a' && n[1] == 'm' && n[2] == 'p';
    case 4:
      return (n[0] == 'q' && n[1] == 'u' && n[2] == 'o' && n[3] == 't') ||
             (n[0] == 'a' && n[1] == 'p' && n[2] == 'o' && n[3] == 's');
    default:
      return false;
  }
}

}  // namespace XMLCharClass
