/*
 * Checks MarkupNode's read-only navigation: finding child elements by name or index, positions of
 * the first element or text, sibling elements, document-level lookups of DOCTYPE, document element
 * and processing instruction, searches that answer new lists, inherited xml:space, and the content
 * tests used for DTD validation. Most expectations compare identity with nodes the test attached,
 * so each one pins down exactly which node a lookup finds.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;

namespace {

class MarkupNodeNavigateTest : public TreeTest {};

TEST_F(MarkupNodeNavigateTest, LookupByNameDiffersInDirection) {
  MarkupNodeRef p = Keep(El("p"));
  MarkupNodeRef a1 = Add(p, El("a"));
  Add(p, Txt(" "));
  Add(p, El("b"));
  Add(p, Txt(" "));
  MarkupNodeRef a2 = Add(p, El("a"));
  Add(p, El("x:c"));
  Add(p, El("?xml", true));

  // With a name alone the last match answers; with an index, matches are counted from the first,
  // and an index past the last match answers nil.
  EXPECT_EQ(p->ElementGet("a"), a2);
  EXPECT_EQ(p->ElementGet(Tessel("a"), 0), a1);
  EXPECT_EQ(p->ElementGet(Tessel("a"), 1), a2);
  EXPECT_TRUE(p->ElementGet(Tessel("a"), 2).IsNil());
  // A negative index of -3 answers the first match.
  EXPECT_EQ(p->ElementGet(Tessel("a"), -3), a1);
  EXPECT_EQ(p->ElementNameToNum(Tessel("a")), 0);
  // Names must match whole and with the same case.
  EXPECT_TRUE(p->ElementGet("c").IsNil()) << "a prefixed name is not found by its local part";
  EXPECT_TRUE(p->ElementGet("A").IsNil());
  EXPECT_FALSE(p->ElementGet(String("?xml")).IsNil());
  EXPECT_TRUE(p->ElementExists(Tessel("b")));

  // Deleting by name removes the first match; the second a then sits at index 3, after " ", b and
  // " ".
  p->ElementDelete(Tessel("a"));
  EXPECT_TRUE(a1->Parent.IsNil());
  EXPECT_EQ(p->ElementGet("a"), a2);
  EXPECT_EQ(p->ElementNameToNum(Tessel("a")), 3);
  // Six children remain: -1 removes nothing and 0 removes the leading text, leaving five, while
  // index 9 throws.
  p->ElementDelete(-1);
  p->ElementDelete(0);  // a text child goes too
  EXPECT_EQ(p->UboundChild(), 4);
  EXPECT_THROW(p->ElementDelete(9), OutOfBoundsException);
}

TEST_F(MarkupNodeNavigateTest, PositionsAndNeighbours) {
  MarkupNodeRef p = Keep(El("p"));
  TextNodeRef t0 = Add(p, Txt("t"));
  MarkupNodeRef a = Add(p, El("a"));
  Add(p, Txt("u"));
  MarkupNodeRef b = Add(p, El("b"));
  TextNodeRef t4 = Add(p, Txt("v"));

  // Children are t 0, a 1, u 2, b 3, v 4; the argument is where the search starts, so from 2 the
  // first element is b at 3 and from 4 there is none.
  EXPECT_EQ(p->FirstElementPos(), 1);
  EXPECT_EQ(p->FirstElementPos(2), 3);
  EXPECT_EQ(p->FirstElementPos(4), -1);
  EXPECT_EQ(p->FirstElementPos(9), -1);
  EXPECT_EQ(p->FirstTextPos(), 0);
  EXPECT_EQ(p->FirstTextPos(1), 2);
  EXPECT_EQ(p->LastXMLChild(), b);
  EXPECT_EQ(p->LastTextChild(), t4);
  EXPECT_EQ(p->XMLChild(1), a);
  // XMLChild takes a child index and answers nil for a text child or for an index outside 0 to 4.
  for (Integer i : {-1, 0, 5}) EXPECT_TRUE(p->XMLChild(i).IsNil()) << i;
  EXPECT_EQ(a->NextSiblingElement(), b);
  EXPECT_TRUE(b->NextSiblingElement().IsNil()) << "text after the last element is passed over";
  EXPECT_EQ(b->PrevSiblingElement(), a);
  EXPECT_TRUE(a->PrevSiblingElement().IsNil());
  // p has no parent, so it has no siblings either.
  EXPECT_TRUE(p->NextSiblingElement().IsNil());
  EXPECT_EQ(p->FirstTextInProgeny(), t0);
}

TEST_F(MarkupNodeNavigateTest, FirstTextLooksDepthFirst) {
  MarkupNodeRef p = Keep(El("p"));
  MarkupNodeRef a = Add(p, El("a"));
  Add(a, Txt("x"));
  Add(p, Txt("y"));
  // The text inside a is reached before p's own later text y.
  EXPECT_EQ(S(p->FirstText()), "x");
  // A childless element answers an empty string, or a nil node from FirstTextInProgeny.
  EXPECT_EQ(S(El("e")->FirstText()), "");
  EXPECT_TRUE(El("e")->FirstTextInProgeny().IsNil());
}

TEST_F(MarkupNodeNavigateTest, DocumentLevelLookups) {
  // The document holds a declaration, a comment, a DOCTYPE and the document element, in that
  // order.
  MarkupNodeRef doc = Keep(New<MarkupNode>());
  MarkupNodeRef decl = Add(doc, El("?xml", true));
  Add(doc, Txt("<!-- c -->"));
  MarkupNodeRef doctype = Add(doc, El("!DOCTYPE", true));
  MarkupNodeRef root = Add(doc, El("root"));
  MarkupNodeRef deep = Add(Add(root, El("a")), El("b"));
  EXPECT_EQ(doc->DocType(), doctype);
  // DocRoot climbs from any depth to the document's element, and answers the same from the
  // document node itself.
  EXPECT_EQ(deep->DocRoot(), root);
  EXPECT_EQ(doc->DocRoot(), root);
  EXPECT_EQ(doc->PI(), decl);
  // Asked of a processing instruction itself, PI answers that node.
  EXPECT_EQ(decl->PI(), decl);

  MarkupNodeRef late = Keep(New<MarkupNode>());
  Add(late, El("root"));
  Add(late, El("!DOCTYPE", true));
  EXPECT_TRUE(late->DocType().IsNil()) << "a DOCTYPE after the document element is not found";

  MarkupNodeRef other = Keep(New<MarkupNode>());
  Add(other, Txt("<!--x-->"));
  MarkupNodeRef style = Add(other, El("?style", true));
  EXPECT_EQ(other->PI(), style);
  // With no plain element at document level, DocRoot answers nil, while PI still finds the
  // instruction after the comment.
  EXPECT_TRUE(other->DocRoot().IsNil());
}

TEST_F(MarkupNodeNavigateTest, SearchesAnswerListsThatLeaveTheTreeAlone) {
  MarkupNodeRef p = Keep(El("p"));
  MarkupNodeRef a = Add(p, El("a"));
  a->AttribAdd("id", "x");
  Add(p, Txt("t"));
  MarkupNodeRef b = Add(p, El("b"));
  b->AttribAdd("k", "x");
  MarkupNodeRef c = Add(p, El("c"));
  c->AttribAdd("id", "y");
  MarkupNodeRef inner = Add(c, El("a"));

  // "****" stands for any name or any value; matches among p's children come back in reverse
  // document order.
  EXPECT_EQ(Names(p->SearchChildrenAttribs(Tessel("****"), Tessel("****"))), "c,b,a");
  EXPECT_EQ(Names(p->SearchChildrenAttribs(Tessel("id"), Tessel("****"))), "c,a");
  EXPECT_EQ(Names(p->SearchChildrenAttribs(Tessel("****"), Tessel("x"))), "b,a");
  EXPECT_EQ(Names(p->SearchChildrenAttribs(Tessel("id"), Tessel("y"))), "c");
  EXPECT_EQ(a->Parent, p);

  // A name listed twice yields one result, still in reverse order.
  EXPECT_EQ(Names(p->SearchChildrenElementNames(Array<Tessel>{Tessel("a"), Tessel("c"), Tessel("a")})),
            "c,a");
  // Descendants are searched too, and p's own name is matched as well.
  MarkupNodeRef found = p->SearchProgenyElementNames(Array<Tessel>{Tessel("p"), Tessel("a")});
  ASSERT_EQ(found->UboundChild(), 2);
  EXPECT_EQ(found->Child[0], inner);
  EXPECT_EQ(found->Child[1], a);
  EXPECT_EQ(found->Child[2], p) << "self comes last";
  // An empty name list answers a list without children.
  EXPECT_FALSE(p->SearchProgenyElementNames(Array<Tessel>{})->IsParent());

  // Both lists start with p itself and follow document order; the text-only list holds only t.
  EXPECT_EQ(Names(p->ListAllProgenyInXML()), "p,a,t,b,c,a");
  EXPECT_EQ(Names(p->ListOnlyXMLProgeny()), "p,a,b,c,a");
  EXPECT_EQ(Names(p->ListOnlyTextProgeny()), "t");
  EXPECT_FALSE(c->ListOnlyTextProgeny()->IsParent());
  EXPECT_EQ(Names(b->ListOnlyXMLProgeny()), "b");
  // None of the searches moves a node out of the tree.
  EXPECT_EQ(inner->Parent, c);
}

TEST_F(MarkupNodeNavigateTest, PreserveWhiteSpaceIgnoresDefault) {
  MarkupNodeRef top = Keep(El("top"));
  top->AttribAdd("xml:space", "preserve");
  MarkupNodeRef mid = Add(top, El("mid"));
  mid->AttribAdd("xml:space", "default");
  MarkupNodeRef leaf = Add(mid, El("leaf"));
  // The "preserve" on top is inherited by leaf even though mid says "default".
  EXPECT_TRUE(leaf->PreserveWhiteSpace());
  EXPECT_TRUE(mid->PreserveWhiteSpace());
  MarkupNodeRef alone = El("x");
  // The value is compared with case, so "Preserve" does not count.
  alone->AttribAdd("xml:space", "Preserve");
  EXPECT_FALSE(alone->PreserveWhiteSpace());
  // A second xml:space is added rather than replacing the first; lookups answer the last of equal
  // names, so the result turns true.
  alone->AttribAdd("xml:space", "preserve");
  EXPECT_TRUE(alone->PreserveWhiteSpace());
}

TEST_F(MarkupNodeNavigateTest, ValidationContentTests) {
  MarkupNodeRef p = Keep(El("p"));
  Add(p, Txt(" \r\n"));
  Add(p, Txt("<!-- c -->"));
  Add(p, Txt("<![CDATA[ ]]>"));
  Add(p, El("?pi", true));
  Add(p, El("e"));
  // DTDNotIgnored answers the first index from start that it does not skip, or the child count
  // when none: whitespace text, comment, CDATA and PI at 0 to 3 are skipped, so it answers 4, the
  // element.
  EXPECT_EQ(p->DTDNotIgnored(0), 4);
  EXPECT_FALSE(p->IsParentInDTD());
  p->ElementDelete(4);
  // With e deleted there are four children, so 4 now means none was found.
  EXPECT_EQ(p->DTDNotIgnored(0), 4);
  EXPECT_FALSE(p->IsParentInDTD()) << "a CDATA section counts as content";
  EXPECT_THROW(p->DTDNotIgnored(-1), OutOfBoundsException);

  MarkupNodeRef q = Keep(El("q"));
  // With no children at all, IsParentInDTD answers true and DTDNotIgnored the count 0.
  EXPECT_TRUE(q->IsParentInDTD());
  EXPECT_EQ(q->DTDNotIgnored(0), 0);
  Add(q, Txt("\t"));
  Add(q, Txt("<!--x-->"));
  EXPECT_TRUE(q->IsParentInDTD());
  EXPECT_EQ(q->DTDNotIgnored(0), 2);
  Add(q, El("!ENTITY", true));
  // The declaration at index 2 is not skipped, so the answer stays 2 but now points at it.
  EXPECT_EQ(q->DTDNotIgnored(0), 2) << "declarations count";
  EXPECT_FALSE(q->IsParentInDTD());
  Add(q, Txt("word"));
  // Searching from 3 finds the plain text word at once.
  EXPECT_EQ(q->DTDNotIgnored(3), 3);
}

TEST_F(MarkupNodeNavigateTest, IsNonWhiteSpaceParent) {
  MarkupNodeRef p = Keep(El("p"));
  // No children, or only whitespace text, gives false.
  EXPECT_FALSE(p->IsNonWhiteSpaceParent());
  Add(p, Txt("  \n"));
  EXPECT_FALSE(p->IsNonWhiteSpaceParent());
  MarkupNodeRef q = Keep(El("q"));
  Add(q, Txt("<!---->"));
  // Even an empty comment counts as content that is not whitespace.
  EXPECT_TRUE(q->IsNonWhiteSpaceParent());
  Add(p, El("e"));
  EXPECT_TRUE(p->IsNonWhiteSpaceParent());
}

}  // namespace
