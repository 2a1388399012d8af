// Reading a document's DOCTYPE: root name, identifiers, internal subset, and the errors.
#include <gtest/gtest.h>

#include "dtd/DTDHostDouble.h"
#include "xml/XmlText.h"

namespace {

// One extraction's results: the error reason ("" for none), the root name and identifiers, whether
// an internal subset was parsed, and the rule count.
struct Extracted {
  std::string error, root, publicId, systemId;
  bool inBuilt = false;
  Integer rules = 0;
};

// A document node holding a "!DOCTYPE" declaration with text (none when text is null).
Extracted Extract(const char* text) {
  MarkupNodeRef doc = XmlText::NewMarkupNode(Tessel::New());
  // With null text no declaration child is added, leaving only the html element, which is the case
  // for the "No DOCTYPE" error.
  if (text) doc->NewElementChild(Tessel("!DOCTYPE"))->UnParsedDataSet(Tessel(text));
  doc->NewElementChild(Tessel("html"));
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  Tessel publicId, systemId;
  Extracted out;
  // The identifiers come back through out-parameters; root name, subset flag and rules are read
  // from the manager's fields after the call.
  out.error = ReasonOf(manager->ExtractXMLDTD(doc, publicId, systemId));
  out.root = manager->RuleRootName.ToString();
  out.publicId = publicId.ToString();
  out.systemId = systemId.ToString();
  out.inBuilt = manager->InBuiltDTD;
  out.rules = manager->Rules.Count();
  // Everything needed has already been copied into std::string, so the tree can be torn down.
  doc->Dispose();
  return out;
}

TEST(DTDDoctypeTest, RootIdentifiersAndSubset) {
  struct Case {
    const char* text;
    const char* error;
    const char* root;
    const char* publicId;
    const char* systemId;
    bool inBuilt;
    Integer rules;  // an element declaration gives two rules (with its allowed attributes)
  };
  // Rule counts follow from the declarations: one EMPTY element gives 2, and adding an entity
  // gives 3; an unclosed or empty subset leaves 0.
  const Case cases[] = {
      {"html", "", "html", "", "", false, 0},
      {"html SYSTEM 'x.dtd'", "", "html", "", "x.dtd", false, 0},
      {"html PUBLIC \"-//P//EN\" \"p.dtd\"", "", "html", "-//P//EN", "p.dtd", false, 0},
      // Keywords are case-sensitive: no identifiers, no error.
      {"html system \"x.dtd\"", "", "html", "", "", false, 0},
      {"html [<!ELEMENT html EMPTY>]", "", "html", "", "", true, 2},
      {"html PUBLIC \"-//P//EN\" [<!ELEMENT html EMPTY>]", "", "html", "-//P//EN", "", true, 2},
      {"html SYSTEM \"s.dtd\" [ <!ELEMENT html EMPTY> ]", "", "html", "", "s.dtd", true, 2},
      // A "]" inside the subset does not end it.
      {"html [<!ENTITY x \"a]b\"><!ELEMENT html EMPTY>]", "", "html", "", "", true, 3},
      {"html [<!ELEMENT html EMPTY>", " ' [ ' type brace didn't close.", "html", "", "", true, 0},
      {"html [<!ELEMENT>]", "Empty DTD tag", "html", "", "", true, 0},
      {"  ", "DTD is empty.", "", "", "", false, 0},
      {nullptr, "No DOCTYPE element exists at the start of the XML.", "", "", "", false, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh document and manager, so no rules carry over between cases.
    const Extracted e = Extract(c.text);
    // Labels each failure with its case, using "<no DOCTYPE>" for the null text.
    const char* label = c.text ? c.text : "<no DOCTYPE>";
    EXPECT_EQ(e.error, c.error) << label;
    EXPECT_EQ(e.root, c.root) << label;
    EXPECT_EQ(e.publicId, c.publicId) << label;
    EXPECT_EQ(e.systemId, c.systemId) << label;
    EXPECT_EQ(e.inBuilt, c.inBuilt) << label;
    EXPECT_EQ(e.rules, c.rules) << label;
  }
}

TEST(DTDDoctypeTest, TheLaterOfTwoDeclarationsIsRead) {
  // Two declarations with no error: the assertions show that the second one's root name and system
  // identifier are kept.
  MarkupNodeRef doc = XmlText::NewMarkupNode(Tessel::New());
  doc->NewElementChild(Tessel("!DOCTYPE"))->UnParsedDataSet(Tessel("first"));
  doc->NewElementChild(Tessel("!DOCTYPE"))->UnParsedDataSet(Tessel("second SYSTEM 'b.dtd'"));
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  Tessel publicId, systemId;
  EXPECT_FALSE(manager->ExtractXMLDTD(doc, publicId, systemId));
  EXPECT_EQ(manager->RuleRootName.ToString(), "second");
  EXPECT_EQ(systemId.ToString(), "b.dtd");
  doc->Dispose();
}

}  // namespace
