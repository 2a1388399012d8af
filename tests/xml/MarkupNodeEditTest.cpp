/*
 * Exercises the editing side of MarkupNode: copying one node's name, flag and attributes, copying
 * whole subtrees into new nodes, inserting elements and strings, merging plain text, splitting and
 * filtering progeny lists, and bulk replacing or inserting by element name. Each test builds a
 * small tree, calls one editing method and checks the outcome through Shape and LinksConsistent.
 * Shape renders kinds, attributes, empty flags and children in document order. LinksConsistent
 * walks the flat progeny list to confirm each child's Parent. The last test builds a chain 100000
 * elements deep to check that copying, listing, merging and searching finish on it.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;

namespace {

class MarkupNodeEditTest : public TreeTest {};

// The kinds and texts of a subtree in document order, e.g. "a[k=v](t,<!--c-->,b/)".
std::string Shape(const NodeRef& node) {
  // A node with nil Text adds nothing, so a parentless list node made with New renders only its
  // bracketed children, as in "(x(1),y)".
  std::string out = node->Text.IsNil() ? std::string() : S(node->Text);
  if (auto* e = DownCast<MarkupNode>(node.Get())) {
    // Attributes are rendered by index, so adding x then y reads "[x=1][y=2]"; the "/" marks
    // IsEmpty and comes before any children.
    for (Integer i = 0; i < e->AttribCount(); ++i)
      out += "[" + S(e->AttribNames()[i]) + "=" + S(e->AttribVals()[i]) + "]";
    if (e->IsEmpty) out += "/";
  }
  if (node->IsParent()) {
    out += "(";
    // UboundChild is the last index, so the loop includes it; no separator is written before the
    // first child.
    for (Integer i = 0; i <= node->UboundChild(); ++i) out += (i ? "," : "") + Shape(node->Children()[i]);
    out += ")";
  }
  return out;
}

// Every child names its parent, all the way down.
bool LinksConsistent(const NodeRef& top) {
  // ListAllProgenyFlat answers a list holding top and every descendant in document order, so one
  // pass over it checks each parent-child link once.
  const NodeRef all = top->ListAllProgenyFlat();
  for (const NodeRef& n : all->Children())
    for (const NodeRef& c : n->Children())
      if (c->Parent != n) return false;
  return true;
}

// Copy takes the name, the IsEmpty flag and the attributes, but leaves the target's own children
// where they are.
TEST_F(MarkupNodeEditTest, CopyTakesNameFlagAndAttributesOnly) {
  MarkupNodeRef src = Keep(El("a", true));
  src->AttribAdd("x", "1");
  src->AttribAdd("y", "2");
  MarkupNodeRef dst = Keep(El("old"));
  Add(dst, Txt("kept"));
  dst->Copy(src);
  EXPECT_EQ(Shape(dst), "a[x=1][y=2]/(kept)");
  // The name is shared as the same object, while the attribute arrays are separate, as the check
  // after altering src shows.
  EXPECT_TRUE(dst->Text.SameObject(src->Text));
  src->AttribAlter(Tessel("x"), Tessel("9"));
  EXPECT_EQ(S(dst->AttribGet("x")), "1") << "the arrays are new";
}

TEST_F(MarkupNodeEditTest, CopyProgenyMakesNewNodesOfEveryKind) {
  MarkupNodeRef holder = Keep(El("holder"));
  MarkupNodeRef a = Add(holder, El("a"));
  a->AttribAdd("k", "v");
  Add(a, Txt("t"));
  Add(a, Txt("<!--c-->"));
  Add(a, El("b", true));
  MarkupNodeRef pi = Add(a, El("?pi", true));
  pi->UnParsedDataSet(Tessel("data"));

  // The copy starts bare; CopyProgeny gives it a's name and attributes and new copies of each
  // descendant. The PI's unparsed data sits as the name of its first attribute with an empty
  // value, hence "?pi[data=]/".
  MarkupNodeRef copy = Keep(New<MarkupNode>());
  copy->CopyProgeny(a);
  EXPECT_EQ(Shape(copy), Shape(a));
  EXPECT_EQ(Shape(copy), "a[k=v](t,<!--c-->,b/,?pi[data=]/)");
  // The copy's top has no Parent, even though a itself is a child of holder.
  EXPECT_TRUE(copy->Parent.IsNil());
  EXPECT_TRUE(LinksConsistent(copy));
  // Each copied child is a new object, yet the source keeps its Parent and its children, so
  // copying leaves the source tree unchanged.
  for (Integer i = 0; i <= a->UboundChild(); ++i) EXPECT_NE(copy->Child[i], a->Child[i]);
  EXPECT_TRUE(IsA<TextNode>(copy->Child[1]));
  EXPECT_EQ(a->Parent, holder);
  EXPECT_EQ(Names(a), "t,<!--c-->,b,?pi");

  MarkupNodeRef leaf = Keep(New<MarkupNode>());
  // Copying a childless empty element gives just its name and the slash, with no parenthesised
  // children.
  leaf->CopyProgeny(MarkupNodeRef(Cast<MarkupNode>(a->Child[2])));
  EXPECT_EQ(Shape(leaf), "b/");
}

TEST_F(MarkupNodeEditTest, CopyProgenyOfAScatteredListGivesParentlessCopies) {
  MarkupNodeRef doc = Keep(El("doc"));
  MarkupNodeRef x = Add(doc, El("x"));
  Add(x, Txt("1"));
  MarkupNodeRef y = Add(doc, El("y"));
  // The list node has nil Text and only lists x and y, which stay children of doc.
  MarkupNodeRef list = New<MarkupNode>();
  list->AppendToChildren(x);
  list->AppendToChildren(y);

  MarkupNodeRef copy = Keep(New<MarkupNode>());
  // The listed nodes are copied without a Parent, while their own descendants point at their
  // copied parent, as the check on x(1) shows.
  copy->CopyProgeny(list);
  EXPECT_EQ(Shape(copy), "(x(1),y)");
  EXPECT_TRUE(copy->Child[0]->Parent.IsNil());
  EXPECT_TRUE(copy->Child[1]->Parent.IsNil());
  EXPECT_EQ(copy->Child[0]->Children()[0]->Parent, copy->Child[0]);
  for (const NodeRef& c : copy->Child) c->Dispose();  // parentless: torn down one by one
}

// CopyWithRefs gives the copy new attribute arrays but lists the same child objects, without
// taking the children over.
TEST_F(MarkupNodeEditTest, CopyWithRefsSharesChildrenButNotTheArrays) {
  MarkupNodeRef src = Keep(El("a", true));
  src->AttribAdd("k", "v");
  MarkupNodeRef c1 = Add(src, El("c1"));
  MarkupNodeRef c2 = Add(src, El("c2"));
  // The flag is set while src has children; the copy still ends with IsEmpty false.
  src->IsEmpty = true;
  MarkupNodeRef copy = src->CopyWithRefs();
  EXPECT_FALSE(copy->IsEmpty);
  EXPECT_EQ(Shape(copy), "a[k=v](c1,c2)");
  // Changing the copy's child list and attributes leaves src's list, attribute count and the
  // children's Parent as they were.
  copy->RemoveChild(0);
  copy->AttribClearAll();
  EXPECT_EQ(Names(src), "c1,c2");
  EXPECT_EQ(src->AttribCount(), 1);
  EXPECT_EQ(c1->Parent, src);
  // UnReference empties the copy's list without touching the shared children, which still belong
  // to src.
  copy->UnReference();
}

TEST_F(MarkupNodeEditTest, RedimEraseElementsAndInsertXML) {
  MarkupNodeRef e = Keep(El("e"));
  // A negative bound leaves no children; a bound of 2 makes three distinct children at indexes 0
  // to 2, none with a Parent.
  e->RedimEraseElements(-1);
  EXPECT_FALSE(e->IsParent());
  e->RedimEraseElements(2);
  ASSERT_EQ(e->UboundChild(), 2);
  EXPECT_NE(e->Child[0], e->Child[1]);
  EXPECT_TRUE(e->Child[2]->Parent.IsNil());
  // The made children were never attached to e, so the list is emptied directly.
  e->Child.Clear();

  MarkupNodeRef p = Keep(El("p", true));
  p->InsertXML(0, El("a"));
  p->InsertXML(1, El("b"));
  // The flag is set again so the next insertion shows that InsertXML clears it on every insert.
  p->IsEmpty = true;
  p->InsertXML(0, El("first"));
  EXPECT_FALSE(p->IsEmpty);
  EXPECT_EQ(Names(p), "first,a,b");
}

TEST_F(MarkupNodeEditTest, InsertString) {
  MarkupNodeRef p = Keep(El("p", true));
  // An index past the end of a childless element appends; index 0 then inserts before "end".
  p->InsertString(5, Tessel("end"));
  EXPECT_EQ(Names(p), "end");
  p->InsertString(0, Tessel("start"));
  EXPECT_EQ(Names(p), "start,end");
  // The child before index 1 is the plain text "start", so "+" is joined onto it instead of
  // becoming a node.
  p->InsertString(1, Tessel("+"));
  EXPECT_EQ(Names(p), "start+,end") << "joins the plain text before it";
  p->IsEmpty = true;
  // An empty string adds no node but still clears IsEmpty.
  p->InsertString(1, Tessel(""));
  EXPECT_EQ(Names(p), "start+,end");
  EXPECT_FALSE(p->IsEmpty);

  MarkupNodeRef q = Keep(El("q"));
  Add(q, Txt("<!--c-->"));
  Add(q, Txt("<![CDATA[d]]>"));
  Add(q, El("e"));
  // Traced: "x" at 1 follows the comment, so it becomes a node; "y" at 3 follows the CDATA
  // section, so again a node; "z" at 5 is past the end after element e, so it is appended.
  q->InsertString(1, Tessel("x"));
  q->InsertString(3, Tessel("y"));
  q->InsertString(5, Tessel("z"));
  EXPECT_EQ(Names(q), "<!--c-->,x,<![CDATA[d]]>,y,e,z")
      << "text beside a comment or CDATA section becomes a node of its own";
  // The comment keeps its text and is still recognised by IsExComment after the insertion.
  EXPECT_TRUE(Cast<TextNode>(q->Child[0])->IsExComment());
  EXPECT_EQ(q->Child[1]->Parent, q);
}

TEST_F(MarkupNodeEditTest, MergeStringProgenyJoinsPlainTextOnly) {
  MarkupNodeRef p = Keep(El("p"));
  // Runs a,b,c and e,f are plain text; d stands alone between the element i and the comments.
  for (const char* t : {"a", "b", "c"}) Add(p, Txt(t));
  MarkupNodeRef inner = Add(p, El("i"));
  Add(inner, Txt("1"));
  Add(inner, Txt("2"));
  Add(p, Txt("d"));
  Add(p, Txt("<!--x-->"));
  Add(p, Txt("<!--y-->"));
  Add(p, Txt("<![CDATA[z]]>"));
  Add(p, Txt("e"));
  Add(p, Txt("f"));
  // b is held so the test can check what happens to a text node absorbed into its neighbour.
  TextNodeRef b = Cast<TextNode>(p->Child[1]);

  // Runs of plain text are joined, in inner too, while comments and the CDATA section are joined
  // neither to each other nor to neighbouring text.
  p->MergeStringProgeny();
  EXPECT_EQ(Names(p), "abc,i,d,<!--x-->,<!--y-->,<![CDATA[z]]>,ef");
  EXPECT_EQ(Names(inner), "12");
  // The absorbed node is detached and its Text emptied.
  EXPECT_TRUE(b->Parent.IsNil());
  EXPECT_EQ(S(b->Text), "");
  // After merging, indexes run abc 0, i 1, d 2, then the two comments at 3 and 4.
  EXPECT_TRUE(Cast<TextNode>(p->Child[3])->IsExComment());
  EXPECT_TRUE(Cast<TextNode>(p->Child[4])->IsExComment());
}

TEST_F(MarkupNodeEditTest, ListProgenySplitAndAppendOnlyXML) {
  MarkupNodeRef a = Keep(El("a"));
  Add(a, Txt("t1"));
  MarkupNodeRef b = Add(a, El("b"));
  Add(b, Txt("t2"));
  Add(a, Txt("<!--c-->"));
  // Each array starts with one entry, yet the counts below are 2 and 3, so the call replaces what
  // the arrays held rather than adding to them.
  Array<NodeRef> elements{New<ParentNode>()}, others{New<ParentNode>()};
  // Both results are in document order, with a itself first among the elements and the nested text
  // t2 among the others.
  a->ListProgenySplit(elements, others);
  ASSERT_EQ(elements.Count(), 2);
  EXPECT_EQ(elements[0], a);
  EXPECT_EQ(elements[1], b);
  ASSERT_EQ(others.Count(), 3);
  EXPECT_EQ(S(others[0]->Text), "t1");
  EXPECT_EQ(S(others[1]->Text), "t2");
  EXPECT_EQ(S(others[2]->Text), "<!--c-->");

  MarkupNodeRef list = New<MarkupNode>();
  MarkupNodeRef e1 = El("e1"), e2 = El("e2");
  // The text node is skipped and the elements come out in reverse order, listed without being
  // given a Parent.
  list->AppendOnlyXML(Array<NodeRef>{e1, Txt("t"), e2});
  EXPECT_EQ(Names(list), "e2,e1");
  EXPECT_TRUE(e1->Parent.IsNil());
}

// a(b(text, i), x(b/))
struct BulkTree {
  // b1 has children while b2 is an empty element, so the two matches show different effects when
  // matches are unwrapped.
  MarkupNodeRef a = El("a"), b1 = El("b"), i = El("i"), x = El("x"), b2 = El("b", true);
  BulkTree() {
    a->AppendAsMyChild(b1);
    b1->AppendAsMyChild(Txt("text"));
    b1->AppendAsMyChild(i);
    a->AppendAsMyChild(x);
    x->AppendAsMyChild(b2);
  }
  // Disposing a tears down whatever the test left in the tree.
  ~BulkTree() { a->Dispose(); }
};

TEST_F(MarkupNodeEditTest, ReplaceAllProgenyReplacesUnwrapsOrRemoves) {
  const Array<Tessel> names{Tessel("b")};
  MarkupNodeRef r = Keep(El("r", true));
  r->AttribAdd("n", "1");
  {
    BulkTree t;
    // Each b gets its own copy of r, which stays an empty element even where b1 had children; b1's
    // child i is detached along with it.
    t.a->ReplaceAllProgeny(names, r);
    EXPECT_EQ(Shape(t.a), "a(r[n=1]/,x(r[n=1]/))");
    EXPECT_TRUE(t.b1->Parent.IsNil());
    EXPECT_TRUE(t.b1->Text.IsNil()) << "the old element is disposed";
    EXPECT_TRUE(t.i->Parent.IsNil());
    EXPECT_TRUE(LinksConsistent(t.a));
  }
  {
    BulkTree t;
    MarkupNodeRef c = Keep(El("c"));
    Add(c, El("d", true));
    // With the third argument true, each copy of c holds c's own children followed by the matched
    // element's children, giving c(d/,text,i).
    MarkupNodeRef made = t.a->ReplaceAllProgenyList(names, c, true);
    EXPECT_EQ(Shape(t.a), "a(c(d/,text,i),x(c(d/)))");
    // Two copies were made: the one standing for b2 under x is listed first, the one for b1
    // second.
    EXPECT_EQ(made->UboundChild(), 1);
    EXPECT_EQ(made->Child[1], t.a->Child[0]) << "copies are listed in the order made";
    EXPECT_EQ(made->Child[1]->Parent, t.a);
    EXPECT_FALSE(Cast<MarkupNode>(t.a->Child[0])->IsEmpty);
    EXPECT_TRUE(LinksConsistent(t.a));
  }
  {
    BulkTree t;
    // With nullptr and true, a match is unwrapped: its children take its place, and b2, having
    // none, simply disappears.
    t.a->ReplaceAllProgeny(names, nullptr, true);
    EXPECT_EQ(Shape(t.a), "a(text,i,x)") << "unwrapped; the empty b is removed";
    EXPECT_EQ(t.i->Parent, t.a);
  }
  {
    BulkTree t;
    t.x->IsEmpty = false;
    // With nullptr alone, matches are removed together with their children, so text and i go too.
    t.a->ReplaceAllProgeny(names, nullptr);
    EXPECT_EQ(Shape(t.a), "a(x)");
    EXPECT_FALSE(t.x->IsEmpty) << "removal leaves the parent's flag alone";
  }
}

TEST_F(MarkupNodeEditTest, ReplaceAllProgenyNestedMatchesAndSelf) {
  MarkupNodeRef doc = Keep(New<MarkupNode>());
  MarkupNodeRef outer = Add(doc, El("b"));
  Add(outer, El("b", true));
  // Both b elements match; the inner one is replaced first, then the outer replacement discards it
  // with the rest of the outer b's subtree.
  MarkupNodeRef made = doc->ReplaceAllProgenyList(Array<Tessel>{Tessel("b")}, El("r", true), false);
  EXPECT_EQ(Shape(doc), "(r/)");
  ASSERT_EQ(made->UboundChild(), 1);
  EXPECT_TRUE(made->Child[0]->Parent.IsNil()) << "the inner copy went with the outer match";
  EXPECT_EQ(made->Child[1]->Parent, doc);

  MarkupNodeRef self = Keep(El("s"));
  MarkupNodeRef inner = Add(self, El("s"));
  // The call answers nil because self matches, but only after replacing the inner s.
  EXPECT_TRUE(self->ReplaceAllProgenyList(Array<Tessel>{Tessel("s")}, El("r"), false).IsNil());
  EXPECT_EQ(Shape(self), "s(r)") << "matches below are handled before self stops the call";

  MarkupNodeRef d = Keep(New<MarkupNode>());
  Add(d, El("!DOCTYPE", true));
  Add(d, El("DOCTYPE", true));
  // Names are compared with their kind prefix, so "!DOCTYPE" matches only the declaration and
  // "DOCTYPE" stays.
  d->ReplaceAllProgeny(Array<Tessel>{Tessel("!DOCTYPE")}, nullptr);
  EXPECT_EQ(Shape(d), "(DOCTYPE/)");
  // An empty name list matches nothing and changes nothing.
  d->ReplaceAllProgeny(Array<Tessel>{}, nullptr);
  EXPECT_EQ(Shape(d), "(DOCTYPE/)");
}

TEST_F(MarkupNodeEditTest, InsertAfterProgenyAtAnOffset) {
  struct Case {
    Integer offset;
    const char* result;
  };
  // The offset counts from just after the match: 0 puts n after b, -1 before b, -5 is held at the
  // first position, and 100 or the largest Integer are held at the end.
  for (const Case& c : {Case{0, "a,b,n,c"}, Case{-1, "a,n,b,c"}, Case{-5, "n,a,b,c"}, Case{100, "a,b,c,n"},
                        Case{2147483647, "a,b,c,n"}}) {
    MarkupNodeRef p = Keep(El("p"));
    for (const char* n : {"a", "b", "c"}) Add(p, El(n));
    MarkupNodeRef n = El("n");
    Add(n, Txt("inside"));
    p->InsertAfterProgeny(Array<Tessel>{Tessel("b")}, n, c.offset);
    EXPECT_EQ(Names(p), c.result) << c.offset;
    EXPECT_TRUE(LinksConsistent(p));
    // The inserted node carries n's child text, and LinksConsistent confirms that the child points
    // back at it.
    EXPECT_EQ(Shape(p->ElementGet("n")), "n(inside)");
    n->Dispose();
  }
  MarkupNodeRef p = Keep(El("p", true));
  Add(p, El("b"));
  // The flag is set again after Add so the insertion can be seen clearing it.
  p->IsEmpty = true;
  MarkupNodeRef made = p->InsertAfterProgenyList(Array<Tessel>{Tessel("b")}, El("n"), 0);
  EXPECT_EQ(made->Child[0], p->Child[1]);
  EXPECT_FALSE(p->IsEmpty);
  // A nil node to insert answers nil and inserts nothing, leaving two children.
  EXPECT_TRUE(p->InsertAfterProgenyList(Array<Tessel>{Tessel("b")}, nullptr, 0).IsNil());
  EXPECT_EQ(p->UboundChild(), 1);
  // A name that matches nothing answers a list without children instead of nil.
  EXPECT_FALSE(p->InsertAfterProgenyList(Array<Tessel>{Tessel("zz")}, El("n"), 0)->IsParent());
}

TEST_F(MarkupNodeEditTest, DeepTreeIsCopiedWithoutRecursion) {
  constexpr int kDepth = 100000;
  MarkupNodeRef top = Keep(El("n"));
  MarkupNodeRef cur = top;
  // NewElementChild answers the new child, so each step goes one level deeper.
  for (int i = 1; i < kDepth; ++i) cur = cur->NewElementChild("n");
  cur->NewTextChild(Tessel("leaf"));
  MarkupNodeRef copy = Keep(New<MarkupNode>());
  copy->CopyProgeny(top);
  const NodeRef flat = copy->ListAllProgenyFlat();
  // Traced: the copy and its 99999 descendants named n sit at depths 0 to 99999, and the leaf text
  // at 100000, so the flat list's last index is kDepth.
  ASSERT_EQ(flat->UboundChild(), kDepth);
  EXPECT_EQ(S(flat->Children()[kDepth]->Text), "leaf");
  EXPECT_EQ(flat->Children()[kDepth]->DepthFromRoot(), kDepth);
  EXPECT_EQ(S(copy->FirstText()), "leaf");
  copy->MergeStringProgeny();
  // A last index of kDepth minus one means kDepth matches, the copy itself among them.
  EXPECT_EQ(copy->SearchProgenyElementNames(Array<Tessel>{Tessel("n")})->UboundChild(), kDepth - 1);
}

}  // namespace
