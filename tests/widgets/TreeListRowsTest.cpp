// The row columns against a plain model under random inserts and removals, so that every
// way the shared gap moves and grows is crossed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "widgets/TreeListRows.h"

namespace {

// One model entry per row, mirroring the three checked columns; pExpanded is not modelled because
// nothing here expands a row.
struct Row {
  String text;
  Integer depth;
  Boolean folder;
};

// Compares the count, then every column row by row; ASSERT stops at the first mismatch and streams
// its index.
void ExpectSame(TreeListRows& rows, const std::vector<Row>& model) {
  ASSERT_EQ(rows.Count(), static_cast<Integer>(model.size()));
  for (Integer i = 0; i < rows.Count(); ++i) {
    ASSERT_EQ(rows.Cell[i], model[i].text) << i;
    ASSERT_EQ(rows.RowDepth[i], model[i].depth) << i;
    ASSERT_EQ(rows.RowTriangle[i], model[i].folder) << i;
    ASSERT_FALSE(rows.pExpanded[i]);
  }
}

TEST(TreeListRowsTest, RandomInsertsAndRemovalsKeepTheColumnsInStep) {
  // A fixed seed makes every run replay the same 4000 steps.
  std::mt19937 random(22);
  TreeListRows rows;
  std::vector<Row> model;
  for (int step = 0; step < 4000; ++step) {
    const Integer n = static_cast<Integer>(model.size());
    // Runs at one place (as expanding and collapsing make them) and jumps elsewhere.
    const int kind = static_cast<int>(random() % 10);
    // About six steps in ten insert; an empty model always inserts, since `random() % n` would
    // divide by zero.
    if (kind < 6 || n == 0) {
      // `at` ranges over 0..n, so n appends; the run fills at, at+1, ... in one place.
      const Integer at = static_cast<Integer>(random() % (n + 1));
      const Integer run = 1 + static_cast<Integer>(random() % 20);
      for (Integer k = 0; k < run; ++k) {
        Row r{"row " + std::to_string(step) + "." + std::to_string(k), static_cast<Integer>(random() % 5),
              random() % 2 == 0};
        rows.Insert(at + k, r.text, r.folder);
        rows.RowDepth[at + k] = r.depth;
        model.insert(model.begin() + at + k, r);
      }
    } else {
      const Integer at = static_cast<Integer>(random() % n);
      // The run is clamped to at + 1 so `at - k` never goes below 0: at = 2 with a draw of 10
      // removes rows 2, 1, 0.
      const Integer run = std::min<Integer>(at + 1, 1 + static_cast<Integer>(random() % 15));
      for (Integer k = 0; k < run; ++k) {
        rows.Remove(at - k);
        model.erase(model.begin() + (at - k));
      }
    }
    if (step % 100 == 0) ExpectSame(rows, model);
  }
  ExpectSame(rows, model);
  rows.Resize(3);
  model.resize(3);
  ExpectSame(rows, model);
  // Growing to six leaves the new rows empty; six is then the first index out of bounds.
  rows.Resize(6);
  EXPECT_EQ(rows.Cell[5], "");
  EXPECT_THROW(rows.Cell[6], OutOfBoundsException);
  EXPECT_THROW(rows.Insert(8, "x", false), OutOfBoundsException);
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_THROW(rows.RowDepth[0], OutOfBoundsException);
}

}  // namespace
