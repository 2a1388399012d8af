// Documents with very long lines in the source view: shown in pieces that no layout covers
// whole, with the text, the labels and the edits unchanged.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>

#include "DocumentTestSupport.h"

namespace doctest {
namespace {

// Takes the longest QTextBlock in the source field's widget; a block's length counts its trailing
// separator, so a piece of kPiece characters measures kPiece + 1.
int LongestBlock(const Ref<DocumentWindow>& w) {
  int longest = 0;
  const auto* edit = static_cast<QPlainTextEdit*>(w->sourceField->Widget());
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) longest = std::max(longest, b.length());
  return longest;
}

TEST_F(DocumentTest, AnIllFormedOneLineDocumentOpensAsTextInPiecesAndTakesKeys) {
  std::string line;
  // 100000 unclosed "<a>" tags give one line of 300000 bytes, which the window shows in the source
  // view.
  for (int i = 0; i < 100000; ++i) line += "<a>";
  Write("line.xml", line);
  Ref<DocumentWindow> w = Open("line.xml");
  ASSERT_TRUE(w);
  guitest::Spin(5);
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_TRUE(w->sourceField->Text() == line);
  // The display is split into many blocks, yet the text and the line label still count a single
  // line.
  EXPECT_GT(w->sourceField->DisplayBreaks(), 100);
  EXPECT_LE(LongestBlock(w), EditField::kPiece + 1);
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 300000");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 1");

  w->sourceField->SetFocus();
  // The key lands in the middle of the long line. "é" is two UTF-8 bytes, so the count goes from
  // 300000 to 300002. Return then adds one byte and a second line, giving 300003.
  w->sourceField->SetSelStart(150000);
  guitest::Key(w->sourceField->Widget(), 0, QString::fromUtf8("\xC3\xA9"));
  std::string expected = line;
  expected.insert(150000, "\xC3\xA9");
  EXPECT_TRUE(w->sourceField->Text() == expected);
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 300002");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 1");
  guitest::Key(w->sourceField->Widget(), Qt::Key_Return, "\r");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 2");
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 300003");
}

TEST_F(DocumentTest, AHugeElementNameSwitchesToTheSourceViewInPiecesAndBack) {
  // A 200000-character name, well formed, so the file opens in the tree view and is split only
  // when it is flipped.
  const std::string name(200000, 'n');
  Write("name.xml", "<" + name + ">text</" + name + ">");
  Ref<DocumentWindow> w = Open("name.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsXML);
  ASSERT_TRUE(w->FlipMode());
  guitest::Spin(5);
  EXPECT_GT(w->sourceField->DisplayBreaks(), 0);
  EXPECT_LE(LongestBlock(w), EditField::kPiece + 1);
  const String text = w->sourceField->Text();
  EXPECT_NE(text.find("<" + name + ">text</" + name + ">"), String::npos);
  // An edit, so that the way back parses the text: the name comes back whole.
  w->sourceField->SetSelStart(w->sourceField->Length());
  w->sourceField->SetSelText(" ");
  ASSERT_TRUE(w->FlipMode());
  ASSERT_TRUE(w->Doc().Root());
  MarkupNodeRef element;
  // Takes the first MarkupNode among the root's children and skips any other kind of node.
  for (const NodeRef& child : w->Doc().Root()->Child)
    if (!element) element = TryCast<MarkupNode>(child);
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->Name().ToString() == name);
}

}  // namespace
}  // namespace doctest
