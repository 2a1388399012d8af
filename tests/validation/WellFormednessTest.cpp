// The verdict on the well-formedness constraints of XML 1.0 that the parser lets pass while
// it builds the tree: one row per production or constraint, a minimal document each.
#include <algorithm>
#include <functional>
#include <random>

#include "ValidationTestSupport.h"

using namespace validation_test;

namespace {

class WellFormednessTest : public ValidationTest {
 public:
  // Writes the text to docs/doc.xml and asks VerdictText for its verdict with true and what Write
  // returns. ExpectFileVerdicts goes through here so that each document is read from that folder,
  // beside the .dtd and .ent files the tests write there.
  String FileVerdict(const String& text) { return VerdictText(text, true, Write("docs/doc.xml", text)); }
};

// Prepended to most rows. It is 21 bytes long, so in those rows the first byte after it is byte
// 21.
const String kDecl = "<?xml version=\"1.0\"?>";

// One case of the table below: a label for the trace, a document, a piece of the expected message
// and the expected byte.
struct Row {
  // Only used as the SCOPED_TRACE label, so a failure names its row.
  const char* constraint;
  String text;
  const char* message;  // a part of the message after "Badly-Formed: "; nil: well-formed
  Integer position;     // the byte reported; -1: not compared
};

TEST_F(WellFormednessTest, EachConstraintHasItsVerdict) {
  // Positions are zero-based byte offsets into the whole text, kDecl included. For "Char in text",
  // kDecl takes bytes 0-20, "<doc>" takes 21-25 and 'A' is 26, so the form feed sits at 27. Rows
  // with -1 check the message only.
  const Row rows[] = {
      // Char (2)
      {"Char in text", kDecl + "<doc>A\fB</doc>", "The character U+000C isn't allowed", 27},
      {"Char in an attribute value", kDecl + "<doc a=\"\x01\"/>", "U+0001", 29},
      {"Char in a comment", kDecl + "<doc><!-- \xEF\xBF\xBF --></doc>", "U+FFFF", 31},
      {"Char in a processing instruction", kDecl + "<?pi \x02?><doc/>", "U+0002", 26},
      {"Char in a CDATA section", kDecl + "<doc><![CDATA[\x1F]]></doc>", "U+001F", 35},
      {"Char in a system literal", kDecl + "<!DOCTYPE doc SYSTEM \"a\x07.dtd\"><doc/>", "U+0007", 44},
      {"Char in an entity literal", kDecl + "<!DOCTYPE doc [<!ENTITY e \"\x0B\">]><doc/>", "U+000B", -1},
      // Name, NameStartChar, NameChar (4, 5)
      {"element name", kDecl + "<.doc/>", "'.doc' isn't a legal XML name", 22},
      {"attribute name", kDecl + "<doc 12=\"34\"/>", "'12' isn't a legal XML name", 26},
      {"processing instruction target", kDecl + "<?1pi x?><doc/>", "'1pi' isn't a legal XML name", 23},
      {"entity name", kDecl + "<!DOCTYPE doc [<!ENTITY 1e \"x\">]><doc/>", "'1e' isn't a legal XML name", -1},
      {"notation name", kDecl + "<!DOCTYPE doc [<!NOTATION n.# SYSTEM \"x\">]><doc/>",
       "isn't a legal XML name", -1},
      {"element type in the DOCTYPE", kDecl + "<!DOCTYPE -doc><doc/>", "'-doc' isn't a legal XML name", -1},
      // References (66-68) and WFC Legal Character
      {"character reference syntax", kDecl + "<doc>&#RE;</doc>", "'&#RE;' isn't a character reference", 26},
      {"Legal Character: NUL", kDecl + "<doc>&#0;</doc>", "names a character that XML doesn't allow", 26},
      {"Legal Character: surrogate", kDecl + "<doc a=\"&#xD800;\"/>", "doesn't allow", 29},
      {"entity reference name", kDecl + "<doc>&1x;</doc>", "'&1x;' isn't a legal entity reference", 26},
      // AttValue (10)
      {"bare & in an attribute value", kDecl + "<doc a1=\"A & B\"></doc>", "'&' literals aren't allowed", 32},
      {"& without ; in an attribute value", kDecl + "<doc a=\"&amp\"/>", "'&' literals aren't allowed", 29},
      // Comment (15)
      {"-- inside a comment", kDecl + "<doc><!-- a -- b --></doc>", "'--' isn't allowed inside a comment",
       33},
      {"comment ending in --->", kDecl + "<doc><!-- a ---></doc>", "'--'", -1},
      // PI (16, 17)
      {"xml target in content", kDecl + "<doc><?XML version=\"1.0\"?></doc>", "can't be named 'xml'", 26},
      {"xml target after the start", "<!-- c --><?xml version=\"1.0\"?><doc/>", "can't be named 'xml'", 10},
      // XMLDecl (23-26, 32, 80, 81)
      {"version number", "<?xml version=\"2.0\"?><doc/>", "version can't be '2.0'", 15},
      {"version number without digits", "<?xml version=\"1.\"?><doc/>", "version can't be '1.'", -1},
      {"encoding name", "<?xml version=\"1.0\" encoding=\"-8\"?><doc/>", "encoding can't be '-8'", -1},
      {"standalone value", "<?xml version=\"1.0\" standalone=\"maybe\"?><doc/>", "standalone can't be", -1},
      {"declaration order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><doc/>",
       "The <?xml?> declaration must read", -1},
      {"unknown pseudo-attribute", "<?xml version=\"1.0\" lang=\"en\"?><doc/>", "must read", -1},
      // doctypedecl, ExternalID, PubidLiteral (28, 75, 12, 13) and keyword case
      {"ExternalID keyword case", kDecl + "<!DOCTYPE doc system \"x.dtd\"><doc/>",
       "'system' must be written 'SYSTEM'", -1},
      {"PubidLiteral characters", kDecl + "<!DOCTYPE doc PUBLIC \"a{b\" \"x.dtd\"><doc/>",
       "can't hold the character '{'", -1},
      {"PUBLIC without a system literal", kDecl + "<!DOCTYPE doc PUBLIC \"-//A//B\"><doc/>",
       "'PUBLIC' must be followed", -1},
      {"junk after the name", kDecl + "<!DOCTYPE doc junk><doc/>", "must read: <!DOCTYPE name>", -1},
      // markupdecl (29, 45-60, 70-76, 82) inside the internal subset
      {"declaration keyword case", kDecl + "<!DOCTYPE doc [<!element doc ANY>]><doc/>",
       "'<!element' must be written '<!ELEMENT'", -1},
      {"unknown declaration", kDecl + "<!DOCTYPE doc [<!FOO doc>]><doc/>", "'<!FOO' isn't a declaration", -1},
      {"entity declaration without a value", kDecl + "<!DOCTYPE doc [<!ENTITY e>]><doc/>",
       "An entity must be declared as", -1},
      {"NDATA on a parameter entity", kDecl + "<!DOCTYPE doc [<!ENTITY % p SYSTEM \"p\" NDATA n>]><doc/>",
       "An entity must be declared as", -1},
      {"notation declaration without an identifier", kDecl + "<!DOCTYPE doc [<!NOTATION n>]><doc/>",
       "A notation must be declared as", -1},
      {"conditional section", kDecl + "<!DOCTYPE doc [<![INCLUDE[<!ELEMENT doc ANY>]]>]><doc/>",
       "Conditional sections", -1},
      {"text in the subset", kDecl + "<!DOCTYPE doc [ doc ]><doc/>", "may only hold declarations", -1},
      // EntityValue (9)
      {"bare & in an entity value", kDecl + "<!DOCTYPE doc [<!ENTITY e \"a & b\">]><doc/>",
       "'&' literals aren't allowed in entity values", -1},
      // WFC: PEs in Internal Subset
      {"PE reference in a declaration",
       kDecl + "<!DOCTYPE doc [<!ENTITY % p \"ANY\"><!ELEMENT doc %p;>]><doc/>",
       "Parameter-entity references", -1},
      {"PE reference in an entity value",
       kDecl + "<!DOCTYPE doc [<!ENTITY % p \"x\"><!ENTITY e \"%p;\">]><doc/>", "Parameter-entity references",
       -1},
      // WFC: PE Between Declarations
      {"PE reference bringing text between declarations",
       kDecl + "<!DOCTYPE a [<!ENTITY % e \"junk\"> %e; <!ELEMENT a EMPTY>]><a/>",
       "The replacement text of entity '%e;' isn't well-formed: The internal subset may only hold", 55},
      {"PE reference bringing half a declaration",
       kDecl + "<!DOCTYPE a [<!ENTITY % e \"<!ELEMENT a\"> %e; EMPTY>]><a/>", "entity '%e;'", 62},
      // WFC: Entity Declared
      {"no DTD", kDecl + "<doc>&undeclared;</doc>",
       "Entity 'undeclared' is referenced, but the document has no DTD", 26},
      {"no DTD, on a later line", kDecl + "\n<doc>\n  <a>&undeclared;</a></doc>",
       "Entity 'undeclared' is referenced, but the document has no DTD", 33},
      {"internal subset only", kDecl + "<!DOCTYPE doc [<!ELEMENT doc ANY>]><doc>&e;</doc>",
       "the internal subset doesn't declare it", -1},
      {"standalone with an external subset",
       "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE doc SYSTEM "
       "\"doc.dtd\"><doc>&e;</doc>",
       "Entity 'e' is referenced", -1},
      {"in an attribute value", kDecl + "<doc a=\"&e;\"/>", "Entity 'e' is referenced", -1},
      // WFC: No Recursion
      {"entity referring to itself", kDecl + "<!DOCTYPE doc [<!ENTITY e \"x&e;\">]><doc>&e;</doc>",
       "Entity 'e' refers to itself", -1},
      {"entities referring to each other",
       kDecl + "<!DOCTYPE doc [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><doc>&a;</doc>", "refers to itself",
       -1},
      {"recursion in an attribute value", kDecl + "<!DOCTYPE doc [<!ENTITY e \"&e;\">]><doc a=\"&e;\"/>",
       "refers to itself", -1},
      // A default read the entity while the one it refers to wasn't declared yet.
      {"recursion in an attribute value, the entity read by an earlier default",
       kDecl + "<!DOCTYPE doc SYSTEM \"N\" [<!ENTITY a \"&b;\"><!ATTLIST x y CDATA \"&a;\"><!ENTITY b \"&a;\">]>"
               "<doc attr=\"&a;\"/>",
       "The replacement text of entity 'a' isn't well-formed: The replacement text of entity 'b' isn't "
       "well-formed: Entity 'a' refers to itself",
       -1},
      // WFC: No External Entity References, No < in Attribute Values, Parsed Entity
      {"external entity in an attribute value",
       kDecl + "<!DOCTYPE doc [<!ENTITY e SYSTEM \"e.xml\">]><doc a=\"&e;\"/>", "Entity 'e' is external", -1},
      {"< in an attribute value through an entity",
       kDecl + "<!DOCTYPE doc [<!ENTITY e \"&#60;\">]><doc a=\"&e;\"/>", "its replacement text holds '<'",
       -1},
      {"unparsed entity referenced",
       kDecl +
           "<!DOCTYPE doc [<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"e.bin\" NDATA n>]><doc>&e;</doc>",
       "Entity 'e' is unparsed", -1},
      // Parsed entities must be well-formed
      {"unbalanced replacement text", kDecl + "<!DOCTYPE doc [<!ENTITY e \"<a>\">]><doc>&e;</doc>",
       "The replacement text of entity 'e' isn't well-formed", -1},
      {"bad character reference in replacement text",
       kDecl + "<!DOCTYPE doc [<!ENTITY e \"&#38;#0;\">]><doc>&e;</doc>",
       "The replacement text of entity 'e' isn't well-formed", -1},

      // Well-formed documents that come close.
      {"references of every form", kDecl + "<doc a=\"&#60;&lt;&#x10FFFF;\">&amp;&#9;&#xA;</doc>", nullptr,
       -1},
      {"names beyond ASCII", kDecl + "<d\xC3\xA9j\xC3\xA0 \xCE\xB1:b-1=\"x\"><_x.y/></d\xC3\xA9j\xC3\xA0>",
       nullptr, -1},
      {"Xml-prefixed target", kDecl + "<?Xml-stylesheet?><doc/>", nullptr, -1},
      {"xml-prefixed target", kDecl + "<?xml-stylesheet href=\"a.css\"?><doc/>", nullptr, -1},
      {"PI data with & and <", kDecl + "<?pi a & b < c?><doc/>", nullptr, -1},
      {"full declaration", "<?xml version='1.1' encoding=\"ISO-8859-1\" standalone='no' ?><doc/>", nullptr,
       -1},
      {"markup in entity literals", kDecl + "<!DOCTYPE doc [<!ENTITY e \"<e>&#38;amp;</e>\">]><doc>&e;</doc>",
       nullptr, -1},
      {"> in an entity literal",
       kDecl + "<!DOCTYPE doc [<!ENTITY e \"a > b\"><!ELEMENT doc ANY>]><doc>&e;</doc>", nullptr, -1},
      {"an earlier default read the entity, the one it refers to declared later",
       kDecl + "<!DOCTYPE doc SYSTEM \"N\" [<!ENTITY a \"&b;\"><!ATTLIST x y CDATA \"&a;\"><!ENTITY b \"x\">]>"
               "<doc attr=\"&a;\"/>",
       nullptr, -1},
      {"entity used before another is declared",
       kDecl + "<!DOCTYPE doc [<!ENTITY a \"&b;\"><!ENTITY b \"x\">]><doc>&a;</doc>", nullptr, -1},
      {"external subset: undeclared is for validity",
       kDecl + "<!DOCTYPE doc SYSTEM \"doc.dtd\"><doc>&e;</doc>", nullptr, -1},
      {"PE reference between declarations",
       kDecl + "<!DOCTYPE doc [<!ENTITY % p \"\"> %p; <!-- c --><?pi x?>]><doc>&e;</doc>", nullptr, -1},
      {"PE reference bringing declarations and sections",
       kDecl +
           "<!DOCTYPE doc [<!ENTITY % p '<!ENTITY e \"x\"><!-- c --><![INCLUDE[<!ELEMENT doc ANY>]]>'> %p;]>"
           "<doc/>",
       nullptr, -1},
      {"public notation", kDecl + "<!DOCTYPE doc [<!NOTATION n PUBLIC \"-//A//B\">]><doc/>", nullptr, -1},
      {"> in attribute values", kDecl + "<doc a=\"x > y\" b='>'><e c=\"->\"/></doc>", nullptr, -1},
      {"comment with single hyphens", kDecl + "<doc><!-- a - b -> c --></doc>", nullptr, -1},
  };
  // Every row is checked even after an earlier one fails, since the checks inside are EXPECTs;
  // only the ASSERT below ends the whole test.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.constraint);
    const String verdict = VerdictText(row.text, false);
    // A row with no message must get exactly the well-formed verdict, not just a verdict without
    // "Badly-Formed".
    if (!row.message) {
      EXPECT_EQ(verdict, DocumentValidation::kWellFormed);
      continue;
    }
    // rfind with a start of 0 can only match at the beginning, so this tests that the verdict
    // starts with the badly-formed prefix.
    EXPECT_EQ(verdict.rfind(DocumentValidation::kBadlyFormed, 0), 0u) << verdict;
    EXPECT_NE(verdict.find(row.message), String::npos) << verdict;
    // last_ is read for the reported byte. If it is unset, the ASSERT returns from the test, so no
    // later row runs.
    ASSERT_TRUE(last_);
    if (row.position >= 0) {
      EXPECT_EQ(last_->CharPos, row.position);
      // The byte, and the line and column a person finds it at.
      const std::size_t lineStart = row.text.rfind('\n', static_cast<std::size_t>(row.position));
      const auto line = 1 + std::count(row.text.begin(), row.text.begin() + row.position, '\n');
      const auto column = row.position - (lineStart == String::npos ? -1 : static_cast<Integer>(lineStart));
      // The verdict must spell all three numbers in this exact form, ending with a full stop.
      EXPECT_NE(verdict.find(" At byte " + std::to_string(row.position) + ", line " + std::to_string(line) +
                             ", column " + std::to_string(column) + "."),
                String::npos)
          << verdict;
    }
  }
}

