// The free-memory checks and the Entities folder.
#include "AppTestSupport.h"
#include "services/AppDataFolders.h"
#include "services/SystemFlags.h"
#include "services/EditorAppCore.h"
#include "platform/runtime/DesktopHost.h"
#include "text/EntityConv.h"

namespace apptest {
namespace {

class EditorAppCoreTest : public AppTest {};

// The quiet check proceeds at 1999999 and refuses at 2000000. With MemoryChecksPass set, both
// checks pass at any figure, and no dialog or message appears.
TEST_F(EditorAppCoreTest, QuietCheckComparesWithTheFixedFigure) {
  EXPECT_TRUE(EditorAppCore::FreeMemoryKBProceed(1999999));
  EXPECT_FALSE(EditorAppCore::FreeMemoryKBProceed(2000000));
  SystemFlags::MemoryChecksPass = true;
  EXPECT_TRUE(EditorAppCore::FreeMemoryKBProceed(5000000));
  EXPECT_TRUE(EditorAppCore::AskUserFreeMemoryKBProceed(5000000, 6000000, "open a file"));
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(runtime.messages.empty());
}

TEST_F(EditorAppCoreTest, AskingCheckRefusesAsksOrPasses) {
  // Figures above the fixed amount are refused outright, with one message and one beep and no
  // dialog.
  EXPECT_FALSE(EditorAppCore::AskUserFreeMemoryKBProceed(2000001, 2000002, "open a file"));
  ASSERT_EQ(runtime.messages.size(), 1u);
  EXPECT_EQ(runtime.messages[0], "You don't have enough memory to open a file.");
  EXPECT_EQ(runtime.beeps, 1);

  // It passes quietly while the figure is more than 30 KB above the recommended amount.
  EXPECT_TRUE(EditorAppCore::AskUserFreeMemoryKBProceed(200, 2000000 - 31, "open a new window"));
  EXPECT_TRUE(dialogs.requests.empty());

  dialogs.Queue(DialogAnswer::Button(1)).Queue(DialogAnswer::Button(2));
  // From 2000000 - 30 the user is asked. Button 1 (Proceed) gives true and button 2 (Cancel) gives
  // false, so the two queued answers are used by the two calls in order.
  EXPECT_TRUE(EditorAppCore::AskUserFreeMemoryKBProceed(200, 2000000 - 30, "load the DTD"));
  EXPECT_FALSE(EditorAppCore::AskUserFreeMemoryKBProceed(200, 2000000 - 30, "load the DTD"));
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(
      dialogs.requests[0].message,
      "You are low on memory to load the DTD. The recommended amount free is 1999970, but you only have "
      "2000000.\r\r");
  EXPECT_EQ(dialogs.requests[0].buttons, (std::vector<String>{"Proceed", "Cancel"}));
}

// The shipped folder is empty here, so an empty Entities folder is made in the user's data folder
// and only the nil conversion exists. The wait cursor goes on, then off.
TEST_F(EditorAppCoreTest, EntitiesFolderIsMadeWhenNothingShipsOne) {
  EditorAppCore::BuildISOEntities();
  ASSERT_TRUE(EditorAppCore::EntitiesFolder);
  EXPECT_EQ(EditorAppCore::EntitiesFolder->NativePath(), (UserDataDir() / "Entities").string());
  EXPECT_TRUE(std::filesystem::is_directory(UserDataDir() / "Entities"));
  ASSERT_TRUE(EditorAppCore::gEntityConv);
  EXPECT_EQ(EditorAppCore::gEntityConv->Convs.Ubound(), 0);  // only the nil conversion
  EXPECT_EQ(shell.cursor, (std::vector<bool>{true, false}));
  EXPECT_EQ(shell.quits, 0);
}

TEST_F(EditorAppCoreTest, ShippedMapsSeedTheUsersFolderAndRebuildFollowsIt) {
  // SetUp saved the old ARBOLET_DATA_DIR, so TearDown restores it after this override points at
  // the real shipped data.
  setenv("ARBOLET_DATA_DIR", ARBOLET_DATA_DIR, 1);
  EditorAppCore::BuildISOEntities();  // read from the shipped folder, copied on a worker
  ASSERT_TRUE(EditorAppCore::EntitiesFolder);
  EXPECT_EQ(EditorAppCore::EntitiesFolder->NativePath(), (UserDataDir() / "Entities").string());
  ASSERT_TRUE(EditorAppCore::gEntityConv);
  const Integer shipped = EditorAppCore::gEntityConv->Convs.Ubound();
  EXPECT_GE(shipped, 1);
  AppDataFolders::AwaitCopies();
  EXPECT_TRUE(std::filesystem::exists(UserDataDir() / "Entities" / "XHTML Symbols.asc"));

  WriteBytes(UserDataDir() / "Entities" / "Mine.asc", "VMKO ISO\r\xC3\xA9 &eacute;");
  // Rebuilding rescans the user's folder, so the added map gives exactly one more conversion.
  // After the file is removed, a fresh build no longer lists it.
  EXPECT_TRUE(EditorAppCore::_EntitiesRebuildEntities_Action());
  EXPECT_EQ(EditorAppCore::gEntityConv->Convs.Ubound(), shipped + 1);
  EXPECT_GE(EditorAppCore::gEntityConv->ConvNames.IndexOf("Mine"), 1);
  std::filesystem::remove(UserDataDir() / "Entities" / "Mine.asc");
  EditorAppCore::BuildISOEntities();
  EXPECT_EQ(EditorAppCore::gEntityConv->ConvNames.IndexOf("Mine"), -1);
}

// A plain file where the folder should be leads to one message and one quit request, and no
// conversion table is built.
TEST_F(EditorAppCoreTest, AFileInPlaceOfTheFolderStopsTheProgram) {
  WriteBytes(UserDataDir() / "Entities", "not a folder");
  EditorAppCore::BuildISOEntities();
  ASSERT_EQ(runtime.messages.size(), 1u);
  EXPECT_EQ(runtime.messages[0],
            "There is a file existing in place of the entities folder, please remove this file.");
  EXPECT_EQ(shell.quits, 1);
  EXPECT_FALSE(EditorAppCore::gEntityConv);
}

TEST_F(EditorAppCoreTest, ShowEntitiesFolderOpensItOnTheDesktop) {
  // The recording host takes desktop requests as "open <path>" strings for as long as it is in
  // scope.
  RecordingDesktopHost desktop;
  EditorAppCore::BuildISOEntities();
  EXPECT_TRUE(EditorAppCore::_FileShowEntitiesFolder_Action());
  EXPECT_NE(std::find(desktop.requests.begin(), desktop.requests.end(),
                      "open " + (UserDataDir() / "Entities").string()),
            desktop.requests.end());
}

}  // namespace
}  // namespace apptest
