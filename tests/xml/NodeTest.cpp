/*
 * Tests the base Node tree: document-order and post-order walks, positions, depths and siblings,
 * disposal and freeing, attaching, replacing, wrapping, moving and reordering children, and the
 * list calls that hold nodes without becoming their parent. Nodes are plain ParentNodes made by N,
 * whose names are also kept in Made, so Alive can count the nodes still held and show whether a
 * torn-down tree was freed. Tree calls such as AppendAsMyChild set Parent, while list calls such
 * as AppendToChildren and RemoveChild leave it as it was. The last test builds chains 100000 deep
 * to check building, walking and tearing down finish.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NodeTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/Node.h"
#include "xml/TextNode.h"

using namespace nodetest;

namespace {

// The names of the nodes N made, each its own bytes: a node still holds its name until it
// is freed (or disposed of, which drops its name), so the names held elsewhere than here
// count the live nodes, to see trees being freed.
std::vector<Tessel>& Made() {
  // A function-local static keeps the names across tests; tests that count clear it first.
  static std::vector<Tessel> made;
  return made;
}
int Alive() {
  int alive = 0;
  // The vector holds one reference to each name, so a count above one means some node still has it
  // as Text.
  for (const Tessel& name : Made()) alive += name.Rep()->RefCount() > 1;
  return alive;
}

NodeRef N(const char* name) {
  NodeRef node = New<ParentNode>();
  node->Text = Tessel(name);
  Made().push_back(node->Text);
  return node;
}

// A(B(D, E), C)
struct SmallTree {
  // Members are made in declaration order, then linked in the constructor; disposing a in the
  // destructor tears the whole tree down.
  NodeRef a = N("A"), b = N("B"), c = N("C"), d = N("D"), e = N("E");
  SmallTree() {
    a->AppendAsMyChild(b);
    a->AppendAsMyChild(c);
    b->AppendAsMyChild(d);
    b->AppendAsMyChild(e);
  }
  ~SmallTree() { a->Dispose(); }
};

// A node with children named by the letters of names.
NodeRef WithChildren(const char* names) {
  NodeRef parent = N("P");
  for (const char* p = names; *p; ++p) parent->AppendAsMyChild(N(std::string(1, *p).c_str()));
  return parent;
}

TEST(Node, WalksListInDocumentOrderAndPostOrder) {
  SmallTree t;
  // The flat walk lists a node before its children, with a first; the other lists children before
  // parents, with a last.
  EXPECT_EQ(Names(t.a->ListAllProgenyFlat()), "A,B,D,E,C");
  EXPECT_EQ(Names(t.a->ListAllProgeny()), "D,E,B,C,A");

  NodeRef list = New<ParentNode>();
  list->AppendToChildren(t.c);
  // Given a list, ListAllProgeny appends to it after the existing C and answers the same list.
  EXPECT_EQ(t.b->ListAllProgeny(list), list);
  EXPECT_EQ(Names(list), "C,D,E,B");
  EXPECT_EQ(t.d->Parent, t.b) << "listing leaves the tree alone";

  NodeRef leaf = N("x");
  EXPECT_EQ(Names(leaf->ListAllProgenyFlat()), "x");
  EXPECT_EQ(leaf->FindInProgeny(leaf), 0);
  EXPECT_FALSE(leaf->IsParent());
  EXPECT_FALSE(t.c->HasEmbeddedChildren());
  EXPECT_TRUE(t.a->HasEmbeddedChildren());
}

TEST(Node, PositionsDepthsAndSiblings) {
  SmallTree t;
  const NodeRef outside = N("Z");
  int expected = 0;
  // FindInProgeny answers the document-order index: A 0, B 1, D 2, E 3, C 4; a node outside the
  // tree or nil answers -1.
  for (const NodeRef& n : {t.a, t.b, t.d, t.e, t.c}) EXPECT_EQ(t.a->FindInProgeny(n), expected++);
  EXPECT_EQ(t.a->FindInProgeny(outside), -1);
  EXPECT_EQ(t.a->FindInProgeny(NodeRef()), -1);
  EXPECT_EQ(t.a->DepthFromMe(t.e), 2);
  // c is not below b, so the depth is -1; a nil node throws instead.
  EXPECT_EQ(t.b->DepthFromMe(t.c), -1);
  EXPECT_EQ(t.e->DepthFromMe(t.e), 0);
  EXPECT_THROW(t.a->DepthFromMe(NodeRef()), NilObjectException);
  EXPECT_EQ(t.e->DepthFromRoot(), 2);
  EXPECT_EQ(t.e->Root(), t.a);
  EXPECT_EQ(t.a->Root(), t.a);
  // Parents are listed from the nearest up.
  EXPECT_EQ(Names(t.e->ListAllParents()), "B,A");
  EXPECT_EQ(t.b->NextSibling(), t.c);
  EXPECT_TRUE(t.c->NextSibling().IsNil());
  EXPECT_TRUE(t.b->PrevSibling().IsNil());
  EXPECT_EQ(t.c->PrevSibling(), t.b);
  EXPECT_TRUE(t.a->NextSibling().IsNil());
}

TEST(Node, DisposeTearsDownTheSubtreeAndFreesIt) {
  Made().clear();
  {
    SmallTree t;
    // Disposing b detaches b, d and e and drops b's own name, but d keeps its name.
    t.b->Dispose();
    EXPECT_EQ(Names(t.a), "C");
    for (const NodeRef& n : {t.b, t.d, t.e}) {
      EXPECT_FALSE(n->IsParent());
      EXPECT_TRUE(n->Parent.IsNil());
    }
    EXPECT_TRUE(t.b->Text.IsNil());
    EXPECT_EQ(S(t.d->Text), "D");

    t.a->Text = Tessel("A");
    t.a->AppendAsMyChild(N("F"));
    NodeRef top = N("top");
    top->AppendAsMyChild(t.a);
    // DeleteProgeny tears down a's children while a keeps its place under top and its name.
    t.a->DeleteProgeny();
    EXPECT_FALSE(t.a->IsParent());
    EXPECT_EQ(t.a->Parent, top);
    EXPECT_EQ(S(t.a->Text), "A");
    EXPECT_TRUE(t.c->Parent.IsNil());
    top->Dispose();
  }
  // Once the scope ends, none of the nodes made here is held any more.
  EXPECT_EQ(Alive(), 0);
}

TEST(Node, InsertAppendAndReplacePastTheEnd) {
  NodeRef p = WithChildren("ab");
  // Traced: with two children, 99 and 3 both append, giving a,b,n,m, and 0 puts f in front.
  p->InsertAsMyChild(99, N("n"));
  p->InsertAsMyChild(3, N("m"));
  p->InsertAsMyChild(0, N("f"));
  EXPECT_EQ(Names(p), "f,a,b,n,m");
  EXPECT_EQ(p->Children()[0]->Parent, p);
  EXPECT_THROW(p->InsertAsMyChild(-1, N("x")), OutOfBoundsException);
  EXPECT_THROW(p->AppendAsMyChild(NodeRef()), NilObjectException);

  NodeRef old = p->Children()[1];
  NodeRef oldChild = N("k");
  old->AppendAsMyChild(oldChild);
  // The replaced node is detached but keeps its name "a", and its own child loses its Parent.
  p->ReplaceChild(1, N("r"));
  // An index past the end appends, as z at index 5 shows.
  p->ReplaceChild(50, N("z"));
  EXPECT_EQ(Names(p), "f,r,b,n,m,z");
  EXPECT_TRUE(old->Parent.IsNil());
  EXPECT_EQ(S(old->Text), "a");
  EXPECT_TRUE(oldChild->Parent.IsNil()) << "the replaced node is torn down";
  EXPECT_EQ(p->Children()[5]->Parent, p);
  p->Dispose();
}

TEST(Node, ListOperationsLeaveParentsAlone) {
  NodeRef p = WithChildren("xyz");
  NodeRef list = New<ParentNode>();
  // CopyArray lists the same nodes without taking them from p.
  list->CopyArray(p->Children());
  NodeRef other = New<ParentNode>();
  other->AppendScatteredList(list);
  // AppendScatteredList appends the listed nodes in reverse order.
  EXPECT_EQ(Names(other), "z,y,x");
  other->InsertToChildren(1, N("q"));
  EXPECT_EQ(Names(other), "z,q,y,x");
  EXPECT_EQ(list->Children()[0]->Parent, p);

  NodeRef removed = p->Children()[0];
  // RemoveChild only unlists; the node still names p until LeaveParent clears it.
  p->RemoveChild(0);
  EXPECT_EQ(removed->Parent, p);
  removed->LeaveParent();  // not listed any more: only Parent is cleared
  EXPECT_TRUE(removed->Parent.IsNil());
  EXPECT_EQ(Names(p), "y,z");
  EXPECT_THROW(p->RemoveChild(2), OutOfBoundsException);

  NodeRef kept = p->Children()[0];
  // UnReference empties the list but leaves each former child naming p, so kept's Parent is
  // cleared by hand before p is disposed.
  p->UnReference();
  EXPECT_FALSE(p->IsParent());
  EXPECT_EQ(kept->Parent, p);
  kept->Parent = nullptr;
  p->Dispose();
  removed->Dispose();
  // other only lists these nodes, so its list is emptied directly.
  other->ChildrenToChange().Clear();
}

TEST(Node, WrapChildrenWith) {
  NodeRef p = WithChildren("abcd");
  NodeRef w = N("W");
  // b and c, at indexes 1 and 2, move into w, which takes their place under p.
  p->WrapChildrenWith(1, 2, w);
  EXPECT_EQ(Names(p), "a,W,d");
  EXPECT_EQ(Names(w), "b,c");
  EXPECT_EQ(w->Parent, p);
  EXPECT_EQ(w->Children()[0]->Parent, w);

  NodeRef v = N("V");
  // A zero second argument inserts v with nothing moved into it.
  p->WrapChildrenWith(1, 0, v);
  EXPECT_EQ(Names(p), "a,V,W,d");

  NodeRef lone = N("L");
  NodeRef u = N("U");
  // On a childless node the wrapper becomes its only child.
  lone->WrapAllChildrenWith(u);
  EXPECT_EQ(Names(lone), "U");
  p->Dispose();
  lone->Dispose();
}

TEST(Node, WrapChildrenWithRefusesABadRangeBeforeMovingAnything) {
  NodeRef p = WithChildren("abc");
  NodeRef w = N("W");
  EXPECT_THROW(p->WrapChildrenWith(1, 5, w), OutOfBoundsException);
  EXPECT_THROW(p->WrapChildrenWith(-1, 1, w), OutOfBoundsException);
  // Both bad ranges throw before any node moves or w is attached.
  EXPECT_EQ(Names(p), "a,b,c");
  EXPECT_FALSE(w->IsParent());
  EXPECT_TRUE(w->Parent.IsNil());
  for (const NodeRef& c : p->Children()) EXPECT_EQ(c->Parent, p);
  p->Dispose();
}

TEST(Node, ReplaceWithMyChildren) {
  NodeRef p = WithChildren("abc");
  NodeRef b = p->Children()[1];
  NodeRef x = N("x"), y = N("y");
  b->AppendAsMyChild(x);
  b->AppendAsMyChild(y);
  // b's children take its place in order, and b is disposed, losing its name.
  b->ReplaceWithMyChildren();
  EXPECT_EQ(Names(p), "a,x,y,c");
  EXPECT_EQ(x->Parent, p);
  EXPECT_EQ(y->Parent, p);
  EXPECT_TRUE(b->Parent.IsNil());
  EXPECT_FALSE(b->IsParent());
  EXPECT_TRUE(b->Text.IsNil());

  NodeRef a = p->Children()[0];
  a->ReplaceWithMyChildren();  // childless: nothing happens
  EXPECT_EQ(Names(p), "a,x,y,c");
  p->Dispose();
}

TEST(Node, MoveChildAndReOrderChildren) {
  struct Case {
    Integer from, to;
    const char* result;
  };
  for (const Case& c : {Case{0, 2, "b,c,a,d"}, Case{3, 1, "a,d,b,c"}, Case{1, 1, "a,b,c,d"}}) {
    NodeRef p = WithChildren("abcd");
    // The node ends at index to of the result: a from 0 goes to 2, d from 3 goes to 1.
    p->MoveChild(c.from, c.to, false);
    EXPECT_EQ(Names(p), c.result) << c.from << "->" << c.to;
    p->Dispose();
  }
  NodeRef p = WithChildren("abc");
  // With three children, 3 is out of range.
  EXPECT_THROW(p->MoveChild(0, 3, false), OutOfBoundsException);
  EXPECT_THROW(p->ReOrderChildren(Array<Integer>{0, 5, 1}), OutOfBoundsException);
  EXPECT_EQ(Names(p), "a,b,c") << "a failed reorder moves nothing";
  // Each entry names the old index for that position, so {2,0,1} gives c,a,b.
  p->ReOrderChildren(Array<Integer>{2, 0, 1});
  EXPECT_EQ(Names(p), "c,a,b");
  p->Dispose();
}

TEST(Node, ReOrderScatteredChildrenSwapsTreePlaces) {
  NodeRef p = WithChildren("xa");
  NodeRef q = WithChildren("bcdy");
  NodeRef x = p->Children()[0], y = q->Children()[3];
  NodeRef list = New<ParentNode>();
  list->AppendToChildren(x);
  list->AppendToChildren(y);

  // An order whose length differs from the list's is ignored.
  list->ReOrderScatteredChildren(Array<Integer>{0, 1, 2});  // wrong length: nothing
  EXPECT_EQ(Names(p), "x,a");

  // Traced: the list holds x and y, so {1,0} puts y in x's place under p and x in y's place under
  // q, swapping their Parents and reordering the list too.
  list->ReOrderScatteredChildren(Array<Integer>{1, 0});
  EXPECT_EQ(Names(p), "y,a");
  EXPECT_EQ(Names(q), "b,c,d,x");
  EXPECT_EQ(y->Parent, p);
  EXPECT_EQ(x->Parent, q);
  EXPECT_EQ(Names(list), "y,x");

  // With true, MoveChild swaps the nodes' places in the tree as well, putting x back under p.
  list->MoveChild(0, 1, true);
  EXPECT_EQ(Names(p), "x,a");
  EXPECT_EQ(x->Parent, p);
  p->Dispose();
  q->Dispose();
}

// A text node holds no children: the tree operations see none in it, and refuse to add one
// rather than lose it; tearing it down is as for any node.
TEST(Node, ATextNodeHoldsNoChildren) {
  NodeRef p = WithChildren("a");
  NodeRef text = New<TextNode>();
  p->AppendAsMyChild(text);
  EXPECT_FALSE(text->HoldsChildren());
  EXPECT_EQ(text->UboundChild(), -1);
  EXPECT_FALSE(text->IsParent());
  // Listing a text node's progeny gives a list with just the node itself.
  EXPECT_EQ(text->ListAllProgeny()->UboundChild(), 0);
  EXPECT_THROW(text->AppendAsMyChild(N("x")), TypeMismatchException);
  EXPECT_THROW(text->InsertAsMyChild(0, N("y")), TypeMismatchException);
  EXPECT_EQ(p->UboundChild(), 1);
  // Deleting the progeny of a text node is allowed and does nothing visible.
  text->DeleteProgeny();
  p->Dispose();
  // Disposing p also detaches the text node it held.
  EXPECT_TRUE(text->Parent.IsNil());
}

TEST(Node, DeepTreeIsBuiltWalkedAndTornDownWithoutRecursion) {
  constexpr int kDepth = 100000;
  Made().clear();
  {
    NodeRef top = N("n");
    NodeRef cur = top;
    for (int i = 1; i < kDepth; ++i) {
      NodeRef next = N("n");
      cur->AppendAsMyChild(next);
      cur = next;
    }
    EXPECT_EQ(cur->DepthFromRoot(), kDepth - 1);
    EXPECT_EQ(top->DepthFromMe(cur), kDepth - 1);
    EXPECT_EQ(top->FindInProgeny(cur), kDepth - 1);
    EXPECT_EQ(top->ListAllProgenyFlat()->UboundChild(), kDepth - 1);
    EXPECT_EQ(top->ListAllProgeny()->Children()[0], cur);
    EXPECT_EQ(cur->Root(), top);
    top->Dispose();
    EXPECT_EQ(Alive(), 1) << "only the nodes still held: top (disposed of, so without its name) and cur";
    // After Dispose, the local NodeRef is top's only holder.
    EXPECT_EQ(top->RefCount(), 1);
  }
  EXPECT_EQ(Alive(), 0);

  // A chain held only downwards (a list of lists) is released without nesting either.
  {
    NodeRef top = N("n");
    // A raw pointer walks the chain, so only the parent lists hold each node and leaving the scope
    // must release the whole chain from top.
    Node* cur = top.Get();
    for (int i = 1; i < kDepth; ++i) {
      NodeRef next = N("n");
      cur->AppendToChildren(next);
      cur = next.Get();
    }
  }
  EXPECT_EQ(Alive(), 0);
}

}  // namespace
