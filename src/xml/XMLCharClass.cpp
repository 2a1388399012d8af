/*
 * Classifies UTF-8 text for the XML layer: finds the first byte that cannot stand in XML text,
 * scans names, decodes and encodes UTF-8, reads character references and normalises attribute
 * values. The long search is picked once at start-up from the CPU's vector extensions. Each vector
 * pass only marks candidate bytes and the scalar tests (IsBadControl, IsNonCharAt) decide, so
 * every path gives the same answer. Decode reports a byte it cannot read as one character of
 * length 1, and NameBreak treats that as the end of a name.
 */
#include "xml/XMLCharClass.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace XMLCharClass {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Returns the offset of the first byte equal to stop or stop2, of a control byte other than TAB,
// LF and CR, or of a 0xEF at which IsNonCharAt holds; otherwise kNone. It tests 32 bytes per pass.
// A negative stop matches nothing in the scalar test, since c runs from 0 to 255.
__attribute__((target("avx2"))) std::size_t FirstNonCharAvx2(const char* p, std::size_t n, int stop,
                                                             int stop2) {
  const __m256i limit = _mm256_set1_epi8(0x1F);
  const __m256i ef = _mm256_set1_epi8(static_cast<char>(0xEF));
  const __m256i s1 = _mm256_set1_epi8(static_cast<char>(stop));
  const __m256i s2 = _mm256_set1_epi8(static_cast<char>(stop2));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i white = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(9)),
                                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(10))),
                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(13)));
    const __m256i control =
        _mm256_andnot_si256(white, _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, limit), bytes));
    const __m256i marked =
        _mm256_or_si256(_mm256_or_si256(control, _mm256_cmpeq_epi8(bytes, ef)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, s1), _mm256_cmpeq_epi8(bytes, s2)));
    // mask &= mask - 1 clears the lowest set bit, so candidates are tried in order and the first
    // confirmed one wins; mask 0b0110 tries offsets 1 and then 2. A 0xEF that IsNonCharAt rejects
    // is simply skipped.
    for (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(marked)); mask; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      const unsigned char c = static_cast<unsigned char>(p[at]);
      if (c == stop || c == stop2 || (c == 0xEF ? IsNonCharAt(p + at, n - at) : IsBadControl(c))) return at;
    }
  }
  // The last n % 32 bytes, one at a time.
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == stop || c == stop2 || IsBadControl(c) || (c == 0xEF && IsNonCharAt(p + i, n - i))) return i;
  }
  return kNone;
}

// Sixty-four bytes at a time, the comparisons giving bit masks directly.
__attribute__((target("avx512f,avx512bw"))) std::size_t FirstNonCharAvx512(const char* p, std::size_t n,
                                                                           int stop, int stop2) {
  const __m512i limit = _mm512_set1_epi8(0x1F);
  const __m512i tab = _mm512_set1_epi8(9), lf = _mm512_set1_epi8(10), cr = _mm512_set1_epi8(13);
  const __m512i ef = _mm512_set1_epi8(static_cast<char>(0xEF));
  const __m512i s1 = _mm512_set1_epi8(static_cast<char>(stop));
  const __m512i s2 = _mm512_set1_epi8(static_cast<char>(stop2));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i bytes = _mm512_loadu_si512(p + i);
    const __mmask64 white = _mm512_cmpeq_epi8_mask(bytes, tab) | _mm512_cmpeq_epi8_mask(bytes, lf) |
                            _mm512_cmpeq_epi8_mask(bytes, cr);
    __mmask64 marked = (_mm512_cmple_epu8_mask(bytes, limit) & ~white) | _mm512_cmpeq_epi8_mask(bytes, ef);
    // Only a stop that is not negative is compared here, whereas the AVX2 pass leaves a negative
    // one to the scalar test.
    if (stop >= 0) marked |= _mm512_cmpeq_epi8_mask(bytes, s1);
    if (stop2 >= 0) marked |= _mm512_cmpeq_epi8_mask(bytes, s2);
    for (unsigned long long mask = marked; mask; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      const unsigned char c = static_cast<unsigned char>(p[at]);
      if (c == stop || c == stop2 || (c == 0xEF ? IsNonCharAt(p + at, n - at) : IsBadControl(c))) return at;
    }
  }
  // The fewer than 64 bytes that remain go to the AVX2 search, and its offset is shifted back by
  // i.
  const std::size_t rest = FirstNonCharAvx2(p + i, n - i, stop, stop2);
  return rest == kNone ? kNone : i + rest;
}