// Each document holds several breaks, and only the one earliest in the source may be named.
TEST_F(WellFormednessTest, TheFirstViolationInTheSourceIsReported) {
  // The bare '&' in the attribute comes before both the NUL reference and the form feed in
  // content.
  EXPECT_NE(VerdictText(kDecl + "<doc a=\"&\">&#0;\f</doc>").find("'&' literals aren't allowed"), String::npos);
  // Here the form feed precedes the NUL reference, so it wins.
  EXPECT_NE(VerdictText(kDecl + "<doc>\f<x/>&#0;</doc>").find("U+000C"), String::npos);
}

TEST_F(WellFormednessTest, BreaksOutweighFragmentVerdictsButNotTheDocumentLevelOnes) {
  // No declaration and a bad character: the document isn't well-formed at all.
  EXPECT_NE(VerdictText("<doc>\f</doc>").find("U+000C"), String::npos);
  // A second top-level element does not take the place of the bad character's verdict.
  EXPECT_NE(VerdictText(kDecl + "<a>\f</a><b/>").find("U+000C"), String::npos);
  // Two XML declarations give their own whole verdict. It must equal kTwoDeclarations exactly, so
  // the form feed in <a> is not reported.
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a>\f</a>"),
            DocumentValidation::kTwoDeclarations);
}

