// The DTD text parser: the rule list a text gives (rendered back in text order), its
// syntax errors, parameter entities read in place, and the limits that keep a hostile
// DTD from looping or blowing up.
#include <gtest/gtest.h>

#include <string>

#include "dtd/DTDElement.h"
#include "dtd/DTDHostDouble.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DTDNotation.h"
#include "xml/DTDEntity.h"

namespace {

// Told beside a break that a parameter entity's text, read without the spaces around it,
// would not make.
const std::string kWholeTokens =
    "A parameter entity's text is read with a space before and after it, so it can't make one name or keyword "
    "with the text beside it.";

// The rule list of a parse written back: every rule followed by CR (see Render).
std::string Parsed(const std::string& text, const std::map<std::string, std::string>& files = {}) {
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  manager->files = files;
  const VerdictRef e = manager->ParseDTD(Tessel(text), false);
  if (e) return "ERROR: " + ReasonOf(e);
  std::string out = manager->Render().ToString();
  for (char& c : out)
    if (c == '\r') c = '|';
  return out;
}

TEST(DTDTextParserTest, RulesAndTextSectionsInTextOrder) {
  struct Case {
    const char* text;
    const char* rendered;  // "|" stands for CR
  };
  const Case cases[] = {
      {" \r\n\t ", ""},
      {"stray <!-- c --><!ELEMENT a (b)> mid <?pi x?><!ELEMENT b EMPTY> end",
       "stray|<!-- c -->|<!ELEMENT a (b)>|mid|<?pi x?>|<!ELEMENT b EMPTY>|end|"},
      // A comment opens with any byte after "<" and two hyphens.
      {"<x-- y --><!ELEMENT b EMPTY>", "<x-- y -->|<!ELEMENT b EMPTY>|"},
      // A declaration ends at its first ">" outside quoted literals; an entity's value may
      // hold markup.
      {"<!ENTITY e \"a>b\">", "<!ENTITY e \"a>b\">|"},
      {"<!ENTITY e '<e a=\"x\"/>'><!ENTITY % p \"<!ELEMENT x EMPTY>\"><!ATTLIST a b CDATA \"x>y\">",
       "<!ENTITY e '<e a=\"x\"/>'>|<!ENTITY % p \"<!ELEMENT x EMPTY>\">|<!ATTLIST a b CDATA \"x>y\">|"},
      // A notation may be declared after its use (checked on the complete DTD); the
      // rendering lists notations first.
      {"<!ENTITY pic SYSTEM 'p.gif' NDATA gif><!NOTATION gif SYSTEM 'g'>",
       "<!NOTATION gif SYSTEM  \"g\">|<!ENTITY pic SYSTEM \"p.gif\" NDATA gif>|"},
      // Included sections: the marker and the closing "]]>" are text sections around the
      // inner declarations; ignored ones are skipped whole, nesting included.
      {"<!ELEMENT a (b)><![ INCLUDE [<!ELEMENT b EMPTY>]]><!ELEMENT c EMPTY>",
       "<!ELEMENT a (b)>|<![ INCLUDE [|<!ELEMENT b EMPTY>|]]>|<!ELEMENT c EMPTY>|"},
      {"<![IGNORE[ <![ x [ ]]> <!ELEMENT z EMPTY> ]]><!ELEMENT a EMPTY>",
       "<![IGNORE[ <![ x [ ]]> <!ELEMENT z EMPTY> ]]>|<!ELEMENT a EMPTY>|"},
      // Parameter entities: replaced inside declarations and in conditional-section names;
      // a reference before the declaration stays text; the first declaration binds; a
      // reference in a comment is left alone.
      {"<!ENTITY % m '(b)'><!ELEMENT a %m;>", "<!ENTITY % m \"(b)\">|<!ELEMENT a (b)>|"},
      {"%m;<!ENTITY % m 'x'>", "%m;|<!ENTITY % m \"x\">|"},
      {"<!ENTITY % m '(b)'><!ENTITY % m '(c)'><!ELEMENT a %m;>",
       "<!ENTITY % m \"(b)\">|<!ENTITY % m \"(c)\">|<!ELEMENT a (b)>|"},
      {"<!ENTITY % draft 'IGNORE'><![%draft;[<!ELEMENT x EMPTY>]]><!ELEMENT a EMPTY>",
       "<!ENTITY % draft \"IGNORE\">|<![%draft;[<!ELEMENT x EMPTY>]]>|<!ELEMENT a EMPTY>|"},
      {"<!ENTITY % m 'x'><!-- %m; -->", "<!ENTITY % m \"x\">|<!-- %m; -->|"},
      // Nested references inside a declaration are replaced too.
      {"<!ENTITY % i 'b'><!ENTITY % m '(%i;|c)'><!ENTITY % n '%m;*'><!ELEMENT a %n;>",
       "<!ENTITY % i \"b\">|<!ENTITY % m \"(b|c)\">|<!ENTITY % n \"(b|c)*\">|<!ELEMENT a ((b | c)*)>|"},
      // Character references in a literal are decoded once the literal is delimited.
      {"<!ENTITY quot \"&#34;\"><!ENTITY lt \"&#38;#60;\"><!ENTITY q '&quot;'>",
       "<!ENTITY quot '\"'>|<!ENTITY lt \"&#60;\">|<!ENTITY q \"&quot;\">|"},
      // An external parameter entity is read only when referenced; a second declaration of
      // an element type is left to the checks of the complete DTD.
      {"<!ENTITY % ext SYSTEM 'missing.ent'>", "<!ENTITY % ext SYSTEM \"missing.ent\">|"},
      {"<!ELEMENT a (b)><!ELEMENT a (c)>", "<!ELEMENT a (b)>|<!ELEMENT a (c)>|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.rendered) << c.text;
}

// A parameter entity's text, declarations included, is read where it is referenced.
TEST(DTDTextParserTest, ExternalParameterEntitiesAreReadWhereReferenced) {
  const std::map<std::string, std::string> files = {
      {"mod.ent", "<!ELEMENT b EMPTY> %inner; <!ENTITY % late 'c'>"},
      {"inner.ent", "<!ELEMENT c EMPTY>"},
  };
  EXPECT_EQ(Parsed("<!ENTITY % inner SYSTEM 'inner.ent'><!ENTITY % mod SYSTEM 'mod.ent'>%mod;"
                   "<!ELEMENT a (%late;)>",
                   files),
            "<!ENTITY % inner \"<!ELEMENT c EMPTY>\">|"
            "<!ENTITY % mod \"<!ELEMENT b EMPTY> %inner; <!ENTITY % late 'c'>\">|<!ELEMENT b EMPTY>|"
            "<!ELEMENT c EMPTY>|<!ENTITY % late \"c\">|<!ELEMENT a (c)>|");
}

TEST(DTDTextParserTest, SyntaxErrorsHaveExactMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<!-- abc", "Comment doesn't close.\r\r<!-- abc'. "},
      {"<?pi abc", "Tag doesn't close:\r\r<?pi abc"},
      {"<!ELEMENT a (b) <!ELEMENT b EMPTY>",
       "Tags can't have have ' < ' inside them.\r\r<!ELEMENT a (b) <!ELEMENT b EMPTY>"},
      {"<!ELEMENT a (b)", "Tag doesn't close:\r\r<!ELEMENT a (b)"},
      {"<!ELEMENT a (bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
       "Tag doesn't close:\r\r<!ELEMENT a (bbbbbbbbbbbbbbbbbbbbbbbbbbb"},
      {"<x>", "Contained a non exclam-tag '<x>' (should be like '<!tag>')."},
      {"<![ INCLUDE ", "Missing end ' [ ' character."},
      {"<![IGNORE[ <!ELEMENT a (b)>", "'<![' tag didn't close."},
      {"<![INCLUDE[ <!ELEMENT a (b)>", "'<![INCLUDE[' didn't close with ']]>'"},
      {"<![ MAYBE [ ]]>",
       "A tag of type '<![ INCLUDE [' contained a name that was not INCLUDE or IGNORE: 'MAYBE'. "},
      {"<!ATTLIST a b CDATA \"<\">", "Tags can't have have ' < ' inside them.\r\r<!ATTLIST a b CDATA \"<\">"},
      {"<!element a (b)>", "Bad declaration name: 'element'"},
      {"<!ELEMENT>", "Empty DTD tag"},
      {"<!ELEMENT a b>",
       "<!ELEMENT data must be contained in a bracket, like '<!ELEMENT x (y)>'\r\rDTD Rule: <!ELEMENT a b>"},
      {"<!ELEMENT a\r\n  (b)(c)>",
       "Unexpected characters after the main bracket.\r\rDTD Rule: <!ELEMENT a (b)(c)>"},
      {"<!NOTATION n SYSTEM 'x'><!NOTATION n SYSTEM 'y'>",
       "Multiple 'NOTATION' tags with name 'n'. Only 1 is allowed."},
      {"<!ENTITY % ext SYSTEM 'missing.ent'>%ext;", "Unable to locate a necessary file."},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), std::string("ERROR: ") + c.message) << c.text;
}

// A declared name ends at the first byte that cannot stand in a name: a reference it runs
// into is a separator, so its text stands after the name (with strict syntax, where an
// entity's value or identifiers must, a break told at that reference). References right
// after the keyword or between the parts are replaced as ever.
TEST(DTDTextParserTest, ADeclaredNameEndsWhereAReferenceStarts) {
  const std::string nm = "<!ENTITY % nm \"x\">";
  const std::string form =
      "An entity must be declared as: <!ENTITY name \"value\">, <!ENTITY name SYSTEM \"uri\"> or <!ENTITY name "
      "PUBLIC \"id\" \"uri\">, with '% ' before the name for a parameter entity and optionally NDATA name after an "
      "external general entity's identifiers.";
  struct Case {
    std::string text;
    std::string lenient;  // the rendering, or the error
    std::string strict;   // the error with strict syntax; empty: the same rules
  };
  const Case cases[] = {
      {nm + "<!ENTITY % a%nm; \"ghi\">", "<!ENTITY % a \"x\">|",
       form + " At byte 30, line 1, column 31 of the DTD."},
      {nm + "\n<!ENTITY b%nm; 'ghi'>", "<!ENTITY b \"x\">|", form + " At byte 29, line 2, column 11 of the DTD."},
      // Written out, the same declaration breaks where its word stands.
      {"<!ENTITY % a x \"ghi\">", "<!ENTITY % a \"x\">|", form + " At byte 13, line 1, column 14 of the DTD."},
      {"<!ENTITY % e '(b)'><!ELEMENT a%e;>", "<!ELEMENT a (b)>|", ""},
      {nm + "<!ELEMENT a%nm; EMPTY>",
       "ERROR: <!ELEMENT data must be contained in a bracket, like '<!ELEMENT x (y)>'||DTD Rule: <!ELEMENT a x EMPTY>",
       "An element type must be declared as: <!ELEMENT name EMPTY>, <!ELEMENT name ANY>, <!ELEMENT name "
       "(#PCDATA)>, <!ELEMENT name (#PCDATA|name|...)*> or <!ELEMENT name (model)>. " + kWholeTokens +
           " At byte 18, line 1, column 19 of the DTD."},
      {"<!ENTITY % t 'b CDATA #IMPLIED'><!ATTLIST a%t;>", "<!ATTLIST a b CDATA #IMPLIED>|", ""},
      {"<!ENTITY % s \"SYSTEM 'n.txt'\"><!NOTATION n%s;>", "<!NOTATION n SYSTEM  \"n.txt\">|", ""},
      // An empty text leaves the name its own declaration.
      {"<!ENTITY % z ''><!ENTITY % a%z; 'ghi'>", "<!ENTITY % a \"ghi\">|", ""},
      // Right after the keyword, between the parts, inside the value: replaced as before.
      {"<!ENTITY % n 'a'><!ELEMENT %n; EMPTY><!ATTLIST %n; c CDATA #IMPLIED>",
       "<!ELEMENT a EMPTY>|<!ATTLIST a c CDATA #IMPLIED>|", ""},
      {nm + "<!ENTITY % d \"'v'\"><!ENTITY e %d;><!ENTITY % f 'w%nm;'>", "<!ENTITY e \"v\">|<!ENTITY % f \"wx\">|", ""},
  };
  for (const Case& c : cases) {
    std::string lenient = Parsed(c.text);
    for (char& ch : lenient)
      if (ch == '\r') ch = '|';
    EXPECT_NE(lenient.find(c.lenient), std::string::npos) << c.text << "\n" << lenient;
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = true;
    std::string strict = ReasonOf(manager->ParseDTD(Tessel(c.text), false));
    for (char& ch : strict)
      if (ch == '\r') ch = '|';
    EXPECT_EQ(strict, c.strict) << c.text;
  }
}

// With strict syntax a notation declaration outside the internal subset is read as XML has
// it: a name, then SYSTEM and a quoted identifier or PUBLIC and one or two, nothing after.
TEST(DTDTextParserTest, ANotationDeclarationOutsideTheInternalSubsetIsReadExactly) {
  const std::string form =
      "A notation must be declared as: <!NOTATION name SYSTEM \"uri\">, <!NOTATION name PUBLIC \"id\"> or "
      "<!NOTATION name PUBLIC \"id\" \"uri\">.";
  const std::string nm = "<!ENTITY % nm \"x\">";
  const std::pair<std::string, std::string> cases[] = {
      {"<!NOTATION n SYSTEM 'u'>", ""},
      {"<!NOTATION n PUBLIC 'p'>", ""},
      {"<!NOTATION n PUBLIC 'p' 'u'>", ""},
      {"<!ENTITY % s \"SYSTEM 'u'\"><!NOTATION n %s;>", ""},
      {"<!NOTATION n x SYSTEM 'u'>", form},
      {nm + "<!NOTATION n%nm; SYSTEM 'u'>", form + " " + kWholeTokens + " At byte 18, line 1, column 19 of the DTD."},
      {"<!NOTATION n SYSTEM 'u' x>", form},
      {"<!NOTATION n PUBLIC>", "'PUBLIC' must be followed by white space and a quoted identifier."},
      {"<!NOTATION n system 'u'>", "Keywords are case-sensitive: 'system' must be written 'SYSTEM'."},
  };
  for (const auto& [text, reason] : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = true;
    std::string strict = ReasonOf(manager->ParseDTD(Tessel(text), false));
    // The reason, without the rule it is told with.
    strict = strict.substr(0, strict.find('\r'));
    EXPECT_EQ(strict, reason) << text;
  }
}

// Outside literals a parameter entity's text is read with a space before and after it: no
// name or keyword is made of two texts (with strict syntax a break of well-formedness, told
// at the declaration or section), and a reference that stands right after a name separates
// it from what follows. Inside an entity's value the text is taken in as it is.
TEST(DTDTextParserTest, AReferencesTextIsReadWithASpaceOnEachSide) {
  const std::string ab = "<!ENTITY % a 'x'><!ENTITY % b 'y'>";
  struct Case {
    std::string text;
    std::string reason;  // the start of the reason with strict syntax; empty: none
    std::string place;   // where a break of well-formedness is told; empty: the break is not one
  };
  const Case cases[] = {
      {ab + "<!ELEMENT d (%a;%b;)>", "A content model holds names", "At byte 34, line 1, column 35 of the DTD."},
      {"<!ENTITY % b 'DATA'><!ATTLIST d c C%b; #IMPLIED>", "An attribute list must be declared as",
       "At byte 20, line 1, column 21 of the DTD."},
      {ab + "<!ELEMENT %a;%b; EMPTY>", "An element type must be declared as",
       "At byte 34, line 1, column 35 of the DTD."},
      {"<!ENTITY % a 'IN'><![%a;CLUDE[ ]]>",
       "A tag of type '<![ INCLUDE [' contained a name that was not INCLUDE or IGNORE: 'IN CLUDE'. ",
       "At byte 18, line 1, column 19 of the DTD."},
      {"<!ENTITY % a 'INC'><!ENTITY % b 'LUDE'><![%a;%b;[ ]]>",
       "A tag of type '<![ INCLUDE [' contained a name that was not INCLUDE or IGNORE: 'INC  LUDE'. ",
       "At byte 39, line 1, column 40 of the DTD."},
      // A break that the texts glued together would have as well stays what it was.
      {ab + "<!ELEMENT d (%a; c d)>", "A content model holds names", ""},
      {"<!ENTITY % a 'MAY'><![%a;BE[ ]]>", "A tag of type '<![ INCLUDE [' contained a name that was not", ""},
      // The neighbours that read right.
      {"<!ENTITY % t 'CDATA #IMPLIED'><!ATTLIST d a%t;>", "", ""},
      {ab + "<!ELEMENT d (%a;)><!ELEMENT e (%a; | %b;)*><!ELEMENT f (%a;,%b;)+>", "", ""},
      {"<!ENTITY % k 'INCLUDE'><!ENTITY % n 'd'><![%k;[ <!ELEMENT %n; EMPTY> ]]><![ %k; [<!ELEMENT e EMPTY>]]>", "",
       ""},
      {"<!ENTITY % decl '<!ELEMENT d EMPTY>'>%decl;<!ENTITY % v 'w%decl;v'>", "", ""},
      {"<!ENTITY % q '\"'><!ENTITY e \"a%q;b\">", "", ""},
  };
  for (const Case& c : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = true;
    const VerdictRef e = manager->ParseDTD(Tessel(c.text), false);
    if (c.reason.empty()) {
      EXPECT_FALSE(e) << c.text << "\n" << ReasonOf(e);
      continue;
    }
    ASSERT_TRUE(e) << c.text;
    const std::string reason = ReasonOf(e);
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.text << "\n" << reason;
    if (c.place.empty()) {
      EXPECT_EQ(e->ErrCode, 0) << c.text;
      EXPECT_EQ(reason.find(kWholeTokens), std::string::npos) << reason;
    } else {
      EXPECT_EQ(e->ErrCode, kErrDeclarationNotWellFormed) << c.text;
      EXPECT_NE(reason.find(kWholeTokens + " " + c.place), std::string::npos) << reason;
    }
  }
  // The same texts leniently read give the declarations their names apart.
  EXPECT_EQ(Parsed("<!ENTITY % t 'CDATA #IMPLIED'><!ATTLIST d a%t;>"),
            "<!ENTITY % t \"CDATA #IMPLIED\">|<!ATTLIST d a CDATA #IMPLIED>|");
  EXPECT_EQ(Parsed("<!ENTITY % q '\"'><!ENTITY e \"a%q;b\">"), "<!ENTITY % q '\"'>|<!ENTITY e 'a\"b'>|");
}

// With strict syntax an entity declaration outside the internal subset holds nothing after
// its value or its identifiers but white space, and a general entity's NDATA and notation (a
// parameter entity is never unparsed); a keyword a parameter entity's text completes is no
// keyword. As in the internal subset, told where the break stands, or at the reference whose
// text brought it.
TEST(DTDTextParserTest, AnEntityDeclarationHoldsNothingAfterItsValueOrIdentifiers) {
  const std::string form =
      "An entity must be declared as: <!ENTITY name \"value\">, <!ENTITY name SYSTEM \"uri\"> or <!ENTITY name "
      "PUBLIC \"id\" \"uri\">, with '% ' before the name for a parameter entity and optionally NDATA name after an "
      "external general entity's identifiers.";
  const std::string n = "<!NOTATION n SYSTEM 'n'>";
  const std::pair<std::string, std::string> cases[] = {
      {"<!ENTITY % p SYSTEM 'p.bin' NDATA n>", form + " At byte 28, line 1, column 29 of the DTD."},
      {"<!ENTITY % p PUBLIC '-//x' \"p.bin\"\nNDATA n>", form + " At byte 35, line 2, column 1 of the DTD."},
      {"<!ENTITY e \"v\" junk>", form + " At byte 15, line 1, column 16 of the DTD."},
      {"<!ENTITY % j 'junk'><!ENTITY e \"v\" %j;>", form + " At byte 35, line 1, column 36 of the DTD."},
      {n + "<!ENTITY % k 'ATA'><!ENTITY u SYSTEM 'u.bin' ND%k; n>",
       form + " At byte 69, line 1, column 70 of the DTD."},
      {n + "<!ENTITY u SYSTEM 'u.bin' NDATA n x>", form + " At byte 58, line 1, column 59 of the DTD."},
      {n + "<!ENTITY u SYSTEM 'u.bin'NDATA n>", form + " At byte 49, line 1, column 50 of the DTD."},
      {"<!ENTITY p PUBLIC '-//x'>", form + " At byte 24, line 1, column 25 of the DTD."},
      {"<!ENTITY p SYSTEM'p.ent'>", form + " At byte 17, line 1, column 18 of the DTD."},
      // The neighbours that read right.
      {"<!ENTITY g SYSTEM 'g.bin' NDATA n><!ENTITY % p SYSTEM 'p.ent'>", ""},
      {"<!ENTITY e \"v\"\n><!ENTITY % p PUBLIC '-//x' \"p.ent\" ><!ENTITY q SYSTEM 'q.ent'>", ""},
      {n + "<!ENTITY u SYSTEM 'u.bin' NDATA n ><!ENTITY % k 'NDATA'><!ENTITY w SYSTEM 'w.bin' %k; n>", ""},
      {"<!ENTITY % v '\"v\"'><!ENTITY % s \"SYSTEM 's.ent'\"><!ENTITY e %v; ><!ENTITY f %s;>", ""},
  };
  for (const auto& [text, reason] : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = true;
    const VerdictRef e = manager->ParseDTD(Tessel(text), false);
    EXPECT_EQ(ReasonOf(e), reason) << text;
    if (e) {
      EXPECT_EQ(e->ErrCode, kErrDeclarationNotWellFormed);
    }
  }
}

// An entity's value that a parameter entity's text brings into the declaration is read as one
// written there: the references inside it are replaced (a quote they bring is a character of
// the value), and with strict syntax it is held to the rules of a value, told at the reference.
TEST(DTDTextParserTest, AValueAParameterEntitysTextBringsIsReadAsAValue) {
  EXPECT_EQ(
      Parsed("<!ENTITY % w 'W'><!ENTITY % q '&#34;'><!ENTITY % v '\"a &#37;w; &#37;q; b\"'><!ENTITY e %v;>"),
      "<!ENTITY % w \"W\">|<!ENTITY % q '\"'>|<!ENTITY % v '\"a %w; %q; b\"'>|<!ENTITY e 'a W \" b'>|");
  const std::string taken =
      " It stands in the text of parameter entity '%v;', which the declaration takes in as its value.";
  const std::string ampersand =
      "'&' literals aren't allowed in entity values: a reference must be '&name;', '&#nn;' or '&#xhh;'.";
  struct Case {
    std::string text;
    std::string reason;
    Integer code;
  };
  const Case cases[] = {
      {"<!ENTITY % v '\"a &#38; b\"'><!ENTITY e %v;>",
       ampersand + taken + " At byte 38, line 1, column 39 of the DTD.", kErrDeclarationNotWellFormed},
      {"<!ENTITY % v '\"50&#37;\"'><!ENTITY e %v;>",
       "'%' literals aren't allowed in entity values: a parameter-entity reference must be '%name;'." +
           taken + " At byte 36, line 1, column 37 of the DTD.",
       kErrDeclarationNotWellFormed},
      {"<!ENTITY % w '&#38;'><!ENTITY % v '\"a &#37;w; b\"'><!ENTITY e %v;>",
       ampersand + taken + " At byte 61, line 1, column 62 of the DTD.", kErrDeclarationNotWellFormed},
      {"<!ENTITY % v '\"a &#37;nowhere; b\"'><!ENTITY e %v;>",
       "The parameter entity '%nowhere;' is referenced, but the DTD doesn't declare it.||DTD Rule: <!ENTITY "
       "e \"a "
       "%nowhere; b\" >",
       kErrDeclarationInvalid},
      {"<!ENTITY % v '\"a &#38;#38; b &#37;w;\"'><!ENTITY % w 'x'><!ENTITY e %v;>", "", 0},
  };
  for (const Case& c : cases) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = true;
    VerdictRef e = manager->ParseDTD(Tessel(c.text), false);
    // A break of validity ends no parse: it is noted for the validation.
    if (!e) e = manager->DeclarationsInvalid();
    std::string reason = ReasonOf(e);
    for (char& ch : reason)
      if (ch == '\r') ch = '|';
    EXPECT_EQ(reason, c.reason) << c.text;
    EXPECT_EQ(e ? e->ErrCode : 0, c.code) << c.text;
  }
}

