// The text search of the find and replace window over a document's source text: the
// next hit at or after a character position under the options Case Sensitive (off:
// letters match whatever their case), Whole words and Wrap, and Replace All under the
// same options. Positions that go in and come out are 1-based character (code point)
// positions, 0 meaning no hit; inside, the search runs over the UTF-8 bytes and converts
// once at each end, so a search costs one pass over the text and copies none of it.
//
// Whole words: a hit is accepted when the characters on both sides of it are separators
// (IsBlack) or the edges of the text. Case folding covers the ASCII letters.
#pragma once

#include <string_view>

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class TextSearch {
 public:
  Boolean CaseSensitive = false;
  Boolean WholeWords = false;
  Boolean Wrap = false;

  // The first hit at or after start that passes the whole-word test, after at most one
  // wrap to the first character; 0 when there is none (also for an empty text or find).
  Integer MyInStr(Integer start, std::string_view source, std::string_view find) const;
  // The first occurrence at or after start, with no whole-word test and no wrap.
  Integer MyInStrMainSub(Integer start, std::string_view source, std::string_view find) const;
  // Whether the hit at character position pos is accepted.
  Boolean IsWholeWordOrJustOK(std::string_view source, std::string_view find, Integer pos) const;
  // true for a separator of the whole-word test: every character but the ASCII letters and
  // digits.
  static Boolean IsBlack(const String& character);

  // source with every accepted hit replaced by replacement, left to right, hits not
  // overlapping; count receives the number replaced (0: the text is answered unchanged).
  String ReplaceAll(std::string_view source, std::string_view find, std::string_view replacement,
                    Integer& count) const;

  // Conversions between 1-based character and byte positions of UTF-8 text; the position
  // one past the end maps to one past the end.
  static Integer CharToByte(std::string_view text, Integer charPos);
  static Integer ByteToChar(std::string_view text, Integer bytePos);

 private:
  // Byte position (1-based) of the first occurrence at or after byte start; 0 when none.
  Integer FindBytes(std::string_view source, std::string_view find, Integer start) const;
  Boolean AcceptBytes(std::string_view source, Integer bytePos, Integer findBytes) const;
};
