// The verdict on the validity constraints of XML 1.0 (one row per constraint, a minimal
// document each), and legal DTDs that must be accepted.
#include "ValidationTestSupport.h"

using namespace validation_test;

namespace {

// Fixture with nothing of its own: each test gets ValidationTest's fresh temporary root, its DTD
// folder under "DTDs", an empty match table and an empty DTD cache, so rows added or DTDs parsed
// in one test never reach the next.
class ValidityConstraintsTest : public ValidationTest {};

// A document whose internal subset is subset and whose content is body.
String Doc(const String& subset, const String& body, const String& root = "doc") {
  // Joins the parts with nothing between them; for example, Doc("<!ELEMENT doc EMPTY>", "<doc/>")
  // gives <?xml version="1.0"?><!DOCTYPE doc [<!ELEMENT doc EMPTY>]><doc/>. The root argument only
  // names the DOCTYPE, so a body with another root element is the caller's to write.
  return "<?xml version=\"1.0\"?><!DOCTYPE " + root + " [" + subset + "]>" + body;
}

// One case of the table: constraint labels the failure through SCOPED_TRACE, and text is the whole
// document handed to VerdictText.
struct Row {
  const char* constraint;
  String text;
  const char* message;  // a part of the reason after the XML-Validity prefix; nil: valid
};

// Every row is judged with VerdictText's defaults (the DTD used, no document file, no question
// asked of the host), so a row may rely only on its internal subset or on files found through the
// match table.
TEST_F(ValidityConstraintsTest, EachConstraintHasItsVerdict) {
  // The base of most rows: doc may hold nothing, so each row's attribute list is appended to it
  // and its body is <doc/>.
  const String empty = "<!ELEMENT doc EMPTY>";
  // A parameter-entity reference inside a default is text, written there or brought by an
  // entity's text, in the external DTD as in the internal subset.
  const String x = empty + "<!ENTITY % x \"p\">";
  // The default is written as "%x;" directly in an external DTD, where parameter-entity references
  // are allowed in markup but not inside a literal.
  Write("DTDs/enumerated.dtd", x + "<!ATTLIST doc a (p|q) \"%x;\">");
  // The character reference &#37; is replaced when %d is declared, so its text is the quoted
  // literal "%x;", and the ATTLIST reads that literal as its default.
  Write("DTDs/brought.dtd", x + "<!ENTITY % d '\"&#37;x;\"'><!ATTLIST doc a (p|q) %d;>");
  // Maps each test's public identifier to the file name written above, so external() below can
  // reach both DTDs through the match table.
  for (const char* name : {"enumerated", "brought"})
    AddRow("-//T//DTD " + String(name) + "//EN", String(name) + ".dtd");
  // The document gives no value for a, so the only thing judged against (p|q) is the default taken
  // from the external DTD.
  const auto external = [](const String& name) {
    return "<?xml version=\"1.0\"?><!DOCTYPE doc PUBLIC \"-//T//DTD " + name + "//EN\" \"" + name +
           ".dtd\"><doc/>";
  };
  // With CDATA any text is legal, so the two rows that use this subset check only what the #FIXED
  // value is: the given "%x;" matches it and is valid, while the given "p" (x's text) is reported
  // with a #FIXED message.
  const String fixed = x + "<!ATTLIST doc a CDATA #FIXED \"%x;\">";
  // Shared by the two external rows; the tokens are listed in the order the enumeration declares
  // them.
  const char* const notAToken =
      "The default '%x;' of attribute 'a' of element 'doc' isn't legal for its type: it must be one of p, q.";
  // Rows are checked in order, and any row with a message is expected invalid wherever it stands;
  // "a default the element doesn't take" gives f="" explicitly, so its default "nowhere" is never
  // judged and only the empty value is reported. The normalisation rows rest on character
  // references being replaced before the check: &#121; is y and is accepted by (x|y), while &#122;
  // is z and is refused.
  const Row rows[] = {
      // Attribute Default Value Syntactically Correct, Attribute Default Legal
      {"enumerated default", Doc(empty + "<!ATTLIST doc a (one|two) \"four\">", "<doc/>"),
       "The default 'four' of attribute 'a' of element 'doc' isn't legal for its type: it must be one of "
       "one, two."},
      {"name token default", Doc(empty + "<!ATTLIST doc a NMTOKEN \"a b\">", "<doc/>"),
       "The default 'a b' of attribute 'a' of element 'doc' isn't legal for its type."},
      {"IDREF default", Doc(empty + "<!ATTLIST doc a IDREF \"1x\">", "<doc/>"), "The default '1x'"},
      {"fixed enumerated default", Doc(empty + "<!ATTLIST doc a (x|y) #FIXED \"z\">", "<doc/>"),
       "The default 'z'"},
      {"a reference in a default", external("enumerated"), notAToken},
      {"a reference in a default an entity's text brings", external("brought"), notAToken},
      {"a reference in a fixed default, given as written", Doc(fixed, "<doc a=\"%x;\"/>"), nullptr},
      {"a reference in a fixed default, given as its entity's text", Doc(fixed, "<doc a=\"p\"/>"), "#FIXED"},
      // ID Attribute Default, One ID per Element Type
      {"ID with a fixed default", Doc(empty + "<!ATTLIST doc id ID #FIXED \"x\">", "<doc/>"),
       "The ID attribute 'id' of element 'doc' must be #IMPLIED or #REQUIRED"},
      {"two ID attributes", Doc(empty + "<!ATTLIST doc a ID #IMPLIED><!ATTLIST doc b ID #IMPLIED>", "<doc/>"),
       "Element 'doc' has two ID attributes, 'a' and 'b'"},
      // ID: values are names, unique
      {"ID that isn't a name",
       Doc("<!ELEMENT doc (a*)><!ELEMENT a EMPTY><!ATTLIST a id ID #IMPLIED>", "<doc><a id=\"1x\"/></doc>"),
       "The ID '1x' of attribute 'id' isn't a legal XML name."},
      {"ID used twice",
       Doc("<!ELEMENT doc (a*)><!ELEMENT a EMPTY><!ATTLIST a id ID #IMPLIED>",
           "<doc><a id=\"x\"/><a id=\"x\"/></doc>"),
       "There existed 2 elements"},
      // No Duplicate Types, No Duplicate Tokens
      {"mixed content naming a type twice", Doc("<!ELEMENT doc (#PCDATA|a|a)*><!ELEMENT a EMPTY>", "<doc/>"),
       "The mixed content of element 'doc' names 'a' more than once"},
      {"enumeration listing a token twice", Doc(empty + "<!ATTLIST doc a (x|y|x) #IMPLIED>", "<doc/>"),
       "The values of attribute 'a' of element 'doc' list 'x' more than once"},
      {"notation list naming one twice",
       Doc("<!ELEMENT doc ANY><!NOTATION n SYSTEM \"n\"><!ATTLIST doc a NOTATION (n|n) #IMPLIED>", "<doc/>"),
       "list 'n' more than once"},
      // Entity Name
      {"ENTITY naming no entity", Doc(empty + "<!ATTLIST doc a ENTITY #IMPLIED>", "<doc a=\"nope\"/>"),
       "Attribute 'a' names 'nope', which isn't an unparsed entity declared in the DTD."},
      {"ENTITY naming a parsed entity",
       Doc(empty + "<!ENTITY p \"x\"><!ATTLIST doc a ENTITY #IMPLIED>", "<doc a=\"p\"/>"),
       "names 'p', which isn't an unparsed entity"},
      {"ENTITIES holding one unknown name",
       Doc(empty + "<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n><!ATTLIST doc a ENTITIES "
                   "#IMPLIED>",
           "<doc a=\"u v\"/>"),
       "names 'v'"},
      // Entity Name and IDREF for a default the element takes
      {"ENTITY default naming no entity", Doc(empty + "<!ATTLIST doc f ENTITY \"nowhere\">", "<doc/>"),
       "Attribute 'f' names 'nowhere', which isn't an unparsed entity declared in the DTD."},
      {"ENTITIES fixed default naming one unknown name",
       Doc(empty + "<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n><!ATTLIST doc a ENTITIES "
                   "#FIXED \"u v\">",
           "<doc/>"),
       "names 'v'"},
      {"IDREFS default naming one missing ID",
       Doc("<!ELEMENT doc (a*)><!ELEMENT a EMPTY><!ATTLIST a id ID #IMPLIED r IDREFS \"  x   y  \">",
           "<doc><a id=\"x\"/></doc>"),
       "There weren't ID attributes with the values 'x y'."},
      {"IDREF default naming no ID",
       Doc("<!ELEMENT doc (a*)><!ELEMENT a EMPTY><!ATTLIST a id ID #IMPLIED r IDREF \"y\">",
           "<doc><a id=\"x\" r=\"x\"/><a id=\"z\"/></doc>"),
       "There weren't ID attributes with the values 'y'."},
      // Notation Attributes, Notation Declared, No Notation on Empty Element, One Notation Per Element Type
      {"NOTATION value not listed",
       Doc("<!ELEMENT doc ANY><!NOTATION x SYSTEM \"x\"><!ATTLIST doc n NOTATION (x) #IMPLIED>",
           "<doc n=\"y\"/>"),
       "wasn't one of the enum values"},
      {"NOTATION listing an undeclared notation",
       Doc("<!ELEMENT doc ANY><!ATTLIST doc n NOTATION (x) #IMPLIED>", "<doc/>"),
       "requiring a 'NOTATION' tag of name 'x', but the DTD declares no such notation."},
      {"NDATA naming an undeclared notation",
       Doc(empty + "<!ENTITY u SYSTEM \"u.bin\" NDATA nonot>", "<doc/>"),
       "The 'ENTITY' tag 'u' names the NOTATION 'nonot' (NDATA), but the DTD declares no such notation."},
      {"NOTATION attribute on an EMPTY element",
       Doc(empty + "<!NOTATION x SYSTEM \"x\"><!ATTLIST doc n NOTATION (x) #IMPLIED>", "<doc/>"),
       "Element 'doc' is declared EMPTY, so it can't have the NOTATION attribute 'n'."},
      {"two NOTATION attributes",
       Doc("<!ELEMENT doc ANY><!NOTATION n SYSTEM \"n\"><!ATTLIST doc f NOTATION (n) #IMPLIED g NOTATION (n) "
           "#IMPLIED>",
           "<doc/>"),
       "Element 'doc' has two NOTATION attributes, 'f' and 'g'; an element type may have only one."},
      // Element Valid
      {"EMPTY element holding white space", Doc(empty, "<doc> </doc>"), "was not empty."},
      {"EMPTY element holding a comment", Doc(empty, "<doc><!-- c --></doc>"), "was not empty."},
      {"CDATA section in element-only content",
       Doc("<!ELEMENT doc (a)><!ELEMENT a EMPTY>", "<doc><![CDATA[ ]]><a/></doc>"),
       "contained a CDATA section"},
      // Attribute-value normalisation before the checks
      {"enumerated value after normalisation",
       Doc(empty + "<!ATTLIST doc a (x|y) #IMPLIED>", "<doc a=\"&#122;\"/>"),
       "wasn't one of the enum values"},
      {"fixed value compared as normalised",
       Doc(empty + "<!ATTLIST doc a CDATA #FIXED \"y\">", "<doc a=\" y\"/>"), "is only allowed to be 'y'"},
      // The first declaration of an attribute binds
      {"first declaration binds",
       Doc(empty + "<!ATTLIST doc a (x|y) #IMPLIED><!ATTLIST doc a CDATA #IMPLIED>", "<doc a=\"z\"/>"),
       "wasn't one of the enum values"},

      // Valid documents, and legal DTDs the engine must accept.
      {"spaces around an enumerated value",
       Doc(empty + "<!ATTLIST doc a (x|y) #IMPLIED>", "<doc a=\" y \"/>"), nullptr},
      {"character reference for an enumerated value",
       Doc(empty + "<!ATTLIST doc a (x|y) #IMPLIED>", "<doc a=\"&#121;\"/>"), nullptr},
      {"NMTOKENS written with character references",
       Doc(empty + "<!ATTLIST doc a NMTOKENS #IMPLIED>", "<doc a=\"&#32;x&#32;y\"/>"), nullptr},
      {"a later declaration doesn't narrow the first",
       Doc(empty + "<!ATTLIST doc a CDATA #IMPLIED><!ATTLIST doc a (x|y) #IMPLIED>", "<doc a=\"z\"/>"),
       nullptr},
      {"markup in an entity literal",
       Doc("<!ELEMENT doc ANY><!ENTITY e \"<e/>\"><!ELEMENT e EMPTY>", "<doc>&e;</doc>"), nullptr},
      {"> in an entity literal", Doc("<!ELEMENT doc ANY><!ENTITY e \"a > b\">", "<doc>&e;</doc>"), nullptr},
      {"markup in a parameter entity literal",
       Doc("<!ENTITY % decl \"<!ELEMENT doc (#PCDATA)>\"> %decl;", "<doc>x</doc>"), nullptr},
      {"notation used before its declaration",
       Doc("<!ELEMENT doc ANY><!ATTLIST doc n NOTATION (x) #IMPLIED><!NOTATION x SYSTEM \"x\">",
           "<doc n=\"x\"/>"),
       nullptr},
      {"NDATA before the notation, named by an ENTITY attribute",
       Doc(empty + "<!ENTITY u SYSTEM \"nothere.bin\" NDATA x><!NOTATION x SYSTEM \"x\"><!ATTLIST doc a "
                   "ENTITY #IMPLIED>",
           "<doc a=\"u\"/>"),
       nullptr},
      {"unreferenced external entity that can't be found",
       Doc(empty + "<!ENTITY x SYSTEM \"nothere.xml\">", "<doc/>"), nullptr},
      {"white space in element-only content",
       Doc("<!ELEMENT doc (a)><!ELEMENT a EMPTY>", "<doc>\n <a/>\n</doc>"), nullptr},
      {"CDATA section in mixed content", Doc("<!ELEMENT doc (#PCDATA)>", "<doc><![CDATA[<x>]]></doc>"),
       nullptr},
      {"defaults naming what is declared",
       Doc("<!ELEMENT doc (a*)><!ELEMENT a EMPTY><!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA "
           "n><!ATTLIST a id ID #IMPLIED r IDREFS \"  x   y  \" f ENTITY \"u\" g ENTITIES #FIXED \" u  u \">",
           "<doc><a id=\"x\"/><a id=\"y\"/></doc>"),
       nullptr},
      {"a default the element doesn't take",
       Doc(empty + "<!ATTLIST doc f ENTITY \"nowhere\">", "<doc f=\"\"/>"),
       "must name an unparsed entity, not ''."},
      {"a NOTATION attribute once, declared twice",
       Doc("<!ELEMENT doc ANY><!NOTATION n SYSTEM \"n\"><!ATTLIST doc f NOTATION (n) #IMPLIED><!ATTLIST doc "
           "f "
           "NOTATION (n) #IMPLIED>",
           "<doc f=\"n\"/>"),
       nullptr},
  };
  // Each row is judged on its own: VerdictText replaces last_ and doc_ on every call, and nothing
  // of a previous row is reused.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.constraint);
    // A text that isn't well-formed adds a test failure inside VerdictOf and yields its parse
    // error's reason, so a mistyped row fails loudly rather than reading as valid or invalid.
    const String verdict = VerdictText(row.text);
    // A nil message means the document must be valid: the verdict has to be exactly the empty
    // string, not merely lack an invalid prefix.
    if (!row.message) {
      EXPECT_EQ(verdict, "");
      continue;
    }
    // rfind with start 0 only matches at position 0, so this passes exactly when the verdict
    // starts with the kInvalid prefix; a badly formed or DTD-problem verdict fails here.
    EXPECT_EQ(verdict.rfind(DocumentValidation::kInvalid, 0), 0u) << verdict;
    // The message is only a part of the reason, so a row can name just the stable words, such as
    // "The default '1x'".
    EXPECT_NE(verdict.find(row.message), String::npos) << verdict;
  }
}