// A document and the start of its verdict with words found in it (nil: valid).
struct FileRow {
  // Trace label for the row.
  String name;
  String text;
  // Expected start of the verdict. A null pointer means the file verdict must be the empty string,
  // not kWellFormed as in the first test.
  const char* verdict;
  // Must appear somewhere in the verdict. It is only checked when verdict is set.
  String words;
};

// Each row's verdict, its document read from a file of the documents' folder, beside the
// files it names.
void ExpectFileVerdicts(WellFormednessTest& test, const std::vector<FileRow>& rows) {
  for (const FileRow& row : rows) {
    SCOPED_TRACE(row.name);
    const String verdict = test.FileVerdict(row.text);
    if (!row.verdict) {
      // FileVerdict reports a document without breaks as an empty string.
      EXPECT_EQ(verdict, "");
      continue;
    }
    // The same starts-with check as in the row table, against the row's own prefix.
    EXPECT_EQ(verdict.rfind(row.verdict, 0), 0u) << verdict;
    EXPECT_NE(verdict.find(row.words), String::npos) << verdict;
  }
}

// Outside the external DTD and the texts of parameter entities a standalone document names
// only entities its internal subset's own text declares: in the file of an entity it refers
// to, and in the internal entities named there, as in its own text.
TEST_F(WellFormednessTest, AStandaloneDocumentsEntityFilesNameOnlyTheSubsetsOwnEntities) {
  // The external DTD declares e, so e is visible to a non-standalone document but not to the
  // standalone one's entity files.
  Write("docs/sa.dtd", "<!ELEMENT d (#PCDATA|a)*><!ELEMENT a EMPTY><!ATTLIST a t CDATA #IMPLIED><!ENTITY e \"x\">");
  Write("docs/c.ent", "[&e;]");
  Write("docs/tag.ent", "<a t=\"&e;\"/>");
  // i is declared in the internal subset, but its value names e from the external DTD.
  Write("docs/through.ent", "[&i;]");
  // p is declared only by the text of the parameter entity q.
  Write("docs/pe.ent", "[&p;]");
  // own is declared directly in the internal subset's own text, so this file is the standalone
  // case that stays valid.
  Write("docs/own.ent", "[&own;]");
  // Builds a document whose only content is &c;, with c pointing at the given entity file. Only
  // the standalone value and the file change between rows.
  const auto doc = [](const char* standalone, const String& file) {
    return String("<?xml version=\"1.0\" standalone=\"") + standalone +
           "\"?><!DOCTYPE d SYSTEM \"sa.dtd\" [<!ENTITY own \"o\"><!ENTITY i \"&e;\">"
           "<!ENTITY % q '<!ENTITY p \"x\">'> %q; <!ENTITY c SYSTEM \"" + file + "\">]><d>&c;</d>";
  };
  const char* const broken = DocumentValidation::kBadlyFormed;
  ExpectFileVerdicts(*this, {
                         {"in the file's text", doc("yes", "c.ent"), broken,
                          "The replacement text of entity 'c' isn't well-formed: Entity 'e' is referenced, but the "
                          "internal subset doesn't declare it. At byte 1, line 1, column 2 of its text."},
                         {"in a tag of the file", doc("yes", "tag.ent"), broken,
                          "Entity 'e' is referenced, but the internal subset doesn't declare it."},
                         {"through an internal entity", doc("yes", "through.ent"), broken,
                          "The replacement text of entity 'i' isn't well-formed: Entity 'e' is referenced"},
                         {"declared in a parameter entity's text", doc("yes", "pe.ent"), broken,
                          "Entity 'p' is referenced, but the internal subset declares it only in the text of a "
                          "parameter entity"},
                         {"the subset's own entity", doc("yes", "own.ent"), nullptr, ""},
                         {"not standalone", doc("no", "c.ent"), nullptr, ""},
                     });
}

