// Documents that break XML 1.0 in ways the editor still opens, validated in their windows
// through the menus: each window shows the verdict the command line gives for the file.
#include "ProgramHarness.h"

#include <algorithm>
#include <sstream>

#include "editor/DocumentWindow.h"
#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "services/AppShellHost.h"
#include "validation/BatchValidateWindow.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidationEvents.h"
#include "validation/BatchValidateWindow.h"
#include "validation/ValidatorThread.h"

namespace program {
namespace {

// The verdict a request of the command line gets for the file.
String CommandLineVerdict(const std::filesystem::path& path) {
  Ref<AppleEvent> event = New<AppleEvent>();
  event->EventClass = "vmko";
  event->EventID = "vlfp";
  event->HasTextParam = true;
  event->TextParam = path.string();
  return ValidationEvents::Reply("vlfp", event);
}

// Each document's window, validated through the menu (verify: what the window shows for
// the document named), shows the command line's verdict for its file, which is the one
// expected; the window words the two good verdicts for a person.
template <class Documents, class Verify>
void ExpectTheWindowsShowTheVerdicts(const Documents& documents, const std::vector<std::string>& paths,
                                     Verify verify) {
  std::size_t i = 0;
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    EXPECT_EQ(CommandLineVerdict(paths[i++]), document.verdict);
    const String shown = document.verdict.empty() ? "Your XML is a well-formed document and conforms to the DTD perfectly!"
                         : document.verdict == "well-formed" ? "Your XML is a well-formed document."
                                                             : document.verdict;
    EXPECT_EQ(verify(document.name), shown);
  }
}

// A document written to the documents' folder, with the start of the verdict it gets and
// words found in it.
struct DocumentVerdict {
  std::string name;
  std::string text;
  const char* verdict;  // its start
  std::string words;    // found in it
};

// The printed verdict is the document's: it starts as expected and holds its words.
void ExpectItsVerdict(const std::string& line, const DocumentVerdict& document) {
  EXPECT_EQ(line.rfind(document.verdict, 0), 0u) << line;
  if (*document.verdict == '\0') {
    EXPECT_EQ(line, "");
  }
  EXPECT_NE(line.find(document.words), std::string::npos) << line;
}

constexpr const char* kValid = "";
constexpr const char* kBadlyFormed = "Badly-Formed: ";
constexpr const char* kInvalid = "XML-Validity: ";

// Each document gets its verdict from the command line, the same from a request through the
// socket, and the same from Validate in both views of its window.
class EverywhereVerdictTest : public ProgramTest {
 protected:
  void ExpectTheSameVerdictEverywhere(const std::vector<DocumentVerdict>& documents);
  // Once the program started on the documents (ExpectTheSameVerdictEverywhere): the command
  // line given them all in one call, in their order and the other way round, and the Batch
  // Validator's run over their folder, give each the verdict it gets alone.
  void ExpectTheSameVerdictInOneCallAndABatch(const std::vector<DocumentVerdict>& documents);
};

void EverywhereVerdictTest::ExpectTheSameVerdictEverywhere(const std::vector<DocumentVerdict>& documents) {
  std::vector<std::string> paths;
  std::string lines;
  for (const auto& document : documents) {
    paths.push_back(WriteDoc(document.name, document.text).string());
    std::ostringstream out, err;
    std::istringstream in;
    ValidationCommandLine::Run({"--validate", paths.back()}, in, out, err, (Root() / "none.sock").string());
    lines += out.str();
  }
  // The command line writes a carriage return as "\r"; a request through its socket gets
  // the same verdict.
  std::istringstream printed(lines);
  std::vector<String> verdicts;
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    std::string line;
    ASSERT_TRUE(std::getline(printed, line));
    ExpectItsVerdict(line, document);
    verdicts.push_back(CommandLineVerdict(DocsDir() / document.name));
    String escaped;
    for (const char c : verdicts.back()) escaped += c == '\r' ? String("\\r") : String(1, c);
    EXPECT_EQ(line, escaped);
  }
  ASSERT_TRUE(Start(paths));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(documents[i].name);
    const String expected =
        verdicts[i].empty() ? "Your XML is a well-formed document and conforms to the DTD perfectly!" : verdicts[i];
    const Ref<DocumentWindow> window = TryCast<DocumentWindow>(WindowTitled(documents[i].name));
    ASSERT_TRUE(window);
    for (const bool source : {false, true}) {
      Activate(window);
      if (window->ModeIsSource != source) {
        ASSERT_TRUE(Choose("ToolsViewMode"));
      }
      ASSERT_EQ(window->ModeIsSource, source);
      ASSERT_TRUE(Choose("ToolsVerify"));
      EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), expected) << (source ? "source view" : "tree view");
    }
  }
}

void EverywhereVerdictTest::ExpectTheSameVerdictInOneCallAndABatch(const std::vector<DocumentVerdict>& documents) {
  std::vector<String> alone;
  for (const auto& document : documents) alone.push_back(CommandLineVerdict(DocsDir() / document.name));
  for (const bool backwards : {false, true}) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < documents.size(); ++i)
      order.push_back(backwards ? documents.size() - 1 - i : i);
    std::vector<String> args{"--validate"};
    for (const std::size_t i : order) args.push_back((DocsDir() / documents[i].name).string());
    std::ostringstream out, err;
    std::istringstream in;
    ValidationCommandLine::Run(args, in, out, err, (Root() / "none.sock").string());
    std::istringstream printed(out.str());
    for (const std::size_t i : order) {
      SCOPED_TRACE(documents[i].name);
      std::string line;
      ASSERT_TRUE(std::getline(printed, line));
      String escaped;
      for (const char c : alone[i]) escaped += c == '\r' ? String("\\r") : String(1, c);
      EXPECT_EQ(line, escaped) << (backwards ? "in one call, the other way round" : "in one call");
    }
  }

  // The report's entry of each document, from its "Reading-file:" line to the rule after it,
  // holds every line of the verdict.
  ASSERT_TRUE(Choose("ToolsBatchValidate"));
  const Ref<BatchValidateWindow> batch = BatchValidateWindow::Get();
  ASSERT_TRUE(batch);
  const std::filesystem::path report = Root() / "report.txt";
  batch->UseXMLFolder(New<FileRef>(DocsDir().string()));
  batch->UseOutPutFile(New<FileRef>(report.string()));
  batch->pbValidate_Action();
  Pump();
  ASSERT_FALSE(batch->Val->Busy);
  const std::string written = ReadFile(report);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(documents[i].name);
    const std::size_t start = written.find("  '" + documents[i].name + "'\n");
    ASSERT_NE(start, std::string::npos) << written;
    const std::string entry = written.substr(start, written.find("\n-----", start) - start);
    if (alone[i].empty()) {
      EXPECT_NE(entry.find("Validity-Status: OK"), std::string::npos) << entry;
      continue;
    }
    EXPECT_NE(entry.find("Validity-Status: Invalid XML"), std::string::npos) << entry;
    std::istringstream lines(alone[i]);
    for (std::string line; std::getline(lines, line, '\r');)
      EXPECT_NE(entry.find(line), std::string::npos) << line << "\n in \n" << entry;
  }
}

TEST_F(ProgramTest, ValidateInTheWindowGivesTheCommandLinesVerdict) {
  const std::string head =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ELEMENT html (p)*><!ELEMENT p (#PCDATA)>]>\n";
  struct Document {
    std::string name;
    std::string text;
    // The break lies in the source itself, not in an entity file only the DTD phase reads.
    bool inTheSource = true;
  };
  const std::vector<Document> documents = {
      {"comment.xml", head + "<html><!-- a -- b --><p>x</p></html>\n"},
      {"charref.xml", head + "<html><p>&#1;</p></html>\n"},
      {"raw.xml", head + "<html><p>\x01</p></html>\n"},
      {"pi.xml", head + "<html><?XML target?><p>x</p></html>\n"},
      {"undeclared.xml", "<?xml version=\"1.0\"?>\n<html><p>&nosuch;</p></html>\n"},
      {"pe.xml",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ENTITY % e \"junk\"> %e; <!ELEMENT html ANY>]><html/>"},
      // Entities in files beside the document: one that doesn't parse, one that refers to itself.
      {"unparsed.xml",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ELEMENT html ANY><!ENTITY j SYSTEM "
       "\"j.ent\">]><html>&j;</html>",
       false},
      {"recursive.xml",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ELEMENT html ANY><!ENTITY f SYSTEM "
       "\"f.ent\">]><html>&f;</html>",
       false},
  };
  WriteDoc("j.ent", "x<![CDATA[");
  WriteDoc("f.ent", "<html>&f;</html>");
  std::vector<std::string> args;
  for (const Document& document : documents) args.push_back(WriteDoc(document.name, document.text).string());
  ASSERT_TRUE(Start(args));
  for (const Document& document : documents) {
    SCOPED_TRACE(document.name);
    const String expected = CommandLineVerdict(DocsDir() / document.name);
    EXPECT_EQ(expected.rfind("Badly-Formed: ", 0), 0u) << expected;
    const Ref<Window> window = WindowTitled(document.name);
    ASSERT_TRUE(window);
    Activate(window);
    ASSERT_TRUE(Choose("ToolsVerify"));
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), expected);
    Activate(window);
    ASSERT_TRUE(Choose("ToolsValidateWithoutDTD"));
    // Without the DTD no entity file is read.
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(),
              document.inTheSource ? expected : String("Your XML is a well-formed document."));
  }
}