// The same external DTD judged with and without standalone="yes": declarations that serve a plain
// document become faults once the document says it needs none of them.
TEST_F(ValidityConstraintsTest, EntitiesAndDefaultsOfTheExternalSubset) {
  // Three declarations, each needed by one case below: the content model, a default for attribute
  // a, and the general entity ext.
  Write("DTDs/ext.dtd", "<!ELEMENT doc (#PCDATA)>\n<!ATTLIST doc a CDATA \"d\">\n<!ENTITY ext \"x\">\n");
  AddRow("-//T//DTD ext//EN", "ext.dtd");
  // No internal subset follows the public identifier, so every declaration these documents use
  // comes from ext.dtd.
  const String doctype = "<!DOCTYPE doc PUBLIC \"-//T//DTD ext//EN\" \"ext.dtd\">";
  const String plain = "<?xml version=\"1.0\"?>" + doctype;
  const String standalone = "<?xml version=\"1.0\" standalone=\"yes\"?>" + doctype;
  // VC: Entity Declared.
  EXPECT_EQ(VerdictText(plain + "<doc>&ext;</doc>"), "");
  // other is declared nowhere; in a document not declared standalone this is a validity verdict
  // naming the entity.
  String v = VerdictText(plain + "<doc>&other;</doc>");
  EXPECT_NE(v.find("Entity 'other' is referenced, but the DTD doesn't declare it."), String::npos) << v;
  // VC: Standalone Document Declaration.
  EXPECT_EQ(VerdictText(standalone + "<doc a=\"v\">x</doc>"), "");
  // Without a given value, a takes "d" from the external DTD, which a standalone document may not
  // rely on; with a="v" given above, the same document is valid.
  v = VerdictText(standalone + "<doc>x</doc>");
  EXPECT_EQ(v.rfind(DocumentValidation::kInvalid, 0), 0u) << v;
  EXPECT_NE(v.find("takes attribute 'a' from a default in the external DTD"), String::npos) << v;
  // ext, accepted above in the plain document, now yields a badly formed verdict rather than an
  // invalid one, since for a standalone document the entity counts as undeclared.
  v = VerdictText(standalone + "<doc a=\"v\">&ext;</doc>");
  EXPECT_EQ(v.rfind(DocumentValidation::kBadlyFormed, 0), 0u)
      << v;  // WFC: Entity Declared, for a standalone document
}

