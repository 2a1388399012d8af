// The ID and IDREF tables: registration while a DTD is read, and the ID and IDREF checks
// of a validation against the document's ID list.
#include <gtest/gtest.h>

#include <map>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDTestSupport.h"
#include "dtd/NamedList.h"

namespace {

// The recording manager stays active for each test's lifetime, so the Dtd routines reach it. rules
// keeps one rule per element name, and a later Declare for the same name replaces the earlier
// entry.
class IDTest : public ::testing::Test {
 protected:
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  ActiveManagerScope active{manager};
  std::map<std::string, Ref<DTDAttribute>> rules;

  void Declare(const std::string& text) {
    // Building the rule is what registers its ID and IDREF attributes with the active manager, as
    // the first test shows.
    Ref<DTDAttribute> rule = MakeRule<DTDAttribute>(text);
    rules[rule->Name.ToString()] = rule;
  }

  // Makes doc the document being validated, as the validation walk does before it
  // checks the first element.
  void Validating(const MarkupNodeRef& doc) {
    // The progeny list has to be set before BuildDocIDList, because the ID list is built from it.
    manager->DocProgenyList = doc->ListAllProgenyInXML();
    manager->BuildDocIDList();
  }

  std::string Check(const MarkupNodeRef& doc, Integer child) {
    const MarkupNodeRef el = Cast<MarkupNode>(doc->Child[child]);
    // rules.at throws when no rule was declared for the element's name.
    std::string reason = CheckElement(rules.at(el->Name().ToString()), el);
    const std::string description = Described(el);
    // rfind with position 0 is a starts-with test. A reason that begins with the element's
    // description gets that prefix replaced by "{el}", so the expected messages don't repeat the
    // element text.
    if (reason.rfind(description, 0) == 0) reason = "{el}" + reason.substr(description.size());
    return reason;
  }
};

TEST_F(IDTest, RegistersIDAndIDREFAttributesPerElement) {
  Declare("p id ID #IMPLIED ref IDREF #IMPLIED");
  Declare("p id ID #IMPLIED refs IDREFS #IMPLIED");
  Declare("q title CDATA #IMPLIED");
  // q declares only CDATA, so p is the one element with ID or IDREF attributes.
  ASSERT_EQ(manager->AttribIDs.Count(), 1);
  EXPECT_EQ(manager->AttribIDs[0]->Name.ToString(), "p");
  // A Ubound of 1 means two entries: p's id, taken from both declarations.
  EXPECT_EQ(manager->AttribIDs[0]->Ubound(), 1);  // id, registered twice
  ASSERT_EQ(manager->AttribIDEleNames.Count(), 1);
  ASSERT_EQ(manager->AttribIDRefs.Count(), 1);
  EXPECT_EQ(manager->AttribIDRefs[0]->Ubound(), 1);  // ref, refs
}

TEST_F(IDTest, ChecksIDsAndReferencesWithExactMessages) {
  Declare("a id ID #REQUIRED");
  Declare("b key ID #IMPLIED title CDATA #IMPLIED");
  Declare("c ref IDREF #IMPLIED refs IDREFS #IMPLIED");
  Declare("d id ID #IMPLIED");
  // The two 'x1' values conflict even though they sit under different ID names (child 1 and child
  // 2), so the duplicate count covers every ID.
  Declare("e eid ID #IMPLIED ref IDREF #IMPLIED");
  const MarkupNodeRef doc = Element("r", {
                                              "<c ref='x1'>",                // 0: refers forward
                                              "<a id='x1'>",                 // 1
                                              "<b key='x1' title='hello'>",  // 2: same value, other ID name: not unique
                                              "<a id='dup'>",                // 3
                                              "<d id='dup'>",                // 4: same ID name as a
                                              "<c refs='x1  dup'>",          // 5
                                              "<c refs='x1 nope'>",          // 6
                                              "<c ref='hello'>",             // 7: a title, not an ID
                                              "<e eid='e1' ref='loop'>",     // 8: only itself holds loop
                                              "<e eid='e2' ref='e1'>",       // 9
                                          });
  Validating(doc);
  struct Case {
    Integer child;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, ""},
      {1, "{el}There existed 2 elements with the attribute ID 'id', that had the value 'x1'."},
      {2, "{el}There existed 2 elements with the attribute ID 'key', that had the value 'x1'."},
      {3, "{el}There existed 2 elements with the attribute ID 'id', that had the value 'dup'."},
      {4, "{el}There existed 2 elements with the attribute ID 'id', that had the value 'dup'."},
      {5, ""},
      {6, "{el}There weren't ID attributes with the values 'x1 nope'."},
      {7, "{el}There weren't ID attributes with the values 'hello'."},
      {8, "{el}There weren't ID attributes with the values 'loop'."},
      {9, ""},
  };
  // Child 0 passes although 'x1' appears only later in the document, and child 5 passes with two
  // spaces between its references.
  for (const Case& c : cases) EXPECT_EQ(Check(doc, c.child), c.expected) << "child " << c.child;