// Declared encodings, a long attribute list with ">" in a value and a DTD one folder up:
// the window gives each the verdict the command line gives (a file its declared encoding
// does not read is not opened as it is).
TEST_F(ProgramTest, EncodingsAttributesAndRelativeDTDsGiveTheSameVerdictInTheWindow) {
  WriteFile(DocsDir() / "a.dtd", "<!ELEMENT a EMPTY>");
  const struct {
    std::string name;
    std::string text;
    String verdict;
  } documents[] = {
      {"ascii.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>", "well-formed"},
      {"high.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a>caf\xE9</a>",
       "Badly-Formed: The byte 0xE9 is not in the encoding 'US-ASCII' named in the <?xml?> tag. At byte 48, "
       "line 2, column 7."},
      {"unknown.xml", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>",
       "Badly-Formed: The encoding 'x-nothing' named in the <?xml?> tag is not known. At byte 30, line 1, "
       "column 31."},
      {"attributes.xml",
       "<?xml version=\"1.0\"?><s a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" "
       "z=\">\"/>",
       "well-formed"},
      {"up.xml", "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"../a.dtd\"><a/>", ""},
  };
  std::vector<std::string> args;
  for (const auto& d : documents) {
    const std::string folder = d.name == "up.xml" ? "sub/" : "";
    args.push_back(WriteDoc(folder + d.name, d.text).string());
  }
  ASSERT_TRUE(Start(args));
  // A byte the declared encoding lacks: the window offers to leave it out before it opens the
  // file, and opens nothing when the person declines.
  EXPECT_EQ(Messages(dialogs),
            std::vector<String>{"This XML US-ASCII file is corrupted. Would you like to have the bad data removed "
                                "(the good data is saved.)? The file cannot be loaded otherwise."});
  ExpectTheWindowsShowTheVerdicts(documents, args, [&](const std::string& name) -> String {
    const Ref<Window> window = WindowTitled(name);
    if (name == "high.xml") {
      // Not opened: its verdict stands only on the command line.
      EXPECT_FALSE(window);
      return documents[1].verdict;
    }
    if (window) Activate(window);
    return window && Choose("ToolsVerify") ? CurrentAppShellHost().MessageWindowText() : String("no window " + name);
  });
}

// Documents written beside each other and opened at start-up, each window validated
// through the menu.
class MenuVerdictTest : public ProgramTest {
 protected:
  template <class Documents>
  void ExpectTheMenuVerdicts(const Documents& documents) {
    std::vector<std::string> args;
    for (const auto& d : documents) args.push_back(WriteDoc(d.name, d.text).string());
    ASSERT_TRUE(Start(args));
    ExpectTheWindowsShowTheVerdicts(documents, args, [this](const std::string& name) {
      const Ref<Window> window = WindowTitled(name);
      if (window) Activate(window);
      return window && Choose("ToolsVerify") ? CurrentAppShellHost().MessageWindowText()
                                             : String("no window " + name);
    });
  }
};

// Entities whose texts refer to other entities: one in the DTD, a book of three entity
// files, a loop through two files. The window gives the command line's verdict.
TEST_F(MenuVerdictTest, EntitiesInsideEntitiesGiveTheSameVerdictInTheWindow) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  WriteFile(DocsDir() / "book.dtd",
            "<!ELEMENT book (title, chapter+)><!ELEMENT chapter (title, section*)><!ELEMENT section (title, para*)>"
            "<!ELEMENT title (#PCDATA)><!ELEMENT para (#PCDATA|xref)*><!ELEMENT xref EMPTY>"
            "<!ATTLIST xref linkend IDREF #REQUIRED><!ATTLIST section id ID #IMPLIED>");
  WriteFile(DocsDir() / "ch1.ent", "<chapter><title>One</title>&sect1;&sect2;</chapter>");
  WriteFile(DocsDir() / "s1.ent", "<section id=\"a\"><title>S1</title><para>&revision; <xref linkend=\"b\"/></para></section>");
  WriteFile(DocsDir() / "s2.ent", "<section id=\"b\"><title>S2</title><para>&revision;</para></section>");
  WriteFile(DocsDir() / "a.ent", "<x>&b;</x>");
  WriteFile(DocsDir() / "b.ent", "<y>&a;</y>");
  const struct {
    std::string name;
    std::string text;
    String verdict;
  } documents[] = {
      {"nested.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (x)><!ELEMENT x (y)><!ELEMENT y EMPTY><!ENTITY i \"<x>&j;</x>\">"
              "<!ENTITY j \"<y/>\">]><doc>&i;</doc>",
       ""},
      {"book.xml",
       head + "<!DOCTYPE book SYSTEM \"book.dtd\" [<!ENTITY revision \"1.2\"><!ENTITY ch1 SYSTEM \"ch1.ent\">"
              "<!ENTITY sect1 SYSTEM \"s1.ent\"><!ENTITY sect2 SYSTEM \"s2.ent\">]><book><title>B</title>&ch1;</book>",
       ""},
      {"loop.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT x ANY><!ELEMENT y ANY><!ENTITY a SYSTEM \"a.ent\">"
              "<!ENTITY b SYSTEM \"b.ent\">]><doc>&a;</doc>",
       "Badly-Formed: Entity 'a' refers to itself, directly or through other entities."},
  };
  ExpectTheMenuVerdicts(documents);
}

// A name token beyond ASCII, an entity file that is not UTF-8 and declares no encoding, a
// reference inside a comment of an entity's text: the window gives the command line's verdict.
TEST_F(MenuVerdictTest, NameTokensEntityEncodingsAndCommentsGiveTheSameVerdictInTheWindow) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  WriteFile(DocsDir() / "latin1.ent", "caf\xE9 ");
  WriteFile(DocsDir() / "e.xml", "<sec>&b;</sec>");
  WriteFile(DocsDir() / "d.xml", "<sec>&j;</sec>");
  WriteFile(DocsDir() / "j.xml", "<sec><p>y</p><!-- xxx&b; --></sec>");
  WriteFile(DocsDir() / "b.xml", "<sec><p>z</p></sec><!-- note -->");
  const struct {
    std::string name;
    std::string text;
    String verdict;
  } documents[] = {
      {"token.xml",
       head + "<!DOCTYPE d [<!ELEMENT d EMPTY><!ATTLIST d n NMTOKEN #IMPLIED>]><d n=\"\xCE\xA9mega\xC2\xB7x\"/>", ""},
      {"latin1.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY b SYSTEM \"latin1.ent\">]><doc>&b;</doc>",
       "Badly-Formed: The replacement text of entity 'b' isn't well-formed: The byte 0xE9 is not UTF-8, and the file "
       "names no other encoding. At byte 3, line 1, column 4 of its text.\r\rThe error was in an external XML file."},
      {"book.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (sec)*><!ELEMENT sec (p|sec)*><!ELEMENT p (#PCDATA)>"
              "<!ENTITY e SYSTEM \"e.xml\"><!ENTITY d SYSTEM \"d.xml\"><!ENTITY j SYSTEM \"j.xml\">"
              "<!ENTITY b SYSTEM \"b.xml\">]><doc>&e;&d;</doc>",
       ""},
  };
  ExpectTheMenuVerdicts(documents);
}