// A standalone document relies on no external markup declaration: of the external subset,
// or read from the text of a parameter entity of the internal subset. The same declarations
// in the subset's own text, or without standalone="yes", leave it valid.
TEST_F(ValidityConstraintsTest, AStandaloneDocumentReliesOnNoExternalMarkupDeclaration) {
  // Each attribute of a serves one case: t (NMTOKENS), i (ID) and v (enumeration) are normalised
  // by their type, c (CDATA) is not, and f has a default. d and g hold only elements, while m is
  // mixed, which gives places where white space is and isn't allowed.
  const String declarations =
      "<!ELEMENT d (a|m)*><!ELEMENT a EMPTY><!ELEMENT m (#PCDATA|a|g)*><!ELEMENT g (a)*><!ATTLIST a t NMTOKENS #IMPLIED i ID #IMPLIED "
      "c CDATA #IMPLIED f CDATA \"x\" v (k|l) #IMPLIED>";
  Write("DTDs/sa.dtd", declarations);
  AddRow("-//T//DTD sa//EN", "sa.dtd");
  // The whole DTD sits in the external subset here, with no internal subset at all.
  const String external = "<!DOCTYPE d PUBLIC \"-//T//DTD sa//EN\" \"sa.dtd\">";
  // Wraps the declarations (and any more) in parameter entity p of the internal subset and
  // references it at once, so they are read from a parameter entity's text; the single-quoted
  // literal leaves the declarations' double quotes intact.
  const auto inEntity = [&](const String& more) {
    return "<!DOCTYPE d [<!ENTITY % p '" + declarations + more + "'> %p;]>";
  };
  // The same declarations written directly in the internal subset, plus entity e, for the case
  // that must stay valid even with standalone="yes".
  const String own = "<!DOCTYPE d [" + declarations + "<!ENTITY e \"x\">]>";
  // The external DTD, and entities of the subset's own text that bring white space or elements.
  Write("docs/lines.ent", "\n<a f=\"x\"/>\n");
  // outer's only text is a reference to inner, which brings an a without f: a default reached two
  // entity files deep.
  Write("docs/outer.ent", "&inner;");
  Write("docs/inner.ent", "<?xml encoding=\"UTF-8\"?><m><a/></m>");
  // Internal-subset entities over the external DTD: sp is a single space, a an element with f
  // given, both puts sp between two a's, m and g bring white space inside mixed and element-only
  // content, bare brings an a without f, tokens an un-normalised t, and fine a normalised t beside
  // a spaced c.
  const String withEntities =
      "<!DOCTYPE d PUBLIC \"-//T//DTD sa//EN\" \"sa.dtd\" [<!ENTITY sp \"&#32;\"><!ENTITY a \"<a f='x'/>\">"
      "<!ENTITY both \"&a;&sp;&a;\"><!ENTITY m \"<m> <a f='x'/> </m>\"><!ENTITY g \"<g><a f='x'/>&sp;</g>\">"
      "<!ENTITY lines SYSTEM \"lines.ent\"><!ENTITY bare \"<m><a/></m>\">"
      "<!ENTITY tokens \"<a f='x' t=' a  b '/>\"><!ENTITY fine \"<a f='x' t='a b' c=' a  b '/>\">"
      "<!ENTITY outer SYSTEM \"outer.ent\"><!ENTITY inner SYSTEM \"inner.ent\">]>";
  // An external DTD and its parameter entity's file that declare an entity the subset declares
  // first (so its declaration binds).
  Write("DTDs/sa-e.dtd", declarations + "<!ENTITY % e SYSTEM \"sa-e.ent\"> %e; <!ENTITY e \"x\">");
  // Both sa-e.dtd and its parameter entity's file declare e again; with bound's internal subset
  // declaring e first, these later declarations never bind.
  Write("DTDs/sa-e.ent", "<!ENTITY e \"z\">");
  AddRow("-//T//DTD sa-e//EN", "sa-e.dtd");
  Write("docs/e.ent", "&e;");
  // The internal subset's e "y" comes before everything in the external DTD, so standalone
  // documents referring to e stay valid, directly or through fe.
  const String bound = "<!DOCTYPE d PUBLIC \"-//T//DTD sa-e//EN\" \"sa-e.dtd\" [<!ENTITY e \"y\">"
                       "<!ENTITY fe SYSTEM \"e.ent\">]>";
  // The prologs and bodies the rows combine: spaced puts spaces between d's elements, tokens gives
  // t a value that normalisation changes to "a b", and defaulted leaves f to its default.
  const String yes = "<?xml version=\"1.0\" standalone=\"yes\"?>";
  const String no = "<?xml version=\"1.0\" standalone=\"no\"?>";
  const String spaced = "<d> <a f=\"x\"/> </d>";
  const String tokens = "<d><a f=\"x\" t=\" a  b \"/></d>";
  const String defaulted = "<d><a/></d>";
  // verdict is the prefix the reason must start with, and words is a part of the reason; valid
  // rows leave words empty and it isn't looked at.
  const struct {
    const char* name;
    String text;
    const char* verdict;  // its start: nil for valid
    const char* words;
  } rows[] = {
      {"white space in element content", yes + external + spaced, DocumentValidation::kInvalid,
       "The document is declared standalone, but element 'd' holds white space between its elements, and the "
       "external DTD declares it to hold only elements."},
      {"a tokenized value that normalisation changes", yes + external + tokens, DocumentValidation::kInvalid,
       "The document is declared standalone, but the value of attribute 't' of element 'a' is changed by the "
       "normalisation of its type, which the external DTD declares."},
      {"an ID value that normalisation changes", yes + external + "<d><a f=\"x\" i=\" k\"/></d>",
       DocumentValidation::kInvalid, "the value of attribute 'i' of element 'a'"},
      {"an enumerated value that normalisation changes", yes + external + "<d><a f=\"x\" v=\" k \"/></d>",
       DocumentValidation::kInvalid, "the value of attribute 'v' of element 'a' is changed by the normalisation"},
      {"white space an entity brings", yes + withEntities + "<d>&sp;<a f=\"x\"/></d>", DocumentValidation::kInvalid,
       "element 'd' holds white space between its elements, and the external DTD declares it to hold only elements."},
      {"white space of an entity's file", yes + withEntities + "<d>&lines;</d>", DocumentValidation::kInvalid,
       "element 'd' holds white space between its elements"},
      {"white space in an element of element content an entity brings", yes + withEntities + "<d><m>&g;</m></d>",
       DocumentValidation::kInvalid,
       "element 'g' holds white space between its elements, and the external DTD declares it to hold only elements."},
      {"white space an entity brings through another", yes + withEntities + "<d>&both;</d>",
       DocumentValidation::kInvalid, "element 'd' holds white space between its elements"},
      {"a default of an element an entity brings", yes + withEntities + "<d>&bare;</d>",
       DocumentValidation::kInvalid,
       "The document is declared standalone, but element 'a' takes attribute 'f' from a default in the "
       "external DTD."},
      {"the same two entity files deep", yes + withEntities + "<d><a f=\"x\"/>&outer;</d>",
       DocumentValidation::kInvalid, "element 'a' takes attribute 'f' from a default in the external DTD."},
      {"a value normalisation changes in an element an entity brings", yes + withEntities + "<d>&tokens;</d>",
       DocumentValidation::kInvalid,
       "The document is declared standalone, but the value of attribute 't' of element 'a' is changed by the "
       "normalisation of its type, which the external DTD declares."},
      {"a default of a parameter entity's text", yes + inEntity("") + defaulted, DocumentValidation::kInvalid,
       "The document is declared standalone, but element 'a' takes attribute 'f' from a default in the text of a "
       "parameter entity."},
      {"white space under a parameter entity's declaration", yes + inEntity("") + spaced,
       DocumentValidation::kInvalid, "and the text of a parameter entity declares it to hold only elements."},
      {"a value normalised by a parameter entity's declaration", yes + inEntity("") + tokens,
       DocumentValidation::kInvalid, "which the text of a parameter entity declares."},
      {"an entity only a parameter entity declares", yes + inEntity("<!ENTITY e \"x\">") + "<d>&e;</d>",
       DocumentValidation::kBadlyFormed,
       "Entity 'e' is referenced, but the internal subset declares it only in the text of a parameter entity, "
       "which a standalone document can't rely on."},
      {"the same in an attribute", yes + inEntity("<!ENTITY e \"x\">") + "<d><a f=\"x\" c=\"&e;\"/></d>",
       DocumentValidation::kBadlyFormed, "Entity 'e' is referenced, but the internal subset declares it only"},
      // The valid neighbours.
      {"without white space", yes + external + "<d><a f=\"x\"/></d>", nullptr, ""},
      {"white space in mixed content", yes + external + "<d><m> <a f=\"x\"/> </m></d>", nullptr, ""},
      {"an entity that brings only elements", yes + withEntities + "<d>&a;&a;</d>", nullptr, ""},
      {"white space an entity brings into mixed content", yes + withEntities + "<d><m>&sp;<a f=\"x\"/></m></d>",
       nullptr, ""},
      {"white space inside an element an entity brings", yes + withEntities + "<d>&m;</d>", nullptr, ""},
      {"white space an entity brings, not standalone", no + withEntities + "<d>&both;&lines;</d>", nullptr, ""},
      {"elements an entity brings with their attributes normalised", yes + withEntities + "<d>&fine;&a;</d>",
       nullptr, ""},
      {"defaults and values of elements entities bring, not standalone",
       no + withEntities + "<d>&bare;&outer;&tokens;</d>", nullptr, ""},
      {"an entity the subset declares before the external DTD and its parameter entity's file",
       yes + bound + "<d><m>&e;</m></d>", nullptr, ""},
      {"the same through an entity's file", yes + bound + "<d><m>&fe;</m><a f=\"x\" c=\"&e;\"/></d>", nullptr,
       ""},
      {"normalised values", yes + external + "<d><a f=\"x\" t=\"a b\" c=\" a  b \"/></d>", nullptr, ""},
      {"standalone=\"no\"", no + external + spaced + "", nullptr, ""},
      {"standalone=\"no\" with a parameter entity's declarations",
       no + inEntity("<!ENTITY e \"x\">") + "<d> <a t=\" a  b \" c=\"&e;\"/> </d>", nullptr, ""},
      {"no declaration with a parameter entity's declarations",
       "<?xml version=\"1.0\"?>" + inEntity("<!ENTITY e \"x\">") + "<d><a c=\"&e;\"/></d>", nullptr, ""},
      {"the subset's own declarations", yes + own + "<d> <a t=\" a  b \" c=\"&e;\"/> </d>", nullptr, ""},
      // Declared again in the subset's own text the entity is declared for the document, but
      // the first declaration, which binds, is an external one.
      {"an entity declared in a parameter entity's text and again in the subset's own",
       yes + "<!DOCTYPE d [<!ENTITY % p '<!ENTITY e \"x\">'> %p; <!ENTITY e \"y\">" + declarations + "]>" +
           "<d><a f=\"x\" c=\"&e;\"/></d>",
       DocumentValidation::kInvalid,
       "The document is declared standalone, but it refers to entity 'e', which the text of a parameter entity "
       "declares."},
  };
  // Each row is traced by name, and its verdict is checked just as in EachConstraintHasItsVerdict.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each text is also written to docs/doc.xml and passed as the document's file, so the relative
    // system identifiers of the entity files written under docs/ are looked for beside it; each
    // row overwrites the same file.
    const String verdict = VerdictText(row.text, true, Write("docs/doc.xml", row.text));
    if (!row.verdict) {
      EXPECT_EQ(verdict, "");
      continue;
    }
    // The prefix tells an invalid verdict from a badly formed one, so a row expecting kBadlyFormed
    // fails if the engine only reports invalidity.
    EXPECT_EQ(verdict.rfind(row.verdict, 0), 0u) << verdict;
    EXPECT_NE(verdict.find(row.words), String::npos) << verdict;
  }
}

// The contrast to the valid row "unreferenced external entity that can't be found": once &x; is
// used, the missing file is reported.
TEST_F(ValidityConstraintsTest, AReferencedExternalEntityThatCantBeFoundIsStillAProblem) {
  const String verdict =
      VerdictText(Doc("<!ELEMENT doc ANY><!ENTITY x SYSTEM \"nothere.xml\">", "<doc>&x;</doc>"));
  // Compared whole: the verdict must be exactly the DTD-problem prefix followed by the
  // missing-file text, with nothing else appended.
  EXPECT_EQ(verdict, String(DocumentValidation::kDTDProblem) + DocumentValidation::kMissingEntityFile);
}

}  // namespace
