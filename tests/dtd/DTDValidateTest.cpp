// Validating documents and single elements: the exact messages of the walk, where an
// error is located, the state a validation leaves, progress, and run-time failures.
#include <gtest/gtest.h>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDHostDouble.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/XmlText.h"

namespace {

// The internal subset every walk case uses: 'a' takes any content, 'b' must be empty and has the
// enum attribute k, 'c' needs exactly two 'b', and 'f' takes any run of 'b' or 'c'. 'd' has an
// ATTLIST but no ELEMENT declaration, so a <d> is reported as not listed.
const char kSubset[] =
    "<!ELEMENT a ANY><!ELEMENT b EMPTY><!ELEMENT c (b, b)><!ATTLIST d x CDATA #IMPLIED>"
    "<!ATTLIST b k (u|v) #IMPLIED><!ELEMENT f (b|c)*>";

// An empty reason means the document was valid; node stays empty when there is no verdict, no
// error node, or that node's text is nil.
struct Outcome {
  std::string reason;
  std::string node;  // the stored name or text of the error's node
};

// Each call builds a fresh manager, so no declarations or cached pass carry over from one case to
// the next. Parse and prepare failures get their own prefix so they can never match an expected
// walk message.
Outcome Validate(const std::string& source) {
  ParsedDocument parsed(source);
  if (parsed.err) return {"PARSE: " + ReasonOf(parsed.err), ""};
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  const std::string prepared = PrepareForValidation(manager, parsed.doc);
  if (!prepared.empty()) return {"PREPARE: " + prepared, ""};
  const VerdictRef e = manager->ValidateXML(parsed.doc, parsed.positions);
  // The node text is taken only when the verdict, its node and that node's text all exist;
  // otherwise it is left empty.
  return {ReasonOf(e), e && e->XML && !e->XML->Text.IsNil() ? e->XML->Text.ToString() : ""};
}

TEST(DTDValidateTest, MessagesOfTheWalk) {
  struct Case {
    std::string source;
    const char* reason;
    const char* node;
  };
  // The DOCTYPE root 'a' matches the subset's element 'a', so only the body decides each case.
  const std::string dt = std::string("<!DOCTYPE a [") + kSubset + "]>";
  // Messages are compared whole, with their double spaces and \r\r separators. The node is where
  // the error is located: "!DOCTYPE" for a bad root name, and for 'f' the unexpected child 'a'
  // rather than 'f' itself.
  const Case cases[] = {
      {dt + "<a><b/><c><b k='u'/><b/></c><?pi x?></a>", "", ""},
      {std::string("<!DOCTYPE A [") + kSubset + "]><a/>",
       "Invalid DOCTYPE tag. The root 'A' specified in the DOCTYPE, was not defined in the DTD. It appears "
       "that you "
       "have the case of the element mixed up. DTD is case sensitive. Did you mean a instead?",
       "!DOCTYPE"},
      {std::string("<!DOCTYPE z [") + kSubset + "]><z/>",
       "Invalid DOCTYPE tag. The root 'z' specified in the DOCTYPE, was not defined in the DTD.", "!DOCTYPE"},
      {dt + "<A/>",
       "Wrong root. Root should be: 'a' . It appears that you have the case of the element mixed up, DTD is "
       "case "
       "sensitive.",
       "A"},
      {dt + "<b/>", "Wrong root. Root should be: 'a' .", "b"},
      {dt + "<a><e/></a>", "The element Element 'e' (<e/>)  was not listed in the DTD.", "e"},
      {dt + "<a><d x='1'/></a>", "The element Element 'd' (<d x=\"1\"/>)  was not listed in the DTD.", "d"},
      {dt + "<a><b>x</b></a>",
       "Element 'b' (<b>x</b>)   was not empty.\r\rDTD constraint: <!ELEMENT b EMPTY>", "b"},
      {dt + "<a><b k='w'/></a>",
       "The attribute value:  ' k=\"w\" '  of Element 'b' (<b k=\"w\"/>)   wasn't one of the enum "
       "values:\r\r'u, v' ."
       "\r\rDTD constraint: <!ATTLIST b k (u | v) #IMPLIED>",
       "b"},
      {dt + "<a><b z='1'/></a>",
       "Contained the attribute 'z', which shouldn't have been inside the element:\r\rElement 'b' (<b "
       "z=\"1\"/>)  "
       "\r\rDTD constraint: Various ATTLISTs specify that only these attributes are allowed: k",
       "b"},
      {dt + "<a><c><b/></c></a>",
       "Element 'c' (<c> <b/> </c>)   didn't contain the right elements / text.\r\rDTD constraint: <!ELEMENT "
       "c (b, b)>",
       "c"},
      // The declaration as it reads back: its outer brackets hold the marked group.
      {dt + "<a><f><a/></f></a>",
       "Element 'f' (<f> <a/> </f>)  contained the element 'a' (<a/>)  , which shouldn't have been in 'f' at "
       "any position.\r\rDTD constraint: <!ELEMENT f ((b | c)*)>",
       "a"},
  };
  // The source is streamed with each failure so the failing case can be told apart.
  for (const Case& c : cases) {
    const Outcome v = Validate(c.source);
    EXPECT_EQ(v.reason, c.reason) << c.source;
    EXPECT_EQ(v.node, c.node) << c.source;
  }
}

// A manager validates document after document (the DTD cache): its declarations, once
// they passed, are checked again when one is added, or grows in place.
TEST(DTDValidateTest, DeclarationsChangedAfterAPassAreCheckedAgain) {
  // One manager validates the same document over and over, so later results depend on the state
  // left by earlier passes.
  ParsedDocument parsed(std::string("<!DOCTYPE a [") + kSubset + "]><a><b/></a>");
  ASSERT_FALSE(parsed.err);
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions)), "");
  // A second validation with unchanged declarations passes too.
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions)), "");

  // A rule added: its ID attribute takes a default, which no ID may.
  const Ref<DTDAttribute> added = MakeRule<DTDAttribute>("a i ID #IMPLIED");
  manager->AddRule(added);
  // An #IMPLIED ID is allowed, so adding this rule alone still passes.
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions)), "");
  const Ref<DTDAttribute> second = MakeRule<DTDAttribute>("a j ID #FIXED \"x\"");
  // The #FIXED default is caught, which shows the declarations are checked again after AddRule
  // instead of reusing the earlier pass.
  manager->AddRule(second);
  EXPECT_NE(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions))
                .find("The ID attribute 'j' of element 'a' must be #IMPLIED or #REQUIRED"),
            std::string::npos);

  // Without it the declarations pass again; then a second ID grows the first rule in place.
  manager->Rules.Remove(manager->Rules.Ubound());
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions)), "");
  const Ref<DTDAttribute> other = MakeRule<DTDAttribute>("a k ID #IMPLIED");
  // The attribute item is appended straight to an existing rule, with no AddRule call; the failure
  // below shows the check still sees the change.
  added->AttribItems.Append(other->AttribItems[0]);
  EXPECT_NE(ReasonOf(manager->ValidateXML(parsed.doc, parsed.positions))
                .find("Element 'a' has two ID attributes, 'i' and 'k'"),
            std::string::npos);
}