// Choices whose alternatives may match nothing, and the declarations of an external DTD
// that nothing uses: literals that break well-formedness, references to entities never
// declared, parameter entities that break a declaration or a group. Each beside the
// neighbours that keep their verdict (the same declaration used, or in the internal subset,
// a model that is not deterministic). The command line and both views of the window agree.
TEST_F(EverywhereVerdictTest, ChoicesAndTheExternalDTDsDeclarationsGetTheirVerdictEverywhere) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  std::string empties;
  for (const char* name : {"b", "c", "e", "f", "g"}) empties += "<!ELEMENT " + std::string(name) + " EMPTY>";
  // A document whose root d holds body, under the model and the declarations of its subset.
  const auto model = [&](const std::string& content, const std::string& body) {
    return head + "<!DOCTYPE d [<!ELEMENT d " + content + ">" + empties + "]><d>" + body + "</d>";
  };
  // A document whose DTD, in the file of that name, is declarations and then d's own
  // declaration; and the same declarations in its internal subset.
  const std::string d = "<!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA #IMPLIED>";
  const auto external = [&](const std::string& dtd, const std::string& body = "<d u=\"v\">t</d>") {
    return head + "<!DOCTYPE d SYSTEM \"" + dtd + "\">" + body;
  };
  const auto internal = [&](const std::string& declarations, const std::string& body = "<d u=\"v\">t</d>") {
    return head + "<!DOCTYPE d [" + declarations + "]>" + body;
  };
  const char* const valid = kValid;
  const char* const badlyFormed = kBadlyFormed;
  const char* const invalid = kInvalid;
  const std::vector<DocumentVerdict> documents = {
      {"empty-first.xml", model("((b?, c?) | f)", "<f/>"), valid, ""},
      {"mapping.xml", model("(b, ((c*, f*) | e* | g*))", "<b/><e/><e/>"), valid, ""},
      {"sequence-first.xml", model("((b, c) | f)", "<f/>"), valid, ""},
      {"empty-first-then-more.xml", model("((b?, c?) | f)", "<f/><b/>"), invalid,
       "the element 'b' (<b/>)  , which shouldn't have been at that position"},
      {"repeated-then-other.xml", model("((b?)+ | f)", "<b/><f/>"), invalid,
       "the element 'f' (<f/>)  , which shouldn't have been at that position"},
      {"not-deterministic.xml", model("((b?, c?) | (b, f))", "<b/><f/>"), invalid,
       "the element 'f' (<f/>)  , which shouldn't have been at that position"},
      {"control.xml", external("control.dtd"), badlyFormed,
       "The character reference '&#1;' names a character that XML doesn't allow. At byte 12, line 1, column 13 "
       "of the file 'control.dtd'."},
      {"fffe.xml", external("fffe.dtd"), badlyFormed, "'&#xFFFE;' names a character that XML doesn't allow."},
      {"parameter.xml", external("parameter.dtd"), badlyFormed,
       "'&#1;' names a character that XML doesn't allow. At byte 16, line 1, column 17 of the file 'parameter.dtd'."},
      {"ampersand.xml", external("ampersand.dtd"), badlyFormed, "'&' literals aren't allowed in entity values"},
      {"percent.xml", external("percent.dtd"), badlyFormed, "'%' literals aren't allowed in entity values"},
      {"default-control.xml", external("default-control.dtd"), badlyFormed,
       "'&#1;' names a character that XML doesn't allow. At byte 45, line 2, column 23 of the file 'default-control.dtd'."},
      {"default-ampersand.xml", external("default-ampersand.dtd"), badlyFormed,
       "'&' literals aren't allowed in attribute values"},
      {"control-used.xml", external("control.dtd", "<d>&e;</d>"), badlyFormed, "'&#1;'"},
      {"control-internal.xml", internal("<!ENTITY e \"&#1;\">" + d), badlyFormed, "'&#1;'"},
      {"percent-internal.xml", internal("<!ENTITY e \"100 % sure\">" + d), badlyFormed, ""},
      {"default-internal.xml", internal("<!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"x & y\">"), badlyFormed, ""},
      {"legal-literals.xml", external("legal.dtd"), valid, ""},
      {"undeclared-in-default.xml", external("undeclared-default.dtd"), invalid,
       "Entity 'nowhere' is referenced, but the DTD doesn't declare it."},
      {"undeclared-parameter.xml", external("undeclared-parameter.dtd"), invalid,
       "The parameter entity '%nowhere;' is referenced, but the DTD doesn't declare it."},
      {"declared-in-default.xml", external("declared-default.dtd"), valid, ""},
      {"undeclared-internal.xml", internal("<!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"x&nowhere;y\">"), badlyFormed,
       "Entity 'nowhere' is referenced, but the internal subset doesn't declare it."},
      {"declaration-nesting.xml", external("declaration-nesting.dtd", "<d/>"), invalid,
       "The text of parameter entity '%close;' ends the declaration '<!ELEMENT d %close;'"},
      {"group-nesting.xml", external("group-nesting.dtd", "<d>t</d>"), invalid,
       "stands in the text of parameter entity '%g;' and the other outside it"},
      {"whole-parts.xml", external("whole-parts.dtd", "<d/>"), valid, ""},
      {"group-nesting-internal.xml", internal("<!ENTITY % g \"(#PCDATA\"><!ELEMENT d %g;)>", "<d>t</d>"),
       badlyFormed, ""},
  };
  WriteDoc("control.dtd", "<!ENTITY e \"&#1;\">" + d);
  WriteDoc("fffe.dtd", "<!ENTITY e \"&#xFFFE;\">" + d);
  WriteDoc("parameter.dtd", "<!ENTITY % p \"a &#1; b\">" + d);
  WriteDoc("ampersand.dtd", "<!ENTITY e \"fish & chips\">" + d);
  WriteDoc("percent.dtd", "<!ENTITY e \"100 % sure\">" + d);
  WriteDoc("default-control.dtd", "<!ELEMENT d (#PCDATA)>\n<!ATTLIST d u CDATA \"x&#1;y\">");
  WriteDoc("default-ampersand.dtd", "<!ELEMENT d (#PCDATA)>\n<!ATTLIST d u CDATA \"x & y\">");
  WriteDoc("legal.dtd", "<!ENTITY % q \"b\"><!ENTITY % p \"a %q; &#37; &#1234; &amp;\"><!ENTITY e \"fish &amp; "
                        "chips\"><!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"x&#38;y &#xE9; 50%off;\">");
  WriteDoc("undeclared-default.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"x&nowhere;y\">");
  WriteDoc("undeclared-parameter.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d %nowhere; a CDATA #IMPLIED>");
  WriteDoc("declared-default.dtd",
           "<!ENTITY nowhere \"n\"><!ENTITY % a \"a CDATA #IMPLIED\"><!ELEMENT d (#PCDATA)>"
           "<!ATTLIST d u CDATA \"x&nowhere;y\" %a;>");
  WriteDoc("declaration-nesting.dtd", "<!ENTITY % close \"EMPTY>\"><!ELEMENT d %close;");
  WriteDoc("group-nesting.dtd", "<!ENTITY % g \"(#PCDATA\"><!ELEMENT d %g;)>");
  WriteDoc("whole-parts.dtd", "<!ENTITY % m \"EMPTY\"><!ENTITY % g \"(b|c)\"><!ELEMENT d %m;>"
                              "<!ELEMENT e (%g;, (c)?)><!ELEMENT b EMPTY><!ELEMENT c EMPTY>");
  ExpectTheSameVerdictEverywhere(documents);
}

