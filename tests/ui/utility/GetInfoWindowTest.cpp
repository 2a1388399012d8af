// The file information window: the rows of a fixture file, a file too large for 32 bits, files
// that cannot be read, a nil file, and the window's fixed size.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UtilityTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/FileRef.h"
#include "ui/utility/GetInfoWindow.h"

using namespace utilitytest;

namespace {

// Fixture for the window's tests: it registers exactly one file type for ".xml" and makes a
// scratch folder for the files the tests write.
class GetInfoTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // Clearing before Register leaves this type as the only one registered; TearDown clears it
    // again so later tests don't see it.
    FileTypeRegistry::Clear();
    Ref<FileType> type = New<FileType>();
    type->Name = "Arbolet Document";
    type->Extensions = ".xml";
    type->MacType = "TEXT";
    type->MacCreator = "Arbl";
    FileTypeRegistry::Register(type);
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files; TearDown removes the whole folder.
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
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  EXPECT_FALSE(w->Visible());
  w->UseFile(New<FileRef>(path));
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Title(), GetInfoWindow::kTitleReadable);
  EXPECT_EQ(w->Value(GetInfoWindow::kName), "info.xml");
  EXPECT_EQ(w->Value(GetInfoWindow::kPath), path);
  // The size row is the byte count followed by " bytes".
  EXPECT_EQ(w->Value(GetInfoWindow::kSize), "85 bytes");
  // Type and creator match the values registered in SetUp for the ".xml" extension.
  EXPECT_EQ(w->Value(GetInfoWindow::kType), "TEXT");
  EXPECT_EQ(w->Value(GetInfoWindow::kCreator), "Arbl");
  // Dates as the file system gives them.
  EXPECT_EQ(w->Value(GetInfoWindow::kModified), New<FileRef>(path)->ModificationDate()->SQLDateTime());
  EXPECT_FALSE(w->Value(GetInfoWindow::kCreated).empty());
  // Every row has its caption, a read-only field, and only the path row is multi-line.
  for (Integer i = 0; i < GetInfoWindow::kRowCount; ++i) {
    EXPECT_EQ(w->stRows[i]->Text(), GetInfoWindow::kCaptions[i]);
    EXPECT_TRUE(w->efRows[i]->ReadOnly());
    EXPECT_EQ(w->efRows[i]->MultiLine(), i == GetInfoWindow::kPath) << i;
  }
  EXPECT_EQ(w->efRows[GetInfoWindow::kPath]->Height(), 50);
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
  // The && skips SetMacCreator when SetMacType fails, so stored is true only if both codes were
  // written; the expected values below follow it.
  const bool stored = item->SetMacType("TEXT") && item->SetMacCreator("ttxt");
  chmod(file.c_str(), 0444);
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  // Showing the fixture first proves that the second UseFile replaces every row in the same
  // window.
  w->UseFile(New<FileRef>(String(ARBOLET_FIXTURES_DIR) + "/utility/info.xml"));
  w->UseFile(item);
  EXPECT_EQ(GetInfoWindow::Get(), w);
  EXPECT_EQ(w->Value(GetInfoWindow::kName), "notes.txt");
  EXPECT_EQ(w->Value(GetInfoWindow::kSize), "5 bytes");
  // Neither stored nor derivable without extended attributes.
  EXPECT_EQ(w->Value(GetInfoWindow::kType), stored ? "TEXT" : "????");
  EXPECT_EQ(w->Value(GetInfoWindow::kCreator), stored ? "ttxt" : "????");
  if (geteuid() != 0) EXPECT_EQ(w->Value(GetInfoWindow::kLocked), "Yes");
  chmod(file.c_str(), 0644);
  // Passing the same FileRef again makes the window read the lock state again after the chmod.
  w->UseFile(item);
  EXPECT_EQ(w->Value(GetInfoWindow::kLocked), "No");
}

TEST_F(GetInfoTest, AFileBeyondFourGibibytesShowsItsExactSize) {
  const std::filesystem::path file = dir_ / "large.xml";
  std::ofstream(file).close();
  std::error_code error;
  // The file is resized rather than written, so it can stay sparse. (1 << 32) + 17 = 4294967296 +
  // 17 = 4294967313, which would wrap to 17 in a 32-bit size.
  std::filesystem::resize_file(file, (1ULL << 32) + 17, error);
  if (error) GTEST_SKIP() << "no sparse file here";
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  w->UseFile(New<FileRef>(file.string()));
  EXPECT_EQ(w->Value(GetInfoWindow::kSize), "4294967313 bytes");
}

TEST_F(GetInfoTest, WhatCannotBeReadIsStillDescribedUnderAnErrorTitle) {
  struct Case {
    std::filesystem::path path;
    String name;
  } cases[] = {{dir_ / "missing.xml", "missing.xml"}, {dir_, dir_.filename().string()}};
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  for (const Case& c : cases) {
    w->UseFile(New<FileRef>(c.path.string()));
    EXPECT_EQ(w->Title(), GetInfoWindow::kTitleUnreadable) << c.path;
    EXPECT_EQ(w->Value(GetInfoWindow::kName), c.name);
    EXPECT_EQ(w->Value(GetInfoWindow::kPath), c.path.string());
  }
}

TEST_F(GetInfoTest, ANilFileLeavesANewWindowHiddenAndEmpty) {
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  // With nullptr on a window that has never shown a file, the window stays hidden, the title stays
  // empty and every row stays empty.
  w->UseFile(nullptr);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(w->Title(), "");
  for (Integer i = 0; i < GetInfoWindow::kRowCount; ++i) EXPECT_EQ(w->Value(i), "");
}

}  // namespace
