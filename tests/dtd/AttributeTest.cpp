// Attribute definitions, attribute-list declarations and the allowed-attributes rule:
// parsing, rendering and the exact messages of the value checks.
#include <gtest/gtest.h>

#include "dtd/AttributeDecl.h"
#include "dtd/AttributeList.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDTestSupport.h"

namespace {

// Fixture for every attribute test. Members initialise in declaration order, so the recording
// manager exists before the scope object that is given it.
class AttributeTest : public ::testing::Test {
 protected:
  // The manager records the errors that parsing reports. RecordedError reads the first one back,
  // which is why cases clear VirtualException before they parse.
  Ref<RecordingDTDManager> manager = NewDTDManager<RecordingDTDManager>();
  ActiveManagerScope active{manager};
};

// Each case checks three things for one definition: the position Parse returns, the first error
// recorded, and the text FSRender writes back.
TEST_F(AttributeTest, ParsesAndRendersDefinitions) {
  struct Case {
    std::string text;
    std::string rendered;
    std::string error;  // the first error recorded
    // Per the cases this is one past the definition's last byte, counted from 1. For example, "x
    // CDATA #IMPLIED" has 16 bytes and gives 17. A value of 0 marks the inputs where parsing gives
    // up, such as an unquoted NOTATION list, an unclosed quote or a bare name.
    Integer next;       // where the next definition starts
  };
  // In the rendered text, values are double-quoted unless they hold a double quote. An empty
  // default disappears for NMTOKEN but stays as "" for CDATA. In "x CDATA 'abc' y ..." only the
  // first definition is read: next is 14, the space after the closing quote.
  const std::vector<Case> cases = {
      {"x CDATA #IMPLIED", "x CDATA #IMPLIED", "", 17},
      {"id ID #REQUIRED", "id ID #REQUIRED", "", 16},
      {"x (a||b) #IMPLIED", "x (a | b) #IMPLIED", "", 18},
      {"x ( a | b ) #IMPLIED", "x (a | b) #IMPLIED", "", 21},
      {"flag (yes) #IMPLIED", "flag (yes) #IMPLIED", "", 20},
      {"version CDATA #FIXED \"1.0\"", "version CDATA #FIXED \"1.0\"", "", 27},
      {"align (left|right) \"left\"", "align (left | right) \"left\"", "", 26},
      {"quote CDATA 'say \"hi\"'", "quote CDATA 'say \"hi\"'", "", 23},
      {"note CDATA ''", "note CDATA \"\"", "", 14},
      {"size NMTOKEN ''", "size NMTOKEN", "", 16},
      {"fmt NOTATION (gif|png) #IMPLIED", "fmt NOTATION (gif | png) #IMPLIED", "", 32},
      {"x CDATA 'abc' y CDATA #IMPLIED", "x CDATA \"abc\"", "", 14},
      {"x CDATA #FIXED", "x CDATA #FIXED \"\"", "", 15},
      {"x () #IMPLIED", "x CDATA #IMPLIED", "Enummerated data needs at least 1 value.", 14},
      {"x cdata #IMPLIED", "x (cdata) #IMPLIED",
       "Enumerated data must be kept in brackets. eg: '(enum1|enum2)', you had enumerated data of 'cdata'.",
       17},
      {"x NOTATION () #IMPLIED", "x NOTATION  #IMPLIED", "At least one value is required", 23},
      {"x NOTATION gif #IMPLIED", "", "Bad ATTLIST data.", 0},
      {"x CDATA", "",
       "Needs a default-type of #REQUIRED, #FIXED, #IMPLIED, or a quoted value to be used as the default.",
       8},
      {"x CDATA #required", "",
       "Needs a default-type of #REQUIRED, #FIXED, #IMPLIED, or a quoted value to be used as the default.",
       18},
      {"x CDATA 'abc", "", "Bad ATTLIST data.", 0},
      {"x", "",
       "Enumerated data must be kept in brackets. eg: '(enum1|enum2)', you had enumerated data of ''.", 0},
  };
  for (const Case& c : cases) {
    // Clears the error left by the previous case, so each case sees only its own first error.
    manager->VirtualException = nullptr;
    // A fresh definition per case, so no state from an earlier parse affects the position or the
    // rendering.
    AttributeDeclRef definition = New<AttributeDecl>();
    EXPECT_EQ(definition->Parse(Tessel(c.text)), c.next) << c.text;
    EXPECT_EQ(RecordedError(manager), c.error) << c.text;
    // Cases expecting an error often leave rendered empty, and then the rendering is not compared.
    if (!c.rendered.empty()) {
      FastString fs;
      definition->FSRender(fs);
      EXPECT_EQ(fs.GetResult().ToString(), c.rendered) << c.text;
    }
  }
}

TEST_F(AttributeTest, DeclarationsReadDefinitionsAndRender) {
  EXPECT_EQ(Rendered(MakeRule<DTDAttribute>("p")), "<!ATTLIST p>");
  EXPECT_EQ(Rendered(MakeRule<DTDAttribute>("p x CDATA #IMPLIED")), "<!ATTLIST p x CDATA #IMPLIED>");
  // With more than one definition, each one is rendered on its own line. The lines are joined by
  // "\r" plus four spaces, and the closing ">" also goes on its own line. A single definition
  // stays inline.
  EXPECT_EQ(Rendered(MakeRule<DTDAttribute>("p\n  x CDATA #IMPLIED\n  y (a|b) 'a'")),
            "<!ATTLIST p\r    x CDATA #IMPLIED\r    y (a | b) \"a\"\r>");

  // An unusable definition ends the reading; it stays in the list as far as it got.
  const Ref<DTDAttribute> broken = MakeRule<DTDAttribute>("p x NOTATION gif #IMPLIED y CDATA #IMPLIED");
  // The broken NOTATION definition is the only item kept; y is never read.
  EXPECT_EQ(broken->AttribItems.Count(), 1);

  Array<Tessel> names;
  // Names are collected in reverse of declaration order, so a, b, c comes back as "cba".
  MakeRule<DTDAttribute>("p a CDATA #IMPLIED b CDATA #IMPLIED c CDATA #IMPLIED")->AddToAllowedNames(names);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0].ToString() + names[1].ToString() + names[2].ToString(), "cba");

  Array<Tessel> notations;
  MakeRule<DTDAttribute>("p f NOTATION (gif|png) #IMPLIED g NOTATION (svg) #IMPLIED")
      ->GetNDataItems(notations);
  // Notations also come back reversed, across definitions and within each list: gif, png, then svg
  // are returned as svg, png, gif.
  ASSERT_EQ(notations.Count(), 3);
  EXPECT_EQ(notations[0].ToString() + "," + notations[1].ToString() + "," + notations[2].ToString(),
            "svg,png,gif");
}

