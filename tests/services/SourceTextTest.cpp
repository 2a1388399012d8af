// The source view's indent text, byte to character ranges and unwrapped fragments.
#include "AppTestSupport.h"
#include "services/Settings.h"
#include "services/SourceText.h"
#include "xml/XmlText.h"

namespace apptest {
namespace {

using namespace Settings;
using namespace SourceText;

class SourceTextTest : public AppTest {};

TEST_F(SourceTextTest, ByteRangeBecomesCharacterRange) {
  // Each "é" takes two bytes: bytes 6..7 ("bc") are characters 4..5. The length is counted
  // from the byte start; counted from the character start it would take in half an "é".
  const Tessel text(
      "\xC3\xA9\xC3\xA9"
      "abcd");
  Integer start = 6;
  Integer length = 2;
  ByteToU8Pos(text, start, length);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(length, 2);
}

TEST_F(SourceTextTest, RaiseXMLUnwrapsASingleChild) {
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel("<a><b/></a>"), doc));
  const NodeRef a = RaiseXML(doc);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Text.ToString(), "a");
  EXPECT_FALSE(a->Parent);
  EXPECT_EQ(doc->UboundChild(), -1);
  a->Dispose();

  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel("<a/><!--c-->"), doc));
  EXPECT_EQ(RaiseXML(doc), doc);
  EXPECT_EQ(doc->UboundChild(), 1);

  const MarkupNodeRef named = Cast<MarkupNode>(doc->Child[0]);
  EXPECT_EQ(RaiseXML(named), named);
  EXPECT_FALSE(RaiseXML(New<MarkupNode>()));
  EXPECT_FALSE(RaiseXML(nullptr));
  doc->Dispose();
}

TEST_F(SourceTextTest, IndentSettingsGiveTheIndentText) {
  SourceViewIndent = 3;
  EXPECT_EQ(MakeSpacesAsTab(), "   ");
  SourceViewIndent = 0;
  EXPECT_EQ(MakeSpacesAsTab(), "");
  SourceIndentIsTab = true;
  EXPECT_EQ(XIndentC(), 9);
  SourceIndentIsTab = false;
  EXPECT_EQ(XIndentC(), 32);
}

}  // namespace
}  // namespace apptest
