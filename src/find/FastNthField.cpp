/*
 * Keeps a byte text and an index of its separator positions in step. Most edits build the new text
 * in Rebuild from a kept prefix, new material and a kept suffix, then rebuild the whole index with
 * InternalIndex. AppendField and MergeFields adjust the index directly instead. Reads take two
 * index entries and cut the field out with Mid.
 */
#include "find/FastNthField.h"

#include "platform/bytes/FastString.h"

// The separator is set before Empty, so the first index is built with it.
FastNthField::FastNthField() {
  MySep = Tessel(" ");
  Empty();
}

FastNthField::FastNthField(const Tessel& text, const Tessel& sep) { FillBy(text, sep); }

// A null separator becomes an empty one, giving LenSep 0, so the whole text is one field.
void FastNthField::IndexBy(const Tessel& sep) {
  MySep = sep ? sep : Tessel::New();
  InternalIndex();
}

void FastNthField::InternalIndex() {
  if (!Text) Text = Tessel::New();
  LenSep = MySep ? MySep.Length() : 0;
  // Trace with "a,b" and ",": the start entry is 0, a separator is found at 2, the next search
  // from 3 finds none, and the end entry 4 closes the index as [0, 2, 4]. Field 1 is then Mid(1,
  // 1) = "a" and field 2 is Mid(3, 1) = "b".
  Temp = 1 - LenSep;
  FieldOffset.Clear();
  FieldOffset.Append(Temp);
  const Integer length = Text.Length();
  if (LenSep > 0) {
    while (true) {
      const Integer start = Temp + LenSep;
      // Each search starts just past the last separator found, so matches never overlap. The
      // length check stops the search once the start is past the end.
      Temp = start > length ? 0 : Text.InStr(start, kToEnd, MySep);
      if (Temp == 0) break;
      FieldOffset.Append(Temp);
    }
  }
  // For the empty text with a one-byte separator the index is [0, 1], which is one empty field.
  FieldOffset.Append(length + 1);
}

Tessel FastNthField::NthField(Integer n) const {
  const Integer a = FieldOffset[n - 1];
  const Integer b = FieldOffset[n];
  return Text.Mid(a + LenSep, b - a - LenSep);
}

// k separators give k + 2 entries, so the upper bound k + 1 is the field count.
Integer FastNthField::CountFields() const { return FieldOffset.Ubound(); }

void FastNthField::Rebuild(Integer p, const Tessel& material, Integer q) {
  FastString out;
  if (p > 0) out.AppendSection(Text, 1, p);
  if (material) out.AppendData(material);
  if (q >= 1 && q <= Text.Length()) out.AppendSection(Text, q);
  Text = out.GetResult();
  if (!Text) Text = Tessel::New();
  InternalIndex();
}

// The prefix keeps the separator before the field and the suffix starts at the one after it.
// Example: replacing field 1 of "a,b" with "xy" gives Rebuild(0, "xy", 2), which yields "xy,b".
void FastNthField::ReplaceField(Integer n, const Tessel& value) {
  const Integer a = FieldOffset[n - 1];
  const Integer b = FieldOffset[n];
  Rebuild(a + LenSep - 1, value, b);
}

void FastNthField::ReplaceMultiFields(Integer first, Integer last, const Tessel& value) {
  const Integer a = FieldOffset[first - 1];
  const Integer b = FieldOffset[last];
  Rebuild(a + LenSep - 1, value, b);
}

void FastNthField::DeleteField(Integer n) { DeleteMultiFields(n, n); }

void FastNthField::DeleteMultiFields(Integer first, Integer last) {
  const Integer a = FieldOffset[first - 1];
  const Integer b = FieldOffset[last];
  // Example: deleting field 2 of "a,b,c" (index [0, 2, 4, 6]) gives Rebuild(2, "", 5), which
  // yields "a,c". Deleting field 3 gives Rebuild(3, "", 0), which yields "a,b".
  if (last < CountFields())
    Rebuild(a + LenSep - 1, Tessel(), b + LenSep);
  else
    Rebuild(a - 1, Tessel(), 0);  // also drops the separator before the first deleted field
}

void FastNthField::FillBy(const Tessel& text, const Tessel& sep) {
  Text = text ? text : Tessel::New();
  IndexBy(sep);
}

// Example: InsertAfter(1, "x") on "a,b" gives Rebuild(2, "x,", 3), which yields "a,x,b". With n =
// 0, b is the start entry 0 and the result is "x,a,b".
void FastNthField::InsertAfter(Integer n, const Tessel& value) {
  const Integer b = FieldOffset[n];
  const Tessel v = value ? value : Tessel::New();
  if (n < CountFields()) {
    Rebuild(b + LenSep - 1, v + MySep, b + LenSep);
  } else {
    Rebuild(Text.Length(), MySep + v, 0);
  }
}

void FastNthField::Empty() {
  Text = Tessel::New();
  InternalIndex();
}

void FastNthField::AppendField(const Tessel& value) {
  const Integer valueLength = value ? value.Length() : 0;
  if (FieldOffset.Ubound() == 1 && FieldOffset[1] == 1) {
    // The empty text holds no field yet: a value becomes the only field. An empty value
    // leaves the one empty field, with the index matching the text.
    if (valueLength > 0) {
      Text = value;
      FieldOffset[1] = valueLength + 1;
    }
    return;
  }
  FastString out;
  out.AppendData(Text);
  out.AppendData(MySep);
  if (value) out.AppendData(value);
  Text = out.GetResult();
  // The old end entry, the old length + 1, is exactly where the appended separator now sits, so
  // only the new end entry is added.
  FieldOffset.Append(Text.Length() + 1);
}

Integer FastNthField::LenB() const { return Text.Length(); }

Integer FastNthField::LenBField(Integer n) const {
  const Integer a = FieldOffset[n - 1];
  return FieldOffset[n] - a - LenSep;
}

Boolean FastNthField::ExistsField(Integer n) const { return n >= 1 && n <= CountFields(); }

Tessel FastNthField::MultiNthFields(Integer first, Integer last) const {
  const Integer a = FieldOffset[first - 1];
  const Integer b = FieldOffset[last];
  return Text.Mid(a + LenSep, b - a - LenSep);
}

void FastNthField::KeepMultiFields(Integer first, Integer last) {
  Text = MultiNthFields(first, last);
  InternalIndex();
}

void FastNthField::Fill(const Tessel& text) {
  Text = text ? text : Tessel::New();
  InternalIndex();
}

void FastNthField::InsertEmpty(Integer n, Integer count) {
  if (count < 1) return;
  FastString seps;
  // The loop writes count - 1 separators, and InsertAfter adds one more. Example: count 3 with ","
  // inserts ",," plus ",", which is three empty fields.
  for (Integer k = 1; k < count; ++k) seps.AppendData(MySep);
  Tessel material = seps.GetResult();
  InsertAfter(n, material ? material : Tessel::New());
}

void FastNthField::MergeFields(Integer first, Integer last) {
  if (first >= last) return;
  // This removes the separator entries between the fields. Going from high to low keeps the lower
  // indexes in place while entries are removed.
  for (Integer k = last - 1; k >= first; --k) FieldOffset.Remove(k);
}

void FastNthField::PassArray() {
  if (ArrayPasser) ArrayPasser(FieldOffset);
}

void FastNthField::Split(Array<Tessel>& parts) const {
  const Integer count = CountFields();
  // Redim to count - 1 gives slots 0..count - 1, and field i goes to slot i - 1.
  parts.Redim(count - 1);
  for (Integer i = count; i >= 1; --i) parts[i - 1] = NthField(i);
}
