// The value, text and fragment routines.
#include "AppTestSupport.h"
#include "services/ListBoxes.h"
#include "services/DragAndDrop.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/TextRoutines.h"
#include "services/SourceText.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/ListBox.h"
#include "xml/XmlText.h"

namespace apptest {
namespace {

using namespace DragAndDrop;
using namespace ListBoxes;
using namespace Numbers;
using namespace Settings;
using namespace SourceText;
using namespace TextRoutines;

class ValuesTest : public AppTest {};

TEST_F(ValuesTest, IntStrHandsBackOnlyItsOwnNumber) {
  EXPECT_EQ(IntStr(12), "12");
  EXPECT_EQ(IntStr(7), "7");
  // The lowest 32-bit value is built as -2147483647 - 1 because the literal 2147483648 does not
  // fit an int, so negating it would not give an int.
  EXPECT_EQ(IntStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntStr(1000000), "1000000");
}

TEST_F(ValuesTest, ValReadsTheNumberAtTheStart) {
  // Leading spaces are skipped and reading stops at the first byte that cannot continue the
  // number. "1e3" applies its exponent, and "2.9" and "-2.9" drop the fraction toward zero. "&h"
  // and "&b" read hex and binary, while "0x1A" stops at the "x" and gives 0. Values past either
  // end stick at the Integer limits: "1e999" gives the maximum and "-99999999999" the minimum.
  const std::pair<const char*, Integer> cases[] = {
      {"", 0},       {"abc", 0},    {"-1", -1},  {"  42", 42},
      {"12abc", 12}, {"1e3", 1000}, {"2.9", 2},  {"-2.9", -2},
      {"&h10", 16},  {"&b101", 5},  {"0x1A", 0}, {"1e999", 2147483647},
      {".5", 0},     {"+.", 0},     {"inf", 0},  {"-99999999999", -2147483647 - 1}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ValInteger(text), expected) << text;
}

TEST_F(ValuesTest, LimitsTestTheLowerBoundFirst) {
  // The arguments are (low, value, high). Because the lower bound is tested first, (5, 1, 2) gives
  // 5 and (5, 9, 2) gives 2 when low exceeds high.
  EXPECT_EQ(InNumericLimits(0, 5, 2), 2);
  EXPECT_EQ(InNumericLimits(0, -1, 2), 0);
  EXPECT_EQ(InNumericLimits(0, 1, 2), 1);
  EXPECT_EQ(InNumericLimits(5, 9, 2), 2);
  EXPECT_EQ(InNumericLimits(5, 1, 2), 5);
  // The upper bound counts as inside.
  EXPECT_TRUE(IsInLimits(0, 2, 2));
  EXPECT_FALSE(IsInLimits(0, 3, 2));
  // The distance from the center is inclusive: 7 is 3 from 10 and passes, 6 is 4 away and fails.
  EXPECT_TRUE(InRangeOfCenter(7, 10, 3));
  EXPECT_FALSE(InRangeOfCenter(6, 10, 3));
  // Here the center plus the range, 2147483650, passes the Integer maximum, yet the value still
  // counts as in range.
  EXPECT_TRUE(InRangeOfCenter(2147483647, 2147483640, 10));
}

TEST_F(ValuesTest, SuffixIsWhatFollowsTheLastDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.xml", "xml"}, {"a.b.DTD", "DTD"}, {"noDot", ""}, {"ends.", ""}, {"", ""}};
  for (const auto& [name, suffix] : cases) EXPECT_EQ(GetSuffix(Tessel(name)), suffix) << name;
  EXPECT_EQ(GetSuffix(Tessel()), "");
}

TEST_F(ValuesTest, FindingWithAndWithoutLetterCase) {
  struct Case {
    const char* text;
    const char* find;
    bool binary;
    bool expected;
  };
  const Case cases[] = {{"", "", false, true},         {"abc", "", false, false},
                        {"", "a", false, false},       {"Hello", "ELL", false, true},
                        {"Hello", "ELL", true, false}, {"Hello", "ell", true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(FixedInStrOrBothNil(c.text, c.find, c.binary), c.expected) << c.text << "/" << c.find;
}

TEST_F(ValuesTest, ByteRangeBecomesCharacterRange) {
  // Each "é" takes two bytes: bytes 6..7 ("bc") are characters 4..5. The length is counted
  // from the byte start; counted from the character start it would take in half an "é".
  const Tessel text(
      "\xC3\xA9\xC3\xA9"
      "abcd");
  Integer start = 6;
  Integer length = 2;
  // Both arguments are changed in place, from byte counts to character counts.
  ByteToU8Pos(text, start, length);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(length, 2);
}

TEST_F(ValuesTest, RaiseXMLUnwrapsASingleChild) {
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel("<a><b/></a>"), doc));
  // A document whose only child is an element hands back that element, unlinked from its parent.
  // The document is left with no children, since UboundChild of -1 means none.
  const NodeRef a = RaiseXML(doc);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Text.ToString(), "a");
  EXPECT_FALSE(a->Parent);
  EXPECT_EQ(doc->UboundChild(), -1);
  // The raised element is no longer under doc, so it is disposed on its own before doc is parsed
  // into again.
  a->Dispose();

  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel("<a/><!--c-->"), doc));
  // With two children, an element and a comment, nothing is unwrapped and the document itself
  // comes back.
  EXPECT_EQ(RaiseXML(doc), doc);
  EXPECT_EQ(doc->UboundChild(), 1);

  const MarkupNodeRef named = Cast<MarkupNode>(doc->Child[0]);
  EXPECT_EQ(RaiseXML(named), named);
  // An empty MarkupNode and a null node both give null.
  EXPECT_FALSE(RaiseXML(New<MarkupNode>()));
  EXPECT_FALSE(RaiseXML(nullptr));
  doc->Dispose();
}