// A break of well-formedness in the document, that only its DTD's entities show, outranks a
// break of validity in the declarations, met while they were read (in the external DTD or in
// a file the internal subset reads) or on the complete DTD; without it the declarations' break
// is the verdict.
TEST_F(WellFormednessTest, ABreakOfFormOutranksTheDeclarationsBreaksOfValidity) {
  // Shared by every DTD below. It declares an unparsed entity u, an external entity b whose file
  // is left unfinished, and l1 and l2, which refer to each other. Each body uses one of them to
  // break well-formedness.
  const String rest =
      "<!ATTLIST d t CDATA #IMPLIED><!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>"
      "<!ENTITY b SYSTEM \"b.ent\"><!ENTITY l1 \"&l2;\"><!ENTITY l2 \"&l1;\">";
  // The default of attribute a names late before late is declared.
  Write("docs/later.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d a CDATA \"&late;\"><!ENTITY late \"x\">" + rest);
  // The group's opening bracket comes from %g; while its closing bracket is in the declaration
  // itself.
  Write("docs/nesting.dtd", "<!ENTITY % g \"(#PCDATA\"><!ELEMENT d %g;)>" + rest);
  // Declares element type d twice.
  Write("docs/twice.dtd", "<!ELEMENT d (#PCDATA)><!ELEMENT d ANY>" + rest);
  // References %none;, which is never declared.
  Write("docs/undeclared.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d x %none; #IMPLIED>" + rest);
  // %lpe; stands between declarations before its own declaration.
  Write("docs/between.dtd", "%lpe; <!ELEMENT d (#PCDATA)><!ENTITY % lpe \"\">" + rest);
  Write("docs/plain.dtd", "<!ELEMENT d (#PCDATA)>" + rest);
  // The '>' that ends the declaration of g comes from the text of %close;.
  Write("docs/ends.dtd", "<!ENTITY % close \">\"><!ELEMENT g EMPTY %close; <!ELEMENT d (#PCDATA)>" + rest);
  // "<b" never closes its tag, so any reference to b breaks well-formedness.
  Write("docs/b.ent", "<b");
  const char* const broken = DocumentValidation::kBadlyFormed;
  const char* const invalid = DocumentValidation::kInvalid;
  // Each DTD carries one break of validity, found while its declarations are read.
  const struct {
    const char* name;
    String doctype;
    const char* words;  // of the declarations' break
  } dtds[] = {
      {"a default naming a later entity", "<!DOCTYPE d SYSTEM \"later.dtd\">",
       "Entity 'late' is referenced, but the DTD declares it only after the attribute-list declaration"},
      {"a group across a parameter entity", "<!DOCTYPE d SYSTEM \"nesting.dtd\">",
       "One bracket of a group of this content model stands in the text of parameter entity '%g;'"},
      {"an element type declared twice", "<!DOCTYPE d SYSTEM \"twice.dtd\">",
       "Multiple 'ELEMENT' tags with name 'd'. Only 1 is allowed."},
      {"a parameter entity not declared", "<!DOCTYPE d SYSTEM \"undeclared.dtd\">",
       "The parameter entity '%none;' is referenced, but the DTD doesn't declare it."},
      {"the same in a file the subset reads",
       "<!DOCTYPE d [<!ENTITY % f SYSTEM \"nesting.dtd\"> %f;]>",
       "One bracket of a group of this content model stands in the text of parameter entity '%g;'"},
      {"a parameter entity referred to between declarations before its declaration",
       "<!DOCTYPE d SYSTEM \"between.dtd\">",
       "The parameter entity '%lpe;' is referenced, but the DTD doesn't declare it."},
      {"the same in the internal subset", "<!DOCTYPE d SYSTEM \"plain.dtd\" [%lpe;]>",
       "The parameter entity '%lpe;' is referenced, but the DTD doesn't declare it."},
      {"the same in a file the internal subset reads",
       "<!DOCTYPE d [<!ENTITY % f SYSTEM \"between.dtd\"> %f;]>",
       "The parameter entity '%lpe;' is referenced, but the DTD doesn't declare it."},
      {"a declaration a parameter entity's text ends", "<!DOCTYPE d SYSTEM \"ends.dtd\">",
       "The text of parameter entity '%close;' ends the declaration '<!ELEMENT g EMPTY %close;', which began "
       "outside it"},
  };
  // Each body either adds a break of form, whose words are expected, or is well-formed (nullptr),
  // in which case the DTD's break is expected.
  const struct {
    const char* name;
    const char* body;
    const char* words;  // nil: the declarations' break
  } bodies[] = {
      {"an unparsed entity in content", "<d>&u;</d>", "Entity 'u' is unparsed (it has NDATA)"},
      {"a file that doesn't parse", "<d>&b;</d>", "The replacement text of entity 'b' isn't well-formed"},
      {"a loop reached through an attribute", "<d t=\"&l1;\">t</d>", "Entity 'l1' refers to itself"},
      {"well-formed", "<d t=\"v\">t</d>", nullptr},
  };
  // The 9 DTDs times 4 bodies give 36 rows. A body with words gives a badly-formed verdict
  // carrying those words; the well-formed body gives an invalid verdict carrying the DTD's words.
  std::vector<FileRow> rows;
  for (const auto& dtd : dtds)
    for (const auto& body : bodies)
      rows.push_back(FileRow{String(dtd.name) + ", " + body.name, kDecl + dtd.doctype + body.body,
                             body.words ? broken : invalid, body.words ? body.words : dtd.words});
  ExpectFileVerdicts(*this, rows);
}

