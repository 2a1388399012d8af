/*
 * Tests FileResourceLocator. It resolves path text in several forms to a FileRef, or to none: file
 * URLs, POSIX paths, paths after "localhost" or "Volumes/localhost", and colon-separated paths. It
 * compares locators, resolves relative references and checks containment. It reads a file while
 * detecting its encoding, writes so that a failure keeps the old content, and passes show and open
 * requests to the desktop host.
 */
#include <gtest/gtest.h>

#include "platform/runtime/DesktopHost.h"
#include "EncodingTestSupport.h"
#include "platform/runtime/FileTestSupport.h"
#include "text/FileResourceLocator.h"

using filetest::FaultyCalls;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

// Turns "/tmp/a" into "localhost:tmp:a", the colon-separated form of the same path.
String ColonPath(const String& absolute) {
  String colon = "localhost" + absolute;
  std::replace(colon.begin(), colon.end(), '/', ':');
  return colon;
}

TEST(FileResourceLocator, PathTextForms) {
  TempFolder dir;
  const String a = dir.File("d/a.dtd", "a");
  dir.File("d/100%41.dtd", "p");
  // When mustExist is true, text naming a missing file yields no file and prints as "(nil)".
  auto resolved = [](const String& text, bool mustExist = true) {
    FileResourceLocator loc(text, mustExist);
    return loc.file ? loc.file->NativePath() : String("(nil)");
  };
  // Percent escapes are decoded only in URLs, so %25 becomes % and "100%2541.dtd" finds
  // "100%41.dtd". A URL naming another host is rejected, and ".." is resolved.
  const std::pair<String, String> cases[] = {
      {"file://localhost" + a, a},
      {"file://" + a, a},  // an empty host is the local machine
      {"file://" + dir / "d/100%2541.dtd", dir / "d/100%41.dtd"},
      {"file://elsewhere" + a, "(nil)"},
      {a, a},
      {"localhost" + a, a},
      {"Volumes/localhost" + a, a},
      {ColonPath(a), a},
      {dir / "d/100%41.dtd", dir / "d/100%41.dtd"},  // no decoding outside URLs
      {dir / "d/x/../a.dtd", a},
      {"Users/ann/a.dtd", "(nil)"},  // no volume named Users
      {dir / "d/missing.dtd", "(nil)"},
      {"", "(nil)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(resolved(text), expected) << text;
  // When mustExist is false, a missing file still gets a FileRef for its path.
  EXPECT_EQ(resolved(dir / "d/missing.dtd", false), dir / "d/missing.dtd");
}

TEST(FileResourceLocator, PathTextComparisonsAndRelativeReferences) {
  TempFolder dir;
  const String a = dir.File("V/d/a.xml", "a");
  dir.File("V/d/b.dtd", "b");
  auto loc = New<FileResourceLocator>(New<FileRef>(a));
  // For a local file, URL gives the native path, and parsing that text yields an equal locator.
  // Equals tells apart paths that differ only in case.
  EXPECT_EQ(loc->URL().ToString(), a);
  EXPECT_TRUE(FileResourceLocator(loc->URL().ToString(), true).Equals(loc));
  EXPECT_FALSE(FileResourceLocator(dir / "V/d/A.xml", false).Equals(loc));

  // DirChange resolves the reference against the folder of a.xml.
  auto sibling = Cast<FileResourceLocator>(loc->DirChange(Tessel("../b.dtd")));
  ASSERT_TRUE(sibling->file);
  EXPECT_EQ(sibling->file->NativePath(), dir / "V/d/b.dtd");

  auto folder = New<FileResourceLocator>(New<FileRef>(dir / "V/d"));
  auto prefixOnly = New<FileResourceLocator>(New<FileRef>(dir / "V/"));
  EXPECT_TRUE(loc->IsInside(folder));
  EXPECT_TRUE(folder->IsInside(folder));
  // "V/dir2" starts with the characters "V/d" but is not inside it; containment respects path
  // components. A parent given with a trailing slash still matches.
  EXPECT_FALSE(New<FileResourceLocator>(New<FileRef>(dir / "V/dir2/a"))->IsInside(folder));
  EXPECT_TRUE(loc->IsInside(prefixOnly));
}

TEST(FileResourceLocator, ReadsAndWritesSafely) {
  encoding_test::UseDefaultEncodings();
  TempFolder dir;
  const String utf16 = dir.File("u16.xml", String("\xFE\xFF\0<\0a\0>", 8));
  // The UTF-16 BOM file is read and returned as UTF-8.
  EXPECT_EQ(FileResourceLocator(utf16, true).Read().ToString(), "<a>");
  // Read as every reader reads a file: an encoding named anywhere but in the declaration at
  // its start names none, and ASCII bytes are never UTF-16.
  const String quoted = "<!-- <?xml version=\"1.0\" encoding=\"UTF-16\"?> --><a>caf\xC3\xA9</a>";
  // The declaration inside a comment is ignored, so the bytes come back unchanged.
  EXPECT_EQ(FileResourceLocator(dir.File("quoted.xml", quoted), true).Read().ToString(), quoted);

  FileResourceLocator fresh(dir / "new.txt", false);
  EXPECT_FALSE(fresh.Exists());
  EXPECT_TRUE(fresh.Write(Tessel("one")));
  EXPECT_TRUE(fresh.WriteAppend(Tessel(" two")));
  EXPECT_EQ(ReadBytes(dir / "new.txt"), "one two");
  EXPECT_TRUE(fresh.IsReadable());

  FaultyCalls full;
  // The disk fills after 2 bytes, so Write fails and the earlier content stays.
  full.bytesBeforeFull = 2;
  ScopedFileSystemCalls scope(&full);
  EXPECT_FALSE(fresh.Write(Tessel("replacement")));
  EXPECT_EQ(ReadBytes(dir / "new.txt"), "one two");
}

// Without a file, the text accessors return empty values and Exists and IsReadable are false.
// IsDir and Write throw NilObjectException.
TEST(FileResourceLocator, WithoutAFile) {
  FileResourceLocator none(String("no/such/volume"), false);
  EXPECT_EQ(none.Name().ToString(), "");
  EXPECT_EQ(none.URL().ToString(), "");
  EXPECT_EQ(none.Read().ToString(), "");
  EXPECT_FALSE(none.Exists());
  EXPECT_FALSE(none.IsReadable());
  EXPECT_TRUE(none.Resource().IsNil());
  EXPECT_THROW(none.IsDir(), NilObjectException);
  EXPECT_THROW(none.Write(Tessel("x")), NilObjectException);

  TempFolder dir;
  auto missing1 = New<FileResourceLocator>(dir / "gone1", false);
  auto missing2 = New<FileResourceLocator>(dir / "gone2", false);
  // Two missing files compare as equally modified; a missing file and a present one do not.
  EXPECT_TRUE(missing1->ModifiedEquals(missing2));
  auto present = New<FileResourceLocator>(dir.File("here", ""), true);
  EXPECT_FALSE(missing1->ModifiedEquals(present));
  EXPECT_TRUE(present->ModifiedEquals(present));
}

// Showing a file reveals it and activates, while showing a folder opens it and activates. A
// missing path sends nothing. Opening with an app sends the creator code and the path.
TEST(FileResourceLocator, DesktopRequests) {
  TempFolder dir;
  const String file = dir.File("a.xml", "");
  RecordingDesktopHost host;
  FileResourceLocator(file, true).FAEShow();
  FileResourceLocator(dir.path(), true).FAEShow();
  FileResourceLocator(dir / "gone", false).FAEShow();
  FileResourceLocator(file, true).OpenInDesktopWithApp("Vmko");
  const std::vector<String> expected = {"reveal " + file, "activate", "open " + dir.path(), "activate",
                                        "openwith Vmko " + file};
  EXPECT_EQ(host.requests, expected);
}

}  // namespace
