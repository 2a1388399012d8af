// The verdict on the grammar of element type and attribute-list declarations, on references
// in attribute defaults, on entity declarations the document leaves alone, on attribute
// values given through entities, and on the ID and EMPTY validity constraints: one row per
// rule, a minimal document each, and the legal documents beside them.
#include "ValidationTestSupport.h"
#include "text/Files.h"

using namespace validation_test;

namespace {

// Fixture whose only addition is Class(), which turns a verdict's reason into a short label so
// that one table row can state what it expects.
class DeclarationVerdictTest : public ValidationTest {
 protected:
  // The verdict class of a reason: "valid", "badly-formed", "invalid", "dtd-problem" or the
  // reason itself.
  String Class(const String& verdict) {
    // An empty reason means the walk found nothing, so it is labelled "valid".
    if (verdict.empty()) return "valid";
    // rfind with position 0 looks only at the start, so each of these tests is a starts-with check
    // on the verdict prefix; a reason that starts with none of them is returned whole, so a
    // failing expectation prints it.
    if (verdict.rfind(DocumentValidation::kBadlyFormed, 0) == 0) return "badly-formed";
    if (verdict.rfind(DocumentValidation::kInvalid, 0) == 0) return "invalid";
    if (verdict.rfind(DocumentValidation::kDTDProblem, 0) == 0) return "dtd-problem";
    return verdict;
  }
};

// The verdict names byte at as where the break is.
bool ReportsByte(const String& verdict, std::size_t at) {
  // The byte number must be followed by '.' or ',' so that a lookup for byte 12 does not accept "
  // At byte 123."; with at = 12 that verdict finds " At byte 12", the next character is '3', and
  // the answer is false.
  const String where = " At byte " + std::to_string(at);
  // Only the first occurrence of the phrase is looked at.
  const std::size_t k = verdict.find(where);
  // The size test keeps the index of the following character in range; a reason that ends right
  // after the number is rejected.
  return k != String::npos && k + where.size() < verdict.size() &&
         (verdict[k + where.size()] == '.' || verdict[k + where.size()] == ',');
}

// A document whose internal subset is subset and whose content is body.
String Doc(const String& subset, const String& body) {
  // Every document's root is named doc, and the subset sits on its own lines, so offsets found
  // with find in the returned text are offsets in the text that is validated.
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [\n" + subset + "\n]>\n" + body;
}

// One table case: what labels the trace, text is a whole document (or, in the external-subset
// test, the DTD file's contents) and expected is a Class() label.
struct Row {
  const char* what;
  String text;
  const char* expected;  // the verdict class
};

TEST_F(DeclarationVerdictTest, ContentSpecificationsFollowTheGrammar) {
  // Each model as an unused declaration and as the model of the root holding <x/>.
  const char* const broken[] = {
      "(x|)",     "(x||x)",    "(,)",       "(x,,x)",    "(x|#PCDATA)*", "((#PCDATA))", "(#PCDATA|x*)*",
      "(#PCDATA|x)", "(#pcdata)*", "(#CDATA)", "(#EMPTY)", "(x*?)",       "(x,?x)",      "(x^|x)",
      "(x!x)",    "(x, x? x)", "(x* x)",    "(x+ x)",    "(x",           "(x x)",       "(x,x|x)",
      "(?x)",     "()",        "(x)+*",     "EMPTY*",    "(#PCDATA)+",   "x",           "(x|x,)",
  };
  // Each broken model is judged twice, once on the unused type y and once as the root's own model.
  for (const char* model : broken) {
    SCOPED_TRACE(model);
    // No y element ever appears in the body, so a badly-formed verdict here shows that the grammar
    // is checked even in declarations the document never uses.
    String v = VerdictText(Doc("<!ELEMENT doc ANY><!ELEMENT x EMPTY><!ELEMENT y " + String(model) + ">", "<doc/>"));
    EXPECT_EQ(Class(v), "badly-formed") << v;
    // Here the broken model is on the root itself, with a child x that the model mentions.
    v = VerdictText(Doc("<!ELEMENT doc " + String(model) + "><!ELEMENT x EMPTY>", "<doc><x/></doc>"));
    EXPECT_EQ(Class(v), "badly-formed") << v;
  }
  // The legal models are declared on z, which is never used, while the root is ANY, so only their
  // grammar can change the verdict; x and y are declared so every name a model uses exists.
  const char* const legal[] = {"(#PCDATA)",  "(#PCDATA)*",   "( #PCDATA | x )*", "(x)",  "(x?)",
                               "((x|y)*,x+)", "( x , (x|y)? )", "(x|y)+",          "ANY", "(x)*"};
  for (const char* model : legal) {
    SCOPED_TRACE(model);
    const String v =
        VerdictText(Doc("<!ELEMENT doc ANY><!ELEMENT x EMPTY><!ELEMENT y EMPTY><!ELEMENT z " + String(model) + ">",
                    "<doc/>"));
    EXPECT_EQ(Class(v), "valid") << v;
  }
  // The byte of the break is reported.
  const String text = Doc("<!ELEMENT doc ANY><!ELEMENT y (x|)>", "<doc/>");
  const String v = VerdictText(text);
  EXPECT_TRUE(ReportsByte(v, text.find("|)") + 1)) << v;
}

TEST_F(DeclarationVerdictTest, AttributeListsFollowTheGrammar) {
  // The two notations are declared so NOTATION enumerations name declared notations; each
  // definition is appended to the open list and closed with ">".
  const String head = "<!ELEMENT doc ANY><!NOTATION n SYSTEM \"n\"><!NOTATION m SYSTEM \"m\"><!ATTLIST doc ";
  const char* const broken[] = {
      "a (x,y) #IMPLIED", "a CDATA #FIXED",       "a (x|y)#IMPLIED",          "a (x)\"x\"",
      "a CDATA \"x\"b CDATA #IMPLIED", "a (\"x\") #IMPLIED", "a (x y) #IMPLIED", "a (x|) #IMPLIED",
      "a (x||y) #IMPLIED", "a NOTATION (n,m) #IMPLIED", "a NOTATION (\"n\") #IMPLIED", "a CDATA#IMPLIED",
      "a CDATA\"x\"",       "a(x) #IMPLIED",        "a cdata #IMPLIED",         "a CDATA #implied",
      "a NOTATION(n) #IMPLIED", "a (x|y) #DEFAULT \"x\"", "a CDATA x", "a () #IMPLIED", "a (x|y #IMPLIED",
      "a CDATA #REQUIRED \"x\"",
  };
  // In the internal subset a broken definition must make the document badly formed.
  for (const char* definition : broken) {
    SCOPED_TRACE(definition);
    const String v = VerdictText(Doc(head + definition + ">", "<doc/>"));
    EXPECT_EQ(Class(v), "badly-formed") << v;
  }
  // The empty string checks that an attribute-list declaration with no definitions is accepted.
  const char* const legal[] = {"a (x|y) #IMPLIED",       "a ( x | y ) \"x\"",  "a NOTATION (n|m) #IMPLIED",
                               "a CDATA #FIXED \"v\"",   "a CDATA #FIXED 'v' b ID #IMPLIED",
                               "a NMTOKENS #IMPLIED c ENTITIES #IMPLIED", "a (1|-x) '1'", ""};
  for (const char* definition : legal) {
    SCOPED_TRACE(definition);
    // EXPECT_NE rather than "valid", because the body's a="x" is invalid under some legal
    // definitions, such as the NOTATION list or (1|-x); only the grammar is under test.
    const String v = VerdictText(Doc(head + definition + ">", "<doc a=\"x\"/>"));
    EXPECT_NE(Class(v), "badly-formed") << v;
  }
}

// The same grammar breaks met in an external subset must give the DTD-problem verdict instead of
// badly-formed.
TEST_F(DeclarationVerdictTest, ExternalSubsetSyntaxIsADTDProblem) {
  // The last rows use parameter entities; the one expecting "invalid" refers to %m2; before m2 is
  // declared, so the reference names an undeclared entity.
  const Row rows[] = {
      {"empty member", "<!ELEMENT doc (#PCDATA)>\n<!ELEMENT y (x|)>\n", "dtd-problem"},
      {"mixed content without )*", "<!ELEMENT doc (#PCDATA|y)>\n<!ELEMENT y EMPTY>\n", "dtd-problem"},
      {"comma in an enumeration", "<!ELEMENT doc (#PCDATA)>\n<!ATTLIST doc a (x,y) #IMPLIED>\n", "dtd-problem"},
      // A reference to a parameter entity declared only after it refers to an undeclared one.
      {"models through parameter entities",
       "<!ENTITY % m \"#PCDATA|y\"><!ELEMENT doc (%m;)*>\n<!ELEMENT y EMPTY>\n<!ATTLIST doc a (%m2;) 'x'>\n"
       "<!ENTITY % m2 \"x|y\">",
       "invalid"},
      {"a model through a parameter entity", "<!ENTITY % m \"x|\"><!ELEMENT doc (%m;)>\n", "dtd-problem"},
      {"legal", "<!ENTITY % m \"#PCDATA|y\"><!ELEMENT doc (%m;)*>\n<!ELEMENT y EMPTY>\n", "valid"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row writes the same file under the same public identifier, so the DTD cache is reset
    // before each verdict to keep one row's DTD from answering for the next.
    Write("DTDs/s.dtd", row.text);
    AddRow("-//T//DTD s//EN", "s.dtd");
    DocumentValidation::SetDTDCache(nullptr);
    const String v =
        VerdictText("<?xml version=\"1.0\"?><!DOCTYPE doc PUBLIC \"-//T//DTD s//EN\" \"s.dtd\"><doc>t</doc>");
    EXPECT_EQ(Class(v), row.expected) << v;
  }
}

TEST_F(DeclarationVerdictTest, ReferencesInDefaultsAreAttributeValueReferences) {
  // before goes ahead of the attribute list and after behind it, which lets a row declare an
  // entity only after the default that refers to it.
  const auto doc = [](const String& before, const String& value, const String& after = String()) {
    return Doc("<!ELEMENT doc EMPTY>" + before + "<!ATTLIST doc a CDATA \"" + value + "\">" + after, "<doc/>");
  };
  const Row rows[] = {
      {"undeclared", doc("", "&u;"), "badly-formed"},
      {"declared after the list", doc("", "&e;", "<!ENTITY e \"v\">"), "badly-formed"},
      {"recursion", doc("<!ENTITY e \"&f;\"><!ENTITY f \"&e;\">", "&e;"), "badly-formed"},
      {"unparsed", doc("<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"x.bin\" NDATA n>", "&e;"), "badly-formed"},
      {"external", doc("<!ENTITY e SYSTEM \"x.ent\">", "&e;"), "badly-formed"},
      {"illegal character", doc("", "&#0;"), "badly-formed"},
      {"bare ampersand", doc("", "& x"), "badly-formed"},
      {"< through an entity", doc("<!ENTITY e \"&#60;\">", "&e;"), "badly-formed"},
      {"< itself", doc("", "<"), "badly-formed"},
      {"declared before", doc("<!ENTITY e \"v\">", "&e;"), "valid"},
      {"character and predefined references", doc("", "&#118;&amp;&lt;"), "valid"},
  };
  // A default is normalised, its entities expanded, before it is compared.
  EXPECT_EQ(VerdictText(Doc("<!ELEMENT doc EMPTY><!ENTITY e \"v\"><!ATTLIST doc a CDATA #FIXED \"&e;\">",
                        "<doc a=\"v\"/>")),
            "");
  // The default &e; expands to v, a member of (v|w), so the enumeration check runs on the expanded
  // value.
  EXPECT_EQ(VerdictText(Doc("<!ELEMENT doc EMPTY><!ENTITY e \"v\"><!ATTLIST doc a (v|w) \"&e;\">", "<doc/>")), "");
  // Each row is a default value whose references must obey the rules for attribute values; only
  // the last two are legal.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const String v = VerdictText(row.text);
    EXPECT_EQ(Class(v), row.expected) << v;
  }
}

// Documents that are legal although they contain text that would be an error if it were used.
TEST_F(DeclarationVerdictTest, LegalDocumentsStayValid) {
  const Row rows[] = {
      // An external parameter entity nobody refers to need not exist.
      {"unreferenced external parameter entity",
       Doc("<!ELEMENT doc (#PCDATA)><!ENTITY % p SYSTEM \"no-such-file.ent\">", "<doc/>"), "valid"},
      {"the same without the root's declaration", Doc("<!ENTITY % p SYSTEM \"no-such-file.ent\">", "<doc/>"),
       "invalid"},
      // The replacement text of an entity nobody refers to isn't judged.
      {"unreferenced <", Doc("<!ELEMENT doc EMPTY><!ENTITY e \"&#60;\">", "<doc/>"), "valid"},
      {"unreferenced start tag", Doc("<!ELEMENT doc EMPTY><!ENTITY e \"<p>\">", "<doc/>"), "valid"},
      {"unreferenced end tag", Doc("<!ELEMENT doc EMPTY><!ENTITY e \"</p>\">", "<doc/>"), "valid"},
      {"referenced <", Doc("<!ELEMENT doc (#PCDATA)><!ENTITY e \"&#60;\">", "<doc>&e;</doc>"), "badly-formed"},
      // The first of two declarations binds.
      {"first entity declaration binds",
       Doc("<!ELEMENT doc (x)><!ELEMENT x EMPTY><!ELEMENT y EMPTY><!ENTITY e \"<x/>\"><!ENTITY e \"<y/>\">",
           "<doc>&e;</doc>"),
       "valid"},
      // CDATA sections, comments and processing instructions hold no references.
      {"CDATA section", Doc("<!ELEMENT doc (#PCDATA)><!ENTITY e \"<![CDATA[&u;]]>\">", "<doc>&e;</doc>"), "valid"},
      {"comment", Doc("<!ELEMENT doc (#PCDATA)><!ENTITY e \"<!-- &u; -->\">", "<doc>&e;</doc>"), "valid"},
      {"processing instruction", Doc("<!ELEMENT doc (#PCDATA)><!ENTITY e \"<?pi &u;?>\">", "<doc>&e;</doc>"),
       "valid"},
      {"CDATA section in the document", Doc("<!ELEMENT doc (#PCDATA)>", "<doc><![CDATA[&u;]]></doc>"), "valid"},
  };
  // Each row is a separate document, so no row depends on another's state.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const String v = VerdictText(row.text);
    EXPECT_EQ(Class(v), row.expected) << v;
  }
  // Referred to, the missing parameter entity is a problem with the DTD.
  EXPECT_EQ(
      VerdictText(Doc("<!ELEMENT doc (#PCDATA)><!ENTITY % p SYSTEM \"no-such-file.ent\">%p;", "<doc/>")),
      String(DocumentValidation::kDTDProblem) + DocumentValidation::kMissingEntityFile);
  // One that exists is read where it is referred to.
  Write("docs/p.ent", "<!ELEMENT doc (#PCDATA)>");
  // The document is given a file in docs, so the relative "p.ent" is resolved next to it, where
  // the line above wrote the root's declaration.
  const Ref<FileRef> file = Write("docs/d.xml", "");
  EXPECT_EQ(VerdictText(Doc("<!ENTITY % p SYSTEM \"p.ent\">%p;", "<doc/>"), true, file), "");
}