// A parameter-entity reference inside an attribute's default or a system or public identifier,
// written in the declaration or brought by another entity's text, is text: only an entity's
// value takes in the texts of the references inside it.
TEST(DTDTextParserTest, AReferenceInsideADefaultOrAnIdentifierIsText) {
  const std::string x = "<!ENTITY % x 'Q'>";
  const std::string declared = "<!ENTITY % x \"Q\">|";
  const std::pair<std::string, std::string> cases[] = {
      {x + "<!ATTLIST d a CDATA #FIXED \"%x;\" b (p|Q) '%x;'>",
       declared + "<!ATTLIST d|    a CDATA #FIXED \"%x;\"|    b (p | Q) \"%x;\"|>|"},
      {x + "<!ENTITY e SYSTEM 'e%x;.ent'><!ENTITY f PUBLIC '-//%x;' \"f%x;\"><!NOTATION n SYSTEM 'n%x;'>",
       "<!NOTATION n SYSTEM  \"n%x;\">|" + declared +
           "<!ENTITY e SYSTEM \"e%x;.ent\">|<!ENTITY f PUBLIC \"-//%x;\" \"f%x;\">|"},
      {x + "<!ENTITY % s 'SYSTEM \"e&#37;x;.ent\"'><!ENTITY e %s;>",
       declared + "<!ENTITY % s 'SYSTEM \"e%x;.ent\"'>|<!ENTITY e SYSTEM \"e%x;.ent\">|"},
      {x + "<!ENTITY % t 'CDATA \"&#37;x;\"'><!ATTLIST d a %t;>",
       declared + "<!ENTITY % t 'CDATA \"%x;\"'>|<!ATTLIST d a CDATA \"%x;\">|"},
      // In a value, and outside the literals, the text comes in.
      {x + "<!ENTITY e \"%x;\"><!ATTLIST d %x; CDATA '%x;'>",
       declared + "<!ENTITY e \"Q\">|<!ATTLIST d Q CDATA \"%x;\">|"},
  };
  for (const auto& [text, rendered] : cases) EXPECT_EQ(Parsed(text), rendered) << text;
}