TEST_F(ValuesTest, IndentSettingsGiveTheIndentText) {
  SourceViewIndent = 3;
  // The indent text is SourceViewIndent spaces, so an indent of 0 gives an empty text.
  EXPECT_EQ(MakeSpacesAsTab(), "   ");
  SourceViewIndent = 0;
  EXPECT_EQ(MakeSpacesAsTab(), "");
  SourceIndentIsTab = true;
  // The indent character is code 9 (tab) when SourceIndentIsTab is set, else 32 (space).
  EXPECT_EQ(XIndentC(), 9);
  SourceIndentIsTab = false;
  EXPECT_EQ(XIndentC(), 32);
}

TEST_F(ValuesTest, FileNameAndPathShowsBoth) {
  EXPECT_EQ(FileNameAndPath(nullptr), "");
  EXPECT_EQ(FileNameAndPath(New<FileRef>("/tmp/some dir/a.xml")),
            "Name: 'a.xml'\rPath: /tmp/some dir/a.xml");
}

TEST_F(ValuesTest, DraggedTextArrivesAsUTF8) {
  Ref<DragItem> item = New<DragItem>();
  item->SetText("caf\xC3\xA9");
  // Text that is already UTF-8 passes through unchanged. The lone byte 0xE9, which is not valid
  // UTF-8, comes back as the two bytes C3 A9.
  EXPECT_EQ(TextUTF8(item), "caf\xC3\xA9");
  item->SetText("caf\xE9");
  EXPECT_EQ(TextUTF8(item), "caf\xC3\xA9");
}

TEST_F(ValuesTest, IndexOfFindsTheLastRowIgnoringCase) {
  Ref<ListBox> list = New<ListBox>();
  list->SetColumnCount(2);
  list->AddRow(std::vector<String>{"a", "Same"});
  list->AddRow(std::vector<String>{"b", "other"});
  list->AddRow(std::vector<String>{"c", "same"});
  // The column is matched without letter case, and the last matching row wins: "SAME" matches rows
  // 0 and 2 and gives 2.
  EXPECT_EQ(IndexOf(list, "SAME", 1), 2);
  EXPECT_EQ(IndexOf(list, "a", 0), 0);
  EXPECT_EQ(IndexOf(list, "none", 1), -1);
  // The count fits a scan from the last row upward: the first call matches at once (0 yields), "a"
  // fails rows 2 and 1 (2), and "none" fails all three (3).
  EXPECT_EQ(runtime.yields, 2 + 3);  // after each row that did not match
}

}  // namespace
}  // namespace apptest