TEST_F(DeclarationVerdictTest, AttributeValuesAreNormalisedWithTheirEntitiesBeforeTheTypeChecks) {
  const String defs = "<!ELEMENT doc EMPTY><!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>";
  // The entity n's replacement text, the attribute list and the root's attributes vary per row;
  // defs supplies the notation and the unparsed entity u that the ENTITY row names.
  const auto doc = [&](const String& entity, const String& attlist, const String& attributes) {
    return Doc(defs + "<!ENTITY n \"" + entity + "\"><!ATTLIST doc " + attlist + ">", "<doc " + attributes + "/>");
  };
  // A literal tab becomes a space in normalisation and is then stripped from an ID, but a tab
  // given as &#9; stays a tab, which is why the two tab rows differ.
  const Row rows[] = {
      {"ID through an entity", doc("x1", "id ID #IMPLIED", "id=\"&n;\""), "valid"},
      {"ID with spaces and an IDREF", doc("", "id ID #IMPLIED r IDREF #IMPLIED", "id=\" x1 \" r=\"x1\""), "valid"},
      {"ID with a tab", doc("", "id ID #IMPLIED r IDREF #IMPLIED", "id=\"\tx1\" r=\"x1\""), "valid"},
      {"IDREF through an entity", doc(" x1 ", "id ID #IMPLIED r IDREF #IMPLIED", "id=\"x1\" r=\"&n;\""), "valid"},
      {"IDREFS through an entity", doc("x1 &#32;x1", "id ID #IMPLIED r IDREFS #IMPLIED", "id=\"x1\" r=\"&n;\""),
       "valid"},
      {"NMTOKEN through an entity", doc(" t ", "t NMTOKEN #IMPLIED", "t=\"&n;\""), "valid"},
      {"NMTOKENS through an entity", doc(" t  s ", "t NMTOKENS #IMPLIED", "t=\"&n;\""), "valid"},
      {"enumeration through an entity", doc("b", "t (a|b) #IMPLIED", "t=\"&n;\""), "valid"},
      {"fixed value through an entity", doc("a", "t CDATA #FIXED \"a\"", "t=\"&n;\""), "valid"},
      {"ENTITY through an entity", doc("u", "t ENTITY #IMPLIED", "t=\"&n;\""), "valid"},
      {"ID through an entity that isn't a name", doc("1x", "id ID #IMPLIED", "id=\"&n;\""), "invalid"},
      {"ID led by a character reference to a tab", doc("", "id ID #IMPLIED", "id=\"&#9;x1\""), "invalid"},
  };
  // Each row checks that type checks see the value after its entities are expanded and normalised.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const String v = VerdictText(row.text);
    EXPECT_EQ(Class(v), row.expected) << v;
  }
  // A nested reference is replaced too.
  const String nested = Doc(defs + "<!ENTITY m \"x1\"><!ENTITY n \" &m; \"><!ATTLIST doc id ID #IMPLIED r IDREF "
                                   "#IMPLIED>",
                            "<doc id=\"&n;\" r=\"x1\"/>");
  // n expands to " &m; ", then to " x1 ", which is trimmed to x1, so the ID is a name and the
  // IDREF x1 finds it.
  EXPECT_EQ(VerdictText(nested), "");
}

