// The user's data folders, seeded from the shipped ones.
#include "AppTestSupport.h"
#include "services/AppDataFolders.h"

namespace apptest {
namespace {

using AppDataFolders::AwaitCopies;
using AppDataFolders::ExistingFile;
using AppDataFolders::Item;

// Every test starts from AppTest's fresh temporary root, so the shipped folder and the user's data
// folder hold only what the test itself writes.
class AppDataFoldersTest : public AppTest {};

// Before AwaitCopies the file resolves to the shipped folder. Afterwards it resolves to the user's
// copy, and nested folders such as inner/ are copied too.
TEST_F(AppDataFoldersTest, AFileIsReadFromTheShippedFolderUntilTheUsersCopyIsMade) {
  WriteBytes(ShippedDir() / "pictures" / "a.svg", "<svg/>");
  WriteBytes(ShippedDir() / "pictures" / "inner" / "b.svg", "<svg/>");
  Ref<FileRef> found = ExistingFile("pictures", "a.svg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->NativePath(), (ShippedDir() / "pictures" / "a.svg").string());
  EXPECT_FALSE(ExistingFile("pictures", "missing.svg"));

  AwaitCopies();
  EXPECT_EQ(ReadBytes(UserDataDir() / "pictures" / "a.svg"), "<svg/>");
  EXPECT_EQ(ReadBytes(UserDataDir() / "pictures" / "inner" / "b.svg"), "<svg/>");
  found = ExistingFile("pictures", "a.svg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->NativePath(), (UserDataDir() / "pictures" / "a.svg").string());
  // The user's own files count from then on; the shipped ones no longer do.
  WriteBytes(UserDataDir() / "pictures" / "own.svg", "<svg/>");
  // Once the user's folder exists, removing a file there hides it even though the shipped folder
  // still holds a.svg.
  std::filesystem::remove(UserDataDir() / "pictures" / "a.svg");
  EXPECT_TRUE(ExistingFile("pictures", "own.svg"));
  EXPECT_FALSE(ExistingFile("pictures", "a.svg"));
}

// Forty files make the first copy slow enough to still be running when Item is called. The reads
// at the end need no AwaitCopies because Item returns only after the copy has finished.
TEST_F(AppDataFoldersTest, TheFolderAskedForWaitsForItsCopyUnderWay) {
  for (int i = 0; i < 40; ++i) WriteBytes(ShippedDir() / "sounds" / ("s" + std::to_string(i)), "RIFF");
  EXPECT_TRUE(ExistingFile("sounds", "s0"));
  Ref<FileRef> folder = Item("sounds");
  ASSERT_TRUE(folder);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(ReadBytes(UserDataDir() / "sounds" / ("s" + std::to_string(i))), "RIFF") << i;
}

TEST_F(AppDataFoldersTest, NoShippedFolderNoUserFolderAndNoFile) {
  EXPECT_FALSE(ExistingFile("pictures", "a.svg"));
  AwaitCopies();
  EXPECT_FALSE(std::filesystem::exists(UserDataDir() / "pictures"));
  // A plain file at the user folder's path keeps the shipped a.svg from being found, even though
  // it was written afterwards.
  WriteBytes(UserDataDir() / "pictures", "a file in the folder's place");
  WriteBytes(ShippedDir() / "pictures" / "a.svg", "<svg/>");
  EXPECT_FALSE(ExistingFile("pictures", "a.svg"));
}

}  // namespace
}  // namespace apptest
