/*
 * Walks a text field by field: MoveNext records each field's start and length and moves next_ past
 * its separator, Field cuts that span out with Mid, and SetData or Reset rewind to byte 1.
 */
#include "platform/bytes/TesselFields.h"

TesselFields::TesselFields() = default;

TesselFields::TesselFields(const Tessel& source, const Tessel& separator)
    : data_(source), separator_(separator) {}

void TesselFields::SetData(const Tessel& data) {
  data_ = data;
  Reset();
}

void TesselFields::Reset() {
  next_ = 1;
  fieldStart_ = 0;
  fieldLength_ = 0;
}

Boolean TesselFields::MoveNext() {
  fieldStart_ = 0;
  fieldLength_ = 0;
  Integer length = data_.IsNil() ? 0 : data_.Length();
  if (length == 0 || next_ > length + 1) return false;
  if (!Exists(separator_)) {
    if (next_ > length) return false;
    fieldStart_ = next_;
    fieldLength_ = data_.UTF8CharLength(next_);
    next_ += fieldLength_;
    return true;
  }
  fieldStart_ = next_;
  Integer at = data_.InStr(next_, kToEnd, separator_);
  if (at == 0) {
    // No separator is left, so the rest is the last field: for "a," (length 2) the second call
    // starts at 3, gets length 0, and next_ 4 ends the walk.
    fieldLength_ = length + 1 - next_;
    next_ = length + 2;
  } else {
    fieldLength_ = at - next_;
    next_ = at + separator_.Length();
  }
  return true;
}

Tessel TesselFields::Field() const {
  if (data_.IsNil()) return Tessel::New();
  // When no field is current, position Length + 1 with length 0 yields an empty value.
  return data_.Mid(fieldStart_ > 0 ? fieldStart_ : data_.Length() + 1, fieldLength_);
}

Tessel TesselFields::NextField() {
  MoveNext();
  return Field();
}
