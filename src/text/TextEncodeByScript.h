// TextEncodeByScript: a byte encoding described by a mapping text, one line per
// character: the encoding's byte(s), "=", the Unicode character (either side may
// use character references; "//" starts a comment). A line whose right side is
// U+FFFD names the replacement text R instead of a character: a byte that no line
// maps becomes R on the way into UTF-8, and U+FFFD met in UTF-8 is written as R.
// Text is brought into Normalization Form D after mapping into UTF-8 and before
// mapping out of it. The module TEBS holds what the parser shares.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/Tessel.h"

class TextEncodeByScript : public RefObject {
 public:
  // Parses data (UTF-8, an optional byte-order mark first). A text that is not valid
  // UTF-8 beeps, shows "This file is damaged!" and leaves the object not Valid.
  TextEncodeByScript(const Tessel& data, const String& name);

  String name;

  Boolean Valid() const { return ToUni && FromUni; }
  // s, bytes in this encoding, in UTF-8 (NFD). Bytes no line maps pass unchanged, or
  // become R when the mapping names one. Converting with an object that is not Valid
  // throws NilObjectException.
  String CustomToUTF8(const String& s) const;
  // s, UTF-8 text, in this encoding. A character no line maps makes the conversion
  // fail: badPos is then the 1-based byte position of the first such character in the
  // decomposed text and badChar its code point (-1 for a byte that is not UTF-8); the
  // answer still holds the whole text, each byte of an unmapped character written as
  // U+FFFD. badPos is 0 when every character was mapped.
  String UTF8ToCustom(const String& s, Integer& badPos, Integer& badChar) const;

 protected:
  Ref<MultiReplace> ToUni;
  Ref<MultiReplace> FromUni;
};

namespace TEBS {
// Decodes character references; made by Init.
extern Ref<MultiReplace> Entities;
// "//"; made by the first StripComment.
extern Tessel kComment;
void Init();
// The line up to the first "//" (the whole line without one).
Tessel StripComment(const Tessel& line);
}  // namespace TEBS
