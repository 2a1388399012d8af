// A byte string cut into fields by a separator, with the positions of the separators
// kept in an index, so that field n is read with two index lookups rather than a scan
// from the start. Fields can be replaced, deleted, inserted, appended, merged and split
// by number. Positions are 1-based byte offsets, fields are numbered from 1, and the
// separator is matched byte for byte.
//
// The index (FieldOffset) holds, for a text with k separators, k + 2 entries: entry 0 is
// 1 - LenSep (a virtual separator ending just before byte 1), entries 1..k the separator
// positions found left to right without overlap, and entry k + 1 the text's length + 1.
// Field i runs from FieldOffset(i - 1) + LenSep to FieldOffset(i) - 1. AppendField and
// MergeFields leave a coarser index (every entry a separator, not every separator an
// entry) until the next re-index.
//
// Field numbers are not checked: a number outside the index throws the array's
// out-of-range exception before anything is changed; ExistsField is the test to make first.
#pragma once

#include <functional>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class FastNthField : public RefObject {
 public:
  // Separator " " and the empty text.
  FastNthField();
  FastNthField(const Tessel& text, const Tessel& sep);
  virtual ~FastNthField() = default;

  virtual void IndexBy(const Tessel& sep);
  virtual Tessel NthField(Integer n) const;
  virtual Integer CountFields() const;
  virtual void ReplaceField(Integer n, const Tessel& value);
  virtual void DeleteField(Integer n);
  virtual void FillBy(const Tessel& text, const Tessel& sep);
  // n = 0 puts value before the first field.
  virtual void InsertAfter(Integer n, const Tessel& value);
  virtual void ReplaceMultiFields(Integer first, Integer last, const Tessel& value);
  virtual void Empty();
  // A new last field, without searching value for the separator.
  virtual void AppendField(const Tessel& value);
  virtual Integer LenB() const;
  virtual Integer LenBField(Integer n) const;
  virtual Boolean ExistsField(Integer n) const;
  virtual Tessel MultiNthFields(Integer first, Integer last) const;
  virtual void KeepMultiFields(Integer first, Integer last);
  virtual void DeleteMultiFields(Integer first, Integer last);
  virtual void Fill(const Tessel& text);
  virtual void InsertEmpty(Integer n, Integer count);
  // Fields first..last count as one, in the index only.
  virtual void MergeFields(Integer first, Integer last);
  virtual void PassArray();
  // parts gets one entry per field.
  virtual void Split(Array<Tessel>& parts) const;

  // Raised by PassArray with the live index, when set.
  std::function<void(Array<Integer>& offsets)> ArrayPasser;

  Array<Integer> FieldOffset;
  Tessel MySep;
  Integer Temp = 0;
  Integer LenSep = 0;
  Tessel Text;

 protected:
  // Rebuilds the index from Text and MySep.
  virtual void InternalIndex();

 private:
  // Text := its first p bytes, then material, then the bytes from q on (none when q is
  // 0 or past the end); then re-index.
  void Rebuild(Integer p, const Tessel& material, Integer q);
};
