// A DTD parse grows with its DTD: the name look-ups of the parse, of the checks on its
// declarations and of the ID bookkeeping are counted (Dtd::NameComparisons), so that the
// bound holds whatever the machine's speed. And the per-element collections a parse makes
// are filed in name order at its end, however it ends.
#include <gtest/gtest.h>

#include <string>

#include "dtd/AttributeList.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDRuleCollection.h"
#include "dtd/DTDTestSupport.h"
#include "xml/Dtd.h"

namespace {

std::string Declarations(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string name = "e" + std::to_string(i);
    text += "<!ELEMENT " + name + " EMPTY>\n<!ATTLIST " + name +
            " id ID #IMPLIED role CDATA #IMPLIED kind (a|b|c) \"a\">\n";
  }
  return text;
}

// The comparisons of a strict parse of count declarations, the checks on them, and the ID
// checks of a document holding one element of each type with an ID.
Int64 ComparisonsFor(int count) {
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  manager->StrictSyntax = true;
  const Tessel text(Declarations(count));
  MarkupNodeRef doc = XmlText::NewMarkupNode(Tessel("doc"));
  for (int i = 0; i < count; ++i)
    doc->NewElementChild(Tessel("e" + std::to_string(i)))->AttribAdd(Tessel("id"), Tessel("i" + std::to_string(i)));

  const Int64 before = Dtd::NameComparisons;
  EXPECT_FALSE(manager->ParseDTD(text, false));
  EXPECT_FALSE(manager->CheckDeclarations());
  ActiveManagerScope active{manager};
  manager->DocProgenyList = doc->ListAllProgenyInXML();
  EXPECT_TRUE(manager->BuildDocIDList());
  Integer found = 0;
  for (int i = 0; i < count; i += 97) found += manager->VerifyAttID(Tessel("****"), Tessel("i" + std::to_string(i)));
  EXPECT_EQ(found, (count + 96) / 97);
  EXPECT_EQ(manager->AllowedEleNames.Count(), count);
  EXPECT_EQ(manager->AttribIDs.Count(), count);
  const Int64 comparisons = Dtd::NameComparisons - before;
  // The list and the tree hold each other's nodes: both are let go of by hand.
  manager->DocProgenyList->UnReference();
  manager->DocProgenyList = nullptr;
  doc->Dispose();
  return comparisons;
}

TEST(ParseGrowthTest, TwiceTheDeclarationsTakeAboutTwiceTheComparisons) {
  const Int64 small = ComparisonsFor(20000);
  const Int64 large = ComparisonsFor(40000);
  EXPECT_GE(small, 20000);  // every declaration is looked up at least once
  EXPECT_LE(large * 2, small * 5) << small << " comparisons for 20,000 declarations, " << large << " for 40,000";
}

TEST(ParseGrowthTest, CollectionsAreFiledInNameOrderAcrossParsesAndErrors) {
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  ASSERT_FALSE(manager->ParseDTD(Tessel("<!ELEMENT d EMPTY><!ATTLIST d x CDATA #IMPLIED><!ELEMENT b EMPTY>"), true));
  ASSERT_FALSE(manager->ParseDTD(
      Tessel("<!ELEMENT c EMPTY><!ATTLIST d y CDATA #IMPLIED><!ELEMENT a EMPTY><!ELEMENT b2 EMPTY>"), false));
  // A parse that stops still files the collections it made.
  EXPECT_TRUE(manager->ParseDTD(Tessel("<!ELEMENT B EMPTY><!BAD x>"), false));

  std::string names;
  for (Integer k = 0; k < manager->AllowedEleNames.Count(); ++k) {
    names += manager->AllowedEleNames[k].ToString() + ",";
    EXPECT_TRUE(manager->ActiveRules[k]->Name.Equals(manager->AllowedEleNames[k]));
  }
  EXPECT_EQ(names, "B,a,b,b2,c,d,");
  // d's attributes from both texts are allowed by its one list.
  Integer lists = 0;
  for (const DTDRuleRef& rule : Cast<DTDRuleCollection>(manager->ActiveRules[5])->Rules)
    if (Ref<AttributeList> allowed = TryCast<AttributeList>(rule)) {
      ++lists;
      EXPECT_EQ(allowed->AllowedNames.Count(), 2);
    }
  EXPECT_EQ(lists, 1);
  // Outside a parse a rule is filed at once.
  ASSERT_FALSE(manager->AddActiveRule(MakeRule<DTDAttribute>("aa z CDATA #IMPLIED")));
  EXPECT_EQ(manager->AllowedEleNames[2].ToString(), "aa");
}

}  // namespace
