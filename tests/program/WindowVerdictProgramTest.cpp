// Documents that break XML 1.0 in ways the editor still opens, validated in their windows
// through the menus: each window shows the verdict the command line gives for the file.
#include "ProgramHarness.h"
#include "services/AppShellHost.h"
#include "validation/ValidationEvents.h"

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
  for (std::size_t i = 0; i < std::size(documents); ++i) {
    SCOPED_TRACE(documents[i].name);
    EXPECT_EQ(CommandLineVerdict(args[i]), documents[i].verdict);
    const Ref<Window> window = WindowTitled(documents[i].name);
    if (documents[i].name == "high.xml") {
      EXPECT_FALSE(window);
      continue;
    }
    ASSERT_TRUE(window);
    Activate(window);
    ASSERT_TRUE(Choose("ToolsVerify"));
    // The window words the two good verdicts for a person.
    const String shown = documents[i].verdict.empty()
                             ? "Your XML is a well-formed document and conforms to the DTD perfectly!"
                         : documents[i].verdict == "well-formed" ? "Your XML is a well-formed document."
                                                                 : documents[i].verdict;
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), shown);
  }
}

}  // namespace
}  // namespace program
