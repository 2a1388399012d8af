/*
 * Implements the MIME transfer decodings and line-end replacement byte by byte on platform
 * strings. The encoding arguments are ignored, so each result is just the decoded bytes.
 */
#include "platform/runtime/TextFilters.h"

namespace {

// Maps a Base64 alphabet byte to its 6-bit value. Any other byte gives -1, which the decoder
// skips.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A hex digit's value in either letter case, or -1 for any other byte.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

String DecodeBase64(const String& s, const Ref<TextEncoding>& enc) {
  (void)enc;
  String out;
  out.reserve(s.size() / 4 * 3 + 3);
  UInt32 bits = 0;
  int count = 0;
  for (unsigned char c : s) {
    if (c == '=') break;
    int v = Base64Value(c);
    if (v < 0) continue;
    // Bits build up six at a time, and a byte is taken once eight are pending. For example, "TQ=="
    // gives T=19 and Q=16, which is 12 bits; the top eight are 0x4D ('M'), and the last four are
    // left over and dropped.
    bits = (bits << 6) | static_cast<UInt32>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

String DecodeQuotedPrintable(const String& s, const Ref<TextEncoding>& enc) {
  (void)enc;
  String out;
  out.reserve(s.size());
  std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != '=') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // An escape needs two hex digits after the "="; "=3D" gives "=" and skips both digits.
    if (i + 2 < n && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      i += 2;
      continue;
    }
    // A soft line break: "=", optional blanks, then a line end.
    std::size_t j = i + 1;
    while (j < n && (s[j] == ' ' || s[j] == '\t')) ++j;
    if (j < n && (s[j] == '\r' || s[j] == '\n')) {
      // CR LF counts as one line end, so its LF is not copied. i lands on the line end, and the
      // loop's increment steps past it.
      if (s[j] == '\r' && j + 1 < n && s[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    if (j == n) {  // "=" (and blanks) at the very end
      i = j;
      continue;
    }
    // A lone "=" is copied, and scanning resumes at the next byte, so any blanks after it are
    // kept.
    out.push_back('=');
  }
  return out;
}

String ReplaceLineEndings(const String& s, const String& lineEnding) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') {
      // A CR followed by LF is taken as one line end, so "a\r\nb" gets one lineEnding, not two.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += lineEnding;
    } else if (c == '\n') {
      out += lineEnding;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