// An entity declaration in an external parameter entity's file is read as XML reads it, as one
// in the internal subset's own text is: nothing but white space may follow its value or its
// identifiers (NDATA a notation's name aside), a keyword a reference completes is no keyword,
// and a value a parameter entity's text brings is an entity's value. The neighbours stay valid.
TEST_F(WellFormednessTest, AnEntityDeclarationOfAnExternalParameterEntityIsReadAsTheSubsetsOwn) {
  // Writes the declarations to docs/<name>.ent and returns a document whose internal subset
  // declares element doc, notation n and the external parameter entity m, then references %m; so
  // the file is read in the subset.
  const auto document = [&](const String& name, const String& declarations) {
    Write("docs/" + name + ".ent", declarations);
    return kDecl + "<!DOCTYPE doc [<!ELEMENT doc EMPTY><!NOTATION n SYSTEM \"n\"><!ENTITY % m SYSTEM \"" + name +
           ".ent\"> %m;]><doc/>";
  };
  const char* const broken = DocumentValidation::kBadlyFormed;
  // The start of the message for a malformed entity declaration. It is used where only the
  // subset's own text is involved and no file position is expected.
  const String form = "An entity must be declared as";
  // Builds the end of the expected message. Column is byte + 1, which only holds because every
  // file written here is a single line.
  const auto at = [](const char* file, int byte) {
    return "identifiers. At byte " + std::to_string(byte) + ", line 1, column " + std::to_string(byte + 1) +
           " of the file '" + file + "'.";
  };
  ExpectFileVerdicts(
      *this,
      {
          {"junk", document("junk", "<!ENTITY e \"v\" junk>"), broken, at("junk.ent", 15)},
          {"junk-reference", document("junk-reference", "<!ENTITY % j \"junk\"><!ENTITY e \"v\" %j;>"), broken,
           at("junk-reference.ent", 35)},
          {"glued-ndata", document("glued-ndata", "<!ENTITY % k \"ATA\"><!ENTITY u SYSTEM \"u.bin\" ND%k; n>"),
           broken, at("glued-ndata.ent", 45)},
          {"brought-value", document("brought-value", "<!ENTITY % v '\"a &#38; b\"'><!ENTITY e %v;>"), broken,
           "'&' literals aren't allowed in entity values: a reference must be '&name;', '&#nn;' or '&#xhh;'. It "
           "stands in the text of parameter entity '%v;', which the declaration takes in as its value. At byte 38, "
           "line 1, column 39 of the file 'brought-value.ent'."},
          {"in the subset's own text", kDecl + "<!DOCTYPE doc [<!ELEMENT doc EMPTY><!ENTITY e \"v\" junk>]><doc/>",
           broken, form},
          {"neighbours",
           document("neighbours", "<!ENTITY e \"v\" ><!ENTITY u SYSTEM \"u.bin\" NDATA n ><!ENTITY % v "
                                  "'\"a &#38;#38; b\"'><!ENTITY f %v;>"),
           nullptr, ""},
      });
}

