/*
 * Holds a named, 0-based array of byte strings. Both constructors and both Constructor overloads
 * run Clear first, so every path starts from an empty list and an empty Name before any given name
 * is set.
 */
#include "dtd/NamedList.h"

NamedList::NamedList() { Clear(); }

NamedList::NamedList(const String& name) {
  Clear();
  Name = Tessel(name);
}

void NamedList::Constructor() { Clear(); }

void NamedList::Constructor(const String& name) {
  Clear();
  Name = Tessel(name);
}

// The first match wins, so later duplicates are never reported.
Integer NamedList::InArray(const Tessel& item, Boolean exact) const {
  // Entries left nil by ReBound equal nothing.
  for (Integer i = 0; i <= Data.Ubound(); ++i)
    if (!Data[i].IsNil() && Data[i].Equals(item, !exact)) return i;
  return -1;
}

void NamedList::Clear() {
  Data.Clear();
  Name = Tessel::New();
}

void NamedList::Append(const Tessel& item) { Data.Append(item); }

void NamedList::Remove(Integer index) { Data.Remove(index); }

Integer NamedList::Ubound() const { return Data.Ubound(); }

void NamedList::ReBound(Integer last) { Data.Redim(last); }

void NamedList::Set(Integer index, const Tessel& item) { Data[index] = item; }