// Null when neither extension is present.
LongSearch ChooseLongSearch() {
  if (__builtin_cpu_supports("avx512bw")) return FirstNonCharAvx512;
  return __builtin_cpu_supports("avx2") ? FirstNonCharAvx2 : nullptr;
}
#else
LongSearch ChooseLongSearch() { return nullptr; }
#endif

}  // namespace

// Set once during static initialisation; null means no vector search is available.
const LongSearch kLongFirstNonChar = ChooseLongSearch();

namespace {

constexpr bool IsAsciiNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
constexpr bool IsAsciiNameChar(unsigned char c) {
  return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

// ASCII by rule and the rest by code-point ranges; c is a decoded code point, not a byte.
bool IsNameStart(std::uint32_t c) {
  if (c < 0x80) return IsAsciiNameStart(static_cast<unsigned char>(c));
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(std::uint32_t c) {
  if (c < 0x80) return IsAsciiNameChar(static_cast<unsigned char>(c));
  return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Reads one UTF-8 character at p, with n bytes available, and sets *length to its byte count.
// Anything it cannot read (a stray or invalid lead byte, too few bytes, a bad continuation, an
// overlong form, a surrogate or a value above 0x10FFFF) returns the lead byte itself with *length
// 1. C3 A9 gives 0xE9 with length 2; C0 80 is overlong and gives 0xC0 with length 1.
std::uint32_t Decode(const char* p, std::size_t n, std::size_t* length) {
  const unsigned char b0 = static_cast<unsigned char>(p[0]);
  *length = 1;
  if (b0 < 0x80) return b0;
  std::size_t need = 0;
  std::uint32_t c = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    need = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return b0;
  }
  // need >= n means fewer than need continuation bytes remain after the lead byte.
  if (need >= n) return b0;
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if ((b & 0xC0) != 0x80) return b0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return b0;
  *length = need + 1;
  return c;
}

namespace {

// The ASCII name start characters and name characters; no byte of a multi-byte character
// is in either.
constexpr ByteFlags kAsciiNameStarts = ByteFlags::Where([](unsigned char c) { return IsAsciiNameStart(c); });
constexpr ByteFlags kAsciiNameChars = ByteFlags::Where([](unsigned char c) { return IsAsciiNameChar(c); });

}  // namespace

// Returns the offset of the first byte that ends the name, or kNone when all of s is one name; an
// empty s gives 0. With nameToken set, the first character only has to be a name character. "ab c"
// gives 2; "1a" gives 0, or kNone with nameToken.
std::size_t NameBreak(std::string_view s, bool nameToken) {
  if (s.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t i = 0;
  while (i < s.size()) {
    const bool start = i == 0 && !nameToken;
    const unsigned char b = byte(i);
    if ((start ? kAsciiNameStarts : kAsciiNameChars)[b]) {
      ++i;
      // The run of ASCII name characters that follows, by the table alone.
      while (i < s.size() && kAsciiNameChars[byte(i)]) ++i;
      continue;
    }
    // An ASCII byte outside the table ends the name; only bytes from 0x80 up are decoded.
    if (b < 0x80) return i;
    std::size_t length = 1;
    const std::uint32_t c = Decode(s.data() + i, s.size() - i, &length);
    // A length of 1 here means Decode failed, so an unreadable byte also ends the name.
    if (length == 1 || !(start ? IsNameStart(c) : IsNameChar(c))) return i;
    i += length;
  }
  return kNone;
}

// Reads the text between & and ; as a character reference. It returns -1 when the text does not
// have that form ('#' then decimal digits, or "#x" then hex digits, at least one of them), 0 when
// the value is out of range or IsChar rejects it, and the code point otherwise. "#x41" and "#65"
// give 65; "#X41" gives -1.
std::int64_t CharRefValue(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return -1;
  const bool hex = body[1] == 'x';
  std::size_t i = hex ? 2 : 1;
  if (i >= body.size()) return -1;
  std::int64_t value = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return -1;
    // Growth stops once the value passes 0x10FFFF, so any run of digits stays within int64 and
    // still gives an out-of-range result.
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
  }
  return value <= 0x10FFFF && IsChar(static_cast<std::uint32_t>(value)) ? value : 0;
}

// Writes one to four bytes depending on the size of c, without checking c; here it receives values
// CharRefValue accepted. 0xE9 gives C3 A9.
void AppendUTF8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// Step 3 of the normalisation, appended to out; depth bounds nested entities (whose
// recursion the well-formedness checks forbid).
void AppendNormalized(std::string& out, std::string_view raw, const EntityTextLookup* entityText, int depth) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // A literal TAB, CR or LF becomes a space, but one written as a character reference is decoded
    // below and kept, so "a&#9;b" stays a, TAB, b.
    if (c == '\t' || c == '\r' || c == '\n') {
      out += ' ';
      continue;
    }
    if (c == '&') {
      const std::size_t semi = raw.find(';', i);
      if (semi != std::string_view::npos) {
        const std::string_view body = raw.substr(i + 1, semi - i - 1);
        const std::int64_t code = CharRefValue(body);
        static const char* const kNames[] = {"amp", "lt", "gt", "apos", "quot"};
        static const char kChars[] = {'&', '<', '>', '\'', '"'};
        int named = -1;
        for (int k = 0; k < 5; ++k)
          if (body == kNames[k]) named = k;
        // A code of 0 (a reference to a disallowed character) falls through; its body starts with
        // '#', so it reaches no lookup and is copied byte by byte.
        if (code > 0 || named >= 0) {
          if (code > 0)
            AppendUTF8(out, static_cast<std::uint32_t>(code));
          else
            out += kChars[named];
          i = semi;
          continue;
        }
        // Other references go to the lookup, and the replacement text is normalised in turn. An
        // unknown name, a reference without ';' or a depth of 64 leaves the '&' and what follows
        // as literal text.
        if (entityText && *entityText && depth < 64 && !body.empty() && body[0] != '#') {
          if (std::string_view text; (*entityText)(body, text)) {
            AppendNormalized(out, text, entityText, depth + 1);
            i = semi;
            continue;
          }
        }
      }
    }
    out += c;
  }
}

}  // namespace