// The check of a long DTD's declarations stops when asked, and a check that stopped is no
// pass: the next one checks them all.
TEST(DTDValidateTest, TheDeclarationsCheckStopsWhenAskedAndCountsAsNoPass) {
  std::string dtd;
  // A thousand EMPTY declarations come before the one bad ID, so only a check that runs to the end
  // reaches it.
  for (int i = 0; i < 1000; ++i) dtd += "<!ELEMENT e" + std::to_string(i) + " EMPTY>";
  dtd += "<!ATTLIST e0 i ID \"x\">";
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel(dtd), false)), "");
  {
    HeldKeys keys;
    // While the keys are held, the check reports a user cancel.
    keys.held = true;
    EXPECT_EQ(ReasonOf(manager->CheckDeclarations()), "User cancelled the validation.");
  }
  // The keys are released once the scope ends; this check reaches e0's ID and fails, so the
  // cancelled check was not kept as a pass.
  EXPECT_NE(ReasonOf(manager->CheckDeclarations()).find("The ID attribute 'i' of element 'e0'"), std::string::npos);
}

TEST(DTDValidateTest, RootChecksWithoutARootOrARootName) {
  // A document built by hand: a DOCTYPE child with its unparsed subset, but no root element.
  MarkupNodeRef doc = XmlText::NewMarkupNode(Tessel::New());
  doc->NewElementChild(Tessel("!DOCTYPE"))->UnParsedDataSet(Tessel("a [<!ELEMENT a EMPTY>]"));
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  // Before PrepareForValidation the manager has no root name, so the walk stops with an internal
  // error.
  EXPECT_EQ(ReasonOf(manager->ValidateXML(doc)),
            "Internal Error: No ruleRootName was set up. Perhaps ExtractXMLDTD was not called first.");
  ASSERT_EQ(PrepareForValidation(manager, doc), "");
  // After preparing, the missing root element is what gets reported.
  EXPECT_EQ(ReasonOf(manager->ValidateXML(doc)), "Should have a root 'a' , but has no root at all.");
  doc->Dispose();
}