// An external entity's markup, the external DTD's attribute defaults and what a document's
// attributes refer to, parameter entities taken into values, a conditional section's '[' brought
// by a reference and a declaration whose '%' a reference gives: the command line, the socket and
// both views of the window agree, and the neighbours keep their verdicts.
TEST_F(EverywhereVerdictTest, ExternalEntitiesDefaultsAndParameterTextsGetTheirVerdictEverywhere) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const auto entity = [&](const std::string& file) {
    return head + "<!DOCTYPE d [<!ELEMENT d (#PCDATA)><!ENTITY m SYSTEM \"" + file + "\">]><d>&m;</d>";
  };
  const auto external = [&](const std::string& dtd, const std::string& body = "<d>t</d>") {
    return head + "<!DOCTYPE d SYSTEM \"" + dtd + "\">" + body;
  };
  const std::vector<DocumentVerdict> documents = {
      {"markup-entity.xml", entity("markup.ent"), kValid, ""},
      {"declaration-first.xml", entity("first.ent"), kValid, ""},
      {"declaration-late.xml", entity("late.ent"), kBadlyFormed, "may only stand at the very start"},
      {"lt-default.xml", external("lt-default.dtd"), kBadlyFormed,
       "its replacement text holds '<'. At byte 58, line 1, column 59 of the file 'lt-default.dtd'."},
      {"external-default.xml", external("external-default.dtd"), kBadlyFormed,
       "can't refer to external entities. At byte"},
      {"later-default.xml", external("later-default.dtd"), kInvalid,
       "declares it only after the attribute-list declaration"},
      {"through-default.xml", external("through-default.dtd"), kInvalid,
       "Entity 'nowhere' is referenced, but the DTD doesn't declare it."},
      {"declared-before.xml", external("declared-before.dtd"), kValid, ""},
      {"external-attribute.xml", external("external-attribute.dtd", "<d t=\"&x;\">t</d>"), kBadlyFormed,
       "Entity 'x' is external: attribute values can't refer to external entities."},
      {"external-content.xml", external("external-attribute.dtd", "<d>&x;</d>"), kValid, ""},
      {"percent-in-value.xml", external("percent-value.dtd"), kBadlyFormed,
       "It stands in the text of parameter entity '%p;'"},
      {"section-bracket.xml", external("section-bracket.dtd"), kInvalid,
       "holds the '[' of a conditional section that began outside it"},
      {"section-keyword.xml", external("section-keyword.dtd"), kValid, ""},
      {"percent-reference.xml", external("percent-reference.dtd"), kValid, ""},
  };
  WriteDoc("markup.ent", "<!-- <?xml version=\"1.0\"?> --><![CDATA[<?xml ?>]]><?pi <?xml ?>?>");
  WriteDoc("first.ent", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>text");
  WriteDoc("late.ent", "x<?xml version=\"1.0\"?>");
  WriteDoc("x.ent", "text");
  WriteDoc("lt-default.dtd", "<!ENTITY e \"<\"><!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"&e;\">");
  WriteDoc("external-default.dtd", "<!ENTITY x SYSTEM \"x.ent\"><!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"&x;\">");
  WriteDoc("later-default.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"&e;\"><!ENTITY e \"later\">");
  WriteDoc("through-default.dtd", "<!ENTITY a \"&nowhere;\"><!ELEMENT d (#PCDATA)><!ATTLIST d u CDATA \"&a;\">");
  WriteDoc("declared-before.dtd", "<!ENTITY e \"&#38;#60;\"><!ENTITY a \"x&e;\"><!ELEMENT d (#PCDATA)>"
                                  "<!ATTLIST d u CDATA \"&a;\">");
  WriteDoc("external-attribute.dtd", "<!ENTITY x SYSTEM \"x.ent\"><!ELEMENT d (#PCDATA)><!ATTLIST d t CDATA #IMPLIED>");
  WriteDoc("percent-value.dtd", "<!ENTITY % p \"&#37;\"><!ENTITY e \"a %p; b\"><!ELEMENT d (#PCDATA)>");
  WriteDoc("section-bracket.dtd", "<!ENTITY % open \"[\"><!ELEMENT d (#PCDATA)><![INCLUDE %open; <!ENTITY e \"x\"> ]]>");
  WriteDoc("section-keyword.dtd", "<!ENTITY % k \"INCLUDE\"><!ELEMENT d (#PCDATA)><![%k;[ <!ENTITY e \"x\"> ]]>");
  WriteDoc("percent-reference.dtd",
           "<!ENTITY % percent \"&#x25;\"><!ENTITY%percent;def \"ghi\"><!ENTITY abc \"%def;\"><!ELEMENT d (#PCDATA)>");
  ExpectTheSameVerdictEverywhere(documents);
}

// A tag in an entity's text that names an unparsed or external entity (the entity a file or
// the DTD's, in the internal subset or the external DTD), a reference in content to an unparsed
// entity of the external DTD, and a loop of entities an attribute default read before the loop
// was declared: each badly formed, the command line, the socket and both views of the window
// agree; the neighbours stay valid.
TEST_F(EverywhereVerdictTest, EntityTagsUnparsedContentAndLoopsADefaultReadGetTheirVerdictEverywhere) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const std::string declarations =
      "<!ELEMENT d (#PCDATA|b)*><!ELEMENT b EMPTY><!ATTLIST b t CDATA #IMPLIED><!NOTATION n SYSTEM \"n\">"
      "<!ENTITY u SYSTEM \"u.bin\" NDATA n><!ENTITY ext SYSTEM \"ext.ent\"><!ENTITY v \"value\">";
  const auto subset = [&](const std::string& more, const std::string& body) {
    return head + "<!DOCTYPE d [" + declarations + more + "]><d>" + body + "</d>";
  };
  const auto external = [&](const std::string& body) {
    return head + "<!DOCTYPE d SYSTEM \"entities.dtd\"><d>" + body + "</d>";
  };
  const std::vector<DocumentVerdict> documents = {
      {"tag-unparsed.xml", subset("<!ENTITY c SYSTEM \"c-u.ent\">", "&c;"), kBadlyFormed,
       "The replacement text of entity 'c' isn't well-formed: Entity 'u' is external: attribute values can't refer "
       "to external entities."},
      {"tag-external.xml", subset("<!ENTITY c SYSTEM \"c-ext.ent\">", "&c;"), kBadlyFormed,
       "Entity 'ext' is external"},
      {"tag-external-dtd-file.xml", external("&c-ext;"), kBadlyFormed,
       "The replacement text of entity 'c-ext' isn't well-formed: Entity 'ext' is external"},
      {"tag-external-dtd-internal.xml", external("&i-ext;"), kBadlyFormed,
       "The replacement text of entity 'i-ext' isn't well-formed: Entity 'ext' is external"},
      {"content-unparsed-dtd.xml", external("&u;"), kBadlyFormed,
       "Entity 'u' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, never referenced."},
      {"default-read-loop.xml",
       head + "<!DOCTYPE doc SYSTEM \"N\" [\n<!ENTITY a \"&b;\">\n<!ATTLIST x y CDATA \"&a;\">\n<!ENTITY b \"&a;\">\n]>\n"
              "<doc attr=\"&a;\"/>\n",
       kBadlyFormed, "Entity 'a' refers to itself, directly or through other entities."},
      {"tag-internal.xml", subset("<!ENTITY c SYSTEM \"c-v.ent\">", "&c;"), kValid, ""},
      {"tag-internal-dtd.xml", external("&c-v;&i-v;"), kValid, ""},
      {"content-external-dtd.xml", external("&ext;"), kValid, ""},
  };
  WriteDoc("ext.ent", "text");
  WriteDoc("c-u.ent", "<b t=\"&u;\"/>");
  WriteDoc("c-ext.ent", "<b t=\"&ext;\"/>");
  WriteDoc("c-v.ent", "<b t=\"&v;\"/>&ext;");
  WriteDoc("entities.dtd", declarations +
                               "<!ENTITY c-ext SYSTEM \"c-ext.ent\"><!ENTITY c-v SYSTEM \"c-v.ent\">"
                               "<!ENTITY i-ext \"<b t='&#38;ext;'/>\"><!ENTITY i-v \"<b t='&#38;v;'/>\">");
  ExpectTheSameVerdictEverywhere(documents);
}