TEST(DTDTextParserTest, ConditionalSectionsAreRefusedInAnInternalSubsetAfterTheirOwnChecks) {
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  EXPECT_EQ(ReasonOf(manager->ParseDTD(Tessel("<![INCLUDE[ <!ELEMENT a EMPTY> ]]>"), true)),
            "IGNORE / INCLUDE conditional sections are not allowed in an internal DTD.");
  EXPECT_EQ(ReasonOf(manager->ParseDTD(Tessel("<![IGNORE[ "), true)), "'<![' tag didn't close.");
}

// An entity whose text refers to itself stops the parse instead of reading on forever.
// What a parameter entity's text opens, the text after its reference closes: a lenient
// parse reads the two as one text, a strict one (the verdict's) refuses it, each
// declaration, comment and conditional section ending in the entity it starts in.
TEST(DTDTextParserTest, ConstructsEndInTheParameterEntityTheyStartIn) {
  const auto parsed = [](const std::string& text, Boolean strict) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->StrictSyntax = strict;
    const VerdictRef e = manager->ParseDTD(Tessel(text), false);
    return e ? ReasonOf(e) : std::string();
  };
  const std::string split = "<!ENTITY % e \"<!ELEMENT a\">%e; EMPTY>";
  EXPECT_EQ(parsed(split, false), "");
  EXPECT_EQ(parsed(split, true),
            "The replacement text of entity '%e;' isn't well-formed: '<!ELEMENT a' starts in it but doesn't end in "
            "it; a declaration, comment, processing instruction or conditional section must end in the entity it "
            "starts in.");
  EXPECT_EQ(parsed("<!ENTITY % c \"<!-- a\">%c; -->", true).rfind("The replacement text of entity '%c;'", 0), 0u);
  const struct {
    const char* text;
    const char* strict;
  } sections[] = {
      {"<!ENTITY % c \"]]>\"><![INCLUDE[ <!ELEMENT a EMPTY> %c; ]]>",
       "The replacement text of entity '%c;' isn't well-formed: its ']]>' closes a conditional section that began "
       "outside it."},
      {"<!ENTITY % o \"<![INCLUDE[\"><!ELEMENT a EMPTY>%o; <!ELEMENT b EMPTY> ]]>",
       "The replacement text of entity '%o;' isn't well-formed: a '<![INCLUDE[' section that starts in it must end "
       "in it."},
      {"<![INCLUDE[ <![INCLUDE[ <!ELEMENT a EMPTY> ]]>", "'<![INCLUDE[' didn't close with ']]>'"},
      // Sections that open and close in one text, nested, in an entity or not: fine.
      {"<!ENTITY % s \"<![INCLUDE[<!ELEMENT b EMPTY>]]>\"><![INCLUDE[ <![INCLUDE[ <!ELEMENT a EMPTY> ]]> %s; ]]>",
       ""},
  };
  for (const auto& c : sections) EXPECT_EQ(parsed(c.text, true), c.strict) << c.text;
}

