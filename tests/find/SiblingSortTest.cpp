// Sorting of sibling nodes: the keys by kind, and the sort from the tree view's selection.
#include <gtest/gtest.h>

#include <vector>

#include "XMLListFixture.h"
#include "find/SiblingSort.h"
#include "xml/XmlText.h"

using namespace xmltreetest;

namespace {

// Parses with the flag set, so white-space text between elements stays as child nodes; the sibling
// cases depend on those nodes.
MarkupNodeRef ParseKeep(const String& source) {
  auto root = New<MarkupNode>();
  VerdictRef err;
  root->Parse(Tessel(source), true, err);
  EXPECT_FALSE(err);
  return root;
}

// The children of node: elements by name, other nodes as their text ("_" for white space).
String Names(const NodeRef& node) {
  String out;
  for (Integer i = 0; i <= node->UboundChild(); ++i) {
    const NodeRef& c = node->Children()[i];
    if (!out.empty()) out += ",";
    // TryCast fails for nodes that are not elements, which then fall through to the text branches.
    if (auto e = TryCast<MarkupNode>(c))
      out += e->Name().ToString();
    else if (XmlText::XMLTrimWhiteSpace(c->Text).Length() == 0)
      out += "_";
    else
      out += c->Text.ToString();
  }
  return out;
}

}  // namespace

// The key kinds are 1 contained text, 2 element name, 3 XML source and 4 attribute. The flags
// follow SortChildren's order: case sensitive, backwards, ignore white, ignore root.
TEST(SiblingSortTest, SortChildrenByEveryKey) {
  struct Case {
    const char* source;  // the children of <r>
    Integer keyKind;
    const char* attribs;
    bool caseSensitive, backwards, ignoreWhite, ignoreRoot;
    const char* expected;
  };
  // The list " id , name " is trimmed name by name. f has both attributes and takes "1" from name,
  // while g has neither and gets the missing key, so keys 1, 2, 3 and missing give f,h,e,g. Two
  // keyless elements are exchanged like other equal keys.
  const std::vector<Case> cases = {
      {"<c/><a/><b/>", 2, "", true, false, true, false, "a,b,c"},
      {"<c/><a/><b/>", 2, "", true, true, true, false, "c,b,a"},
      // White-space texts have no name: they gather after (ascending) or before the elements.
      {"<c/> <a/> <b/>", 2, "", true, false, true, false, "a,b,c,_,_"},
      {"<c/> <a/> <b/>", 2, "", true, true, true, false, "_,_,c,b,a"},
      // Contained text, trimmed: the white-space text gets the empty key and comes first.
      {"<p>b</p> <q>a</q>", 1, "", true, false, true, false, "_,q,p"},
      {"<p>b</p><q>a</q><s><t>0</t></s>", 1, "", true, false, true, false, "s,q,p"},
      // Attributes: the last listed name the element has gives the key.
      {"<e id='3'/><f id='9' name='1'/><g/><h id='2'/>", 4, " id , name ", true, false, true, false,
       "f,h,e,g"},
      {"<e/><f/>", 4, "", true, false, true, false, "f,e"},
      {"<x/><x/>", 2, "", true, false, true, false, "x,x"},
      {"<a/><B/>", 2, "", true, false, true, false, "B,a"},
      {"<B/><a/>", 2, "", false, false, true, false, "a,B"},
      // XML source: without ignoring the parent x sorts first; with it the contents decide.
      {"<y><a/></y><x><b/></x>", 3, "", true, false, true, false, "x,y"},
      {"<x><b/></x><y><a/></y>", 3, "", true, false, true, true, "y,x"},
      // Kinds outside 1 to 4: every key is missing, so a pair is exchanged.
      {"<m/><n/>", 7, "", true, false, true, false, "n,m"},
  };
  for (const Case& c : cases) {
    // Wraps the children in <r> and sorts all of r's children, 0 to UboundChild.
    MarkupNodeRef root = ParseKeep(String("<r>") + c.source + "</r>");
    MarkupNodeRef r = Cast<MarkupNode>(root->Child[0]);
    SiblingSort::SortChildren(r, 0, r->UboundChild(), c.keyKind, c.attribs, c.caseSensitive, c.backwards,
                              c.ignoreWhite, c.ignoreRoot);
    EXPECT_EQ(Names(r), c.expected) << c.source << " kind " << c.keyKind;
    root->Dispose();
  }
}

TEST(SiblingSortTest, ARangeLeavesTheOtherChildrenInPlaceAndAnEmptyRangeDoesNothing) {
  MarkupNodeRef root = ParseKeep("<r><z/><c/><b/><a/><y/></r>");
  MarkupNodeRef r = Cast<MarkupNode>(root->Child[0]);
  // Sorts children 1 to 3 only, so z and y keep their places; in the second call the start lies
  // past the end, so nothing moves even backwards.
  SiblingSort::SortChildren(r, 1, 3, 2, "", true, false, true, false);
  EXPECT_EQ(Names(r), "z,a,b,c,y");
  SiblingSort::SortChildren(r, 3, 2, 2, "", true, true, true, false);
  EXPECT_EQ(Names(r), "z,a,b,c,y");
  root->Dispose();
}