// A standalone document that relies on the declarations of its external DTD or of a parameter
// entity's text (white space in element content, a value normalisation changes, a default, an
// entity); defaults of types that name entities or IDs; two NOTATION attributes of one element
// type. Each beside the neighbours that keep their verdict.
TEST_F(EverywhereVerdictTest, StandaloneDocumentsDefaultsAndNotationAttributesGetTheirVerdictEverywhere) {
  const std::string yes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
  const std::string no = "<?xml version=\"1.0\" standalone=\"no\"?>\n";
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const std::string declarations =
      "<!ELEMENT d (a)*><!ELEMENT a EMPTY><!ATTLIST a t NMTOKENS #IMPLIED f CDATA \"x\">";
  const std::string external = "<!DOCTYPE d SYSTEM \"sa.dtd\">";
  const std::string inEntity = "<!DOCTYPE d [<!ENTITY % p '" + declarations + "<!ENTITY e \"x\">'> %p;]>";
  const auto subset = [&](const std::string& more) { return "<!DOCTYPE d [" + declarations + more + "]>"; };
  const std::vector<DocumentVerdict> documents = {
      {"white-space.xml", yes + external + "<d> <a f=\"x\"/> </d>", kInvalid,
       "The document is declared standalone, but element 'd' holds white space between its elements, and the "
       "external DTD declares it to hold only elements."},
      {"normalised.xml", yes + external + "<d><a f=\"x\" t=\" a  b \"/></d>", kInvalid,
       "the value of attribute 't' of element 'a' is changed by the normalisation of its type, which the "
       "external DTD declares."},
      {"entity-default.xml", yes + inEntity + "<d><a/></d>", kInvalid,
       "takes attribute 'f' from a default in the text of a parameter entity."},
      {"entity-declared.xml", yes + inEntity + "<d><a f=\"&e;\"/></d>", kBadlyFormed,
       "Entity 'e' is referenced, but the internal subset declares it only in the text of a parameter entity"},
      {"standalone-no.xml", no + inEntity + "<d> <a f=\"&e;\" t=\" a  b \"/> </d>", kValid, ""},
      {"standalone-no-external.xml", no + external + "<d> <a t=\" a  b \"/> </d>", kValid, ""},
      {"own-subset.xml", yes + subset("<!ENTITY e \"x\">") + "<d> <a f=\"&e;\" t=\" a  b \"/> </d>", kValid,
       ""},
      {"entity-default-type.xml", head + "<!DOCTYPE d [<!ELEMENT d EMPTY><!ATTLIST d f ENTITY \"nowhere\">]><d/>",
       kInvalid, "Attribute 'f' names 'nowhere', which isn't an unparsed entity declared in the DTD."},
      {"idrefs-default.xml",
       head + subset("<!ATTLIST a i ID #IMPLIED r IDREFS \"  k   m  \">") + "<d><a i=\"k\"/></d>", kInvalid,
       "There weren't ID attributes with the values 'k m'."},
      {"idrefs-default-found.xml",
       head + subset("<!ATTLIST a i ID #IMPLIED r IDREFS \"  k   m  \">") + "<d><a i=\"k\"/><a i=\"m\"/></d>",
       kValid, ""},
      {"two-notations.xml",
       head + "<!DOCTYPE d [<!ELEMENT d ANY><!NOTATION n SYSTEM \"n\"><!ATTLIST d f NOTATION (n) #IMPLIED g "
              "NOTATION (n) #IMPLIED>]><d/>",
       kInvalid, "Element 'd' has two NOTATION attributes, 'f' and 'g'; an element type may have only one."},
      {"one-notation.xml",
       head + "<!DOCTYPE d [<!ELEMENT d ANY><!NOTATION n SYSTEM \"n\"><!ATTLIST d f NOTATION (n) #IMPLIED>]>"
              "<d f=\"n\"/>",
       kValid, ""},
  };
  WriteDoc("sa.dtd", declarations);
  ExpectTheSameVerdictEverywhere(documents);
}

// A parameter entity's text read into a declaration or a conditional section's keyword stands
// apart from the text beside it: names and keywords glued from two texts make the document
// badly formed, a reference right after a name separates it from what follows, and a
// parameter entity takes no notation; the neighbours that read right keep their verdicts.
TEST_F(EverywhereVerdictTest, ParameterTextsStandApartFromTheTextBesideThemEverywhere) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const auto external = [&](const std::string& dtd) { return head + "<!DOCTYPE d SYSTEM \"" + dtd + "\"><d/>"; };
  const std::string apart = "A parameter entity's text is read with a space before and after it";
  const std::string ab = "<!ENTITY % a \"x\"><!ENTITY % b \"y\">";
  const std::vector<DocumentVerdict> documents = {
      {"glued-group.xml", external("glued-group.dtd"), kBadlyFormed, apart},
      {"glued-type.xml", external("glued-type.dtd"), kBadlyFormed, apart},
      {"glued-name.xml", external("glued-name.dtd"), kBadlyFormed,
       apart + ", so it can't make one name or keyword with the text beside it. At byte 34, line 1, column 35 of "
               "the file 'glued-name.dtd'."},
      {"glued-keyword.xml", external("glued-keyword.dtd"), kBadlyFormed, "'IN CLUDE'. " + apart},
      {"glued-keywords.xml", external("glued-keywords.dtd"), kBadlyFormed, "'INC  LUDE'. " + apart},
      {"spaced-name.xml", external("spaced-name.dtd"), kValid, ""},
      {"whole-texts.xml", external("whole-texts.dtd"), kValid, ""},
      {"parameter-ndata.xml", external("parameter-ndata.dtd"), kBadlyFormed,
       "An entity must be declared as: <!ENTITY name \"value\">"},
      {"general-ndata.xml", external("general-ndata.dtd"), kValid, ""},
  };
  WriteDoc("glued-group.dtd", ab + "<!ELEMENT d (%a;%b;)><!ELEMENT xy EMPTY>");
  WriteDoc("glued-type.dtd", "<!ENTITY % b \"DATA\"><!ELEMENT d EMPTY><!ATTLIST d a C%b; #IMPLIED>");
  WriteDoc("glued-name.dtd", "<!ENTITY % a \"d\"><!ENTITY % b \"x\"><!ELEMENT %a;%b; EMPTY><!ELEMENT d EMPTY>");
  WriteDoc("glued-keyword.dtd", "<!ENTITY % a \"IN\"><!ELEMENT d EMPTY><![%a;CLUDE[<!ENTITY e \"x\">]]>");
  WriteDoc("glued-keywords.dtd",
           "<!ENTITY % a \"INC\"><!ENTITY % b \"LUDE\"><!ELEMENT d EMPTY><![%a;%b;[<!ENTITY e \"x\">]]>");
  WriteDoc("spaced-name.dtd", "<!ENTITY % t \"CDATA #IMPLIED\"><!ELEMENT d EMPTY><!ATTLIST d a%t;>");
  WriteDoc("whole-texts.dtd", ab + "<!ENTITY % decl \"<!ELEMENT d (x | y)*>\"><!ENTITY % k \"INCLUDE\">"
                                   "<!ELEMENT x EMPTY><!ELEMENT y (%a;)><!ELEMENT z (%a; | %b;)*>%decl;"
                                   "<!ENTITY % att \"<!ATTLIST d v CDATA #IMPLIED>\"><![%k;[ %att; ]]><!ENTITY e \"%a;%b;\">");
  WriteDoc("parameter-ndata.dtd", "<!NOTATION n SYSTEM \"n\"><!ENTITY % p SYSTEM \"p.bin\" NDATA n><!ELEMENT d EMPTY>");
  WriteDoc("general-ndata.dtd", "<!NOTATION n SYSTEM \"n\"><!ENTITY p SYSTEM \"p.bin\" NDATA n><!ELEMENT d EMPTY>");
  ExpectTheSameVerdictEverywhere(documents);
}

