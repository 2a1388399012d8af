/*
 * Tests SafeFileWriter and its helpers WriteWholeFile and AppendToFile, which save by writing a
 * temporary sibling in the target's folder and renaming it over the target on Commit. The checks
 * cover four things: the target is untouched until commit, and its mode, extended attributes and
 * symbolic links survive; type codes are written only as asked; and every fault injected through
 * FaultyCalls leaves the original byte for byte, no sibling behind and an error code for the
 * caller. Other tests cover the sibling's name. It carries the process id, another name is taken
 * when one is in use, leftovers from processes that are gone are removed, and the name is cut to
 * fit when the target's name is near 255 bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sys/xattr.h>

#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/SafeFileWriter.h"

using filetest::FaultyCalls;
using filetest::Listing;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so 0640
// compares directly; a failed stat leaves st zeroed and answers 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A missing attribute and a value longer than 64 bytes (getxattr then fails with ERANGE) both
// answer empty text, which suits the short values these tests set.
std::string Attribute(const std::string& path, const char* name) {
  char buffer[64];
  ssize_t n = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

TEST(SafeFileWriter, ReplacesContentKeepingModeAndAttributesAndLeavesNoSibling) {
  TempFolder dir;
  // The old content is longer than the new, so any tail left by writing in place without
  // truncating would show in the check after commit.
  std::string target = dir.File("doc.xml", "old content that is longer than the new");
  ::chmod(target.c_str(), 0640);
  ::setxattr(target.c_str(), "user.note", "kept", 4, 0);

  SafeFileWriter writer;
  ASSERT_TRUE(writer.Open(dir.Item("doc.xml")));
  // The temporary sits in the target's own folder, so the commit's rename stays within one file
  // system.
  EXPECT_EQ(writer.TempFile()->Parent()->NativePath(), dir.path());
  const String tempName = writer.TempFile()->Name();
  // rfind at position 0 tests for a prefix: the target's name, the marker and this process's id,
  // then a dash before the rest.
  EXPECT_EQ(tempName.rfind("doc.xml.arbolet-save-" + std::to_string(::getpid()) + "-", 0), 0u) << tempName;
  EXPECT_EQ(tempName.substr(tempName.size() - 4), ".tmp");
  ASSERT_TRUE(writer.Write("new "));
  ASSERT_TRUE(writer.Write("text"));
  EXPECT_EQ(ReadBytes(target), "old content that is longer than the new");  // untouched until commit
  ASSERT_TRUE(writer.Commit());

  EXPECT_EQ(ReadBytes(target), "new text");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Attribute(target, "user.note"), "kept");
  // Only doc.xml remains, so the temporary was renamed onto the target and nothing else was left.
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"doc.xml"});
}

TEST(SafeFileWriter, WritesThroughSymbolicLinkToItsTarget) {
  TempFolder dir;
  std::string real = dir.File("real/doc.xml", "old");
  ::symlink("real/doc.xml", (dir / "link.xml").c_str());

  EXPECT_TRUE(WriteWholeFile(dir.Item("link.xml"), "new"));
  EXPECT_EQ(ReadBytes(real), "new");
  // The link is still a link after the save, so the save replaced the file it points to, not the
  // link itself.
  EXPECT_TRUE(dir.Item("link.xml")->Alias());
  EXPECT_EQ(Listing(dir / "real"), std::vector<std::string>{"doc.xml"});
}

TEST(SafeFileWriter, NewFileGetsFileTypeCodesExistingKeepsItsOwn) {
  TempFolder dir;
  filetest::ScopedFileType type("test doc", "TEXT", "Vmko");

  // A new file gets the creator code of the named file type, read back from the
  // user.arbolet.creator attribute.
  EXPECT_TRUE(WriteWholeFile(dir.Item("new.xml"), "x", "test doc"));
  EXPECT_EQ(Attribute(dir / "new.xml", "user.arbolet.creator"), "Vmko");

  std::string old = dir.File("old.xml", "x");
  ::setxattr(old.c_str(), "user.arbolet.creator", "ABCD", 4, 0);
  // With the default codes setting, an existing file keeps the creator it already had.
  EXPECT_TRUE(WriteWholeFile(dir.Item("old.xml"), "y", "test doc"));
  EXPECT_EQ(Attribute(old, "user.arbolet.creator"), "ABCD");

  SafeFileWriter always;
  // kAlways writes the type's creator even over an existing one.
  ASSERT_TRUE(always.Open(dir.Item("old.xml"), "test doc", SafeFileWriter::Codes::kAlways));
  ASSERT_TRUE(always.Commit());
  EXPECT_EQ(Attribute(old, "user.arbolet.creator"), "Vmko");
}

// Every fault leaves the original byte for byte and no temporary sibling behind,
// and the caller learns the error.
TEST(SafeFileWriter, AnyFailureLeavesOriginalIntact) {
  // Each case arranges one fault on a fresh FaultyCalls before it is installed, and names the
  // errno the writer must report.
  struct Case {
    const char* name;
    void (*arrange)(FaultyCalls&, const TempFolder&);
    int expectedError;
  };
  const Case cases[] = {
      {"disk full", [](FaultyCalls& f, const TempFolder&) { f.bytesBeforeFull = 5; }, ENOSPC},
      {"sync fails", [](FaultyCalls& f, const TempFolder&) { f.fsyncError = EIO; }, EIO},
      {"close fails", [](FaultyCalls& f, const TempFolder&) { f.closeError = EDQUOT; }, EDQUOT},
      {"rename fails", [](FaultyCalls& f, const TempFolder&) { f.renameError = EXDEV; }, EXDEV},
      {"read-only folder", [](FaultyCalls& f, const TempFolder& d) { f.readOnlyFolder = d.path(); }, EACCES},
      {"target not writable", [](FaultyCalls& f, const TempFolder& d) { f.unwritablePath = d / "doc.xml"; },
       EACCES},
  };
  // A 100000-byte original and two 70000-byte writes give the faults real data to act on; in the
  // disk-full case FaultyCalls lets only the first 5 bytes through and fails any later write with
  // ENOSPC.
  const std::string original(100000, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps one case's leftovers out of the next case's listing.
    TempFolder dir;
    std::string target = dir.File("doc.xml", original);
    FaultyCalls faults;
    c.arrange(faults, dir);
    ScopedFileSystemCalls scope(&faults);

    SafeFileWriter writer;
    // The && chain stops at the first failing step, so a case may fail in Open, in either Write or
    // in Commit.
    bool ok = writer.Open(dir.Item("doc.xml")) && writer.Write(std::string(70000, 'n')) &&
              writer.Write(std::string(70000, 'n')) && writer.Commit();
    EXPECT_FALSE(ok);
    EXPECT_EQ(writer.ErrorCode(), c.expectedError);
    EXPECT_FALSE(writer.ErrorText().empty());
    EXPECT_TRUE(ReadBytes(target) == original);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"doc.xml"});
    // Apart from the EXDEV case, the rename counter must stay at zero, which shows that the writer
    // stopped before attempting to replace the target.
    if (c.expectedError != EXDEV) {
      EXPECT_EQ(faults.renames, 0);
    }
  }
}

// A writer that need not be durable never waits for the disk: a sync that would fail does
// not stop it, and the replacement is the same.
TEST(SafeFileWriter, AWriteThatNeedNotBeDurableDoesNotSync) {
  TempFolder dir;
  std::string target = dir.File("report.txt", "the last report");
  ::chmod(target.c_str(), 0640);
  FaultyCalls faults;
  faults.fsyncError = EIO;
  ScopedFileSystemCalls scope(&faults);

  SafeFileWriter writer;
  // With durable off, the injected EIO from fsync never surfaces, so Commit must succeed and
  // replace the target as usual.
  writer.durable = false;
  ASSERT_TRUE(writer.Open(dir.Item("report.txt")) && writer.Write(" "));
  EXPECT_TRUE(writer.Commit()) << writer.ErrorText();
  EXPECT_EQ(ReadBytes(target), " ");
  // The mode is carried over on this path too.
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"report.txt"});
}

TEST(SafeFileWriter, RefusesFolderAsTargetAndReportsMissingFolder) {
  TempFolder dir;
  dir.Folder("sub");
  Integer error = 0;
  // A folder as target is refused, and its EISDIR comes back through the error parameter.
  EXPECT_FALSE(WriteWholeFile(dir.Item("sub"), "x", "", &error));
  EXPECT_EQ(error, EISDIR);
  // A missing parent folder is not created; the save fails with ENOENT.
  EXPECT_FALSE(WriteWholeFile(dir.Item("missing/doc.xml"), "x", "", &error));
  EXPECT_EQ(error, ENOENT);
  // A nil FileRef is refused even when the caller asks for no error code.
  EXPECT_FALSE(WriteWholeFile(nullptr, "x"));
}

TEST(SafeFileWriter, TakesAnotherNameWhenTheTemporaryNameIsTaken) {
  TempFolder dir;
  FaultyCalls faults;
  // FaultyCalls fails the first three O_EXCL opens with EEXIST, yet the save still has to succeed.
  faults.takenNames = 3;
  ScopedFileSystemCalls scope(&faults);
  EXPECT_TRUE(WriteWholeFile(dir.Item("doc.xml"), "content"));
  EXPECT_EQ(ReadBytes(dir / "doc.xml"), "content");
}

// A sibling left by a save that was killed goes at the next save of the same file; what
// a running writer has open, and every other file, stays.
TEST(SafeFileWriter, NextSaveRemovesSiblingsLeftByProcessesNoLongerRunning) {
  TempFolder dir;
  dir.File("doc.xml", "original");
  // The child leaves through _exit at once, without running the test framework's exit handling,
  // and is reaped below.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // its id now names no process
  const std::string dead = std::to_string(child), self = std::to_string(::getpid());
  // Both match this target's sibling pattern: one from the dead process, and one from this process
  // that no writer holds open.
  const std::vector<std::string> stale = {"doc.xml.arbolet-save-" + dead + "-12.tmp",
                                          "doc.xml.arbolet-save-" + self + "-34.tmp"};
  // Each kept name differs from a removable leftover in one way: a running pid, another target's
  // name, an extra suffix, a pid that is not a number, or another form of name.
  const std::vector<std::string> kept = {"doc.xml.arbolet-save-1-56.tmp",  // a process that runs
                                         "other.xml.arbolet-save-" + dead + "-12.tmp",
                                         "doc.xml.arbolet-save-" + dead + "-12.tmp.bak",
                                         "doc.xml.arbolet-save-x-12.tmp", "doc.xml.tmp123456"};
  for (const std::string& name : stale) dir.File(name, "partial");
  for (const std::string& name : kept) dir.File(name, "someone's");

  SafeFileWriter running;
  // This writer's open temporary also carries this process's id, so the second save must leave it
  // while it removes the self-pid leftover.
  ASSERT_TRUE(running.Open(dir.Item("doc.xml")));
  ASSERT_TRUE(running.Write("first"));
  // A second writer of this process leaves the first one's sibling alone.
  EXPECT_TRUE(WriteWholeFile(dir.Item("doc.xml"), "second"));
  EXPECT_TRUE(running.TempFile()->Exists());
  ASSERT_TRUE(running.Commit());

  // The running writer commits last, so its content replaces that of the second save.
  EXPECT_EQ(ReadBytes(dir / "doc.xml"), "first");
  std::vector<std::string> expected = kept;
  expected.push_back("doc.xml");
  std::sort(expected.begin(), expected.end());
  // Both stale siblings are gone while the target and every kept name remain.
  EXPECT_EQ(Listing(dir.path()), expected);
}

// Any name the folder takes can be saved, up to the longest (255 bytes): the sibling's name
// is cut to fit, at the start of a character, and a leftover of a long name still goes.
TEST(SafeFileWriter, SavesFilesWhoseNamesAreAsLongAsTheFolderAllows) {
  const std::string e = "\xC3\xA9";  // two bytes
  std::string accented;
  while (accented.size() + e.size() <= 254) accented += e;
  accented = "x" + accented;  // 255 bytes: the cut falls inside a character unless moved
  // Lengths run from 200 to the 255-byte maximum, plus the accented name, where the sibling's name
  // may have to be cut inside a two-byte character.
  for (const std::string& name :
       {std::string(200, 'a'), std::string(224, 'b'), std::string(230, 'c'), std::string(255, 'd'), accented}) {
    SCOPED_TRACE(name.size());
    TempFolder dir;
    dir.File(name, "old");
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // TempPrefix gives the start of a sibling's name for this target, so the leftover matches what
    // a killed save of this name would leave.
    const std::string leftover = SafeFileWriter::TempPrefix(name) + std::to_string(child) + "-7.tmp";
    ASSERT_LE(leftover.size(), 255u);
    dir.File(leftover, "partial");

    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.Item(name))) << writer.ErrorText();
    const String tempName = writer.TempFile()->Name();
    EXPECT_LE(tempName.size(), 255u);
    // kept is the part of the target's name that the sibling retains, before the marker.
    const std::string kept = tempName.substr(0, tempName.rfind(".arbolet-save-"));
    EXPECT_GE(kept.size(), 200u);
    EXPECT_EQ(name.rfind(kept, 0), 0u);
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the first byte left out must not
    // be one; this puts the cut at a character boundary.
    if (kept.size() < name.size()) EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80);
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit()) << writer.ErrorText();
    EXPECT_EQ(ReadBytes(dir / name), "new");
    // Only the target remains, so the dead process's leftover went too, despite its cut name.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{name});
  }
}

TEST(SafeFileWriter, AppendChecksItsWrite) {
  TempFolder dir;
  // The first append creates log.txt, and the second adds after it.
  EXPECT_TRUE(AppendToFile(dir.Item("log.txt"), "one\n"));
  EXPECT_TRUE(AppendToFile(dir.Item("log.txt"), "two\n"));
  EXPECT_EQ(ReadBytes(dir / "log.txt"), "one\ntwo\n");

  FaultyCalls faults;
  // No bytes are allowed, so the first write fails with ENOSPC, which must reach the error
  // parameter.
  faults.bytesBeforeFull = 0;
  ScopedFileSystemCalls scope(&faults);
  Integer error = 0;
  EXPECT_FALSE(AppendToFile(dir.Item("log.txt"), "three\n", "", &error));
  EXPECT_EQ(error, ENOSPC);
}

}  // namespace
