/*
 * Checks a string quicksort that reorders a node array together with its keys, moving key i with
 * the node at FirstChild plus i. SortLabels builds "before" nodes, one node per label and "after"
 * nodes. It then sorts the keys from 0 to their upper bound and answers the labels in their new
 * order. The cases fix that equal keys are exchanged rather than kept in place. They also cover
 * how direction and comparison mode order the keys, and that large sorted or reversed inputs come
 * out fully sorted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "find/QuickStringSort.h"
#include "xml/ByteRoutines.h"

namespace {

// Sorts keys with nodes named after the given labels; answers the node labels in their new
// order and leaves the sorted keys in keys.
std::vector<String> SortLabels(std::vector<String>& keys, const std::vector<String>& labels,
                               Boolean ascending = true, Integer mode = 0, Integer firstChild = 0,
                               Integer extraNodes = 0) {
  Array<String> k(keys);
  Array<NodeRef> nodes;
  for (Integer i = 0; i < firstChild; ++i) {
    auto n = New<ParentNode>();
    n->Text = Tessel("before" + std::to_string(i));
    nodes.Append(n);
  }
  for (const String& l : labels) {
    auto n = New<ParentNode>();
    n->Text = Tessel(l);
    nodes.Append(n);
  }
  for (Integer i = 0; i < extraNodes; ++i) {
    auto n = New<ParentNode>();
    n->Text = Tessel("after" + std::to_string(i));
    nodes.Append(n);
  }
  QuickStringSort sorter;
  sorter.CompType = mode;
  sorter.FirstChild = firstChild;
  sorter.SortDir(ascending);
  // Sorts keys 0 through Ubound; nodes before FirstChild and after the last key stay where they
  // are.
  sorter.Sort(k, nodes, 0, k.Ubound());
  keys.assign(k.begin(), k.end());
  std::vector<String> out;
  for (const auto& n : nodes) out.push_back(n->Text.ToString());
  return out;
}

}  // namespace

// With every key equal the partition still swaps nodes, so the order depends on the count: two
// nodes reverse, and four become C,D,A,B.
TEST(QuickStringSortTest, EqualKeysAreExchangedAsThePartitionDoes) {
  struct Case {
    std::vector<String> labels;
    std::vector<String> expected;
  };
  const std::vector<Case> cases = {
      {{"A"}, {"A"}},
      {{"A", "B"}, {"B", "A"}},
      {{"A", "B", "C"}, {"C", "B", "A"}},
      {{"A", "B", "C", "D"}, {"C", "D", "A", "B"}},
      {{"A", "B", "C", "D", "E"}, {"D", "E", "C", "A", "B"}},
  };
  for (const Case& c : cases) {
    std::vector<String> keys(c.labels.size(), "k");
    EXPECT_EQ(SortLabels(keys, c.labels), c.expected) << c.labels.size();
  }
  // Only the two equal "b" keys trade places; A, with the smaller key, comes first.
  std::vector<String> keys = {"b", "a", "b"};
  EXPECT_EQ(SortLabels(keys, {"B1", "A", "B2"}), std::vector<String>({"A", "B2", "B1"}));
}

TEST(QuickStringSortTest, OrderDirectionModeAndOffset) {
  std::vector<String> keys = {"b", "a"};
  EXPECT_EQ(SortLabels(keys, {"b", "a"}), std::vector<String>({"a", "b"}));
  EXPECT_EQ(keys, std::vector<String>({"a", "b"}));

  keys = {"a", "c", "b"};
  EXPECT_EQ(SortLabels(keys, {"a", "c", "b"}, false), std::vector<String>({"c", "b", "a"}));

  // Mode 0 compares bytes, so upper-case "B" sorts before "a"; mode 1 ignores case and puts "a"
  // first.
  keys = {"a", "B"};
  EXPECT_EQ(SortLabels(keys, {"a", "B"}, true, 0), std::vector<String>({"B", "a"}));
  keys = {"B", "a"};
  EXPECT_EQ(SortLabels(keys, {"B", "a"}, true, 1), std::vector<String>({"a", "B"}));

  // A key of five 255 bytes sorts after both ASCII and two-byte UTF-8 keys, so nodes with that key
  // gather at the end.
  const String missing = ByteRoutines::FullString(5, 255);
  keys = {missing, "zz", "\xC3\xA9t\xC3\xA9"};
  EXPECT_EQ(SortLabels(keys, {"missing", "zz", "ete"}), std::vector<String>({"zz", "ete", "missing"}));

  // Only the nodes shifted by FirstChild move.
  keys = {"c", "a", "b"};
  EXPECT_EQ(SortLabels(keys, {"c", "a", "b"}, true, 0, 3, 2),
            std::vector<String>({"before0", "before1", "before2", "a", "b", "c", "after0", "after1"}));
}

TEST(QuickStringSortTest, SortedReversedAndLargeInputs) {
  for (bool reversed : {false, true}) {
    std::vector<String> keys, labels;
    for (int i = 0; i < 2000; ++i) {
      char buf[16];
      // Padding to five digits makes string order equal numeric order; the reversed run counts
      // down from 2000 to 1.
      std::snprintf(buf, sizeof buf, "%05d", reversed ? 2000 - i : i);
      keys.push_back(buf);
      labels.push_back(buf);
    }
    std::vector<String> expected = labels;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortLabels(keys, labels), expected);
    EXPECT_EQ(keys, expected);
  }
}
