/*
 * Tests the XmlText node helpers: factories for detached nodes, the deep copy CopyXML,
 * ChildTextSet and ChildTextGet on a named child element, and XMLDispose. Each check looks at the
 * parent links and child counts the helper leaves behind, so a maintainer can see which nodes are
 * attached, copied or cleared.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;
using namespace XmlText;

namespace {

class XMLCommandsNodesTest : public NodeTest {};

// NewMarkupNode makes an empty element unless told otherwise. NewTextNode stores its text as
// given, already escaped. The comment and CDATA factories wrap their content even when it is
// empty.
TEST_F(XMLCommandsNodesTest, FactoriesMakeDetachedNodesOfEachKind) {
  MarkupNodeRef e = NewMarkupNode(Tessel("p"));
  EXPECT_TRUE(e->IsEmpty);
  EXPECT_FALSE(NewMarkupNode(Tessel("p"), false)->IsEmpty);
  EXPECT_TRUE(e->Parent.IsNil());

  TextNodeRef text = NewTextNode(Tessel("a &amp; b"));
  EXPECT_EQ(S(text->Text), "a &amp; b");
  EXPECT_TRUE(text->Parent.IsNil());
  TextNodeRef comment = NewXMLExComment(Tessel(""));
  EXPECT_EQ(S(comment->Text), "<!---->");
  EXPECT_TRUE(comment->IsExComment());
  TextNodeRef cdata = NewXMLCData(Tessel(""));
  EXPECT_EQ(S(cdata->Text), "<![CDATA[]]>");
  EXPECT_TRUE(cdata->IsCData());
}

// The copy shares no nodes with the source: changing the copied root's attribute and children
// leaves the original as it was. A copied text node has no parent. Nil and a bare ParentNode give
// nil.
TEST_F(XMLCommandsNodesTest, CopyXMLCopiesElementsAndTextOnly) {
  MarkupNodeRef doc = New<MarkupNode>();
  MarkupNodeRef root = doc->NewElementChild("root");
  root->AttribAdd("a", "1");
  root->NewTextChild(Tessel("t"));

  NodeRef copy = CopyXML(doc);
  ASSERT_TRUE(IsA<MarkupNode>(copy));
  MarkupNodeRef copiedRoot = Cast<MarkupNode>(copy)->ElementGet("root");
  ASSERT_FALSE(copiedRoot.IsNil());
  EXPECT_NE(copiedRoot, root);
  copiedRoot->AttribAlter(Tessel("a"), Tessel("2"));
  copiedRoot->NewTextChild(Tessel("more"));
  EXPECT_EQ(S(root->AttribGet("a")), "1");
  EXPECT_EQ(root->UboundChild(), 0);

  NodeRef textCopy = CopyXML(root->Child[0]);
  EXPECT_TRUE(IsA<TextNode>(textCopy));
  EXPECT_TRUE(textCopy->Parent.IsNil());
  EXPECT_EQ(S(textCopy->Text), "t");
  EXPECT_TRUE(CopyXML(NodeRef()).IsNil());
  EXPECT_TRUE(CopyXML(New<ParentNode>()).IsNil());
  doc->Dispose();
  copy->Dispose();
}

// ChildTextSet makes the named child when it is missing and stores the value escaped. A second
// call replaces the child's single text rather than adding one. An empty value removes the content
// and marks the element empty.
TEST_F(XMLCommandsNodesTest, ChildTextSetReplacesAndChildTextGetUnescapes) {
  MarkupNodeRef prefs = New<MarkupNode>();
  ChildTextSet(prefs, Tessel("Width"), Tessel("a < b"));
  MarkupNodeRef child = prefs->ElementGet("Width");
  ASSERT_FALSE(child.IsNil());
  EXPECT_EQ(S(child->Child[0]->Text), "a &lt; b");
  EXPECT_EQ(S(ChildTextGet(prefs, Tessel("Width"))), "a < b");

  ChildTextSet(prefs, Tessel("Width"), Tessel("42"));
  EXPECT_EQ(prefs->UboundChild(), 0);
  EXPECT_EQ(child->UboundChild(), 0);
  EXPECT_EQ(S(ChildTextGet(prefs, Tessel("Width"))), "42");

  ChildTextSet(prefs, Tessel("Width"), Tessel(""));
  EXPECT_FALSE(child->IsParent());
  EXPECT_TRUE(child->IsEmpty);

  EXPECT_EQ(S(ChildTextGet(prefs, Tessel("Missing"))), "");
  // Nil parents are accepted: Get answers empty, and Set returns without throwing.
  EXPECT_EQ(S(ChildTextGet(nullptr, Tessel("Width"))), "");
  ChildTextSet(nullptr, Tessel("Width"), Tessel("1"));
  prefs->Dispose();
}

TEST_F(XMLCommandsNodesTest, XMLDisposeOnlyDisposesDisposables) {
  MarkupNodeRef p = El("p");
  MarkupNodeRef c = p->NewElementChild("c");
  // Disposing a child detaches it from its parent and clears its Text.
  XMLDispose(c);
  EXPECT_FALSE(p->IsParent());
  EXPECT_TRUE(c->Text.IsNil());

  auto error = New<Verdict>(3, "reason");
  XMLDispose(error);
  // A disposed Verdict has its CharPos set to -1.
  EXPECT_EQ(error->CharPos, -1);

  XMLDispose(Tessel("a string"));
  XMLDispose(NodeRef());
  XMLDispose(Ref<RefObject>());
}

}  // namespace