// A standalone document's entity file that names an entity of the external DTD, white space
// an entity brings into element content, an enumerated value normalisation changes, and a
// document whose entities break well-formedness under a DTD that breaks a validity constraint:
// the command line (one document and all in one call), the socket, both views of the window
// and a batch run agree, and the neighbours keep their verdicts.
TEST_F(EverywhereVerdictTest, StandaloneEntitiesValuesAndBreaksBesideTheDTDsGetTheirVerdictEverywhere) {
  const std::string yes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const std::string sa = "<!DOCTYPE d SYSTEM \"sa.dtd\" [<!ENTITY sp \" \"><!ENTITY a \"<a/>\"><!ENTITY own \"o\">"
                         "<!ENTITY c SYSTEM \"c.ent\"><!ENTITY c-own SYSTEM \"c-own.ent\">]>";
  const auto external = [&](const std::string& dtd, const std::string& body) {
    return head + "<!DOCTYPE d SYSTEM \"" + dtd + "\">" + body;
  };
  const std::vector<DocumentVerdict> documents = {
      {"entity-file.xml", yes + sa + "<d><m>&c;</m></d>", kBadlyFormed,
       "The replacement text of entity 'c' isn't well-formed: Entity 'e' is referenced, but the internal subset "
       "doesn't declare it. At byte 1, line 1, column 2 of its text."},
      {"entity-file-own.xml", yes + sa + "<d><m>&c-own;</m></d>", kValid, ""},
      {"entity-white.xml", yes + sa + "<d>&sp;<a/></d>", kInvalid,
       "The document is declared standalone, but element 'd' holds white space between its elements"},
      {"entity-elements.xml", yes + sa + "<d>&a;<a/></d>", kValid, ""},
      {"enumerated.xml", yes + sa + "<d v=\" k \"><a/></d>", kInvalid,
       "the value of attribute 'v' of element 'd' is changed by the normalisation of its type"},
      {"enumerated-normal.xml", yes + sa + "<d v=\"k\"><a/></d>", kValid, ""},
      {"later-unparsed.xml", external("later.dtd", "<d u=\"z\">&u;</d>"), kBadlyFormed,
       "Entity 'u' is unparsed (it has NDATA)"},
      {"nesting-file.xml", external("nesting.dtd", "<d>&b;</d>"), kBadlyFormed,
       "The replacement text of entity 'b' isn't well-formed"},
      {"nesting-loop.xml", external("nesting.dtd", "<d u=\"&l1;\">t</d>"), kBadlyFormed,
       "Entity 'l1' refers to itself"},
      {"later.xml", external("later.dtd", "<d u=\"z\">t</d>"), kInvalid,
       "Entity 'late' is referenced, but the DTD declares it only after the attribute-list declaration"},
      {"nesting.xml", external("nesting.dtd", "<d>t</d>"), kInvalid,
       "stands in the text of parameter entity '%g;' and the other outside it"},
      {"undeclared-file.xml", external("undeclared.dtd", "<d>&b;</d>"), kBadlyFormed,
       "The replacement text of entity 'b' isn't well-formed"},
      {"undeclared.xml", external("undeclared.dtd", "<d>t</d>"), kInvalid,
       "The parameter entity '%none;' is referenced, but the DTD doesn't declare it."},
  };
  WriteDoc("sa.dtd", "<!ELEMENT d (a|m)*><!ELEMENT a EMPTY><!ELEMENT m (#PCDATA)><!ATTLIST d v (k|l) #IMPLIED>"
                     "<!ENTITY e \"x\">");
  WriteDoc("c.ent", "[&e;]");
  WriteDoc("c-own.ent", "[&own;]");
  const std::string rest = "<!ATTLIST d u CDATA #IMPLIED><!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>"
                           "<!ENTITY b SYSTEM \"b.ent\"><!ENTITY l1 \"&l2;\"><!ENTITY l2 \"&l1;\">";
  WriteDoc("later.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d a CDATA \"&late;\"><!ENTITY late \"x\">" + rest);
  WriteDoc("nesting.dtd", "<!ENTITY % g \"(#PCDATA\"><!ELEMENT d %g;)>" + rest);
  WriteDoc("undeclared.dtd", "<!ELEMENT d (#PCDATA)><!ATTLIST d x %none; #IMPLIED>" + rest);
  WriteDoc("b.ent", "<b");
  ExpectTheSameVerdictEverywhere(documents);
  ExpectTheSameVerdictInOneCallAndABatch(documents);
}

// A parameter entity referred to between declarations before any declaration of it (in the
// external DTD, the internal subset and a parameter entity's file), an entity the internal
// subset declares first beside the external DTD's under standalone="yes", a declaration a
// parameter entity's text ends beside a document's break of form, and the defaults and
// normalised values of the elements an entity brings into a standalone document: the command
// line (one document and all in one call, both ways round), the socket, both views of the
// window and a batch run agree, and the neighbours keep their verdicts.
TEST_F(EverywhereVerdictTest,
       ParameterReferencesBindingDeclarationsAndEntitiesElementsGetTheirVerdictEverywhere) {
  const std::string yes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const auto doctype = [&](const std::string& dtd, const std::string& subset, const std::string& body) {
    return "<!DOCTYPE d SYSTEM \"" + dtd + "\"" + (subset.empty() ? "" : " [" + subset + "]") + ">" + body;
  };
  const std::string undeclared =
      "The parameter entity '%lpe;' is referenced, but the DTD doesn't declare it.";
  const std::string unparsed = "Entity 'un' is unparsed (it has NDATA)";
  const std::string twoFiles = "<!ENTITY outer SYSTEM \"outer.ent\"><!ENTITY inner SYSTEM \"inner.ent\">";
  const std::vector<DocumentVerdict> documents = {
      {"pe-declared.xml", head + doctype("pe-declared.dtd", "", "<d/>"), kValid, ""},
      {"pe-later.xml", head + doctype("pe-later.dtd", "", "<d/>"), kInvalid, undeclared},
      {"pe-later-unparsed.xml", head + doctype("pe-later.dtd", "", "<d>&un;</d>"), kBadlyFormed, unparsed},
      {"pe-subset.xml", head + doctype("pe-declared.dtd", "%lpe;", "<d/>"), kInvalid, undeclared},
      {"pe-file.xml", head + "<!DOCTYPE d [<!ENTITY % f SYSTEM \"pe-later.dtd\"> %f;]><d/>", kInvalid,
       undeclared},
      {"pe-subset-file.xml", head + doctype("pe-reference.dtd", "<!ENTITY % lpe SYSTEM \"pe.ent\">", "<d/>"),
       kValid, ""},
      {"unbound.xml", yes + doctype("bound.dtd", "", "<d>&e;</d>"), kBadlyFormed,
       "Entity 'e' is referenced, but the internal subset doesn't declare it."},
      {"bound.xml", yes + doctype("bound.dtd", "<!ENTITY e \"y\">", "<d>&e;</d>"), kValid, ""},
      {"bound-files.xml",
       yes + doctype("bound.dtd", "<!ENTITY e \"y\"><!ENTITY fe SYSTEM \"fe.ent\">", "<d>&fe;</d>"), kValid,
       ""},
      {"bound-not-standalone.xml", head + doctype("bound.dtd", "<!ENTITY e \"y\">", "<d>&e;</d>"), kValid,
       ""},
      {"ends.xml", head + doctype("ends.dtd", "", "<d/>"), kInvalid,
       "The text of parameter entity '%close;' ends the declaration '<!ELEMENT g EMPTY %close;', which began "
       "outside it"},
      {"ends-unparsed.xml", head + doctype("ends.dtd", "", "<d>&un;</d>"), kBadlyFormed, unparsed},
      {"ends-rest-unparsed.xml", head + doctype("ends-rest.dtd", "", "<d>&un;</d>"), kBadlyFormed, unparsed},
      {"brought-given.xml",
       yes + doctype("brought.dtd", "<!ENTITY one \"<a t='v' k='x'/>\">", "<d>&one;</d>"), kValid, ""},
      {"brought-default.xml", yes + doctype("brought.dtd", "<!ENTITY one \"<a k='x'/>\">", "<d>&one;</d>"),
       kInvalid,
       "The document is declared standalone, but element 'a' takes attribute 't' from a default in the "
       "external DTD."},
      {"brought-token.xml",
       yes + doctype("brought.dtd", "<!ENTITY one \"<a t='v' k=' x '/>\">", "<d>&one;</d>"), kInvalid,
       "the value of attribute 'k' of element 'a' is changed by the normalisation of its type"},
      {"brought-files.xml", yes + doctype("brought.dtd", twoFiles, "<d>&outer;</d>"), kInvalid,
       "element 'a' takes attribute 't' from a default in the external DTD."},
      {"brought-not-standalone.xml", head + doctype("brought.dtd", twoFiles, "<d>&outer;</d>"), kValid, ""},
  };
  const std::string rest = "<!NOTATION nt SYSTEM \"nt\"><!ENTITY un SYSTEM \"un.bin\" NDATA nt>";
  WriteDoc("pe-declared.dtd", "<!ENTITY % p \"\"> %p; <!ELEMENT d ANY>" + rest);
  WriteDoc("pe-later.dtd", "%lpe; <!ELEMENT d ANY><!ENTITY % lpe \"\">" + rest);
  WriteDoc("pe-reference.dtd", "%lpe;");
  WriteDoc("pe.ent", "<!ELEMENT d ANY>");
  WriteDoc("bound.dtd", "<!ELEMENT d (#PCDATA)><!ENTITY % m SYSTEM \"m.ent\"> %m; <!ENTITY e \"x\">");
  WriteDoc("m.ent", "<!ENTITY e \"z\">");
  WriteDoc("fe.ent", "&e;");
  WriteDoc("ends.dtd", "<!ENTITY % close \">\"> <!ELEMENT g EMPTY %close; <!ELEMENT d ANY>" + rest);
  WriteDoc("ends-rest.dtd",
           "<!ENTITY % close \"> <!NOTATION nt SYSTEM 'nt'>\"> <!ELEMENT g EMPTY %close; "
           "<!ELEMENT d ANY><!ENTITY un SYSTEM \"un.bin\" NDATA nt>");
  WriteDoc("brought.dtd", "<!ELEMENT d (a)*><!ELEMENT a EMPTY><!ATTLIST a t CDATA \"z\" k NMTOKEN #IMPLIED>");
  WriteDoc("outer.ent", "&inner;");
  WriteDoc("inner.ent", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"x\"/>");
  ExpectTheSameVerdictEverywhere(documents);
  ExpectTheSameVerdictInOneCallAndABatch(documents);
}

