/*
 * Covers the state of a single MarkupNode: how its stored Text decides its kind and the Name it
 * answers, and how NameSet keeps a kind prefix. It also tests attribute lookup, change and
 * deletion, escaping in the safe attribute calls and unparsed data held in the first attribute.
 * The rest covers the child factories and when attaching a child clears IsEmpty. The kind test is
 * a table in which each row gives a stored name and the answer expected from every predicate.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;

namespace {

class MarkupNodeTest : public NodeTest {};

TEST_F(MarkupNodeTest, KindsAndNamesFollowTheStoredName) {
  struct Case {
    const char* stored;  // nullptr: nil
    bool root, normal, pi, exclam, dtd, brace;
    const char* name;
  };
  // The "?" prefix makes a PI and "!" a declaration; only "!DOCTYPE", exact and with that case, is
  // a DTD. "![" followed by a name and "[" is a brace, named by the part between, while without
  // the closing "[" only the "!" is dropped.
  const Case cases[] = {
      {nullptr, true, false, false, false, false, false, ""},
      {"", true, true, false, false, false, false, ""},
      {"p", false, true, false, false, false, false, "p"},
      {"x:p", false, true, false, false, false, false, "x:p"},
      {"?xml", false, false, true, false, false, false, "xml"},
      {"!DOCTYPE", false, false, false, true, true, false, "DOCTYPE"},
      {"!doctype", false, false, false, true, false, false, "doctype"},
      {"!DOCTYPEx", false, false, false, true, false, false, "DOCTYPEx"},
      {"![INCLUDE[", false, false, false, true, false, true, "INCLUDE"},
      {"![a[", false, false, false, true, false, true, "a"},
      {"![a", false, false, false, true, false, false, "[a"},
      {"![[", false, false, false, true, false, false, "[["},
      {"!", false, false, false, true, false, false, ""},
  };
  for (const Case& c : cases) {
    MarkupNodeRef e = New<MarkupNode>();
    // Rows with a null name skip Initialise, so Text stays nil and only IsRoot holds.
    if (c.stored) e->Initialise(Tessel(c.stored), false);
    SCOPED_TRACE(c.stored ? c.stored : "<nil>");
    EXPECT_EQ(e->IsRoot(), c.root);
    EXPECT_EQ(e->IsNormal(), c.normal);
    EXPECT_EQ(e->IsPI(), c.pi);
    EXPECT_EQ(e->IsExclam(), c.exclam);
    EXPECT_EQ(e->IsDTD(), c.dtd);
    EXPECT_EQ(e->IsBrace(), c.brace);
    EXPECT_EQ(S(e->Name()), c.name);
  }
}

TEST_F(MarkupNodeTest, NameSetKeepsTheKindPrefix) {
  struct Case {
    const char* before;
    const char* given;
    const char* stored;
  };
  // A given name without a prefix keeps the old kind's prefix, and a brace is wrapped again; a
  // given prefix replaces the old one, and "" is stored as it is.
  const Case cases[] = {
      {"?xml", "p", "?p"},    {"![INCLUDE[", "IGNORE", "![IGNORE["},
      {"!ENTITY", "p", "!p"}, {"a", "p", "p"},
      {"a", "?q", "?q"},      {"?xml", "!x", "!x"},
      {"a", "", ""},
  };
  for (const Case& c : cases) {
    MarkupNodeRef e = El(c.before);
    e->NameSet(Tessel(c.given));
    EXPECT_EQ(S(e->Text), c.stored) << c.before << " <- " << c.given;
  }
  MarkupNodeRef e = El("a");
  e->NameSet(Tessel("?t"));
  EXPECT_TRUE(e->IsPI());
  e->NameSet(Tessel(""));
  // Setting an empty name turns the element into a root.
  EXPECT_TRUE(e->IsRoot());
}

TEST_F(MarkupNodeTest, AttributesOfEqualNamesAnswerTheLast) {
  MarkupNodeRef e = El("a");
  e->AttribAdd("k", "1");
  e->AttribAdd(Tessel("k"), Tessel("2"));
  // Empty or nil names are not added, and AttribAlter with an empty name adds nothing either, so
  // only the two k attributes count.
  e->AttribAdd("", "x");
  e->AttribAdd(Tessel(), Tessel("x"));
  e->AttribAlter(Tessel(""), Tessel("x"));
  EXPECT_EQ(e->AttribCount(), 2);
  EXPECT_EQ(S(e->AttribGet("k")), "2");
  // Equal names both stay; lookup by name answers the last, at index 1.
  EXPECT_EQ(e->AttribNameToNum("k"), 1);
  EXPECT_EQ(e->AttribValToNum(Tessel("1")), 0);
  EXPECT_EQ(e->AttribNameToNum("K"), -1) << "names are case significant";
  EXPECT_EQ(S(e->AttribGet("K")), "");
  EXPECT_FALSE(e->AttribExists(Tessel("zz")));

  // Altering changes only the last k; an unknown name is appended, making three attributes.
  e->AttribAlter(Tessel("k"), Tessel("3"));
  EXPECT_EQ(S(e->AttribVals()[0]), "1");
  EXPECT_EQ(S(e->AttribVals()[1]), "3");
  e->AttribAlter(Tessel("n"), Tessel("v"));
  EXPECT_EQ(e->AttribCount(), 3);

  // Deleting by name removes the last k, so the first value "1" shows again.
  e->AttribDelete(Tessel("k"));
  EXPECT_EQ(S(e->AttribGet("k")), "1");
  // Indexes outside the range are ignored rather than thrown.
  e->AttribNumDelete(7);
  e->AttribNumDelete(-1);
  EXPECT_EQ(e->AttribCount(), 2);
  // Deleting index 0 shifts n to the front, and the value array shrinks in step with the names.
  e->AttribNumDelete(0);
  EXPECT_EQ(S(e->AttribNames()[0]), "n");
  EXPECT_EQ(e->AttribVals().Count(), 1);
  e->AttribClearAll();
  EXPECT_EQ(e->AttribCount(), 0);
  EXPECT_EQ(e->AttribVals().Count(), 0);
}

// AttribAddNotValid is the parser's duplicate check, reached on a plain element (a node is
// deleted as the class it was made as, so no class is derived to make one).
struct ParserSide : MarkupNode {
  static Boolean AddNotValid(MarkupNode& element, const char* name, const char* value) {
    // Naming the member through the derived class yields a pointer to the MarkupNode member, which
    // the language allows to be called on any MarkupNode.
    return (element.*&ParserSide::AttribAddNotValid)(Tessel(name), Tessel(value));
  }
};

TEST_F(MarkupNodeTest, AttribAddNotValidRefusesDuplicates) {
  MarkupNodeRef e = New<MarkupNode>();
  EXPECT_FALSE(ParserSide::AddNotValid(*e, "a", "1"));
  // A duplicate name answers true and is not added, so the first value stays.
  EXPECT_TRUE(ParserSide::AddNotValid(*e, "a", "2"));
  // An empty name answers false yet adds nothing.
  EXPECT_FALSE(ParserSide::AddNotValid(*e, "", "3"));
  EXPECT_EQ(e->AttribCount(), 1);
  EXPECT_EQ(S(e->AttribGet("a")), "1");
}

TEST_F(MarkupNodeTest, SafeAttributesAreEscapedAndUnescaped) {
  MarkupNodeRef e = El("a");
  // In the name "<" becomes "&lt;"; in the value "<", "&" and "'" become "&#60;", "&amp;" and
  // "&#39;".
  e->AttribSafeAdd("n<m", "x<y & 'q'");
  EXPECT_EQ(S(e->AttribNames()[0]), "n&lt;m");
  EXPECT_EQ(S(e->AttribGet("n&lt;m")), "x&#60;y &amp; &#39;q&#39;");
  EXPECT_EQ(S(e->AttribSafeGet(Tessel("n&lt;m"))), "x<y & 'q'");
  // Only the value is unescaped, and the name must be passed already escaped.
  EXPECT_EQ(S(e->AttribSafeGet(Tessel("n<m"))), "") << "the name is compared as passed";
  e->AttribSafeAdd("", "v");
  EXPECT_EQ(e->AttribCount(), 1);
}

TEST_F(MarkupNodeTest, UnparsedDataLivesInTheFirstAttributeOfPIsAndDeclarations) {
  MarkupNodeRef pi = El("?xml", true);
  pi->AttribAdd("version", "1.0");
  pi->AttribAdd("encoding", "UTF-8");
  // For a PI the unparsed data is the first attribute's name.
  EXPECT_EQ(S(pi->UnparsedData()), "version");
  // Setting replaces every attribute with one named by the data and holding an empty value; nil
  // data removes them all.
  pi->UnParsedDataSet(Tessel("raw data"));
  EXPECT_EQ(pi->AttribCount(), 1);
  EXPECT_EQ(S(pi->AttribVals()[0]), "");
  EXPECT_EQ(S(pi->UnparsedData()), "raw data");
  pi->UnParsedDataSet(Tessel());
  EXPECT_EQ(pi->AttribCount(), 0);

  MarkupNodeRef e = El("p");
  e->AttribAdd("a", "1");
  // An ordinary element ignores the call and answers empty data.
  e->UnParsedDataSet(Tessel("d"));
  EXPECT_EQ(e->AttribCount(), 1);
  EXPECT_EQ(S(e->UnparsedData()), "");
}

TEST_F(MarkupNodeTest, NewChildrenAndIsEmpty) {
  MarkupNodeRef e = El("a", true);
  // Empty or nil text makes no child, and the element stays an empty-element tag.
  EXPECT_TRUE(e->NewTextChild(Tessel("")).IsNil());
  EXPECT_TRUE(e->NewTextChild(Tessel()).IsNil());
  EXPECT_TRUE(e->IsEmpty);
  EXPECT_FALSE(e->IsParent());

  // The text is stored as given; only the safe variant escapes "<".
  TextNodeRef t = e->NewTextChild(Tessel("a &amp; b"));
  EXPECT_FALSE(e->IsEmpty);
  EXPECT_EQ(t->Parent, e);
  EXPECT_EQ(S(t->Text), "a &amp; b");

  TextNodeRef s = e->NewSafeTextChild(Tessel("x < y"));
  EXPECT_EQ(S(s->Text), "x &lt; y");
  EXPECT_EQ(e->UboundChild(), 1);

  // A new element child starts as an empty-element tag; a nil name is stored as "".
  MarkupNodeRef child = e->NewElementChild("b");
  EXPECT_TRUE(child->IsEmpty);
  EXPECT_EQ(child->XMLParent(), e);
  EXPECT_EQ(S(e->NewElementChild(Tessel())->Text), "");

  MarkupNodeRef v = El("v");
  // AddText and AddSafeText follow the same rules as the factories.
  v->AddText(Tessel(""));
  EXPECT_TRUE(v->IsEmpty);
  EXPECT_FALSE(v->IsParent());
  v->AddSafeText(Tessel("1 < 2"));
  EXPECT_FALSE(v->IsEmpty);
  EXPECT_EQ(S(v->Child[0]->Text), "1 &lt; 2");
  v->AddText(Tessel());
  EXPECT_FALSE(v->IsEmpty) << "an element with children is never an empty-element tag";
  e->Dispose();
  v->Dispose();
}

TEST_F(MarkupNodeTest, AttachingAChildClearsIsEmptyOfAnElementOnly) {
  MarkupNodeRef e = El("a", true);
  // Appending, inserting and wrapping each clear IsEmpty on an element.
  e->AppendAsMyChild(Txt("t"));
  EXPECT_FALSE(e->IsEmpty);

  MarkupNodeRef f = El("b", true);
  f->InsertAsMyChild(0, El("c", true));
  EXPECT_FALSE(f->IsEmpty);

  MarkupNodeRef g = El("g", true);
  g->WrapAllChildrenWith(El("w"));
  EXPECT_FALSE(g->IsEmpty);

  MarkupNodeRef pi = El("?pi", true);
  // On a processing instruction the flag stays set.
  pi->AppendAsMyChild(Txt("t"));
  EXPECT_TRUE(pi->IsEmpty) << "processing instructions never get an end tag";

  MarkupNodeRef doc = New<MarkupNode>();
  MarkupNodeRef outer = XmlText::NewMarkupNode(Tessel("outer"));
  doc->AppendAsMyChild(outer);
  outer->InsertAsMyChild(0, XmlText::NewMarkupNode(Tessel("inner")));
  // The rendering puts a carriage return between tags, and outer gets an end tag because it now
  // has a child.
  EXPECT_EQ(S(doc->Render()), "<outer>\r<inner/>\r</outer>") << "the child stays inside its parent";
  doc->Dispose();

  MarkupNodeRef list = El("l", true);
  // Listing a node does not clear the flag.
  list->AppendToChildren(Txt("listed"));
  EXPECT_TRUE(list->IsEmpty) << "list operations are not attachments";
  for (const MarkupNodeRef& n : {e, f, g, pi}) n->Dispose();
  // list never became the text node's parent, so its list is emptied directly.
  list->Child.Clear();
}

TEST_F(MarkupNodeTest, IsTextOnlyAndXMLParent) {
  MarkupNodeRef doc = New<MarkupNode>();
  // A nil-named node with no children, or only text children, is text only; an element child ends
  // that, and an ordinary element never is.
  EXPECT_TRUE(doc->IsTextOnly());
  doc->AppendAsMyChild(Txt("text"));
  EXPECT_TRUE(doc->IsTextOnly());
  doc->AppendAsMyChild(El("a"));
  EXPECT_FALSE(doc->IsTextOnly());
  EXPECT_FALSE(El("a")->IsTextOnly());
  EXPECT_TRUE(doc->XMLParent().IsNil());
  // A parsed document node has an empty name rather than none.
  MarkupNodeRef parsed = New<MarkupNode>();
  parsed->Initialise(Tessel::New(), false);
  parsed->AppendAsMyChild(Txt("text"));
  EXPECT_TRUE(parsed->IsTextOnly());
  parsed->Dispose();

  NodeRef plain = New<ParentNode>();
  MarkupNodeRef e = El("e");
  plain->AppendAsMyChild(e);
  // e's parent is a plain ParentNode, so asking for a markup parent throws.
  EXPECT_THROW(e->XMLParent(), IllegalCastException);
  EXPECT_EQ(e->MarkupNodeVers(), 3.0);
  EXPECT_TRUE(e->XMLStructureAnalyse(true).IsNil());
  doc->Dispose();
  plain->Dispose();
}

}  // namespace
