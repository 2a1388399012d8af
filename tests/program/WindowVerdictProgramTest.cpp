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
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"comment.xml", head + "<html><!-- a -- b --><p>x</p></html>\n"},
      {"charref.xml", head + "<html><p>&#1;</p></html>\n"},
      {"raw.xml", head + "<html><p>\x01</p></html>\n"},
      {"pi.xml", head + "<html><?XML target?><p>x</p></html>\n"},
      {"undeclared.xml", "<?xml version=\"1.0\"?>\n<html><p>&nosuch;</p></html>\n"},
  };
  std::vector<std::string> args;
  for (const auto& [name, text] : documents) args.push_back(WriteDoc(name, text).string());
  ASSERT_TRUE(Start(args));
  for (const auto& [name, text] : documents) {
    SCOPED_TRACE(name);
    const String expected = CommandLineVerdict(DocsDir() / name);
    EXPECT_EQ(expected.rfind("Badly-Formed: ", 0), 0u) << expected;
    const Ref<Window> window = WindowTitled(name);
    ASSERT_TRUE(window);
    Activate(window);
    ASSERT_TRUE(Choose("ToolsVerify"));
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), expected);
    Activate(window);
    ASSERT_TRUE(Choose("ToolsValidateWithoutDTD"));
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), expected);
  }
}

}  // namespace
}  // namespace program