TEST_F(DeclarationVerdictTest, ValidityConstraintsOnDeclarationsIDsAndEmptyElements) {
  // Rows for the ID, EMPTY and duplicate-declaration constraints, and for which of several
  // definitions of one attribute binds.
  const Row rows[] = {
      {"element type declared twice", Doc("<!ELEMENT doc ANY><!ELEMENT x EMPTY><!ELEMENT x ANY>", "<doc/>"),
       "invalid"},
      {"one ID value on two ID attributes",
       Doc("<!ELEMENT doc (a|b)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ATTLIST a id ID #IMPLIED>"
           "<!ATTLIST b key ID #IMPLIED>",
           "<doc><a id=\"x\"/><b key=\"x\"/></doc>"),
       "invalid"},
      {"one ID value on the root and a child",
       Doc("<!ELEMENT doc (a)*><!ELEMENT a EMPTY><!ATTLIST a id ID #IMPLIED><!ATTLIST doc rid ID #IMPLIED>",
           "<doc rid=\"x\"><a id=\"x\"/></doc>"),
       "invalid"},
      {"EMPTY element holding a reference to an empty entity",
       Doc("<!ELEMENT doc EMPTY><!ENTITY nothing \"\">", "<doc>&nothing;</doc>"), "invalid"},
      {"distinct IDs",
       Doc("<!ELEMENT doc (a|b)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ATTLIST a id ID #IMPLIED>"
           "<!ATTLIST b key ID #IMPLIED>",
           "<doc><a id=\"x\"/><b key=\"y\"/></doc>"),
       "valid"},
      // Of the definitions of one attribute of one element type, across attribute lists, the
      // first binds: the later ones are neither checked nor counted as a second ID.
      {"a later list's definition of an attribute is ignored",
       Doc("<!ELEMENT doc EMPTY><!ATTLIST doc k CDATA #IMPLIED><!ATTLIST doc j CDATA #IMPLIED k (x|y) #IMPLIED>",
           "<doc k=\"z\"/>"),
       "valid"},
      {"the first list's definition binds",
       Doc("<!ELEMENT doc EMPTY><!ATTLIST doc k (x|y) #IMPLIED><!ATTLIST doc j CDATA #IMPLIED k CDATA #IMPLIED>",
           "<doc k=\"z\"/>"),
       "invalid"},
      {"an ID defined again is one ID",
       Doc("<!ELEMENT doc EMPTY><!ATTLIST doc id ID #IMPLIED><!ATTLIST doc id ID #REQUIRED>", "<doc/>"), "valid"},
      {"one attribute name on two element types binds for each",
       Doc("<!ELEMENT doc (a)*><!ELEMENT a EMPTY><!ATTLIST doc k CDATA #IMPLIED><!ATTLIST a k ID #IMPLIED>",
           "<doc k=\"1\"><a k=\"1\"/></doc>"),
       "invalid"},
  };
  // The labels alone do not show which constraint fired; the two checks after the loop look at the
  // reason text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const String v = VerdictText(row.text);
    EXPECT_EQ(Class(v), row.expected) << v;
  }
  // rows[0] and rows[3] are picked by position, so reordering the table changes what these two
  // lines check.
  EXPECT_NE(VerdictText(rows[0].text).find("Multiple 'ELEMENT' tags with name 'x'. Only 1 is allowed."), String::npos);
  // The EMPTY element holding only a reference to an empty entity is reported as not empty.
  EXPECT_NE(VerdictText(rows[3].text).find("was not empty"), String::npos);
}

