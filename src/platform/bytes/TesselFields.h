// TesselFields: walks the fields of a text between separators. n separators give n + 1
// fields (a separator at the end gives an empty last field); an empty or nil text has none.
// With a nil or empty separator every UTF-8 character (or stray byte) is one field.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class TesselFields : public RefObject {
 public:
  TesselFields();
  TesselFields(const Tessel& source, const Tessel& separator = Tessel());

  // The text walked; setting it (nil too) starts over.
  Tessel Data() const { return data_; }
  void SetData(const Tessel& data);
  Tessel Separator() const { return separator_; }
  void SetSeparator(const Tessel& separator) { separator_ = separator; }
  void Reset();

  // Steps to the next field: true when there is one (then Field holds it).
  Boolean MoveNext();
  // The current field (in the text's form); empty before the first MoveNext and after the last.
  Tessel Field() const;
  // MoveNext, then Field: past the last field an empty value, never nil.
  Tessel NextField();
  // Where the current field starts in the text (0 when there is none).
  Integer FieldStart() const noexcept { return fieldStart_; }

 private:
  Tessel data_;
  Tessel separator_;
  Integer next_ = 1;  // where the next field starts; Length + 2 once the last one was given
  Integer fieldStart_ = 0;
  Integer fieldLength_ = 0;
};
