// Element declarations: content specifications parsed, rendered back, and matched
// against an element's children with the exact validity messages.
#include <gtest/gtest.h>

#include "dtd/ContentModelGroup.h"
#include "dtd/ContentModelItem.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDTestSupport.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

class ContentModelTest : public ::testing::Test {
 protected:
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  ActiveManagerScope active{manager};

  Ref<DTDElement> Declare(const std::string& text) {
    manager->VirtualException = nullptr;
    return MakeRule<DTDElement>(text);
  }
};

struct MatchCase {
  const char* model;
  std::vector<std::string> children;
  const char* expected;  // "" when the children conform
};

const char kGeneral[] = "{el} didn't contain the right elements / text.";

TEST_F(ContentModelTest, MatchesChildrenWithExactMessages) {
  const std::vector<MatchCase> cases = {
      {"(a, b)", {"<a>", "<b>"}, ""},
      {"(a, b)", {"<b>", "<a>"}, "{el} contained the element 'a' at the wrong position."},
      {"(a, b)",
       {"<a>", "<b>", "<b>"},
       "{el}contained the element {2}, which shouldn't have been at that position. Probably an 'out of "
       "order' "
       "/ 'too few' / 'too many' error."},
      // The children ran out: only particles that may be absent may be left over.
      {"(a, b)", {"<a>"}, kGeneral},
      {"(head, body)", {"<head>"}, kGeneral},
      {"(a, b, c)", {"<a>"}, kGeneral},
      {"(a*, a)", {"<a>", "<a>"}, kGeneral},
      {"(a, (b?, c?))", {"<a>"}, ""},
      {"(x, (a? | b))", {"<x>"}, ""},
      {"(a, b*)", {"<a>"}, ""},
      {"(a?, b*)", {}, ""},
      {"(a | b)", {}, kGeneral},
      {"(a, b)",
       {"<a>", "<c>"},
       "{el}contained the element {1}, which shouldn't have been in 'p' at any position."},
      {"(a | b)*", {"<b>", "<a>", "<b>", "<a>"}, ""},
      {"(a | b)",
       {"<a>", "<b>"},
       "{el}contained the element {1}, which shouldn't have been at that position. Probably an 'out of "
       "order' "
       "/ 'too few' / 'too many' error."},
      {"(a+, b)", {"<a>", "<a>", "<b>"}, ""},
      {"(a, b)", {"<a>", " ", "<!--note-->", "<b>"}, ""},
      {"(a, b)",
       {"<a>", "hello", "<b>"},
       "{el}contained the text '{t1}', which shouldn't have been in 'p' at any position."},
      {"(#PCDATA | a)*", {"some", "<a>", "text"}, ""},
      {"(#PCDATA | a)*",
       {"some", "<c>", "text"},
       "{el}contained the element {1}, which shouldn't have been in 'p' at any position."},
      {"(#PCDATA)", {}, ""},
      {"(#PCDATA)", {"a", "<?pi?>", "<!--c-->", "b"}, ""},
      {"(#PCDATA)",
       {"a", "<b>"},
       "{el}contained the element {1}, which shouldn't have been in 'p' at any position."},
      {"(a | b)*",
       {"<a>", "text"},
       "{el}contained the text '{t1}', which shouldn't have been in 'p' at any position."},
      {"(a? | b)*",
       {"<b>", "<c>"},
       "{el}contained the element {1}, which shouldn't have been in 'p' at any position."},
      {"(a* | b)", {"<a>", "<a>"}, ""},
      {"(a | b?)",
       {"<c>"},
       "{el}contained the element {0}, which shouldn't have been in 'p' at any position."},
      {"(x, (a | b | a), y)", {"<x>", "<a>", "<y>"}, ""},
      {"(b, B)",
       {"<B>", "<B>"},
       "{el} didn't contain the element 'b', which it should have done. You have probably got the case mixed "
       "up, because there was an element 'B'. DTD is case-sensitive."},
      {"(a, b)", {"<a>", "<a>"}, "{el} didn't contain the element 'b', which it should have done."},
      {"EMPTY", {}, ""},
      {"EMPTY", {"<!--c-->"}, "{el} was not empty."},
      {"ANY", {"<zz>", "text"}, ""},
  };
  for (const MatchCase& c : cases) {
    const Ref<DTDElement> rule = Declare(std::string("p ") + c.model);
    ASSERT_EQ(RecordedError(manager), "") << c.model;
    MarkupNodeRef el = Element("p", c.children);
    EXPECT_EQ(CheckElement(rule, el), Expand(c.expected, el))
        << c.model << " with " << el->UboundChild() + 1 << " children";
  }
}

TEST_F(ContentModelTest, QuickPassBuildsNoReason) {
  const Ref<DTDElement> rule = Declare("p (a, b)");
  MarkupNodeRef el = Element("p", {"<b>", "<a>"});
  Dtd::DTDVldAnswerReasonMode = false;
  VerdictRef quick = rule->FollowsRule(el);
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->Reason.ToString(), Described(el) + " didn't contain the right elements / text.");
}

struct ParseCase {
  const char* text;
  const char* rendered;  // "" when not checked
  const char* error;     // the first error recorded, "" for none
};

