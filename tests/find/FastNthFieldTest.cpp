/*
 * Checks a field index over a text split by a separator string, where fields can be read, edited
 * in place, or the whole text re-indexed. The helpers read fields 1 to CountFields and the raw
 * FieldOffset table. In that table each separator's position appears between a leading entry, one
 * separator length before position 1, and a trailing entry at the length plus one. Edits are
 * checked against a fresh index of the text they leave. AppendField and MergeFields may keep a
 * coarser index than Fill or IndexBy would build.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "find/FastNthField.h"
#include "platform/runtime/RuntimeException.h"

namespace {

// Fields are numbered from 1, and an empty text still gives one empty field.
std::vector<String> Fields(const FastNthField& f) {
  std::vector<String> out;
  for (Integer i = 1; i <= f.CountFields(); ++i) out.push_back(f.NthField(i).ToString());
  return out;
}

// The table holds one more entry than there are fields, because each field lies between two
// neighbouring entries.
std::vector<Integer> Index(const FastNthField& f) { return {f.FieldOffset.begin(), f.FieldOffset.end()}; }

}  // namespace

TEST(FastNthFieldTest, IndexAndFields) {
  // An empty text holds exactly one empty field, so only number 1 exists.
  FastNthField empty(Tessel(""), Tessel(","));
  EXPECT_EQ(Fields(empty), std::vector<String>({""}));
  EXPECT_EQ(empty.LenBField(1), 0);
  EXPECT_TRUE(empty.ExistsField(1));
  EXPECT_FALSE(empty.ExistsField(0));
  EXPECT_FALSE(empty.ExistsField(2));

  FastNthField f(Tessel("a,,b,"), Tessel(","));
  EXPECT_EQ(Fields(f), std::vector<String>({"a", "", "b", ""}));
  // Entries are 1-based separator positions framed by 0 and the length plus one: in "a,,b," the
  // commas sit at 2, 3 and 5 and the text is 5 long, giving 0,2,3,5,6.
  EXPECT_EQ(Index(f), std::vector<Integer>({0, 2, 3, 5, 6}));

  FastNthField two(Tessel("x::y"), Tessel("::"));
  EXPECT_EQ(Fields(two), std::vector<String>({"x", "y"}));
  // With a two-character separator the leading entry is 1 - 2 = -1, so field 1 starts at -1 + 2 =
  // 1; the "::" at 2 and the length 4 give 2 and 5.
  EXPECT_EQ(Index(two), std::vector<Integer>({-1, 2, 5}));
  two.Fill(Tessel("a:::b"));  // no overlap: the second ':' pair starts at the third colon
  EXPECT_EQ(Fields(two), std::vector<String>({"a", ":b"}));

  FastNthField semi(Tessel("a;b,c"), Tessel(","));
  // IndexBy re-indexes the same text with a new separator, so the comma becomes part of field 2.
  semi.IndexBy(Tessel(";"));
  EXPECT_EQ(Fields(semi), std::vector<String>({"a", "b,c"}));
}

TEST(FastNthFieldTest, EditsRewriteTheText) {
  struct Case {
    const char* text;
    const char* sep;
    std::function<void(FastNthField&)> edit;
    const char* expected;
    Integer fields;
  };
  // Deleting every field, or the only field, leaves the empty text, which still counts one field;
  // inserting after field 1 of an empty text puts a separator before the new field.
  const std::vector<Case> cases = {
      {"a::b::c", "::", [](FastNthField& f) { f.DeleteField(2); }, "a::c", 2},
      {"a::b::c", "::", [](FastNthField& f) { f.InsertAfter(3, Tessel("d")); }, "a::b::c::d", 4},
      {"a::b::c", "::", [](FastNthField& f) { f.DeleteMultiFields(2, 3); }, "a", 1},
      {"a::b::c", "::", [](FastNthField& f) { f.DeleteMultiFields(1, 2); }, "c", 1},
      {"a,b,c", ",", [](FastNthField& f) { f.DeleteField(3); }, "a,b", 2},
      {"a,b,c", ",", [](FastNthField& f) { f.DeleteField(1); }, "b,c", 2},
      {"a", ",", [](FastNthField& f) { f.DeleteField(1); }, "", 1},
      {"a,b,c", ",", [](FastNthField& f) { f.DeleteMultiFields(1, 3); }, "", 1},
      {"a,b", ",", [](FastNthField& f) { f.InsertAfter(0, Tessel("z")); }, "z,a,b", 3},
      {"a,b", ",", [](FastNthField& f) { f.InsertAfter(1, Tessel("z")); }, "a,z,b", 3},
      {"a,b", ",", [](FastNthField& f) { f.InsertAfter(2, Tessel("z")); }, "a,b,z", 3},
      {"", ",", [](FastNthField& f) { f.InsertAfter(1, Tessel("x")); }, ",x", 2},
      {"a,b", ",", [](FastNthField& f) { f.InsertEmpty(1, 3); }, "a,,,,b", 5},
      {"a,b", ",", [](FastNthField& f) { f.InsertEmpty(1, 0); }, "a,b", 2},
      {"a,b,c", ",", [](FastNthField& f) { f.ReplaceField(2, Tessel("p,q")); }, "a,p,q,c", 4},
      {"a,b,c", ",", [](FastNthField& f) { f.ReplaceMultiFields(1, 2, Tessel("x")); }, "x,c", 2},
      {"a,b,c", ",", [](FastNthField& f) { f.KeepMultiFields(2, 3); }, "b,c", 2},
      {"", ",", [](FastNthField& f) { f.AppendField(Tessel("x")); }, "x", 1},
      {"", ",", [](FastNthField& f) { f.AppendField(Tessel("")); }, "", 1},
  };
  for (const Case& c : cases) {
    FastNthField f(Tessel(c.text), Tessel(c.sep));
    c.edit(f);
    EXPECT_EQ(f.Text.ToString(), c.expected) << c.text;
    EXPECT_EQ(f.CountFields(), c.fields) << c.text;
    // Every edit leaves an index that a fresh re-index agrees with.
    FastNthField fresh(f.Text, Tessel(c.sep));
    EXPECT_EQ(Index(f), Index(fresh)) << c.text;
  }
}

TEST(FastNthFieldTest, AppendMergeAndSplitKeepACoarseIndex) {
  // A default-constructed list joins appended fields with a space, as the text "x y" shows.
  FastNthField built;
  built.AppendField(Tessel("x"));
  built.AppendField(Tessel("y"));
  EXPECT_EQ(built.Text.ToString(), "x y");
  EXPECT_EQ(Fields(built), std::vector<String>({"x", "y"}));

  FastNthField f(Tessel("a"), Tessel(","));
  // The appended text counts as one field even though it holds the separator; only the Fill below
  // re-indexes it into three.
  f.AppendField(Tessel("p,q"));
  EXPECT_EQ(Fields(f), std::vector<String>({"a", "p,q"}));
  f.Fill(f.Text);
  EXPECT_EQ(f.CountFields(), 3);

  FastNthField m(Tessel("a,b,c"), Tessel(","));
  // Merging a field with itself changes nothing; merging 1 and 2 drops a boundary from the index
  // and leaves the text as it was.
  m.MergeFields(2, 2);
  EXPECT_EQ(m.CountFields(), 3);
  m.MergeFields(1, 2);
  EXPECT_EQ(Fields(m), std::vector<String>({"a,b", "c"}));
  EXPECT_EQ(m.Text.ToString(), "a,b,c");
  // MultiNthFields spans from the start of the first field to the end of the last, so after the
  // merge fields 1 to 2 cover the whole text.
  EXPECT_EQ(m.MultiNthFields(1, 2).ToString(), "a,b,c");

  Array<Tessel> parts;
  // Split gives one entry per field, so Ubound is the field count minus one, and the empty text
  // gives one empty entry.
  FastNthField(Tessel("a,b"), Tessel(",")).Split(parts);
  ASSERT_EQ(parts.Ubound(), 1);
  EXPECT_EQ(parts[0].ToString(), "a");
  EXPECT_EQ(parts[1].ToString(), "b");
  FastNthField(Tessel(""), Tessel(",")).Split(parts);
  ASSERT_EQ(parts.Ubound(), 0);
  EXPECT_EQ(parts[0].ToString(), "");

  Integer passed = -1;
  // ArrayPasser receives the offset table: after the merge, two fields give three entries.
  m.ArrayPasser = [&](Array<Integer>& offsets) { passed = offsets.Count(); };
  m.PassArray();
  EXPECT_EQ(passed, 3);
}

TEST(FastNthFieldTest, AFieldOutsideTheIndexThrowsAndChangesNothing) {
  // Out-of-range numbers throw before anything changes: fields 0 and 3 do not exist among two, and
  // InsertAfter takes 0 up to the count but not -1.
  FastNthField f(Tessel("a,b"), Tessel(","));
  EXPECT_THROW(f.NthField(0), OutOfBoundsException);
  EXPECT_THROW(f.NthField(3), OutOfBoundsException);
  EXPECT_THROW(f.DeleteField(3), OutOfBoundsException);
  EXPECT_THROW(f.InsertAfter(-1, Tessel("z")), OutOfBoundsException);
  EXPECT_EQ(f.Text.ToString(), "a,b");
  EXPECT_EQ(Index(f), std::vector<Integer>({0, 2, 4}));
}
