// Documents that break XML 1.0 in ways the editor still opens, validated in their windows
// through the menus: each window shows the verdict the command line gives for the file.
#include "ProgramHarness.h"
#include "app/AppShellHost.h"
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

}  // namespace
}  // namespace program
