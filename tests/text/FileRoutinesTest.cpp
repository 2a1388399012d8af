#include <gtest/gtest.h>

#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/ResourceFork.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/FolderStuff.h"

using filetest::FaultyCalls;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

TEST(FileRoutines, WholeFileWritesReplaceSafely) {
  TempFolder dir;
  auto file = New<FolderItem>(dir.File("prefs.xml", "a much longer old content"));
  EXPECT_TRUE(FolderStuff::WriteFile(file, "new", "pref"));
  EXPECT_EQ(ReadBytes(file->NativePath()), "new");
  EXPECT_FALSE(FolderStuff::WriteFile(dir.Item("missing/x.xml"), "x", "pref"));
  EXPECT_FALSE(FolderStuff::WriteFile(nullptr, "x", "pref"));

  FaultyCalls full;
  full.bytesBeforeFull = 1;
  ScopedFileSystemCalls scope(&full);
  EXPECT_FALSE(FolderStuff::WriteFile(file, "replacement", "pref"));
  EXPECT_EQ(ReadBytes(file->NativePath()), "new");
}

TEST(FileRoutines, AppendingKeepsCodesAndCreatesMissingFiles) {
  TempFolder dir;
  filetest::ScopedFileType text("text", "TEXT", "????");
  auto log = dir.Item("report.txt");
  EXPECT_TRUE(FolderStuff::WriteFileAppend(log, "one", "text"));
  EXPECT_EQ(log->MacType(), "TEXT");
  ASSERT_TRUE(log->SetMacCreator("Vmko"));
  EXPECT_TRUE(FolderStuff::WriteFileAppend(log, "two", "any"));
  EXPECT_EQ(ReadBytes(log->NativePath()), "onetwo");
  EXPECT_EQ(log->MacCreator(), "Vmko");
}

TEST(FileRoutines, DatesAndReplacedFiles) {
  TempFolder dir;
  EXPECT_EQ(FolderStuff::GetModificationDate(nullptr), 0);
  auto file = New<FolderItem>(dir.File("a.xml", "1"));
  EXPECT_GT(FolderStuff::GetModificationDate(file), 3.0e9);  // seconds since 1904

  EXPECT_TRUE(FolderStuff::ReclaimReplacedFile(file) == file);
  auto stale = New<FolderItem>(dir / "b.xml");
  EXPECT_TRUE(FolderStuff::ReclaimReplacedFile(stale) == stale);
  dir.File("b.xml", "written again");
  EXPECT_EQ(FolderStuff::ReclaimReplacedFile(stale)->NativePath(), dir / "b.xml");
  EXPECT_TRUE(FolderStuff::ReclaimReplacedFile(stale)->Exists());
}

TEST(FileRoutines, ResourceForkKeepsTheCodes) {
  TempFolder dir;
  auto file = New<FolderItem>(dir.File("doc.xml", "<a/>"));
  ASSERT_TRUE(file->SetMacType("TEXT"));
  ASSERT_TRUE(file->SetMacCreator("Vmko"));
  FolderStuff::AddResourceFork(file);
  ASSERT_TRUE(file->OpenResourceFork());
  EXPECT_EQ(file->MacType(), "TEXT");
  EXPECT_EQ(file->MacCreator(), "Vmko");

  auto fork = file->OpenResourceFork();
  fork->AddResource("tree", "vmod", 0, "viewmode");
  fork->Close();
  FolderStuff::AddResourceFork(file);  // has one: unchanged
  EXPECT_EQ(file->OpenResourceFork()->GetResource("vmod", 0), "tree");
}

TEST(FileRoutines, DesktopRequestsAndMessages) {
  TempFolder dir;
  const String file = dir.File("a.xml", "");
  RecordingDesktopHost desktop;
  FolderStuff::ShowFolder(nullptr);
  FolderStuff::ShowFolder(dir.Item("missing"));
  FolderStuff::OpenFileWithApp(dir.Item("missing"), "Vmko");
  EXPECT_TRUE(desktop.requests.empty());
  FolderStuff::ShowFolder(New<FolderItem>(file));
  FolderStuff::FinderOpenFile(New<FolderItem>(file));
  EXPECT_EQ(desktop.requests, (std::vector<String>{"reveal " + file, "activate", "open " + file}));

  RecordingHost host;
  int menuUpdates = 0;
  FolderStuff::SetAfterMessageHook([&] { ++menuUpdates; });
  FolderStuff::BeepBox("");
  FolderStuff::BetterMsg_Box("plain");
  FolderStuff::SetAfterMessageHook(nullptr);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, (std::vector<String>{"", "plain"}));
  EXPECT_EQ(menuUpdates, 2);
}

}  // namespace
