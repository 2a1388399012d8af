/*
 * Wraps a named Integer array. Both constructors go through the Constructor overloads, which reset
 * through Clear before setting the name. Lookups are a linear scan from the end (InArray) and a
 * binary search that accepts either sort order (InParsePosArray).
 */
#include "xml/OffsetTable.h"

OffsetTable::OffsetTable() { Constructor(); }

OffsetTable::OffsetTable(const String& name) { Constructor(name); }

void OffsetTable::Constructor() { Clear(); }

void OffsetTable::Clear() {
  Data.Clear();
  Name = Tessel::New();
}

void OffsetTable::Constructor(const String& name) {
  Clear();
  Name = Tessel(name);
}

Integer OffsetTable::Ubound() const { return Data.Ubound(); }

void OffsetTable::Set(Integer index, Integer value) { Data[index] = value; }

void OffsetTable::Remove(Integer index) { Data.Remove(index); }

// A bound below -1 is taken as -1, which empties the table.
void OffsetTable::ReBound(Integer bound) { Data.Redim(bound < -1 ? -1 : bound); }

Integer OffsetTable::InArray(Integer value) const {
  for (Integer i = Data.Ubound(); i >= 0; --i)
    if (Data[i] == value) return i;
  return -1;
}

void OffsetTable::Append(Integer value) { Data.Append(value); }

Integer OffsetTable::InParsePosArray(Integer position) const {
  const Integer* v = Data.data();
  Integer hi = Data.Ubound();
  // The direction is judged from the first and last entries; with one entry, or equal ends, the
  // table is searched as descending.
  const bool ascending = hi >= 0 && v[0] < v[hi];
  Integer lo = 0;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    const Integer value = v[mid];
    if (value == position) return mid;
    if ((position < value) == ascending)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  // When no entry matches, hi ends on the last entry before position in the table's order.
  // Example: ascending 0,10,20 with 15 ends at hi = 1 (10); descending 20,10,0 with 15 ends at hi
  // = 0 (20); an empty table gives -1.
  return hi;
}