// The tree builder accepts a document that breaks well-formedness only in the ways the verdicts
// catch. Parsing succeeds without an error, and the root gets its one child.
TEST_F(WellFormednessTest, TheTreeIsBuiltAllTheSame) {
  MarkupNodeRef doc;
  VerdictRef error;
  // The attribute named "1", the bare '&' and &#0; would each be reported by the verdict, but none
  // stops the parse.
  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel(kDecl + "<doc 1=\"&\">&#0;</doc>"), doc, error));
  EXPECT_FALSE(error);
  ASSERT_EQ(doc->UboundChild(), 1);
  // The tree is released by hand through Dispose.
  doc->Dispose();
}

}  // namespace

namespace {

// Duplicates are placed at the first, middle and last of the earlier attributes, for counts from 3
// to 1000.
TEST(ManyAttributesTest, DuplicatesAreFoundAmongManyAttributes) {
  // Past a few attributes the names are checked through a table: the duplicate may be
  // anywhere, the first attributes included.
  for (int count : {3, 9, 40, 1000}) {
    for (int twin : {0, count / 2, count - 1}) {
      SCOPED_TRACE(std::to_string(count) + " attributes, twin of " + std::to_string(twin));
      String text = "<doc";
      for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"v\"";
      // The text so far ends after the last earlier attribute, so +1 skips the space before the
      // duplicate's name. With 3 attributes, "<doc" plus three 7-byte attributes is 25 bytes, so
      // the name is at 26.
      const std::size_t position = text.size() + 1;  // the name of the twin
      text += " a" + std::to_string(twin) + "=\"w\"/>";
      MarkupNodeRef doc;
      VerdictRef error;
      EXPECT_FALSE(XmlText::ParseXMLSource(Tessel(text), doc, error));
      ASSERT_TRUE(error);
      // The message is compared in full, and the reported position must be the duplicate's name,
      // not its first occurrence.
      EXPECT_EQ(TextOf(error->Reason), "Bad XML source; You can't have two attributes with the same name.");
      EXPECT_EQ(error->CharPos, static_cast<Integer>(position));
    }
    // The same attributes without the duplicate must parse and all be kept.
    String text = "<doc";
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"v\"";
    MarkupNodeRef doc;
    ASSERT_TRUE(XmlText::ParseXMLSource(Tessel(text + "/>"), doc));
    // Child[0] is the doc element, since the text has no declaration or DOCTYPE before it.
    EXPECT_EQ(Cast<MarkupNode>(doc->Child[0])->AttribCount(), count);
    doc->Dispose();
  }
}

}  // namespace

