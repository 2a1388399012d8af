/*
 * Searches UTF-8 text. The public entry points convert a 1-based character start to a byte
 * position with CharToByte, and FindBytes finds the next occurrence. A case-sensitive search uses
 * string_view::find; otherwise a Boyer-Moore-Horspool searcher runs with an ASCII-folding hash and
 * equality. AcceptBytes applies the whole-word test to the bytes on either side of a hit, and
 * ByteToChar converts the hit back. MyInStr and ReplaceAll loop over FindBytes and step past a
 * rejected hit to the next character start. The option fields are only read.
 */
#include "find/TextSearch.h"

#include <algorithm>
#include <functional>

#include "platform/bytes/FastString.h"

namespace {

// Only A to Z change. Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61).
inline unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

// Everything but ASCII letters and digits counts as a separator, for example '_' or '-'.
inline bool IsBlackCode(Integer c) {
  if (c >= '0' && c <= '9') return false;
  if (c >= 'a' && c <= 'z') return false;
  if (c >= 'A' && c <= 'Z') return false;
  return true;
}

// UTF-8 continuation bytes have the form 10xxxxxx. The other bytes start characters.
inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A byte next to a hit stands for its character: a byte of 0x80 or above belongs to a
// character outside ASCII, which is a separator.
inline bool BlackByte(unsigned char c) { return c >= 0x80 || IsBlackCode(c); }

// The hash must fold as well, so that 'A' and 'a', which FoldEqual treats as equal, hash alike.
struct FoldHash {
  std::size_t operator()(char c) const { return Fold(static_cast<unsigned char>(c)); }
};
struct FoldEqual {
  bool operator()(char a, char b) const {
    return Fold(static_cast<unsigned char>(a)) == Fold(static_cast<unsigned char>(b));
  }
};

}  // namespace

// Counts character-starting bytes up to the wanted one. In "éx" (C3 A9 78), character 2 starts at
// byte 3. A charPos of 1 or less gives 1, and a position past the end gives size + 1.
Integer TextSearch::CharToByte(std::string_view text, Integer charPos) {
  if (charPos <= 1) return 1;
  Integer chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
      if (++chars == charPos) return static_cast<Integer>(i) + 1;
    }
  }
  return static_cast<Integer>(text.size()) + 1;
}

// Counts character-starting bytes before bytePos and clamps to the text. In "éx", byte 3 gives
// character 2.
Integer TextSearch::ByteToChar(std::string_view text, Integer bytePos) {
  const std::size_t end =
      std::min<std::size_t>(bytePos > 1 ? static_cast<std::size_t>(bytePos - 1) : 0, text.size());
  Integer chars = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) ++chars;
  return chars + 1;
}

Integer TextSearch::FindBytes(std::string_view source, std::string_view find, Integer start) const {
  // Returns 0 for an empty find, a start below 1, or a find longer than the rest of the text from
  // start.
  if (find.empty() || start < 1 || static_cast<std::size_t>(start - 1) + find.size() > source.size())
    return 0;
  const auto first = source.begin() + (start - 1);
  std::string_view::const_iterator hit;
  if (CaseSensitive) {
    const std::size_t at = source.find(find, static_cast<std::size_t>(start - 1));
    return at == std::string_view::npos ? 0 : static_cast<Integer>(at) + 1;
  }
  // Searches only from the start byte to the end, with case folded on ASCII letters.
  hit = std::search(first, source.end(),
                    std::boyer_moore_horspool_searcher(find.begin(), find.end(), FoldHash(), FoldEqual()));
  return hit == source.end() ? 0 : static_cast<Integer>(hit - source.begin()) + 1;
}

Boolean TextSearch::AcceptBytes(std::string_view source, Integer bytePos, Integer findBytes) const {
  if (!WholeWords) return true;
  // before is the 0-based index of the hit's first byte, so the byte in front of the hit is
  // source[before - 1].
  const std::size_t before = static_cast<std::size_t>(bytePos - 1);
  const std::size_t after = before + static_cast<std::size_t>(findBytes);
  // The start and end of the text count as separators.
  const bool blackBefore = before == 0 || BlackByte(static_cast<unsigned char>(source[before - 1]));
  const bool blackAfter = after >= source.size() || BlackByte(static_cast<unsigned char>(source[after]));
  return blackBefore && blackAfter;
}

// Converts the start once, searches bytes, and converts a hit back to a character position.
Integer TextSearch::MyInStrMainSub(Integer start, std::string_view source, std::string_view find) const {
  if (find.empty() || source.empty()) return 0;
  const Integer b = FindBytes(source, find, CharToByte(source, start));
  return b == 0 ? 0 : ByteToChar(source, b);
}

Integer TextSearch::MyInStr(Integer start, std::string_view source, std::string_view find) const {
  if (find.empty() || source.empty()) return 0;
  const Integer findBytes = static_cast<Integer>(find.size());
  Integer from = CharToByte(source, start);
  bool wrapped = false;
  while (true) {
    Integer p = FindBytes(source, find, from);
    // Wraps at most once, searching again from byte 1 after the first miss.
    if (p == 0 && Wrap && !wrapped) {
      wrapped = true;
      p = FindBytes(source, find, 1);
    }
    if (p == 0) return 0;
    if (AcceptBytes(source, p, findBytes)) return ByteToChar(source, p);
    // Go on from the next character, so that an overlapping occurrence is tried too.
    from = p + 1;
    // Skips continuation bytes so the next search starts on a character. For "aaa" with find "aa",
    // a rejected hit at 1 is tried again at 2.
    while (from <= static_cast<Integer>(source.size()) &&
           IsContinuation(static_cast<unsigned char>(source[from - 1])))
      ++from;
  }
}

Boolean TextSearch::IsWholeWordOrJustOK(std::string_view source, std::string_view find, Integer pos) const {
  if (!WholeWords) return true;
  // The character position is converted to bytes for the test.
  return AcceptBytes(source, CharToByte(source, pos), static_cast<Integer>(find.size()));
}

// Only the first byte is tested. An empty string counts as a separator.
Boolean TextSearch::IsBlack(const String& character) {
  if (character.empty()) return true;
  const unsigned char c = static_cast<unsigned char>(character[0]);
  return BlackByte(c);
}

String TextSearch::ReplaceAll(std::string_view source, std::string_view find, std::string_view replacement,
                              Integer& count) const {
  count = 0;
  // Empty input gives the source back with count 0.
  if (find.empty() || source.empty()) return String(source);
  const Integer findBytes = static_cast<Integer>(find.size());
  String out;
  std::size_t copied = 0;
  Integer from = 1;
  while (true) {
    const Integer p = FindBytes(source, find, from);
    if (p == 0) break;
    if (AcceptBytes(source, p, findBytes)) {
      // Space is reserved once, at the first accepted hit.
      if (count == 0) out.reserve(source.size());
      // Copies the text between the end of the last replaced hit and this hit.
      out.append(source.substr(copied, static_cast<std::size_t>(p - 1) - copied));
      out.append(replacement);
      copied = static_cast<std::size_t>(p - 1 + findBytes);
      // Resumes after the replaced hit, so hits do not overlap. For example, "aaaa" with find "aa"
      // gives two replacements.
      from = p + findBytes;
      ++count;
    } else {
      from = p + 1;
      while (from <= static_cast<Integer>(source.size()) &&
             IsContinuation(static_cast<unsigned char>(source[from - 1])))
        ++from;
    }
  }
  // With no hit, the source is answered without using out.
  if (count == 0) return String(source);
  out.append(source.substr(copied));
  return out;
}
