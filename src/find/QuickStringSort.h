// Sorts an array of text keys in place and repeats every exchange on a parallel array of
// tree nodes, so that the nodes end up in the order of their keys. The sibling sort hands
// an element's own child array as the node array and so reorders the children directly.
//
// The partition is a two-sided one around the middle key; its exact exchanges decide
// where keys that compare equal end up (they are exchanged like any other, so equal keys
// do not keep their order), and descending order runs the same procedure with the two
// comparison results swapped rather than reversing an ascending result.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"

class QuickStringSort : public RefObject {
 public:
  QuickStringSort();
  virtual ~QuickStringSort() = default;

  // Sorts keys lo..hi (inclusive, lo <= hi) and makes the same exchanges on the nodes at
  // the positions shifted by FirstChild.
  virtual void Sort(Array<String>& keys, Array<NodeRef>& nodes, Integer lo, Integer hi);
  // true: ascending; false: descending.
  virtual void SortDir(Boolean ascending);

  // The comparison mode: 0 byte-wise, 1 ignoring the case of letters.
  Integer CompType = 0;
  NodeRef tvTemp;
  // Key i pairs with node i + FirstChild.
  Integer FirstChild = 0;
  // The node index of the last key, as the caller sets it; the sort reads only FirstChild.
  Integer LastChild = 0;

 protected:
  void Partition(Array<String>& keys, Array<NodeRef>& nodes, Integer lo, Integer hi, Integer& i,
                 Integer& j);

  String stemp;
  String x;
  Integer pComp1 = -1;
  Integer pComp2 = 1;
};