// Keys come from the raw markup: contained text keeps its CDATA markers, and an attribute value
// keeps its entity undecoded. A processing instruction has no element name, so kind 2 gives it the
// missing key.
TEST(SiblingSortTest, KeysOfOtherNodesAndTheMissingKey) {
  MarkupNodeRef root = ParseKeep("<?pi x?><!-- note --><r a='1&amp;2'>t<![CDATA[c]]></r>");
  const Array<String> names = SiblingSort::AttributeNames("a");
  EXPECT_EQ(SiblingSort::KeyOf(root->Child[0], 2, names, false), SiblingSort::MissingKey());
  EXPECT_EQ(SiblingSort::KeyOf(root->Child[1], 1, names, false), "<!-- note -->");
  EXPECT_EQ(SiblingSort::KeyOf(root->Child[2], 1, names, false), "t<![CDATA[c]]>");
  EXPECT_EQ(SiblingSort::KeyOf(root->Child[2], 4, names, false), "1&amp;2");
  EXPECT_EQ(SiblingSort::MissingKey(), String(5, '\xFF'));
  // An empty list still yields one name, the empty one.
  EXPECT_EQ(SiblingSort::AttributeNames("").Count(), 1);
  root->Dispose();
}

class SiblingSortViewTest : public XMLListTest {};

TEST_F(SiblingSortViewTest, SortsTheSelectedBlockAndKeepsItSelected) {
  Load("<r><c/><a/><b/><z/></r>");
  list->ExpandSwitchRow(0);
  ASSERT_EQ(Rows(), std::vector<String>({"0:r", "1:c", "1:a", "1:b", "1:z"}));
  Select({1, 2, 3});
  owner.altered = 0;
  // With the first flag false the selected siblings themselves are sorted; the owner sees one
  // alteration, and the same rows stay selected.
  SiblingSort::Sort(*list, false, 2, "", true, false, true, false);
  EXPECT_EQ(Rows(), std::vector<String>({"0:r", "1:a", "1:b", "1:c", "1:z"}));
  EXPECT_EQ(Selected(), std::vector<Integer>({1, 2, 3}));
  EXPECT_EQ(owner.altered, 1);
  SiblingSort::Sort(*list, false, 2, "", true, true, true, false);
  EXPECT_EQ(Rows(), std::vector<String>({"0:r", "1:c", "1:b", "1:a", "1:z"}));
  Check();
}

// Rows 1 and 3 are not adjacent siblings, so a sibling sort is refused with one kNotContiguous
// message and one beep. With the flag true, each selected node's children are sorted instead, and
// the gap does not matter.
TEST_F(SiblingSortViewTest, ABrokenSelectionIsRefusedUnlessChildrenAreSorted) {
  Load("<d><p><b/><a/></p><q/><s><y/><x/></s></d>");
  list->ExpandSwitchRow(0);
  ASSERT_EQ(Rows(), std::vector<String>({"0:d", "1:p", "1:q", "1:s"}));
  Select({1, 3});
  SiblingSort::Sort(*list, false, 2, "", true, false, true, false);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], SiblingSort::kNotContiguous);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(owner.altered, 1);  // reported as altered all the same
  host.messages.clear();
  const NodeRef d = list->NodeOfRow(0);
  EXPECT_EQ(Names(d), "p,q,s");

  SiblingSort::Sort(*list, true, 2, "", true, false, true, false);
  EXPECT_EQ(Names(d->Children()[0]), "a,b");
  EXPECT_EQ(Names(d->Children()[2]), "x,y");
  EXPECT_EQ(Names(d), "p,q,s");
  EXPECT_EQ(owner.altered, 2);
  Check();
}

TEST_F(SiblingSortViewTest, TopLevelSortRebuildsTheRows) {
  // The document root holds three top-level nodes, so the upper row bound is 2.
  Load("<!-- b --><r/><!-- a -->");
  ASSERT_EQ(list->uBoundRows, 2);
  Select({0, 1, 2});
  // By source, both comments come before "<r/>" because '!' is lower than 'r', and the rows are
  // rebuilt in the new order.
  SiblingSort::Sort(*list, false, 3, "", true, false, true, false);
  EXPECT_EQ(list->NodeOfRow(0)->Text.ToString(), "<!-- a -->");
  EXPECT_EQ(list->NodeOfRow(1)->Text.ToString(), "<!-- b -->");
  EXPECT_EQ(Cast<MarkupNode>(list->NodeOfRow(2))->Name().ToString(), "r");
  Check();
}