// True when NormalizedAttributeValue would return raw unchanged: no reference and no TAB, CR or
// LF, and, when tokenized, no space at either end and no two spaces together. Empty text counts as
// normal.
bool IsNormalizedAttributeValue(std::string_view raw, bool tokenized) {
  if (raw.find_first_of("&\t\r\n") != std::string_view::npos) return false;
  if (!tokenized || raw.empty()) return true;
  return raw.front() != ' ' && raw.back() != ' ' && raw.find("  ") == std::string_view::npos;
}

std::string NormalizedAttributeValue(std::string_view raw, bool tokenized, const EntityTextLookup* entityText) {
  std::string out;
  out.reserve(raw.size());
  AppendNormalized(out, raw, entityText, 0);
  if (!tokenized) return out;
  // Tokenized values keep one space between tokens and none at the ends: "  a", LF, TAB, "b "
  // becomes "  a  b " above and "a b" here. Spaces that come from references and entity text are
  // collapsed too.
  std::string collapsed;
  collapsed.reserve(out.size());
  for (char c : out) {
    if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += c;
  }
  if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

std::string NotACharMessage(std::uint32_t c) {
  char code[16];
  // Prints at least four hex digits, so 1 gives U+0001; the 16-byte buffer holds "U+", eight
  // digits and the terminator.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return "The character " + std::string(code) +
         " isn't allowed in XML: only TAB, LF, CR and the characters from U+0020 on (but U+FFFE and U+FFFF) are.";
}

}  // namespace XMLCharClass