TEST_F(ContentModelTest, ParsesAndRendersContentSpecifications) {
  const std::vector<ParseCase> cases = {
      {"p (a, b)", "<!ELEMENT p (a, b)>", ""},
      {"p (a|b)*", "<!ELEMENT p ((a | b)*)>", ""},
      {"p (a)", "<!ELEMENT p (a)>", ""},
      {"p ((a)+)", "<!ELEMENT p (a+)>", ""},
      {"p (a)+", "<!ELEMENT p (a+)>", ""},
      {"p ((a, b))", "<!ELEMENT p ((a, b))>", ""},
      {"p (a,(b)*,c)", "<!ELEMENT p (a, b*, c)>", ""},
      {"p (#PCDATA)", "<!ELEMENT p (#PCDATA)>", ""},
      {"p (#PCDATA|a)*", "<!ELEMENT p (#PCDATA | a)*>", ""},
      {"p (#PCDATA|a)", "<!ELEMENT p (#PCDATA | a)*>", ""},
      {"p EMPTY", "<!ELEMENT p EMPTY>", ""},
      {"p (EMPTY)", "<!ELEMENT p EMPTY>", ""},
      {"p ( EMPTY )", "<!ELEMENT p (EMPTY)>", ""},
      {"p ANY", "<!ELEMENT p ANY>", ""},
      {"p (a,b", "", ""},
      {"p empty", "", "<!ELEMENT data must be contained in a bracket, like '<!ELEMENT x (y)>'"},
      {"p (a)(b)", "", "Unexpected characters after the main bracket."},
      {"p (a (b))", "", "Unexpected character found"},
      {"p (x(b)|c)", "", "Unexpected character found"},
      {"p (a,b|c)", "",
       "<!ELEMENT> can't have a bracket containing different connector types. Was ',', and the next was '|' "
       "."},
      {"p (a b)", "", "Items can't have whitespace inside."},
      {"p (a ?)", "", "Items can't have whitespace inside."},
      {"p ((a, b) *)", "", "No white space allowed between an item and it's modifier."},
      {"p (#PCDATA|a)+", "", "<!ELEMENT> 's containing PCDATA must have a modifier of '*'"},
      {"p (#PCDATA,a)", "", "<!ELEMENT> can't contain PCDATA and have a ',' connector."},
      {"p (#PCDATA|#PCDATA)", "", "<!ELEMENT> can't contain two or more #PCDATA items."},
      {"p (#PCDATA*|a)", "", "#PCDATA can't have a modifier."},
      {"p (#PCDATA|(a))*", "",
       "<!ELEMENT> can't contain PCDATA and sub groups in it (bracketed items inside the main bracket "
       "pair)."},
      {"p ()", "", "Can't have empty group."},
      // The last mark of a segment ends its name, and the first one after the name's first
      // byte is its mark; white space around a segment is no part of it.
      {"p (a?*)", "<!ELEMENT p (a??)>", ""},
      {"p (a+b)", "<!ELEMENT p (a+)>", ""},
      {"p ( a+ ,\n\tb )", "<!ELEMENT p (a+, b)>", ""},
      {"p (a *)", "", "Items can't have whitespace inside."},
      {"p (*)", "", "Can't have empty group."},
      {"  ", "", "No name existed."},
  };
  for (const ParseCase& c : cases) {
    const Ref<DTDElement> rule = Declare(c.text);
    EXPECT_EQ(RecordedError(manager), c.error) << c.text;
    if (*c.rendered) {
      EXPECT_EQ(Rendered(rule), c.rendered) << c.text;
    }
  }
}

TEST_F(ContentModelTest, OccurrenceQueries) {
  struct ZeroCase {
    const char* model;
    bool zero;
  };
  // A choice may be absent when one alternative may; a sequence when all particles may.
  for (const ZeroCase& c : std::vector<ZeroCase>{{"p (a? | b)", true},
                                                 {"p (a | b)", false},
                                                 {"p (a?, b*)", true},
                                                 {"p (a?, b)", false},
                                                 {"p ((a, b)?, c?)", true}}) {
    EXPECT_EQ(Declare(c.model)->SubGroupsRoot->IsAZero(), c.zero) << c.model;
  }
  FastString fs;
  fs.AppendData("x");
  const Ref<DTDElement> starred = Declare("p (a|b)*");
  auto inner = Cast<ContentModelGroup>(starred->SubGroupsRoot->SubGroups[0]);
  EXPECT_FALSE(inner->FullyBracketed(fs));
  EXPECT_EQ(fs.Length(), 1);
}

TEST_F(ContentModelTest, RefusesModelsNestedTooDeeply) {
  const std::string deep = "p " + std::string(600, '(') + "a" + std::string(600, ')');
  const Ref<DTDElement> rule = Declare(deep);
  EXPECT_EQ(RecordedError(manager), "<!ELEMENT> brackets are nested more than 512 deep.");

  const std::string fits = "p " + std::string(500, '(') + "a" + std::string(500, ')');
  const Ref<DTDElement> ok = Declare(fits);
  EXPECT_EQ(RecordedError(manager), "");
  EXPECT_EQ(CheckElement(ok, Element("p", {"<a>"})), "");
}

TEST_F(ContentModelTest, TearsDownDeepModelsWithoutRecursion) {
  // Far deeper than any stack would take if each level were released by recursion.
  Ref<ContentModelGroup> root = New<ContentModelGroup>();
  Ref<ContentModelGroup> group = root;
  for (int i = 0; i < 200000; ++i) group = group->NewSubGroup();
  group = nullptr;
  root = nullptr;  // must return, not overflow the stack
  SUCCEED();
}

TEST_F(ContentModelTest, ModelBuiltWrongIsReported) {
  RecordingHost host;
  Ref<ContentModelGroup> group = New<ContentModelGroup>();  // mark never read
  VerdictRef e = group->FollowsRuleMain(Element("p"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Reason.ToString(), "-1");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Error!: DTDEleDataGroup.FollowsRuleMain was created wrong.");
}

}  // namespace