namespace {

class RandomDocumentsTest : public ValidationTest {};

// A well-formed document drawn at random: nested elements with attributes, text with every
// kind of reference, comments, processing instructions and CDATA sections, names beyond
// ASCII, an internal subset declaring the entities used.
String RandomDocument(std::mt19937& random) {
  // Returns a number from 0 to n - 1, taken by modulo from the generator.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Seven names, matching pick(7). Attribute names use only the first three entries, in order, so
  // no element gets a duplicate attribute.
  static const char* const kNames[] = {"a", "b-c", "d.e", "_f", "g:h", "\xC3\xA9t\xC3\xA9", "x1"};
  // Eleven entries, matching pick(11). "]]" is never followed by '>', since no entry or markup
  // that can come next begins with '>'.
  static const char* const kTexts[] = {"text",
                                       " ",
                                       "&amp;",
                                       "&#65;",
                                       "&#x1F600;",
                                       "&e;",
                                       "a > b",
                                       "\xE2\x82\xAC",
                                       "\t\n",
                                       "]]",
                                       "&lt;&gt;&quot;&apos;"};
  // Entity e brings markup into content. v's replacement text is "&#60;", a character reference,
  // so it may appear in an attribute value; by contrast, an entity whose replacement text is a
  // literal '<' is rejected in the row table.
  String out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"<i>&#38;amp;</i>\"><!ENTITY v "
      "\"&#38;#60;\">]>\n";
  // Written as a std::function so the lambda can call itself for child elements.
  std::function<void(int)> element = [&](int depth) {
    const String name = kNames[pick(7)];
    out += "<" + name;
    // Draws 0 to 3 attributes, so the names used are at most kNames[0] to kNames[2].
    const int attributes = pick(4);
    for (int i = 0; i < attributes; ++i)
      out += " " + String(kNames[i]) + "=" + (pick(2) ? "\"v&amp;&#60;&v;\"" : "'x > y'");
    // Elements deeper than depth 4 are always empty, which ends the recursion; others are empty
    // one time in four.
    if (depth > 4 || pick(4) == 0) {
      out += "/>";
      return;
    }
    out += ">";
    // Draws 0 to 4 items of content.
    for (int i = pick(5); i > 0; --i) {
      switch (pick(5)) {
        case 0:
          element(depth + 1);
          break;
        case 1:
          // Single hyphens are allowed inside a comment; only "--" is not.
          out += "<!-- c - d -->";
          break;
        case 2:
          // '&' and '<' are plain data inside a processing instruction.
          out += "<?pi data & <stuff>?>";
          break;
        case 3:
          // The content is "<&]", which is followed directly by the closing "]]>".
          out += "<![CDATA[<&]]]>";
          break;
        default:
          out += kTexts[pick(11)];
          break;
      }
    }
    out += "</" + name + ">";
  };
  out += "<r>";
  element(0);
  out += "</r>";
  return out;
}

TEST_F(RandomDocumentsTest, WellFormedDocumentsStayWellFormed) {
  // The fixed seed makes the 300 documents the same on every run, so a failure prints a document
  // that can be reproduced.
  std::mt19937 random(18);
  for (int i = 0; i < 300; ++i) {
    const String text = RandomDocument(random);
    EXPECT_EQ(VerdictText(text, false), DocumentValidation::kWellFormed) << text;
  }
}

}  // namespace