// Entity declarations of an external DTD read exactly (nothing after a value or the
// identifiers, a keyword no reference completes, a value a parameter entity's text brings held
// to a value's rules) and parameter-entity references left as text inside a default and a
// system literal: every verdict is the same from the command line, one file to a call or all in
// one, from the socket, from Validate in both views and from a batch run over the folder.
TEST_F(EverywhereVerdictTest, EntityDeclarationsAndReferencesInLiteralsGetTheirVerdictEverywhere) {
  const std::string head = "<?xml version=\"1.0\"?>\n";
  const auto external = [&](const std::string& dtd, const std::string& body = "<d/>") {
    return head + "<!DOCTYPE d SYSTEM \"" + dtd + "\">" + body;
  };
  const std::string form = "An entity must be declared as: <!ENTITY name \"value\">";
  const std::string empty = "<!ELEMENT d EMPTY><!NOTATION n SYSTEM \"n\">";
  const std::vector<DocumentVerdict> documents = {
      {"junk.xml", external("junk.dtd"), kBadlyFormed, form},
      {"junk-reference.xml", external("junk-reference.dtd"), kBadlyFormed, form},
      {"glued-ndata.xml", external("glued-ndata.dtd"), kBadlyFormed,
       form + ", <!ENTITY name SYSTEM \"uri\"> or <!ENTITY name PUBLIC \"id\" \"uri\">, with '% ' before the "
              "name "
              "for a parameter entity and optionally NDATA name after an external general entity's "
              "identifiers. At "
              "byte 87, line 1, column 88 of the file 'glued-ndata.dtd'."},
      {"brought-value.xml", external("brought-value.dtd"), kBadlyFormed,
       "'&' literals aren't allowed in entity values: a reference must be '&name;', '&#nn;' or '&#xhh;'. It "
       "stands "
       "in the text of parameter entity '%v;', which the declaration takes in as its value."},
      {"fixed-default.xml",
       head + "<!DOCTYPE d [<!ELEMENT d EMPTY><!ENTITY % x \"p\"><!ATTLIST d a CDATA #FIXED \"%x;\">]><d "
              "a=\"%x;\"/>",
       kValid, ""},
      {"enumerated-default.xml", external("enumerated-default.dtd", "<d a=\"p\"/>"), kInvalid,
       "The default '%x;' of attribute 'a' of element 'd' isn't legal for its type: it must be one of p, q."},
      {"system-literal.xml", external("system-literal.dtd", "<d>&e;</d>"), kValid, ""},
      {"neighbours.xml", external("neighbours.dtd", "<d>&e;&g;</d>"), kValid, ""},
  };
  WriteDoc("junk.dtd", empty + "<!ENTITY e \"v\" junk>");
  WriteDoc("junk-reference.dtd", empty + "<!ENTITY % j \"junk\"><!ENTITY e \"v\" %j;>");
  WriteDoc("glued-ndata.dtd", empty + "<!ENTITY % k \"ATA\"><!ENTITY u SYSTEM \"u.bin\" ND%k; n>");
  WriteDoc("brought-value.dtd", empty + "<!ENTITY % v '\"a &#38; b\"'><!ENTITY e %v;>");
  WriteDoc("enumerated-default.dtd", empty + "<!ENTITY % x \"p\"><!ATTLIST d a (p|q) \"%x;\">");
  WriteDoc("system-literal.dtd", "<!ELEMENT d (#PCDATA)><!ENTITY % x \"Q\"><!ENTITY e SYSTEM \"e%x;.ent\">");
  WriteDoc("e%x;.ent", "written");
  WriteDoc("eQ.ent", "<x/>");
  WriteDoc("neighbours.dtd",
           "<!ELEMENT d (#PCDATA)><!NOTATION n SYSTEM \"n\"><!ENTITY e \"v\" ><!ENTITY u SYSTEM \"u.bin\" "
           "NDATA n\n>"
           "<!ENTITY % v '\"a &#38;#38; b\"'><!ENTITY f %v;><!ENTITY % x \"Q\"><!ENTITY g \"%x;\">");
  ExpectTheSameVerdictEverywhere(documents);
  ExpectTheSameVerdictInOneCallAndABatch(documents);
}

// Documents of one DTD that refer to different entities, judged one after another against the
// cached DTD: the third refers to what the first does, the second to another entity. Each gets
// the verdict it gets alone through the command line (a file to a call, and all in one call),
// the socket, each view of its window after the other documents in that view, and a batch run
// over their folder.
TEST_F(EverywhereVerdictTest, ADocumentsVerdictOwesNothingToTheDocumentsOfItsDTDJudgedBeforeIt) {
  const auto document = [](const std::string& dtd, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE d SYSTEM \"" + dtd + "\"><d>" + body + "</d>";
  };
  const std::string tagOpen = "The replacement text of entity 'p' isn't well-formed: Tag didn't close.";
  const std::vector<DocumentVerdict> documents = {
      {"1a.xml", document("content.dtd", "&p;"), kValid, ""},
      {"1b.xml", document("content.dtd", "&q;"), kValid, ""},
      {"1c.xml", document("content.dtd", "&p;"), kValid, ""},
      {"2a.xml", document("text.dtd", "&p;"), kInvalid, "contained the element 'x'"},
      {"2b.xml", document("text.dtd", "&q;"), kValid, ""},
      {"2c.xml", document("text.dtd", "&p;"), kInvalid, "contained the element 'x'"},
      {"3a.xml", document("file.dtd", "&p;"), kBadlyFormed, tagOpen},
      {"3b.xml", document("file.dtd", "&q;"), kValid, ""},
      {"3c.xml", document("file.dtd", "&p;"), kBadlyFormed, tagOpen},
  };
  WriteDoc("content.dtd", "<!ELEMENT d (e)*><!ELEMENT e EMPTY><!ENTITY p \"<e/>\"><!ENTITY q \"<e/>\">");
  WriteDoc("text.dtd", "<!ELEMENT d (#PCDATA)><!ENTITY p \"<x/>\"><!ENTITY q \"text\">");
  WriteDoc("file.dtd", "<!ELEMENT d (#PCDATA)><!ENTITY p SYSTEM \"open.ent\"><!ENTITY q \"text\">");
  WriteDoc("open.ent", "<x");
  std::vector<std::string> paths;
  for (const auto& d : documents) paths.push_back(WriteDoc(d.name, d.text).string());
  // The command line prints a verdict on a line, "\r" for a carriage return.
  const auto commandLine = [&](const std::vector<std::string>& files) {
    std::vector<std::string> arguments{"--validate"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::ostringstream out, err;
    std::istringstream in;
    ValidationCommandLine::Run(arguments, in, out, err, (Root() / "none.sock").string());
    return out.str();
  };
  // Each document's verdict of its kind, in the order of the documents, in the lines printed.
  const auto expectTheVerdicts = [&](const std::string& lines, const std::string& how) {
    std::istringstream in(lines);
    for (const auto& d : documents) {
      SCOPED_TRACE(d.name + " " + how);
      std::string line;
      ASSERT_TRUE(std::getline(in, line));
      ExpectItsVerdict(line, d);
    }
  };
  std::string aFileToACall;
  for (const std::string& path : paths) aFileToACall += commandLine({path});
  expectTheVerdicts(aFileToACall, "on the command line, a file to a call");
  const std::string allInOneCall = commandLine(paths);
  expectTheVerdicts(allInOneCall, "on the command line, all in one call");
  std::vector<String> verdicts;
  std::string printed;
  for (const std::string& path : paths) {
    verdicts.push_back(CommandLineVerdict(path));
    for (const char c : verdicts.back()) printed += c == '\r' ? String("\\r") : String(1, c);
    printed += '\n';
  }
  expectTheVerdicts(printed, "through the socket");
  EXPECT_EQ(aFileToACall, printed);
  EXPECT_EQ(allInOneCall, printed);

  ASSERT_TRUE(Start(paths));
  for (const bool source : {false, true})
    for (std::size_t i = 0; i < documents.size(); ++i) {
      SCOPED_TRACE(documents[i].name + (source ? " in the source view" : " in the tree view"));
      const Ref<DocumentWindow> window = TryCast<DocumentWindow>(WindowTitled(documents[i].name));
      ASSERT_TRUE(window);
      Activate(window);
      if (window->ModeIsSource != source) {
        ASSERT_TRUE(Choose("ToolsViewMode"));
      }
      ASSERT_TRUE(Choose("ToolsVerify"));
      const String shown = CurrentAppShellHost().MessageWindowText();
      if (*documents[i].verdict == '\0') {
        EXPECT_EQ(shown, "Your XML is a well-formed document and conforms to the DTD perfectly!");
      } else {
        EXPECT_EQ(shown.rfind(documents[i].verdict, 0), 0u) << shown;
        EXPECT_EQ(shown.rfind(verdicts[i], 0), 0u) << shown;
        // Markup an internal entity brought is said to come from an entity, and no more.
        EXPECT_EQ(shown.find("an error occurred"), std::string::npos) << shown;
      }
    }

  const Ref<ValidatorThread> batch = New<ValidatorThread>(nullptr);
  batch->XMLFolder = New<FileRef>(DocsDir().string());
  batch->DontAskForResources = true;
  batch->CallRun();
  batch->Finish();
  ASSERT_TRUE(batch->result);
  const std::string report(batch->result->View());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(documents[i].name + " in the batch run");
    const std::size_t at = report.find("'" + documents[i].name + "'");
    ASSERT_NE(at, std::string::npos) << report;
    const std::string entry = report.substr(at, report.find("-----", at) - at);
    if (*documents[i].verdict == '\0') {
      EXPECT_NE(entry.find("conforms to it's DTD perfectly"), std::string::npos) << entry;
    } else {
      EXPECT_NE(entry.find(documents[i].verdict), std::string::npos) << entry;
      EXPECT_NE(entry.find(verdicts[i]), std::string::npos) << entry;
    }
  }
}