TEST(DTDTextParserTest, ParameterEntityThatIncludesItselfFails) {
  const std::string loop =
      "ERROR: The parameter entity '%a;' refers to itself, directly or through other entities.";
  EXPECT_EQ(Parsed("<!ENTITY % a SYSTEM 'a.ent'>%a;", {{"a.ent", "<!ENTITY % x 'y'>%a;"}}), loop);
  EXPECT_EQ(Parsed("<!ENTITY % a SYSTEM 'a.ent'>%a;", {{"a.ent", "<!ENTITY % a SYSTEM 'a.ent'>%a;"}}), loop);
  EXPECT_EQ(Parsed("<!ENTITY % b SYSTEM 'b.ent'><!ENTITY % a SYSTEM 'a.ent'>%a;",
                   {{"a.ent", "<!ELEMENT x EMPTY>%b;"}, {"b.ent", "<!ELEMENT y (%a;)>"}}),
            loop);
}

// Nested entities that would grow past the limit are refused early, with little memory.
TEST(DTDTextParserTest, BillionLaughsIsRefused) {
  std::string text = "<!ENTITY % l0 'lollollollollollollollollollol'>";
  for (int i = 1; i <= 9; ++i) {
    text += "<!ENTITY % l" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) text += "%l" + std::to_string(i - 1) + ";";
    text += "'>";
  }
  text += "<!ELEMENT a (%l9;)>";
  const std::string result = Parsed(text);
  EXPECT_EQ(result.rfind("ERROR: Entity references expand to more than 10485760 bytes", 0), 0u)
      << result.substr(0, 200);
}