namespace {

class LongTextTest : public ValidationTest {};

// Long runs are searched many bytes at a time: a character that isn't allowed is found at
// every offset, and the white space and characters that are allowed pass.
TEST_F(LongTextTest, CharactersAreCheckedAtEveryOffset) {
  // The head is 26 bytes: kDecl plus "<doc>".
  const String head = kDecl + "<doc>";
  String filler;
  // 300 bytes of letters, with a tab where i % 11 == 10 and a newline where i % 37 == 36. The
  // newline check is tested first, so it wins where both hold.
  for (int i = 0; i < 300; ++i)
    filler += i % 37 == 36 ? '\n' : i % 11 == 10 ? '\t' : static_cast<char>('a' + i % 26);
  // White space, letters, U+FFFD and a two-byte character after a long run must all pass.
  EXPECT_EQ(VerdictText(head + filler + "\xEF\xBF\xBD\xC3\xA9</doc>", false),
            DocumentValidation::kWellFormed);
  // The offsets sit on and around multiples of 16, 32 and 64 into the run, plus both ends of the
  // filler.
  for (int offset : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 100, 127, 128, 191, 192, 255, 299}) {
    // Two control characters and U+FFFF, which takes three bytes in UTF-8.
    for (const char* bad : {"\x01", "\x1F", "\xEF\xBF\xBF"}) {
      SCOPED_TRACE(std::to_string(offset));
      String text = filler;
      text.insert(static_cast<std::size_t>(offset), bad);
      // Only the reported position is checked, so the verdict text is ignored here.
      VerdictText(head + text + "</doc>", false);
      ASSERT_TRUE(last_);
      // The reported byte is the first byte of the inserted character: offset 16 gives 26 + 16 =
      // 42.
      EXPECT_EQ(last_->CharPos, static_cast<Integer>(head.size()) + offset);
    }
  }
}

}  // namespace