// What is read is what the file says, through every reader. A UTF-8 document that names UTF-16,
// UTF-32, ISO-8859-1 or windows-1252 anywhere but in its own declaration (an element's
// attribute, a declaration quoted in a comment, a processing instruction whose target only
// begins with "xml" in the declaration's place) is UTF-8 to the command line, a request through
// the socket, both views of its window and a batch run, and gets the verdict its text gets;
// one whose declaration names the encoding, or whose byte-order mark does, is read in it. The
// window shows the characters the file holds, and saved with its declaration naming UTF-16 the
// file starts with the mark and reads back to the text.
TEST_F(EverywhereVerdictTest, OnlyAMarkOrTheDeclarationAtTheStartNamesTheEncodingEverywhere) {
  // Valid only when "é" is read as the file holds it: the attribute's value is a reference.
  const std::string doctype =
      "<!DOCTYPE caf\xC3\xA9 [<!ELEMENT caf\xC3\xA9 ANY><!ELEMENT out EMPTY><!ATTLIST out encoding CDATA "
      "#IMPLIED><!ATTLIST caf\xC3\xA9 v (\xC3\xA9) #REQUIRED>]>\n";
  const std::string open = "<caf\xC3\xA9 v=\"&#233;\">\xC3\x81\xC3\xA9";  // 0x81 is no windows-1252 byte
  const std::string close = "</caf\xC3\xA9>\n";
  const auto declaration = [](const std::string& encoding) {
    return "<?xml version=\"1.0\"" + (encoding.empty() ? std::string() : " encoding=\"" + encoding + "\"") + "?>";
  };
  const auto encoded = [](const std::string& text, const std::string& encoding) {
    TextConversionError error;
    const std::string bytes = ConvertEncoding(text, GetTextEncodingNamed(encoding), nullptr, &error);
    EXPECT_FALSE(error.Failed()) << encoding << ": " << error.message;
    return bytes;
  };
  struct Case {
    DocumentVerdict document;
    std::string text;  // in UTF-8, as the window shows it
  };
  std::vector<Case> cases;
  const auto add = [&](const std::string& name, const std::string& text, const char* verdict, const std::string& words,
                       const std::string& bytes) {
    cases.push_back({{name, bytes, verdict, words}, text});
  };
  for (const std::string encoding : {"UTF-16", "UTF-32", "ISO-8859-1", "windows-1252"}) {
    const std::string quoted = "<!-- " + encoding + " \xC3\xA9: " + declaration(encoding) + " -->\n";
    const std::string inElement = "<out encoding=\"" + encoding + "\"/>";
    const std::string attribute = declaration("") + "\n" + doctype + open + inElement + close;
    const std::string comment = declaration("") + "\n" + quoted + doctype + open + close;
    add("attribute-" + encoding + ".xml", attribute, kValid, "", attribute);
    add("comment-" + encoding + ".xml", comment, kValid, "", comment);
    for (const std::string target : {"xml-model", "xml-stylesheet"}) {
      const std::string pi = "<?" + target + " version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + open + close;
      add(target + "-" + encoding + ".xml", pi, "Only-An-XML-Fragment: ", "no <?xml version='xxx'?>", pi);
    }
    // Named in the declaration: in that encoding; UTF-16 and UTF-32 with their mark, or
    // UTF-16 without one, its zero bytes saying what it is.
    const std::string declared = declaration(encoding) + "\n" + doctype + open + close;
    if (encoding == "UTF-16") {
      add("declared-UTF-16LE.xml", declared, kValid, "", encoded(declared, "UTF-16LE"));
      add("declared-UTF-16BE-marked.xml", declared, kValid, "", "\xFE\xFF" + encoded(declared, "UTF-16BE"));
    } else if (encoding == "UTF-32") {
      add("declared-UTF-32-marked.xml", declared, kValid, "", std::string("\xFF\xFE\0\0", 4) + encoded(declared, "UTF-32LE"));
    } else {
      add("declared-" + encoding + ".xml", declared, kValid, "", encoded(declared, encoding));
    }
  }
  std::vector<DocumentVerdict> documents;
  for (const Case& c : cases) documents.push_back(c.document);
  ExpectTheSameVerdictEverywhere(documents);
  EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.name);
    const Ref<DocumentWindow> window = TryCast<DocumentWindow>(WindowTitled(c.document.name));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->ModeIsSource);
    String shown = c.text;
    std::replace(shown.begin(), shown.end(), '\n', '\r');
    EXPECT_EQ(window->sourceField->Text(), shown);
  }
  ExpectTheSameVerdictInOneCallAndABatch(documents);

  // A UTF-8 file read without a mark, its declaration set to UTF-16 in the source view: the
  // save writes the mark, and every reader reads the file to the text shown.
  const Case& utf8 = cases.front();
  const Ref<DocumentWindow> window = TryCast<DocumentWindow>(WindowTitled(utf8.document.name));
  ASSERT_TRUE(window);
  Activate(window);
  window->sourceField->SetSelStart(0);
  window->sourceField->SetSelLength(static_cast<Integer>(declaration("").size()));
  Type(QString::fromStdString(declaration("UTF-16")));
  dialogs.requests.clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  EXPECT_FALSE(window->Doc().Modified());
  const std::string saved = ReadFile(DocsDir() / utf8.document.name);
  const std::string text = declaration("UTF-16") + utf8.text.substr(declaration("").size());
  EXPECT_EQ(saved, "\xFF\xFE" + encoded(text, "UTF-16LE"));
  EXPECT_EQ(CommandLineVerdict(DocsDir() / utf8.document.name), "");
  ASSERT_TRUE(Choose("ToolsVerify"));
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), "Your XML is a well-formed document and conforms to the DTD perfectly!");
}

}  // namespace
}  // namespace program
