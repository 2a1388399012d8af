// MultiReplace: multi-search-and-replace. A table of search strings with their replacements, applied
// to a whole text in one left-to-right pass: at each position the longest search string
// wins, its replacement is written and the pass goes on after the match, so replaced text is
// never searched again. Linear in the text.
//
// With XMLEntity on, the pass also decodes numeric character references "&#" digits ";" and
// "&#x" hex digits ";" (lower-case x; digits of either case) into the UTF-8 of the character,
// when that is an XML character (TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD,
// U+10000-U+10FFFF); any other reference (0, surrogates, U+FFFE, above U+10FFFF, malformed)
// stays as written. Where a table key and a reference start at the same position the longer
// wins, the table key on a tie. Named references are only decoded through table entries.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteKeyTable.h"

class MultiReplace : public RefObject {
 public:
  MultiReplace();

  // Adds a search string with its replacement; a search string added again takes the new
  // replacement. An empty or nil search string is ignored; a nil replacement deletes.
  void Add(const TesselArg& find, const TesselArg& replacement);
  // The table: search strings as keys, replacements (Tessel values) as values. Values that
  // are not Tessel objects (or nil) replace with nothing.
  Ref<ByteKeyTable> Dictionary() const { return dictionary_; }
  Integer Count() const { return dictionary_->Count(); }

  Boolean XMLEntity() const noexcept { return xmlEntity_; }
  void SetXMLEntity(Boolean on) noexcept { xmlEntity_ = on; }

  // A new value (in text's form) with every match replaced; a text without matches gives a
  // new object sharing its bytes. A nil text gives a new empty value.
  Tessel ReplaceAll(const Tessel& text) const;
  // The same pass appending the result to out.
  void ReplaceAllInto(const TesselArg& text, FastString& out) const;

 private:
  // Length of a decodable character reference at p (p[0] == '&'), 0 when none;
  // *codePoint receives the character.
  static Integer ReferenceAt(const char* p, const char* end, Integer* codePoint) noexcept;
  // The pass itself: appends the result to out and answers true, or appends nothing and
  // answers false when nothing matched.
  Boolean Pass(std::string_view text, FastString& out) const;

  Ref<ByteKeyTable> dictionary_;
  bool xmlEntity_ = false;
};
