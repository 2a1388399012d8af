// NamedList: a named list of byte strings (the ID tables of a DTD manager, the
// named lists of the custom tag holders).
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class NamedList : public RefObject {
 public:
  // Constructor(): empty, with an empty Name.
  NamedList();
  // Constructor(name).
  explicit NamedList(const String& name);

  // The list's name; empty or the given text once constructed.
  Tessel Name;
  // The entries, 0-based.
  Array<Tessel> Data;

  virtual void Constructor();
  // Index of the first entry equal to item (exact: byte for byte; otherwise ignoring
  // letter case); -1 when none.
  virtual Integer InArray(const Tessel& item, Boolean exact) const;
  // Empties Data; Name := empty.
  virtual void Clear();
  virtual void Constructor(const String& name);
  virtual void Append(const Tessel& item);
  virtual void Remove(Integer index);
  virtual Integer Ubound() const;
  // Resizes Data so that its highest index is last (new entries nil; -1 empties).
  virtual void ReBound(Integer last);
  virtual void Set(Integer index, const Tessel& item);
};

using NamedListRef = Ref<NamedList>;
