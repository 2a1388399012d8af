#include "find/QuickStringSort.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/StrComp.h"

QuickStringSort::QuickStringSort() { SortDir(true); }

void QuickStringSort::SortDir(Boolean ascending) {
  pComp1 = ascending ? -1 : 1;
  pComp2 = ascending ? 1 : -1;
}

void QuickStringSort::Partition(Array<String>& keys, Array<NodeRef>& nodes, Integer lo, Integer hi,
                                Integer& i, Integer& j) {
  // The sum of two non-negative indexes halved, truncated: the lower middle.
  const Integer mid = static_cast<Integer>((static_cast<int64_t>(lo) + hi) / 2);
  x = keys[mid];
  i = lo;
  j = hi;
  while (i <= j) {
    while (StrComp(keys[i], x, CompType) == pComp1) ++i;
    while (StrComp(keys[j], x, CompType) == pComp2) --j;
    if (i == j) {
      ++i;
      --j;
    } else if (i < j) {
      stemp = std::move(keys[i]);
      keys[i] = std::move(keys[j]);
      keys[j] = std::move(stemp);
      tvTemp = nodes[i + FirstChild];
      nodes[i + FirstChild] = nodes[j + FirstChild];
      nodes[j + FirstChild] = tvTemp;
      tvTemp = nullptr;
      ++i;
      --j;
    } else {
      break;
    }
  }
}

void QuickStringSort::Sort(Array<String>& keys, Array<NodeRef>& nodes, Integer lo, Integer hi) {
  // An explicit stack in place of the recursion, so that a long run of bad pivots cannot
  // exhaust the call stack. The left part is finished before the right part, as the
  // recursive form does, so the exchanges are the same.
  std::vector<std::pair<Integer, Integer>> pending;
  pending.emplace_back(lo, hi);
  while (!pending.empty()) {
    const auto [l, h] = pending.back();
    pending.pop_back();
    Integer i = 0, j = 0;
    Partition(keys, nodes, l, h, i, j);
    if (i < h) pending.emplace_back(i, h);
    if (l < j) pending.emplace_back(l, j);
  }
}
