// OffsetTable: a named array of Integers, used as the node position table: the
// parser stores the source position of every node it makes and the serializer the
// output offset of every node it writes, entry i belonging to the i-th descendant of
// the document node in document order.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

class OffsetTable : public RefObject {
 public:
  // Constructor(): empty, with an empty Name.
  OffsetTable();
  // Constructor(name).
  explicit OffsetTable(const String& name);

  // A label chosen by the creator.
  Tessel Name;
  // The entries. Read and changed directly by the parser and the DTD engine; a table
  // holding the single entry 0 tells the parser to record nothing.
  Array<Integer> Data;

  virtual void Constructor();
  // Empties Data; Name := empty.
  virtual void Clear();
  virtual void Constructor(const String& name);
  virtual Integer Ubound() const;
  // Data(index) := value; an index outside the table raises OutOfBoundsException.
  virtual void Set(Integer index, Integer value);
  virtual void Remove(Integer index);
  // Resizes Data so that its highest index is bound (-1 empties; new entries are 0).
  virtual void ReBound(Integer bound);
  // The highest index whose entry equals value; -1 when none.
  virtual Integer InArray(Integer value) const;
  virtual void Append(Integer value);
  // Binary search on a table sorted either way: the index of the entry equal to
  // position, or else of the last entry before it in the table's order (-1 if none).
  // On a position table that is the node in which the position lies.
  virtual Integer InParsePosArray(Integer position) const;
};

using OffsetTableRef = Ref<OffsetTable>;