TEST(DTDTextParserTest, EscapeCancelsTheParseExternalEntityPendingOrNot) {
  HeldKeys keys;
  keys.held = true;
  for (Boolean fast : {false, true}) {
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    manager->FastMode = fast;
    manager->files = {{"m.ent", "<!ELEMENT b EMPTY>"}};
    EXPECT_EQ(ReasonOf(manager->ParseDTD(Tessel("<!ENTITY % m SYSTEM 'm.ent'>%m;"), false)),
              "User cancelled the DTD parse.");
  }
  keys.held = false;
  EXPECT_EQ(Parsed("<!ELEMENT a EMPTY>"), "<!ELEMENT a EMPTY>|");
}

// A stop asked while the parse reads a long stretch without a declaration (comments,
// references, an ignored section, the references of one declaration) ends it there: little of
// the stretch is read, and the parse answers that it was cancelled.
TEST(DTDTextParserTest, AStopEndsTheParseInsideAStretchWithoutDeclarations) {
  // The stop is asked from the look numbered stopAt on (the looks before it pass).
  class StopFrom : public DTDKeyboardHost {
   public:
    explicit StopFrom(int stopAt) : stopAt_(stopAt), previous_(Dtd::InstallKeyboardHost(this)) {}
    ~StopFrom() override { Dtd::InstallKeyboardHost(previous_); }
    Boolean CancelKeysHeld() override { return ++looks_ >= stopAt_; }

   private:
    int looks_ = 0;
    const int stopAt_;
    DTDKeyboardHost* previous_;
  };
  const auto repeat = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  constexpr int kLong = 20000;
  struct Case {
    const char* what;
    std::string text;
    int stopAt;
  };
  const Case cases[] = {
      {"comments", repeat("<!-- c -->", kLong) + "<!ELEMENT z EMPTY>", 2},
      {"processing instructions", repeat("<?p x?>", kLong) + "<!ELEMENT z EMPTY>", 2},
      {"references", "<!ENTITY % e '<!-- c -->'>" + repeat("%e;", kLong) + "<!ELEMENT z EMPTY>", 3},
      {"an ignored section", "<![IGNORE[" + repeat("<![IGNORE[]]>", kLong) + "]]><!ELEMENT z EMPTY>", 2},
      {"one declaration's references", "<!ENTITY % e 'z'><!ELEMENT y (" + repeat("%e;|", kLong) + "z)*>", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StopFrom stop(c.stopAt);
    Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
    EXPECT_EQ(ReasonOf(manager->ParseDTD(Tessel(c.text), false)), "User cancelled the DTD parse.");
    EXPECT_LT(manager->UboundRules(), 10);
  }
}

// The validation service reads the DOCTYPE, parses the external DTD (which empties the
// entity and notation lists) and reads the DOCTYPE again: the internal subset's entities
// and notations are filed again, and its elements are not declared twice.
TEST(DTDTextParserTest, InternalSubsetReadAgainAfterTheExternalDTD) {
  ParsedDocument parsed(
      "<!DOCTYPE a SYSTEM 'ext.dtd' [<!ELEMENT a (#PCDATA)><!ATTLIST a extra CDATA #IMPLIED>"
      "<!NOTATION png SYSTEM 'image/png'><!ENTITY who 'me'>]><a id='x' extra='y'>&who;</a>");
  ASSERT_FALSE(parsed.err) << ReasonOf(parsed.err);
  Ref<HostedDTDManager> manager = NewDTDManager<HostedDTDManager>();
  Tessel publicId, systemId;
  ASSERT_EQ(ReasonOf(manager->ExtractXMLDTD(parsed.doc, publicId, systemId)), "");
  EXPECT_EQ(systemId.ToString(), "ext.dtd");
  ASSERT_EQ(ReasonOf(manager->ParseDTD(Tessel("<!ATTLIST a id ID #IMPLIED><!ENTITY other 'x'>"), false)), "");
  const Integer rules = manager->Rules.Count();
  EXPECT_EQ(manager->DocEntities.Count(), 1);
  EXPECT_EQ(manager->AllDTDNotas.Count(), 0);

  Tessel both;
  ASSERT_EQ(ReasonOf(manager->ExtractXMLDTD(parsed.doc, both, both)), "");
  EXPECT_EQ(manager->Rules.Count(), rules);
  ASSERT_EQ(manager->DocEntities.Count(), 2);
  EXPECT_EQ(manager->DocEntities[1]->Name.ToString(), "who");
  ASSERT_EQ(manager->AllDTDNotas.Count(), 1);
  // The attributes of both texts are allowed on a.
  EXPECT_EQ(ReasonOf(manager->ValidateXML(parsed.doc)), "");
}

}  // namespace
