/*
 * Tests how a text node tells its kind (CDATA section, comment or plain text) from its stored
 * bytes, and how its setters keep that kind or set a new one. Reading and setting go both ways:
 * GetText and GetEscapedText unwrap and decode, while SetText and SetEscapedText wrap and escape.
 * The node's constructor and copy are checked to touch only the node itself, not its parent.
 */
#include <gtest/gtest.h>

#include "NodeTestSupport.h"

using namespace nodetest;

namespace {

class TextNodeTest : public NodeTest {};

// The kind is judged from the bytes alone. Comments with empty content, including "<!-->" and
// "<!--->", still count as comments. An unclosed "<!--x" or "<abc" is none of the kinds, and its
// content is the whole stored bytes. Comments are DTD-ignorable without being white space.
TEST_F(TextNodeTest, KindIsToldByTheStoredBytes) {
  struct Case {
    const char* stored;
    bool cdata, comment, plain, white, ignorable;
    const char* content;
  };
  const Case cases[] = {
      {"<![CDATA[a<b]]>", true, false, false, false, false, "a<b"},
      {"<![CDATA[ ]]>", true, false, false, false, false, " "},
      {"<![CDATA[]]>", true, false, false, false, false, ""},
      {"<!-- x -->", false, true, false, false, true, " x "},
      {"<!---->", false, true, false, false, true, ""},
      {"<!-->", false, true, false, false, true, ""},
      {"<!--->", false, true, false, false, true, ""},
      {"<!--x", false, false, false, false, false, "<!--x"},
      {"<abc", false, false, false, false, false, "<abc"},
      {"", false, false, true, true, true, ""},
      {" \t\r\n", false, false, true, true, true, " \t\r\n"},
      {"a &amp; b", false, false, true, false, false, "a &amp; b"},
  };
  for (const Case& c : cases) {
    TextNodeRef t = Txt(c.stored);
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(t->IsCData(), c.cdata);
    EXPECT_EQ(t->IsExComment(), c.comment);
    EXPECT_EQ(t->IsPlainText(), c.plain);
    EXPECT_EQ(t->IsWhiteSpace(), c.white);
    EXPECT_EQ(t->IsDTDIgnorable(), c.ignorable);
    EXPECT_EQ(S(t->GetText()), c.content);
  }
}

// A node whose text was never set reads as empty plain text. SetEscapedText on it escapes "<" as
// "&lt;".
TEST_F(TextNodeTest, ANodeNeverSetCountsAsEmptyPlainText) {
  TextNodeRef t = New<TextNode>();
  t->Constructor();
  EXPECT_TRUE(t->IsPlainText());
  EXPECT_TRUE(t->IsWhiteSpace());
  EXPECT_TRUE(t->IsDTDIgnorable());
  EXPECT_FALSE(t->IsCData());
  EXPECT_EQ(S(t->GetText()), "");
  EXPECT_EQ(S(t->GetEscapedText()), "");
  t->SetEscapedText(Tessel("a<b"));
  EXPECT_EQ(S(t->Text), "a&lt;b");
  EXPECT_TRUE(t->IsPlainText());
}

// SetText wraps the new text in the node's current kind. A plain node given comment-shaped text
// then reads as a comment, because the kind is read again from the bytes.
TEST_F(TextNodeTest, SetTextKeepsTheKind) {
  TextNodeRef cdata = Txt("<![CDATA[x]]>");
  TextNodeRef comment = Txt("<!--x-->");
  TextNodeRef plain = Txt("x");
  for (const TextNodeRef& t : {cdata, comment, plain}) t->SetText(Tessel("w"));
  EXPECT_EQ(S(cdata->Text), "<![CDATA[w]]>");
  EXPECT_EQ(S(comment->Text), "<!--w-->");
  EXPECT_EQ(S(plain->Text), "w");
  plain->SetText(Tessel("<!--now a comment-->"));
  EXPECT_TRUE(plain->IsExComment());

  TextNodeRef raw = Txt("");
  raw->SetTextAsCData(Tessel("a]]>b"));
  EXPECT_EQ(S(raw->Text), "<![CDATA[a]]>b]]>") << "raw content is stored unchecked";
  raw->SetTextAsExComment(Tessel("--"));
  EXPECT_EQ(S(raw->Text), "<!------>");
}

// SetEscapedText escapes only what would end the node's kind: "]]>" in CDATA, "-->" in a comment.
// For plain text it escapes & < > but leaves quotes. GetEscapedText undoes each of these and also
// decodes numeric references.
TEST_F(TextNodeTest, EscapedTextRoundTripsForEachKind) {
  TextNodeRef cdata = Txt("<![CDATA[]]>");
  cdata->SetEscapedText(Tessel("a]]>b"));
  EXPECT_EQ(S(cdata->Text), "<![CDATA[a]]&gt;b]]>");
  EXPECT_TRUE(cdata->IsCData());
  EXPECT_EQ(S(cdata->GetEscapedText()), "a]]>b");

  TextNodeRef comment = Txt("<!---->");
  comment->SetEscapedText(Tessel("x-->y"));
  EXPECT_EQ(S(comment->Text), "<!--x--&gt;y-->");
  EXPECT_EQ(S(comment->GetEscapedText()), "x-->y");

  TextNodeRef plain = Txt("");
  plain->SetEscapedText(Tessel("<!--not a comment & \"q\"-->"));
  EXPECT_TRUE(plain->IsPlainText());
  EXPECT_EQ(S(plain->Text), "&lt;!--not a comment &amp; \"q\"--&gt;");
  EXPECT_EQ(S(plain->GetEscapedText()), "<!--not a comment & \"q\"-->");
  EXPECT_EQ(S(Txt("&#65;&#x42;&quot;")->GetEscapedText()), "AB\"");
}

// Constructor sets Parent without adding the node to the parent's children. Copy shares the text
// object and leaves Parent nil.
TEST_F(TextNodeTest, ConstructorAndCopyTouchOnlyTheNode) {
  MarkupNodeRef parent = El("p");
  TextNodeRef t = New<TextNode>();
  t->Constructor(Tessel("x"), parent);
  EXPECT_EQ(t->Parent, parent);
  EXPECT_EQ(parent->UboundChild(), -1);

  TextNodeRef copy = New<TextNode>();
  copy->Copy(t);
  EXPECT_TRUE(copy->Text.SameObject(t->Text)) << "text values are shared, never changed in place";
  EXPECT_TRUE(copy->Parent.IsNil());
  t->Parent = nullptr;
}

}  // namespace
