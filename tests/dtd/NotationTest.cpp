// Notation declarations and the check of the notation names that NOTATION attributes and
// unparsed entities ask for.
#include <gtest/gtest.h>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDTestSupport.h"
#include "xml/DTDEntity.h"

namespace {

class NotationTest : public ::testing::Test {
 protected:
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  // Members are built in declaration order, so the manager exists before the scope is built from
  // it and stays active for each whole test.
  ActiveManagerScope active{manager};
};

TEST_F(NotationTest, ParsesAndRendersDeclarations) {
  struct Case {
    std::string text;
    std::string rendered;
    std::string error;
  };
  // Public identifiers alone or with a system literal render with double quotes; lowercase
  // "system" is not taken as a keyword, so nothing after the name is rendered and no error is
  // raised.
  const std::vector<Case> cases = {
      {"gif SYSTEM 'image/gif'", "<!NOTATION gif SYSTEM  \"image/gif\">", ""},
      {"gif PUBLIC '-//A//EN'", "<!NOTATION gif PUBLIC  \"-//A//EN\">", ""},
      {"gif PUBLIC \"-//A//EN\" 'g.txt'", "<!NOTATION gif PUBLIC  \"-//A//EN\" \"g.txt\">", ""},
      {"gif system 'image/gif'", "<!NOTATION gif >", ""},
      {"gif SYSTEM", "<!NOTATION gif SYSTEM >", "Badly formed NOTATION"},
      {"gif SYSTEM '  '", "<!NOTATION gif SYSTEM >", "No value in the notation existed."},
  };
  for (const Case& c : cases) {
    // Reset before each case, so an error from an earlier case does not show up as this one's.
    manager->VirtualException = nullptr;
    const Ref<DTDNotation> notation = MakeRule<DTDNotation>(c.text);
    EXPECT_EQ(Rendered(notation), c.rendered) << c.text;
    EXPECT_EQ(RecordedError(manager), c.error) << c.text;
  }
  const Ref<DTDNotation> system = MakeRule<DTDNotation>("gif SYSTEM 'image/gif'");
  // A SYSTEM literal lands in ExternalUrl while ExternalRef stays nil.
  EXPECT_TRUE(system->IsSystem);
  EXPECT_FALSE(system->IsPublic);
  EXPECT_TRUE(system->ExternalRef.IsNil());
  EXPECT_EQ(system->ExternalUrl.ToString(), "image/gif");
}

TEST_F(NotationTest, ChecksTheNamesThatRulesAskFor) {
  Array<Ref<DTDNotation>> declared;
  declared.Append(MakeRule<DTDNotation>("gif SYSTEM 'image/gif'"));
  struct Case {
    DTDRuleRef rule;
    bool valid;
    std::string missing;
  };
  // Only the first undeclared name is reported: with png and jpg both missing the answer is still
  // "png".
  const std::vector<Case> cases = {
      {MakeRule<DTDAttribute>("p f NOTATION (png|gif) #IMPLIED"), false, "png"},
      {MakeRule<DTDAttribute>("p f NOTATION (png|jpg|gif) #IMPLIED"), false, "png"},
      {MakeRule<DTDAttribute>("p f NOTATION (gif) #IMPLIED"), true, ""},
      {MakeRule<DTDAttribute>("p f CDATA #IMPLIED"), true, ""},
      {New<DTDEntity>(Tessel("pic SYSTEM 'p.gif' NDATA gif")), true, ""},
      {New<DTDEntity>(Tessel("pic SYSTEM 'p.png' NDATA png")), false, "png"},
      {MakeRule<DTDElement>("p EMPTY"), false, ""},
  };
  for (const Case& c : cases) {
    // Starts nil in each case and stays nil unless a name is missing.
    Tessel missing;
    EXPECT_EQ(manager->NDataRuleIsValid(c.rule, missing, declared), c.valid) << Rendered(c.rule);
    EXPECT_EQ(missing.IsNil() ? "" : missing.ToString(), c.missing) << Rendered(c.rule);
  }
}

}  // namespace