  // The count goes by attribute name and value, not by declared type: the CDATA title 'hello' of
  // child 2 is found. Three children (1, 3 and 4) carry an id attribute.
  EXPECT_EQ(manager->VerifyAttID(Tessel("title"), Tessel("hello")), 1);
  EXPECT_EQ(manager->VerifyAttID(Tessel("****"), Tessel("hello")), 0);
  EXPECT_EQ(manager->VerifyAttID(Tessel("id"), Tessel("****")), 3);
}

TEST_F(IDTest, ReferencesFailWithoutIDAttributes) {
  Declare("c ref IDREF #IMPLIED");
  const MarkupNodeRef doc = Element("r", {"<c ref='x'>", "<c ref='y'>"});
  Validating(doc);
  // With no ID attribute in the document the ID list is empty, so every reference fails.
  EXPECT_EQ(manager->DocIDProgenyList->UboundChild(), -1);
  EXPECT_EQ(Check(doc, 0), "{el}There weren't ID attributes with the values 'x'.");
}

TEST_F(IDTest, TheIndexFollowsANewIDList) {
  Declare("a id ID #REQUIRED");
  const MarkupNodeRef first = Element("r", {"<a id='x'>"});
  Validating(first);
  EXPECT_EQ(manager->VerifyAttID(Tessel("id"), Tessel("x")), 1);
  const MarkupNodeRef second = Element("r", {"<a id='y'>", "<a id='y'>"});
  // Validating a second document rebuilds the index: 'x' from the first document is gone, and the
  // two 'y' are counted.
  Validating(second);
  EXPECT_EQ(manager->VerifyAttID(Tessel("id"), Tessel("x")), 0);
  EXPECT_EQ(manager->VerifyAttID(Tessel("id"), Tessel("y")), 2);
  // With no ID list, every lookup answers 0.
  manager->DocIDProgenyList = nullptr;
  EXPECT_EQ(manager->VerifyAttID(Tessel("id"), Tessel("y")), 0);
}

TEST(IDRoutines, AnswerWithoutAManagerAtWork) {
  // With no active manager, an ID lookup answers 0, any reference list is accepted, and
  // registration does nothing.
  Dtd::ActiveDTDManager = nullptr;
  EXPECT_EQ(Dtd::DTDIDValidate(Tessel("id"), Tessel("x")), 0);
  EXPECT_TRUE(Dtd::DTDIDRefValidate(Tessel("x y")));
  Dtd::DTDAddAttribID(Tessel("p"), Tessel("id"));  // nothing to register with; no failure
}

TEST(NamedListTest, NamedListOperations) {
  NamedList list;
  // A default list has a non-nil empty name and no slots, which is why Ubound is -1.
  EXPECT_FALSE(list.Name.IsNil());
  EXPECT_EQ(list.Name.Length(), 0);
  EXPECT_EQ(list.Ubound(), -1);
  // ReBound(2) makes three slots, and each one starts nil.
  list.ReBound(2);
  EXPECT_EQ(list.Ubound(), 2);
  EXPECT_TRUE(list.Data[1].IsNil());
  list.Set(1, Tessel("Id"));
  // With true the match keeps case, so "id" does not find "Id"; with false it does.
  EXPECT_EQ(list.InArray(Tessel("id"), true), -1);
  EXPECT_EQ(list.InArray(Tessel("id"), false), 1);
  // Removing slot 0 moves "Id" down to index 0.
  list.Remove(0);
  EXPECT_EQ(list.InArray(Tessel("Id"), true), 0);
  NamedList named("ids");
  EXPECT_EQ(named.Name.ToString(), "ids");
}

}  // namespace
