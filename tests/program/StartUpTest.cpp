// The program started as main() starts it: documents named on the command line, the
// untitled document of a start without them, the menus on the tool bar, File > New and
// Close chosen by name, and what a first start puts off and copies.
#include <algorithm>
#include <filesystem>

#include "ProgramHarness.h"
#include "platform/gui/HTTPSocket.h"
#include "services/AppDataFolders.h"
#include "services/PreferenceStore.h"
#include "shell/Program.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/toolbar/UpdateChecker.h"

namespace program {
namespace {

bool Has(const std::vector<String>& titles, const String& title) {
  return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// The untitled document windows among the titles.
long Untitled(const std::vector<String>& titles) {
  return std::count_if(titles.begin(), titles.end(),
                       [](const String& t) { return t.rfind("untitled", 0) == 0; });
}

TEST_F(ProgramTest, DocumentsOnTheCommandLineOpenInWindowsOfTheirNames) {
  const auto a = WriteDoc("first.xml", "<?xml version=\"1.0\"?>\n<doc><p>one</p></doc>\n");
  const auto b = WriteDoc("second.xml", "<?xml version=\"1.0\"?>\n<doc/>\n");
  ASSERT_TRUE(Start({a.string(), b.string()}));
  const std::vector<String> titles = VisibleTitles();
  EXPECT_TRUE(Has(titles, "first.xml"));
  EXPECT_TRUE(Has(titles, "second.xml"));
  ASSERT_TRUE(Front());
  EXPECT_FALSE(ExitRequested());
}

// Started without files by a new user (no preference file, whose start-up choice is to
// do nothing), the program ends its start-up with one untitled, unmodified document.
// The command line's documents: the arguments that are no option nor empty, byte for byte;
// a second start hands the same ones over, made absolute.
TEST(CommandLineTest, DocumentsAreTheArgumentsThatAreNoOptionAndHandedOverAbsolute) {
  char name[] = "arbolet", option[] = "-x", empty[] = "", relative[] = "sub/../doc.xml",
       absolute[] = "/tmp/\xff.xml";
  char* argv[] = {name, option, empty, relative, absolute, nullptr};
  EXPECT_EQ(Program::DocumentArguments(5, argv), (std::vector<String>{"sub/../doc.xml", "/tmp/\xff.xml"}));
  EXPECT_EQ(Program::HandOverPaths(5, argv),
            (std::vector<String>{(std::filesystem::current_path() / "doc.xml").string(), "/tmp/\xff.xml"}));
}

TEST_F(ProgramTest, StartedWithoutFilesANewUserGetsOneUntitledDocument) {
  ASSERT_TRUE(Start());
  const std::vector<String> titles = VisibleTitles();
  EXPECT_EQ(Untitled(titles), 1) << ::testing::PrintToString(titles);
  ASSERT_TRUE(Front());
  EXPECT_EQ(Front()->Title(), "untitled");
  // Unmodified: it closes without a question.
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_FALSE(WindowTitled("untitled"));
  EXPECT_TRUE(dialogs.requests.empty());
}

// With "On Startup" set to a new file, that file is the one untitled document.
TEST_F(ProgramTest, StartUpThatMakesANewFileEndsWithOneUntitledDocumentToo) {
  WriteFile(PrefPath(), "<onstartup>2</onstartup>");
  ASSERT_TRUE(Start());
  const std::vector<String> titles = VisibleTitles();
  EXPECT_EQ(Untitled(titles), 1) << ::testing::PrintToString(titles);
  EXPECT_TRUE(Has(titles, "untitled"));
}

// A first start on a computer with a network: the document named opens, the week's update
// check is decided and noted but waits its delay (its request a local address nobody answers),
// and the shipped data folders are copied whole into the user's folder beside the start.
TEST_F(ProgramTest, AFirstStartOpensItsDocumentPutsOffTheUpdateCheckAndCopiesTheDataFolders) {
  WriteFile(PrefPath(), "<updateurl>http://127.0.0.1:9/version.txt</updateurl>");
  System::Network::SetIsConnectedHook([] { return true; });
  const auto doc = WriteDoc("page.xml", "<?xml version=\"1.0\"?>\n<doc><p>one</p></doc>\n");
  ASSERT_TRUE(Start({doc.string()}));
  EXPECT_TRUE(WindowTitled("page.xml"));
  UpdateChecker& checker = *ToolBar::Bar()->UpdateChecker1;
  EXPECT_TRUE(checker.IsBusy());
  EXPECT_EQ(PreferenceStore::GetPrefInteger("checkedweek"), UpdateChecker::Week());
  checker.Disconnect();

  AppDataFolders::AwaitCopies();
  for (const char* folder : {"pictures", "Entities"}) {
    std::size_t shipped = 0, copied = 0;
    const std::filesystem::path from = std::filesystem::path(ARBOLET_DATA_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
      if (!entry.is_regular_file()) continue;
      ++shipped;
      const auto copy = UserDataDir() / folder / std::filesystem::relative(entry.path(), from);
      if (std::filesystem::exists(copy) && ReadFile(copy) == ReadFile(entry.path())) ++copied;
    }
    EXPECT_GT(shipped, 0u) << folder;
    EXPECT_EQ(copied, shipped) << folder;
  }
}

TEST_F(ProgramTest, NewAndCloseChosenFromTheFileMenu) {
  ASSERT_TRUE(Start());
  const std::size_t before = VisibleTitles().size();
  ASSERT_TRUE(Choose("FileNew"));
  ASSERT_TRUE(Front());
  const String title = Front()->Title();
  EXPECT_EQ(title.rfind("untitled", 0), 0u) << title;
  // The window, and the property viewer beside the first document window.
  EXPECT_GE(VisibleTitles().size(), before + 1);
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_FALSE(WindowTitled(title));
}

}  // namespace
}  // namespace program
