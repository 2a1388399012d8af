#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;
using namespace XML_Commands;

namespace {

class XMLCommandsNodesTest : public NodeTest {};

TEST_F(XMLCommandsNodesTest, FactoriesMakeDetachedNodesOfEachKind) {
  XML_ElementRef e = NewXML_Element(Tessel("p"));
  EXPECT_TRUE(e->IsEmpty);
  EXPECT_FALSE(NewXML_Element(Tessel("p"), false)->IsEmpty);
  EXPECT_TRUE(e->Parent.IsNil());

  XMLTextRef text = NewXMLText(Tessel("a &amp; b"));
  EXPECT_EQ(S(text->Text), "a &amp; b");
  EXPECT_TRUE(text->Parent.IsNil());
  XMLTextRef comment = NewXMLExComment(Tessel(""));
  EXPECT_EQ(S(comment->Text), "<!---->");
  EXPECT_TRUE(comment->IsExComment());
  XMLTextRef cdata = NewXMLCData(Tessel(""));
  EXPECT_EQ(S(cdata->Text), "<![CDATA[]]>");
  EXPECT_TRUE(cdata->IsCData());
}

TEST_F(XMLCommandsNodesTest, CopyXMLCopiesElementsAndTextOnly) {
  XML_ElementRef doc = New<XML_Element>();
  XML_ElementRef root = doc->NewElementChild("root");
  root->AttribAdd("a", "1");
  root->NewTextChild(Tessel("t"));

  TreeVarRef copy = CopyXML(doc);
  ASSERT_TRUE(IsA<XML_Element>(copy));
  XML_ElementRef copiedRoot = Cast<XML_Element>(copy)->ElementGet("root");
  ASSERT_FALSE(copiedRoot.IsNil());
  EXPECT_NE(copiedRoot, root);
  copiedRoot->AttribAlter(Tessel("a"), Tessel("2"));
  copiedRoot->NewTextChild(Tessel("more"));
  EXPECT_EQ(S(root->AttribGet("a")), "1");
  EXPECT_EQ(root->UboundChild(), 0);

  TreeVarRef textCopy = CopyXML(root->Child[0]);
  EXPECT_TRUE(IsA<XMLText>(textCopy));
  EXPECT_TRUE(textCopy->Parent.IsNil());
  EXPECT_EQ(S(textCopy->Text), "t");
  EXPECT_TRUE(CopyXML(TreeVarRef()).IsNil());
  EXPECT_TRUE(CopyXML(New<TreeVar>()).IsNil());
  doc->Dispose();
  copy->Dispose();
}

TEST_F(XMLCommandsNodesTest, ChildTextSetReplacesAndChildTextGetUnescapes) {
  XML_ElementRef prefs = New<XML_Element>();
  ChildTextSet(prefs, Tessel("Width"), Tessel("a < b"));
  XML_ElementRef child = prefs->ElementGet("Width");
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
  EXPECT_EQ(S(ChildTextGet(nullptr, Tessel("Width"))), "");
  ChildTextSet(nullptr, Tessel("Width"), Tessel("1"));
  prefs->Dispose();
}

TEST_F(XMLCommandsNodesTest, XMLDisposeOnlyDisposesDisposeables) {
  XML_ElementRef p = El("p");
  XML_ElementRef c = p->NewElementChild("c");
  XMLDispose(c);
  EXPECT_FALSE(p->IsParent());
  EXPECT_TRUE(c->Text.IsNil());

  auto error = New<XMLParseException>(3, "reason");
  XMLDispose(error);
  EXPECT_EQ(error->CharPos, -1);

  XMLDispose(Tessel("a string"));
  XMLDispose(nullptr);
}

}  // namespace
