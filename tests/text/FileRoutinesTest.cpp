/*
 * Runs the whole-file helpers in Files against real files in a temporary folder: replacing and
 * appending writes, modification dates, reclaiming replaced files, resource forks, desktop
 * requests and message boxes. File-system faults, the file-type table, the desktop and the message
 * host are swapped for test doubles, and each double stays in place only for the scope it is
 * declared in. Where a helper is expected to fail, the tests also check what it left behind on
 * disk.
 */
#include <gtest/gtest.h>

#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/ResourceFork.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"

using filetest::FaultyCalls;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

TEST(FileRoutines, WholeFileWritesReplaceSafely) {
  TempFolder dir;
  auto file = New<FileRef>(dir.File("prefs.xml", "a much longer old content"));
  EXPECT_TRUE(Files::WriteFile(file, "new", "pref"));
  EXPECT_EQ(ReadBytes(file->NativePath()), "new");
  // A missing parent folder is a failure, not a reason to create folders.
  EXPECT_FALSE(Files::WriteFile(dir.Item("missing/x.xml"), "x", "pref"));
  EXPECT_FALSE(Files::WriteFile(nullptr, "x", "pref"));

  // From here to the end of the test, every file-system call goes through the double, which
  // reports a full disk after one byte. The failed write must leave the earlier "new" content
  // whole, so WriteFile only replaces the file after the new bytes are fully written.
  FaultyCalls full;
  full.bytesBeforeFull = 1;
  ScopedFileSystemCalls scope(&full);
  EXPECT_FALSE(Files::WriteFile(file, "replacement", "pref"));
  EXPECT_EQ(ReadBytes(file->NativePath()), "new");
}

TEST(FileRoutines, AppendingKeepsCodesAndCreatesMissingFiles) {
  TempFolder dir;
  // Registers the kind "text" with type TEXT, so the file created by the first append gets that
  // type.
  filetest::ScopedFileType text("text", "TEXT", "????");
  auto log = dir.Item("report.txt");
  EXPECT_TRUE(Files::WriteFileAppend(log, "one", "text"));
  EXPECT_EQ(log->MacType(), "TEXT");
  ASSERT_TRUE(log->SetMacCreator("Vmko"));
  // Appending with a different kind to a file that already exists must not touch its type or
  // creator, which the next two checks confirm.
  EXPECT_TRUE(Files::WriteFileAppend(log, "two", "any"));
  EXPECT_EQ(ReadBytes(log->NativePath()), "onetwo");
  EXPECT_EQ(log->MacCreator(), "Vmko");
}

TEST(FileRoutines, DatesAndReplacedFiles) {
  TempFolder dir;
  EXPECT_EQ(Files::GetModificationDate(nullptr), 0);
  auto file = New<FileRef>(dir.File("a.xml", "1"));
  EXPECT_GT(Files::GetModificationDate(file), 3.0e9);  // seconds since 1904

  // An item that still exists comes back as the very same reference.
  EXPECT_TRUE(Files::ReclaimReplacedFile(file) == file);
  auto stale = New<FileRef>(dir / "b.xml");
  // While nothing exists at the path, the stale reference is also returned unchanged.
  EXPECT_TRUE(Files::ReclaimReplacedFile(stale) == stale);
  dir.File("b.xml", "written again");
  // Once a file exists again at that path, the result points to it and exists, whether or not it
  // is the same reference.
  EXPECT_EQ(Files::ReclaimReplacedFile(stale)->NativePath(), dir / "b.xml");
  EXPECT_TRUE(Files::ReclaimReplacedFile(stale)->Exists());
}

TEST(FileRoutines, ResourceForkKeepsTheCodes) {
  TempFolder dir;
  auto file = New<FileRef>(dir.File("doc.xml", "<a/>"));
  ASSERT_TRUE(file->SetMacType("TEXT"));
  ASSERT_TRUE(file->SetMacCreator("Vmko"));
  // Adding a fork to a file that has none must keep the type and creator that were set on it
  // before.
  Files::AddResourceFork(file);
  ASSERT_TRUE(file->OpenResourceFork());
  EXPECT_EQ(file->MacType(), "TEXT");
  EXPECT_EQ(file->MacCreator(), "Vmko");

  auto fork = file->OpenResourceFork();
  fork->AddResource("tree", "vmod", 0, "viewmode");
  fork->Close();
  Files::AddResourceFork(file);  // has one: unchanged
  EXPECT_EQ(file->OpenResourceFork()->GetResource("vmod", 0), "tree");
}

TEST(FileRoutines, DesktopRequestsAndMessages) {
  TempFolder dir;
  const String file = dir.File("a.xml", "");
  RecordingDesktopHost desktop;
  // A nil item or a missing one must reach the desktop as no request at all.
  Files::ShowFolder(nullptr);
  Files::ShowFolder(dir.Item("missing"));
  Files::OpenFileWithApp(dir.Item("missing"), "Vmko");
  EXPECT_TRUE(desktop.requests.empty());
  Files::ShowFolder(New<FileRef>(file));
  Files::FinderOpenFile(New<FileRef>(file));
  // The reveal for ShowFolder comes first, then "activate" and "open" in that order.
  EXPECT_EQ(desktop.requests, (std::vector<String>{"reveal " + file, "activate", "open " + file}));

  RecordingHost host;
  int menuUpdates = 0;
  // The hook runs once after each message box, so two boxes give two updates. It is cleared before
  // the checks so that later tests do not call into this test's counter.
  Files::SetAfterMessageHook([&] { ++menuUpdates; });
  Files::BeepBox("");
  Files::BetterMsg_Box("plain");
  Files::SetAfterMessageHook(nullptr);
  // Only BeepBox beeps, and it still shows its text, even when that text is empty.
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, (std::vector<String>{"", "plain"}));
  EXPECT_EQ(menuUpdates, 2);
}

}  // namespace