// "{el}" in an expected message stands for the element. It is filled in from el by Expand, so each
// case can state the whole sentence.
TEST_F(AttributeTest, ChecksValuesWithExactMessages) {
  struct Case {
    std::string declaration;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string expected;  // "" when the element conforms
  };
  // #FIXED with no value renders as #FIXED "" in the parse test. Yet a left-out attribute is still
  // reported here, unlike an explicit #FIXED ''.
  const std::vector<Case> cases = {
      {"p x CDATA #REQUIRED", {}, "{el} didn't contain the attribute 'x', which it should have."},
      {"p x CDATA #IMPLIED", {}, ""},
      {"p x CDATA 'd'", {}, ""},
      {"p x CDATA #FIXED 'v'", {}, ""},
      // Left out, a #FIXED attribute takes its default, the empty one too.
      {"p x CDATA #FIXED ''", {}, ""},
      {"p x CDATA #FIXED", {}, "{el} didn't contain the attribute 'x', which it should have."},
      {"p x CDATA #FIXED 'a'", {{"x", "a"}}, ""},
      // Values are compared as normalised: references replaced, and for every type but
      // CDATA white space collapsed.
      {"p x CDATA #FIXED 'a'", {{"x", "&#97;"}}, ""},
      {"p x CDATA #FIXED 'a'",
       {{"x", " a"}},
       "{el}'s attribute 'x' is only allowed to be 'a', but instead it was ' a'."},
      {"p x (a|b) #IMPLIED", {{"x", "b"}}, ""},
      {"p x (a|b) #IMPLIED", {{"x", " a"}}, ""},
      {"p x (a|b) #IMPLIED", {{"x", "&#98;"}}, ""},
      {"p x (a|b) #IMPLIED",
       {{"x", "A"}},
       "The attribute value:  ' x=\"A\" '  of {el} wasn't one of the enum values:\r\r'a, b' ."},
      {"p x NMTOKEN #IMPLIED", {{"x", "a:b-c.d_e"}}, ""},
      {"p x NMTOKEN #IMPLIED", {{"x", "a b"}}, "{el}Invalid name token"},
      {"p x NMTOKEN #IMPLIED", {{"x", ""}}, "{el}Invalid name token"},
      // Name characters beyond ASCII, and one that is none (U+00D7).
      {"p x NMTOKEN #IMPLIED", {{"x", "caf\xC3\xA9"}}, ""},
      {"p x NMTOKEN #IMPLIED", {{"x", "\xCE\xA9mega\xC2\xB7x a\xE2\x80\xBF" "b"}}, "{el}Invalid name token"},
      {"p x NMTOKEN #IMPLIED", {{"x", "\xCE\xA9mega\xC2\xB7x"}}, ""},
      {"p x NMTOKEN #IMPLIED", {{"x", "a\xC3\x97" "b"}}, "{el}Invalid name token"},
      {"p x NMTOKENS #IMPLIED", {{"x", " a  b "}}, ""},
      {"p x NMTOKENS #IMPLIED", {{"x", "  "}}, "{el}Invalid name token"},
      {"p x IDREF #IMPLIED",
       {{"x", ""}},
       "{el}Attribute 'x' didn't contain an IDREF, it was empty instead. 1 and only 1 IDREF is required. "
       "Empty "
       "attribute values are not considered to be an IDREF."},
      {"p x IDREFS #IMPLIED",
       {{"x", ""}},
       "{el}Attribute 'x' didn't contain an IDREF, it was empty instead, at least 1 IDREF is required. Empty "
       "attribute values are not considered to be an IDREF."},
      {"p x IDREFS #IMPLIED",
       {{"x", "   "}},
       "{el}Attribute 'x' didn't contain an IDREF, it was empty instead, at least 1 IDREF is required. Empty "
       "attribute values are not considered to be an IDREF."},
      {"p x IDREF #IMPLIED", {{"x", "1a"}}, "{el}Attribute 'x' must hold an XML name, not '1a'."},
      {"p x ID #IMPLIED", {{"x", "1a"}}, "{el}The ID '1a' of attribute 'x' isn't a legal XML name."},
      {"p x ID #IMPLIED", {{"x", ""}}, "{el}Attribute 'x' didn't contain an ID."},
      {"p x ENTITY #IMPLIED",
       {{"x", "any thing"}},
       "{el}Attribute 'x' must name an unparsed entity, not 'any thing'."},
      {"p x NOTATION (gif) #IMPLIED",
       {{"x", "png"}},
       "The attribute value:  ' x=\"png\" '  of {el} wasn't one of the enum values:\r\r'gif' ."},
      // The first failing definition in source order is reported.
      {"p x CDATA #IMPLIED y (a|b) #REQUIRED z ID #REQUIRED",
       {},
       "{el} didn't contain the attribute 'y', which it should have."},
      // Of two attributes of one name the later counts.
      {"p x (a|b) #IMPLIED", {{"x", "zz"}, {"x", "a"}}, ""},
      {"p x (a|b) #IMPLIED",
       {{"x", "a"}, {"x", "zz"}},
       "The attribute value:  ' x=\"zz\" '  of {el} wasn't one of the enum values:\r\r'a, b' ."},
      // Of two definitions of a name the first binds.
      {"p x CDATA #IMPLIED x (a|b) #IMPLIED", {{"x", "c"}}, ""},
      {"p x (a|b) #IMPLIED x CDATA #IMPLIED",
       {{"x", "c"}},
       "The attribute value:  ' x=\"c\" '  of {el} wasn't one of the enum values:\r\r'a, b' ."},
  };
  // Each case builds its own rule and element p, which matches the declared element name.
  for (const Case& c : cases) {
    const Ref<DTDAttribute> rule = MakeRule<DTDAttribute>(c.declaration);
    const MarkupNodeRef el = Element("p");
    // Attributes are added in list order. The duplicate-name cases rely on this, because the later
    // value is the one checked.
    for (const auto& [name, value] : c.attributes) el->AttribAdd(Tessel(name), Tessel(value));
    // CheckElement is compared with "" for conforming elements, so a pass must produce no message
    // at all.
    EXPECT_EQ(CheckElement(rule, el), Expand(c.expected, el)) << c.declaration;
  }
}

