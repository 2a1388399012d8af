/*
 * Tests FileFastString, which collects appended text in memory or writes it to a file opened with
 * Open. The text can be converted to an output encoding on the way. The file is completed on Close
 * or when the last reference is dropped. A failed save leaves the target file as it was, removes
 * any temporary file, reports once through the runtime host, and makes Close return false. Faults
 * are injected through FaultyCalls under ScopedFileSystemCalls.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/xattr.h>

#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/FileType.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/FileFastString.h"

using filetest::FaultyCalls;
using filetest::Listing;
using filetest::ReadBytes;
using filetest::TempFolder;

namespace {

// Start of the generic message used when an error has no specific wording.
const String kSaveFailed = "Unable to save! Error: 'filesystem error: ";

// Each of \r\n, \r and \n counts as one line end. So "a\n\rb" has two, and an empty replacement
// just removes them.
TEST(FileFastString, WriteLineReplacesEachLineEnd) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"a\r\nb\rc\nd", "|", "a|b|c|d"}, {"a\n\rb", "|", "a||b"},
      {"a\r", "\r\n", "a\r\n"},         {"a\r\n", "|", "a|"},
      {"plain", "|", "plain"},          {"", "|", ""},
      {"a\r\nb\n", "", "ab"},
  };
  for (const auto& [data, lineEnd, expected] : cases) {
    FileFastString fs;
    fs.WriteLine(Tessel(data), lineEnd);
    EXPECT_EQ(fs.GetResult().ToString(), expected) << data;
  }
}

// A text of several buffers, with multi-byte characters falling on every offset.
String LongText() {
  // Lines vary in length and mix two- and three-byte characters, so fixed-size chunks cut through
  // characters at many offsets.
  String text;
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\xE2\x82\xAC\n";
  return text;
}

TEST(FileFastString, LongDocumentArrivesWholeOnBothPaths) {
  TempFolder dir;
  const String text = LongText();
  {
    auto fs = New<FileFastString>();
    ASSERT_TRUE(fs->Open(dir.Item("utf8.txt"), ""));
    // The 1000-byte chunks split characters, so the writer must carry partial sequences across
    // appends.
    for (std::size_t i = 0; i < text.size(); i += 1000) fs->AppendData(text.substr(i, 1000));
    EXPECT_TRUE(fs->Close());
  }
  EXPECT_TRUE(ReadBytes(dir / "utf8.txt") == text);

  auto fs = New<FileFastString>();
  ASSERT_TRUE(fs->SetOutEncoding(Encodings::UTF16BE()));
  ASSERT_TRUE(fs->Open(dir.Item("utf16.txt"), ""));
  for (std::size_t i = 0; i < text.size(); i += 777) fs->AppendData(text.substr(i, 777));
  // Dropping the last reference finishes the save without an explicit Close.
  fs = nullptr;  // dropping the writer completes the save
  EXPECT_TRUE(ReadBytes(dir / "utf16.txt") == ConvertEncoding(text, Encodings::UTF16BE()));
  // Only the two targets remain; no temporary file is left behind.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"utf16.txt", "utf8.txt"}));
}

// ScopedFileType registers the type name with its codes, and opening with that name stamps the new
// file's creator code. The text is written to the file, so the in-memory result stays empty.
TEST(FileFastString, NewFileGetsTheFileTypeCodes) {
  TempFolder dir;
  filetest::ScopedFileType type("Arbolet Document", "TEXT", "Vmko");
  FileFastString fs;
  ASSERT_TRUE(fs.Open(dir.Item("new.xml"), "Arbolet Document"));
  EXPECT_EQ(fs.GetResult().ToString(), "");
  fs.AppendData("<a/>");
  ASSERT_TRUE(fs.Close());
  EXPECT_EQ(dir.Item("new.xml")->MacCreator(), "Vmko");
  EXPECT_EQ(ReadBytes(dir / "new.xml"), "<a/>");
}

// Close without Open returns false each time and shows no message.
TEST(FileFastString, CloseWithoutOpenDoesNothing) {
  RecordingHost host;
  FileFastString fs;
  fs.AppendData("kept");
  EXPECT_FALSE(fs.Close());
  EXPECT_FALSE(fs.Close());
  EXPECT_TRUE(host.messages.empty());
}

// A failed save leaves the target as it was, leaves no temporary file, tells the user
// once, in words where there are some, and answers false.
TEST(FileFastString, FailedSaveKeepsTheOriginal) {
  struct Case {
    const char* name;
    void (*arrange)(FaultyCalls&);
    const char* message;  // after "<folder>/doc.xml' " or, with no words, the error code
  };
  const String full = "' could not be saved. The file on disk is as it was; make room, or use Save As to "
                      "save elsewhere.";
  // Writing 200000 bytes with the disk full after 70000, or ENOSPC from fsync, gives the disk-full
  // wording. A rename failure has no wording and shows the error code, EIO being 5.
  const Case cases[] = {
      {"disk full", [](FaultyCalls& f) { f.bytesBeforeFull = 70000; }, nullptr},
      {"sync finds the disk full", [](FaultyCalls& f) { f.fsyncError = ENOSPC; }, nullptr},
      {"rename fails", [](FaultyCalls& f) { f.renameError = EIO; }, "5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::string target = dir.File("doc.xml", "original");
    RecordingHost host;
    FaultyCalls faults;
    c.arrange(faults);
    ScopedFileSystemCalls scope(&faults);
    auto fs = New<FileFastString>();
    ASSERT_TRUE(fs->Open(dir.Item("doc.xml"), ""));
    fs->AppendData(String(200000, 'n'));
    EXPECT_FALSE(fs->Close());
    EXPECT_EQ(ReadBytes(target), "original");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"doc.xml"});
    ASSERT_EQ(host.messages.size(), 1u);
    if (c.message)
      EXPECT_EQ(host.messages[0], kSaveFailed + c.message + " occurred during save!");
    else
      EXPECT_EQ(host.messages[0], "The disk is full: '" + target + full);
    // A second Close fails quietly and does not repeat the message.
    EXPECT_FALSE(fs->Close());
    EXPECT_EQ(host.messages.size(), 1u);
  }
}

// The file's folder renamed while the document was open: said so, with the folder's path.
TEST(FileFastString, SaveIntoAFolderThatIsGoneSaysSo) {
  TempFolder dir;
  dir.File("old/doc.xml", "original");
  const String folder = dir / "old";
  const String gone = "The folder of this file no longer exists: '" + folder +
                      "'. Use Save As to save the document elsewhere.";
  // Renamed before the save starts: the open is refused with that error.
  std::filesystem::rename(dir / "old", dir / "new");
  FileFastString early;
  EXPECT_FALSE(early.Open(dir.Item("old/doc.xml"), ""));
  // FailureMessage turns the open error into the same text the save would show.
  EXPECT_EQ(FileFastString::FailureMessage(early.OpenErrorCode(), dir.Item("old/doc.xml")), gone);
  // Renamed while it writes: the file in its new place stays whole.
  std::filesystem::rename(dir / "new", dir / "old");
  RecordingHost host;
  auto fs = New<FileFastString>();
  ASSERT_TRUE(fs->Open(dir.Item("old/doc.xml"), ""));
  fs->AppendData("new text");
  // The folder moves after Open, so the final save cannot reach it.
  std::filesystem::rename(dir / "old", dir / "new");
  EXPECT_FALSE(fs->Close());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], gone);
  EXPECT_EQ(ReadBytes(dir / "new/doc.xml"), "original");
  // Codes without specific wording, such as EACCES here, give an empty message.
  EXPECT_EQ(FileFastString::FailureMessage(EACCES, dir.Item("new/doc.xml")), "");
}

// The read-only fault makes Open fail with EACCES before the target is touched.
TEST(FileFastString, ReadOnlyFolderRefusesTheOpen) {
  TempFolder dir;
  std::string target = dir.File("doc.xml", "original");
  FaultyCalls faults;
  faults.readOnlyFolder = dir.path();
  ScopedFileSystemCalls scope(&faults);
  FileFastString fs;
  EXPECT_FALSE(fs.Open(dir.Item("doc.xml"), ""));
  EXPECT_EQ(fs.OpenErrorCode(), EACCES);
  EXPECT_EQ(ReadBytes(target), "original");
}

TEST(FileFastString, CharacterTheEncodingCannotHoldFailsTheSave) {
  TempFolder dir;
  std::string target = dir.File("doc.xml", "original");
  RecordingHost host;
  FileFastString fs;
  ASSERT_TRUE(fs.SetOutEncoding(Encodings::ISOLatin1()));
  ASSERT_TRUE(fs.Open(dir.Item("doc.xml"), ""));
  // The first accented character fits ISO Latin 1, but the last one does not, so the conversion
  // fails at Close.
  fs.AppendData("caf\xC3\xA9 costs 5 \xE2\x82\xAC");
  EXPECT_FALSE(fs.Close());
  EXPECT_TRUE(fs.HasError());
  EXPECT_EQ(ReadBytes(target), "original");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("Unable to save! Error: '"), String::npos);
}

// A null encoding is accepted, and so is UTF-8. A charset without a converter is refused.
TEST(FileFastString, OutputEncodingChoice) {
  FileFastString fs;
  EXPECT_TRUE(fs.SetOutEncoding(nullptr));
  EXPECT_TRUE(fs.SetOutEncoding(Encodings::UTF8()));
  EXPECT_FALSE(fs.SetOutEncoding(New<TextEncoding>(0x7F00, 0, 0, "x-none", "X-NO-SUCH-CHARSET")));
}

}  // namespace
