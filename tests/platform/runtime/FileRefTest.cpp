/*
 * Checks FileRef path handling, folder listing, file operations, binary streams, bounded reading
 * of regular files, change stamps, stored and derived type codes, file URLs and the special
 * folders. Tests on disk work in a TempFolder; the type-code test swaps in FaultyCalls with
 * noXattrs set, and the special folders are read from an IsolatedEnvironment.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/Date.h"
#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/StandardFolders.h"

using filetest::FaultyCalls;
using filetest::IsolatedEnvironment;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

TEST(FileRef, CleansPathsAndWalksNames) {
  // CleanPath merges repeated slashes, drops '.' and trailing slashes, and resolves '..', which
  // stops at the root.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},      {"//a///b/", "/a/b"}, {"/a/./b", "/a/b"}, {"/a/b/../c", "/a/c"},
      {"/../a", "/a"}, {"/a/b/..", "/a"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FileRef::CleanPath(in), out) << in;

  auto item = New<FileRef>("/a/b.xml");
  EXPECT_EQ(item->Name(), "b.xml");
  EXPECT_EQ(item->Parent()->NativePath(), "/a");
  EXPECT_EQ(item->Parent()->Parent()->Name(), "/");
  // The root has no parent, and Child accepts only a single plain name.
  EXPECT_TRUE(item->Parent()->Parent()->Parent().IsNil());
  EXPECT_EQ(New<FileRef>("/")->Child("x")->NativePath(), "/x");
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_TRUE(item->Child(bad).IsNil()) << bad;
  EXPECT_EQ(VolumeCount(), 1);
  EXPECT_EQ(Volume(0)->NativePath(), "/");
}

TEST(FileRef, FilesAndFoldersOnDisk) {
  TempFolder dir;
  dir.File("b.txt", "12345");
  dir.File("a.txt", "1");
  dir.Folder("c");
  auto folder = dir.Item();

  // Items are numbered from 1 in name order, so a.txt is 1 and b.txt, the 5-byte file, is 2; past
  // the count gives nil.
  ASSERT_EQ(folder->Count(), 3);
  EXPECT_EQ(folder->Item(1)->Name(), "a.txt");
  EXPECT_EQ(folder->Item(3)->Name(), "c");
  EXPECT_TRUE(folder->Item(4).IsNil());
  EXPECT_TRUE(folder->Item(3)->Directory());
  EXPECT_EQ(folder->Item(2)->Length(), 5);
  ASSERT_TRUE(folder->Item(2)->ModificationDate());
  EXPECT_GT(folder->Item(2)->ModificationDate()->Year(), 2000);
  EXPECT_TRUE(dir.Item("none")->ModificationDate().IsNil());

  auto b = dir.Item("b.txt");
  // SetName renames on disk and the handle follows the new name; MoveFileTo then moves it into c.
  ASSERT_TRUE(b->SetName("d.txt"));
  EXPECT_EQ(b->NativePath(), dir / "d.txt");
  ASSERT_TRUE(b->MoveFileTo(dir.Item("c")));
  EXPECT_EQ(ReadBytes(dir / "c/d.txt"), "12345");
  EXPECT_FALSE(dir.Item("c")->Delete());  // not empty
  EXPECT_TRUE(b->Delete());
  EXPECT_TRUE(dir.Item("c")->Delete());
  EXPECT_FALSE(dir.Item("c")->Exists());
  EXPECT_TRUE(dir.Item("new")->CreateAsFolder());
  EXPECT_TRUE(dir.Item("new")->Directory());

  // Opening a folder or a missing file gives nil, as does creating a file whose parent folders do
  // not exist.
  EXPECT_TRUE(dir.Item("new")->OpenAsBinaryFile(false).IsNil());
  EXPECT_TRUE(dir.Item("missing")->OpenAsBinaryFile(false).IsNil());
  EXPECT_TRUE(dir.Item("no/such/file")->CreateBinaryFile("").IsNil());
}

TEST(FileRef, BinaryStreamReadsWritesAndSeeks) {
  TempFolder dir;
  auto stream = dir.Item("f.bin")->CreateBinaryFile("");
  ASSERT_TRUE(stream);
  // The embedded NUL is written too, so the length is 7; a read past the end returns only what is
  // left.
  ASSERT_TRUE(stream->Write(std::string("abc\0def", 7)));
  EXPECT_EQ(stream->Length(), 7);
  stream->SetPosition(2);
  EXPECT_EQ(stream->Read(3), std::string("c\0d", 3));
  EXPECT_EQ(stream->Read(100), "ef");
  EXPECT_TRUE(stream->EndOfFile());
  ASSERT_TRUE(stream->SetLength(3));
  EXPECT_TRUE(stream->Close());
  EXPECT_EQ(ReadBytes(dir / "f.bin"), "abc");
  auto reader = dir.Item("f.bin")->OpenAsBinaryFile(false);
  // A stream opened with false refuses writes and records a nonzero error code.
  EXPECT_FALSE(reader->Write("x"));
  EXPECT_NE(reader->LastErrorCode(), 0);
}

// Only regular files open for bounded reading; nothing blocks (a FIFO without a writer
// would wait in a plain open), and no stream gives more than its limit.
TEST(FileRef, RegularFilesOnlyAndBoundedReads) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  };
  // A FIFO and a device are refused with ENODEV, a folder with EISDIR and a missing path with
  // ENOENT, none of them blocking.
  for (const Case& c : {Case{dir / "pipe", ENODEV}, Case{"/dev/zero", ENODEV}, Case{dir.path(), EISDIR},
                        Case{dir / "gone", ENOENT}}) {
    Ref<FileRef> item = New<FileRef>(c.path);
    EXPECT_FALSE(item->OpenRegularForReading()) << c.path;
    EXPECT_EQ(item->LastErrorCode(), c.error) << c.path;
  }

  dir.File("ten", "0123456789");
  bool tooLong = true;
  // A limit equal to the size reads everything; one byte less returns nothing and sets tooLong.
  EXPECT_EQ(dir.Item("ten")->OpenRegularForReading()->ReadAll(10, tooLong), "0123456789");
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(dir.Item("ten")->OpenRegularForReading()->ReadAll(9, tooLong), "");
  EXPECT_TRUE(tooLong);
  // A file that grows after its length was taken is still held to the limit.
  auto stream = dir.Item("ten")->OpenRegularForReading();
  // Rewriting the already open file to 100 bytes still trips the 50-byte limit.
  dir.File("ten", std::string(100, 'x'));
  EXPECT_EQ(stream->ReadAll(50, tooLong), "");
  EXPECT_TRUE(tooLong);
}

// The stamp changes with the content's size and with a modification time that differs
// by a nanosecond only.
TEST(FileRef, StampTellsSameSecondEditsApart) {
  TempFolder dir;
  Ref<FileRef> file = New<FileRef>(dir.File("a", "one"));
  const FileRef::Stamp first = file->FileStamp();
  EXPECT_EQ(first, file->FileStamp());
  EXPECT_EQ(first.size, 3);
  // Leaves the access time as is and sets the modification time to the stamp's time plus 1 ns,
  // wrapped within the second: 5 s 999999999 ns becomes 5 s 0 ns.
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {first.modifiedNanoseconds / 1000000000,
                               static_cast<long>(first.modifiedNanoseconds % 1000000000 + 1) % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file->NativePath().c_str(), times, 0), 0);
  EXPECT_NE(file->FileStamp(), first);
  // Only the time changed, not the file, so the inode stays; a missing file gives the default
  // stamp.
  EXPECT_EQ(file->FileStamp().inode, first.inode);
  EXPECT_EQ(New<FileRef>(dir / "gone")->FileStamp(), FileRef::Stamp{});
}

TEST(FileRef, CodesAreStoredOrDerivedFromTheExtension) {
  TempFolder dir;
  // Registers, for this test only, a file type for .xml and .dtd with its name and two
  // four-character codes.
  filetest::ScopedFileType doc("Arbolet Document", "TEXT", "Vmko", ".xml;.dtd");
  dir.File("a.xml", "");
  dir.File("b.bin", "");

  EXPECT_EQ(dir.Item("a.xml")->MacCreator(), "Vmko");  // derived
  EXPECT_EQ(dir.Item("a.xml")->Type(), "Arbolet Document");
  EXPECT_EQ(dir.Item("b.bin")->MacType(), "????");
  ASSERT_TRUE(dir.Item("b.bin")->SetMacType("ctag"));
  EXPECT_EQ(dir.Item("b.bin")->MacType(), "ctag");

  FaultyCalls noXattrs;
  noXattrs.noXattrs = true;
  ScopedFileSystemCalls scope(&noXattrs);
  // With noXattrs set the creator cannot be stored, and reading falls back to the code derived
  // from .xml.
  EXPECT_FALSE(dir.Item("a.xml")->SetMacCreator("ABCD"));
  EXPECT_EQ(dir.Item("a.xml")->MacCreator(), "Vmko");
}

TEST(FileRef, FileURLsFollowRfc8089) {
  // Accepted: an empty host or localhost in any case, the one-slash form, percent escapes decoded
  // to bytes, a fragment dropped, and a trailing % kept as is.
  const std::pair<const char*, const char*> local[] = {
      {"file:///a/b.dtd", "/a/b.dtd"},
      {"file://localhost/a/b.dtd", "/a/b.dtd"},
      {"FILE://LocalHost/a", "/a"},
      {"file:/a/b", "/a/b"},
      {"file:///my%20docs/%C3%A9.xml", "/my docs/\xC3\xA9.xml"},
      {"file:///a/b.xml#frag", "/a/b.xml"},
      {"file:///100%", "/100%"},
  };
  for (const auto& [url, path] : local) {
    String out;
    EXPECT_TRUE(FileRef::PathFromFileURL(url, out)) << url;
    EXPECT_EQ(out, path) << url;
  }
  // Refused: any other host, other schemes, relative paths, an escaped slash or NUL, and a bare
  // path.
  for (const char* refused : {"file://server/a", "file://localhost.example/a", "http://x/a", "file:a/b",
                              "file:///a%2Fb", "file:///a%00b", "/a/b"}) {
    String out;
    EXPECT_FALSE(FileRef::PathFromFileURL(refused, out)) << refused;
  }
  String back;
  // FileURLFromPath escapes the space, # and %, so the path comes back unchanged.
  ASSERT_TRUE(FileRef::PathFromFileURL(FileRef::FileURLFromPath("/my docs/a#1%.xml"), back));
  EXPECT_EQ(back, "/my docs/a#1%.xml");
}

TEST(SpecialFolder, FollowsTheEnvironment) {
  IsolatedEnvironment env;
  const auto& root = env.root();
  EXPECT_EQ(SpecialFolder::Preferences()->NativePath(), root / "config/arbolet");
  EXPECT_TRUE(SpecialFolder::Preferences()->Directory());
  EXPECT_EQ(SpecialFolder::Home()->NativePath(), root / "home");
  EXPECT_EQ(SpecialFolder::Desktop()->NativePath(), root / "home");  // no Desktop folder there
  root.Folder("home/Desktop");
  EXPECT_EQ(SpecialFolder::Desktop()->NativePath(), root / "home/Desktop");
  EXPECT_EQ(SpecialFolder::ApplicationData()->NativePath(), root / "shipped");

  root.File("shipped/Entities/a.asc", "");
  // FindApplicationItem prefers the user data copy over the shipped one and gives nil when neither
  // exists.
  EXPECT_EQ(SpecialFolder::FindApplicationItem("Entities")->NativePath(), root / "shipped/Entities");
  root.Folder("userdata/arbolet/Entities");
  EXPECT_EQ(SpecialFolder::FindApplicationItem("Entities")->NativePath(), root / "userdata/arbolet/Entities");
  EXPECT_TRUE(SpecialFolder::FindApplicationItem("Nothing").IsNil());
}

}  // namespace