TEST_F(AttributeTest, EnumerationErrorIsACompleteSentence) {
  const Ref<DTDAttribute> rule = MakeRule<DTDAttribute>("p x (a|b) #IMPLIED");
  const MarkupNodeRef el = WithAttribs(Element("p"), {{"x", "c"}});
  // A failing check returns a verdict; a null result would mean the element passed.
  VerdictRef e = rule->FollowsRule(el);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ErrCode, 2);
  // rfind from position 0 can only match at index 0, so this is a prefix test. The enumeration
  // message must begin with its own words rather than with the element's description.
  EXPECT_EQ(e->Reason.ToString().rfind("The attribute value:  ' x=\"c\" '  of ", 0), 0u);
}

TEST_F(AttributeTest, AllowedAttributesRejectUndeclaredOnes) {
  Ref<AttributeList> allowed = MakeRule<AttributeList>("p");
  // With no names added, the list renders a sentence saying that no attribute is allowed.
  EXPECT_EQ(Rendered(allowed),
            "There are no ATTLISTs for this element, and therefore it can have no attributes.");
  MakeRule<DTDAttribute>("p a CDATA #IMPLIED b CDATA #IMPLIED")->AddToAllowedNames(allowed->AllowedNames);
  MakeRule<DTDAttribute>("p c CDATA #IMPLIED")->AddToAllowedNames(allowed->AllowedNames);
  // The names from each declaration arrive reversed (b, a), and declarations follow call order
  // (then c).
  EXPECT_EQ(Rendered(allowed), "Various ATTLISTs specify that only these attributes are allowed: b, a, c");

  struct Case {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string expected;
  };
  // Name matching is case-sensitive: 'A' is rejected although 'a' is allowed.
  const std::vector<Case> cases = {
      {{{"a", "1"}, {"c", "2"}}, ""},
      {{{"A", "1"}}, "Contained the attribute 'A', which shouldn't have been inside the element:\r\r{el}"},
      // Of two undeclared attributes the later one is reported.
      {{{"y", "1"}, {"a", "2"}, {"z", "3"}},
       "Contained the attribute 'z', which shouldn't have been inside the element:\r\r{el}"},
  };
  // One allowed list serves every case; only the element and its attributes change.
  for (const Case& c : cases) {
    const MarkupNodeRef el = Element("p");
    for (const auto& [name, value] : c.attributes) el->AttribAdd(Tessel(name), Tessel(value));
    EXPECT_EQ(CheckElement(allowed, el), Expand(c.expected, el));
  }
}

}  // namespace