// The error's node index and its byte position in the source; the state is cleared.
TEST(DTDValidateTest, ErrorIsLocatedInTheSource) {
  // 'c' is not allowed in 'a' (b*), and it stands on the third line, so its byte offset is not the
  // same as its node index.
  const std::string source = "<!DOCTYPE a [<!ELEMENT a (b*)><!ELEMENT b EMPTY>]>\n<a><b/>\n<c/></a>";
  ParsedDocument parsed(source);
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  VerdictRef e = manager->ValidateXML(parsed.doc, parsed.positions);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ProgenyPos, 3);
  EXPECT_EQ(e->CharPos, static_cast<Integer>(source.find("<c/>")));
  // A finished validation clears the progeny list and turns reason mode off, but leaves this
  // manager active.
  EXPECT_FALSE(manager->DocProgenyList);
  EXPECT_FALSE(Dtd::DTDVldAnswerReasonMode);
  EXPECT_EQ(Dtd::ActiveDTDManager.Get(), manager.Get());
  // Without a position table no byte position is computed.
  e = manager->ValidateXML(parsed.doc);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->CharPos, -1);
}

// 'b' holds text, breaking EMPTY. 'e' is not declared, and the processing instruction sits between
// 'b' and 'e'.
TEST(DTDValidateTest, SingleElement) {
  ParsedDocument parsed("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><b>x</b><?pi y?><e/></a>");
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  const MarkupNodeRef a = parsed.doc->DocRoot();
  const MarkupNodeRef b = a->XMLChild(0);
  EXPECT_EQ(ReasonOf(manager->ValidateSingleXML(b)),
            "Element 'b' (<b>x</b>)   was not empty.\r\rDTD constraint: <!ELEMENT b EMPTY>");
  // Validating a single element leaves its parent link intact.
  EXPECT_EQ(b->Parent.Get(), a.Get());
  // Child[1] is the processing instruction, and it gets no verdict.
  EXPECT_FALSE(manager->ValidateSingleXML(Cast<MarkupNode>(a->Child[1])));
  // An undeclared single element gets a message of its own, unlike the walk's "was not listed".
  EXPECT_EQ(ReasonOf(manager->ValidateSingleXML(a->XMLChild(2))), "Element 'e' doesn't exist in the DTD.");
}

TEST(DTDValidateTest, ProgressGoesToTheVisibleToolBarOnly) {
  ParsedDocument parsed("<!DOCTYPE a [<!ELEMENT a (b*)><!ELEMENT b EMPTY>]><a><b/><b/></a>");
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  // Progress events are recorded while this host is alive and visible. The document is valid, so
  // each ValidateXML returns no verdict.
  RecordingProgressHost toolBar;
  EXPECT_FALSE(manager->ValidateXML(parsed.doc));
  ASSERT_GE(toolBar.sink->events.size(), 2u);
  EXPECT_EQ(toolBar.sink->events.front(), "start");
  EXPECT_EQ(toolBar.sink->events.back(), "end");
  // A hidden tool bar receives no events at all.
  toolBar.visible = false;
  toolBar.sink->events.clear();
  EXPECT_FALSE(manager->ValidateXML(parsed.doc));
  EXPECT_TRUE(toolBar.sink->events.empty());
}

// A run-time failure inside a validation is an error, never a valid verdict.
TEST(DTDValidateTest, RunTimeFailureAnswersAnError) {
  class FailingHost : public HostedDTDManager {
   protected:
    // The document references entity 'e', and the validation reaches this override, so its
    // exception is what reaches the validation.
    Boolean EntityNeedsUpdate(const Ref<DTDEntity>&, Boolean&) override { throw IllegalCastException(); }
  };
  ParsedDocument parsed("<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e 'x'>]><a>&e;</a>");
  Ref<FailingHost> manager = NewDTDManager<FailingHost>();
  ASSERT_EQ(PrepareForValidation(manager, parsed.doc), "");
  RecordingHost host;
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc)), "Internal error during validation: IllegalCast");
  // The failure is also reported to the host as exactly one message.
  EXPECT_EQ(host.messages.size(), 1u);
  // A nil element fails in the wrapper itself.
  EXPECT_EQ(ReasonOf(manager->ValidateSingleXML(nullptr)), "Internal error during validation: NilObject");
  // The progeny list is cleared even after a failed validation.
  EXPECT_FALSE(manager->DocProgenyList);
}

}  // namespace