TEST_F(DeclarationVerdictTest, AZeroByteAfterAnASCIIDeclarationIsAnIllegalCharacterOfUTF8) {
  const String decl = "<?xml version=\"1.0\"?>\n";
  // The NUL is placed once just after the start tag and once 400 bytes further in; each placement
  // must give the same verdict.
  for (const std::size_t padding : {std::size_t{0}, std::size_t{400}}) {
    SCOPED_TRACE(padding);
    String bytes = decl + "<doc>" + String(padding, ' ') + "<!-- a ";
    // The size is taken before the NUL is appended, so nul is the NUL's byte offset in bytes.
    const std::size_t nul = bytes.size();
    bytes += String(1, '\0') + " b --></doc>";
    Ref<Encoding> encoding;
    VerdictRef error;
    // The bytes go through the same conversion a document file gets; it must neither fail nor
    // choose an encoding other than UTF-8 because of the NUL.
    const String text = Files::DocumentBytesToUTF8(bytes, "text", encoding, error);
    ASSERT_FALSE(error) << TextOf(error->Reason);
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->UTF, 8);
    // Every byte before the NUL is ASCII, which UTF-8 keeps unchanged, so the offset in the
    // converted text equals nul and the reason must name that byte.
    const String v = VerdictText(text, false);
    EXPECT_EQ(Class(v), "badly-formed") << v;
    EXPECT_NE(v.find("U+0000"), String::npos) << v;
    EXPECT_TRUE(ReportsByte(v, nul)) << v;
  }
}

}  // namespace
