// The file information window: the rows of a fixture file, a file too large for 32 bits, files
// that cannot be read, a nil file, and the window's fixed size.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UtilityTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/FileRef.h"
#include "ui/utility/WinGetInfo.h"

using namespace utilitytest;

namespace {

// Fixture for the window's tests: it registers one ".xml" file type with type "TEXT" and creator
// "Arbl", and makes a scratch folder per process.
class GetInfoTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // Register follows Clear so this type is the only match; TearDown clears again before removing
    // the folder.
    FileTypeRegistry::Clear();
    Ref<FileType> type = New<FileType>();
    type->Name = "Arbolet Document";
    type->Extensions = ".xml";
    type->MacType = "TEXT";
    type->MacCreator = "Arbl";
    FileTypeRegistry::Register(type);
    dir_ = std::filesystem::temp_directory_path() / ("getinfo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    FileTypeRegistry::Clear();
    std::filesystem::remove_all(dir_);
    UtilityTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(GetInfoTest, ShowsTheFactsOfAFile) {
  const String path = String(ARBOLET_FIXTURES_DIR) + "/utility/info.xml";
  Ref<WinGetInfo> w = WinGetInfo::Get();
  EXPECT_FALSE(w->Visible());
  w->UseFile(New<FileRef>(path));
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Title(), WinGetInfo::kTitleReadable);
  EXPECT_EQ(w->Value(WinGetInfo::kName), "info.xml");
  EXPECT_EQ(w->Value(WinGetInfo::kPath), path);
  EXPECT_EQ(w->Value(WinGetInfo::kSize), "85 bytes");
  // These values come from the type registered in SetUp, matched by the ".xml" extension.
  EXPECT_EQ(w->Value(WinGetInfo::kType), "TEXT");
  EXPECT_EQ(w->Value(WinGetInfo::kCreator), "Arbl");
  // Dates as the file system gives them.
  EXPECT_EQ(w->Value(WinGetInfo::kModified), New<FileRef>(path)->ModificationDate()->SQLDateTime());
  EXPECT_FALSE(w->Value(WinGetInfo::kCreated).empty());
  // Each row pairs a caption from kCaptions with a read-only field, and only the path field spans
  // several lines.
  for (Integer i = 0; i < WinGetInfo::kRowCount; ++i) {
    EXPECT_EQ(w->stRows[i]->Text(), WinGetInfo::kCaptions[i]);
    EXPECT_TRUE(w->efRows[i]->ReadOnly());
    EXPECT_EQ(w->efRows[i]->MultiLine(), i == WinGetInfo::kPath) << i;
  }
  // The path field is 50 high, and the window's height is fixed with minimum, maximum and current
  // all 166.
  EXPECT_EQ(w->efRows[WinGetInfo::kPath]->Height(), 50);
  // Eight rows: the path row takes three.
  EXPECT_EQ(w->Width(), 369);
  EXPECT_EQ(w->Height(), 166);
  EXPECT_EQ(w->MinHeight(), 166);
  EXPECT_EQ(w->MaxHeight(), 166);
  EXPECT_FALSE(w->Resizable());
}

TEST_F(GetInfoTest, StoredCodesLockingAndASecondFileInTheSameWindow) {
  const std::filesystem::path file = dir_ / "notes.txt";
  std::ofstream(file) << "hello";
  Ref<FileRef> item = New<FileRef>(file.string());
  const bool stored = item->SetMacType("TEXT") && item->SetMacCreator("ttxt");
  // Read-only permissions make the Locked row "Yes". The check is skipped for root, whose access
  // ignores these bits.
  chmod(file.c_str(), 0444);
  Ref<WinGetInfo> w = WinGetInfo::Get();
  w->UseFile(New<FileRef>(String(ARBOLET_FIXTURES_DIR) + "/utility/info.xml"));
  // The second file replaces the fixture's rows in the same window rather than opening another.
  w->UseFile(item);
  EXPECT_EQ(WinGetInfo::Get(), w);
  EXPECT_EQ(w->Value(WinGetInfo::kName), "notes.txt");
  EXPECT_EQ(w->Value(WinGetInfo::kSize), "5 bytes");
  // Neither stored nor derivable without extended attributes.
  EXPECT_EQ(w->Value(WinGetInfo::kType), stored ? "TEXT" : "????");
  EXPECT_EQ(w->Value(WinGetInfo::kCreator), stored ? "ttxt" : "????");
  if (geteuid() != 0) EXPECT_EQ(w->Value(WinGetInfo::kLocked), "Yes");
  chmod(file.c_str(), 0644);
  // The same FileRef is shown again after the chmod, and the window picks up the new lock state.
  w->UseFile(item);
  EXPECT_EQ(w->Value(WinGetInfo::kLocked), "No");
}

TEST_F(GetInfoTest, AFileBeyondFourGibibytesShowsItsExactSize) {
  const std::filesystem::path file = dir_ / "large.xml";
  std::ofstream(file).close();
  std::error_code error;
  // The size is 4294967296 + 17 = 4294967313, past the 32-bit range. Where sparse resizing fails,
  // the test is skipped rather than failed.
  std::filesystem::resize_file(file, (1ULL << 32) + 17, error);
  if (error) GTEST_SKIP() << "no sparse file here";
  Ref<WinGetInfo> w = WinGetInfo::Get();
  w->UseFile(New<FileRef>(file.string()));
  EXPECT_EQ(w->Value(WinGetInfo::kSize), "4294967313 bytes");
}

TEST_F(GetInfoTest, WhatCannotBeReadIsStillDescribedUnderAnErrorTitle) {
  struct Case {
    std::filesystem::path path;
    String name;
  } cases[] = {{dir_ / "missing.xml", "missing.xml"}, {dir_, dir_.filename().string()}};
  Ref<WinGetInfo> w = WinGetInfo::Get();
  for (const Case& c : cases) {
    w->UseFile(New<FileRef>(c.path.string()));
    EXPECT_EQ(w->Title(), WinGetInfo::kTitleUnreadable) << c.path;
    EXPECT_EQ(w->Value(WinGetInfo::kName), c.name);
    EXPECT_EQ(w->Value(WinGetInfo::kPath), c.path.string());
  }
}

TEST_F(GetInfoTest, ANilFileLeavesANewWindowHiddenAndEmpty) {
  Ref<WinGetInfo> w = WinGetInfo::Get();
  // A null file shows nothing: the window stays hidden with an empty title and every row empty.
  w->UseFile(nullptr);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(w->Title(), "");
  for (Integer i = 0; i < WinGetInfo::kRowCount; ++i) EXPECT_EQ(w->Value(i), "");
}

}  // namespace
