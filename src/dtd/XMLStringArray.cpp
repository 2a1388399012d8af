/*
 * Holds a named, 0-based array of byte strings. Each constructor and each Constructor overload
 * begins with Clear, so any earlier entries and name are dropped before a given name replaces the
 * empty one.
 */
#include "dtd/XMLStringArray.h"

XMLStringArray::XMLStringArray() { Clear(); }

XMLStringArray::XMLStringArray(const String& name) {
  Clear();
  Name = Tessel(name);
}

void XMLStringArray::Constructor() { Clear(); }

void XMLStringArray::Constructor(const String& name) {
  Clear();
  Name = Tessel(name);
}

// Passes !exact to Equals, so exact false asks for the comparison that ignores letter case; the
// lowest matching index is returned.
Integer XMLStringArray::InArray(const Tessel& item, Boolean exact) const {
  // Entries left nil by ReBound equal nothing.
  for (Integer i = 0; i <= Data.Ubound(); ++i)
    if (!Data[i].IsNil() && Data[i].Equals(item, !exact)) return i;
  return -1;
}

void XMLStringArray::Clear() {
  Data.Clear();
  Name = Tessel::New();
}

void XMLStringArray::Append(const Tessel& item) { Data.Append(item); }

void XMLStringArray::Remove(Integer index) { Data.Remove(index); }

Integer XMLStringArray::Ubound() const { return Data.Ubound(); }

void XMLStringArray::ReBound(Integer last) { Data.Redim(last); }

void XMLStringArray::Set(Integer index, const Tessel& item) { Data[index] = item; }
