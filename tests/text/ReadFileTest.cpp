/*
 * Tests reading files into UTF-8 text: byte-order marks, guessing the encoding and falling back to
 * the assumed default, checking UTF-8 validity, reading raw bytes, and the errors returned for
 * files that cannot be read. The fixture sets the two global switches, the assumed input encoding
 * and the skip-validation flag, on each read and resets them on teardown. Each read writes the
 * given bytes to a file in a fresh temporary folder and collects the chosen encoding, the text and
 * the error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EncodingTestSupport.h"
#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileTestSupport.h"
#include "platform/bytes/Tessel.h"
#include "text/EncodingServices.h"
#include "text/Encoding.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "xml/Verdict.h"

using encoding_test::Bytes;
using filetest::TempFolder;

namespace {

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override { encoding_test::UseDefaultEncodings(); }
  // Read changes these globals, so they are put back here for the tests that follow.
  void TearDown() override {
    EncodingStuff::AssumedUTFIn = nullptr;
    EncodingServices::SkipUTF8Validation = false;
  }

  struct Outcome {
    String text;
    String encoding;
    // When set, the error position is 1-based.
    Integer errorPos = 0;  // 0: no error
    String reason;
  };
  static Ref<Encoding> MacRoman() { return EncodingCatalog::Item(6); }
  static Ref<Encoding> UTF8() { return EncodingCatalog::UTF8(); }

  Outcome Read(const String& bytes, const Ref<Encoding>& defaultEncoding, bool checkOff = false) {
    EncodingStuff::AssumedUTFIn = defaultEncoding;
    EncodingServices::SkipUTF8Validation = checkOff;
    Ref<Encoding> enc;
    Ref<Verdict> error;
    Outcome o;
    // Every call overwrites the same f.xml, so only the latest bytes are read.
    o.text = Files::ReadFileUTF8(New<FileRef>(dir.File("f.xml", bytes)), enc, error);
    o.encoding = enc ? enc->Name() : String("(nil)");
    if (error) {
      o.errorPos = error->CharPos;
      o.reason = error->Reason.ToString();
    }
    return o;
  }
  TempFolder dir;
};

TEST_F(ReadFile, ByteOrderMarkDecides) {
  const String utf8 = EncodingCatalog::UTF8()->Name();
  Outcome o = Read("\xEF\xBB\xBF<a>\xC3\xA9</a>", MacRoman());
  EXPECT_EQ(o.text, "<a>\xC3\xA9</a>");
  EXPECT_EQ(o.encoding, utf8);
  EXPECT_EQ(o.errorPos, 0);

  String bad = "\xEF\xBB\xBF" + String(99, 'a') + "\xFF" + "tail";  // file offset 103
  o = Read(bad, MacRoman());
  // The position counts bytes after the 3-byte mark: 99 letters take positions 1 to 99, so 0xFF is
  // at 100, while its file offset is 103.
  EXPECT_EQ(o.errorPos, 100);
  EXPECT_EQ(o.reason, "Invalid UTF-8 at the bytepos: 100");
  EXPECT_EQ(o.encoding, utf8);
  // The text is still returned after a validity error, with the mark removed and the bytes
  // unchanged.
  EXPECT_EQ(o.text, bad.substr(3));
  // With validation switched off, the same bytes give no error.
  o = Read(bad, MacRoman(), true);
  EXPECT_EQ(o.errorPos, 0);
  EXPECT_EQ(o.text, bad.substr(3));

  o = Read(Bytes("FE FF 00 3C 00 61 00 E9 00 3E"), MacRoman());
  // A UTF-16 mark makes the reader convert the text to UTF-8.
  EXPECT_EQ(o.text, "<a\xC3\xA9>");
  EXPECT_EQ(o.errorPos, 0);
}

TEST_F(ReadFile, DefaultTakesOverWhenGuessedUtf8ProvesWrong) {
  // ASCII head, then a Mac Roman byte (0x8E: e acute) after the first 256 bytes.
  const String bytes = "<a>" + String(300, 'x') + "\x8E</a>";
  // The head looks like UTF-8; when the 0x8E byte proves otherwise, the Mac Roman default takes
  // over and the byte is converted to é.
  Outcome o = Read(bytes, MacRoman());
  EXPECT_EQ(o.encoding, MacRoman()->Name());
  EXPECT_EQ(o.text, "<a>" + String(300, 'x') + "\xC3\xA9</a>");
  EXPECT_EQ(o.errorPos, 0);

  const String utf8 = EncodingCatalog::UTF8()->Name();
  o = Read(bytes, UTF8());
  EXPECT_EQ(o.encoding, utf8);
  // With a UTF-8 default there is nothing to fall back to, so the error is reported at byte 304: 3
  // for "<a>" plus 300 x's puts 0x8E next.
  EXPECT_EQ(o.errorPos, 304);
  EXPECT_EQ(o.text, bytes);

  // With validation off, the UTF-8 guess is never checked, so the bytes stay as they are and no
  // error is raised.
  o = Read(bytes, MacRoman(), true);
  EXPECT_EQ(o.encoding, utf8);
  EXPECT_EQ(o.errorPos, 0);
  EXPECT_EQ(o.text, bytes);
}

TEST_F(ReadFile, EmptyFileIsEmptyText) {
  Outcome o = Read("", MacRoman());
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(o.errorPos, 0);
}

// What cannot be read is an error the caller sees, never plain empty text.
TEST_F(ReadFile, UnreadableFilesAreErrors) {
  dir.Folder("folder");
  std::string big = dir.File("big.xml", "");
  // 2147483648 bytes is 2 GB, so the reason names the size.
  ASSERT_EQ(::truncate(big.c_str(), 2147483648LL), 0);  // sparse: no disk used
  const std::pair<Ref<FileRef>, const char*> cases[] = {
      {nullptr, "no file"},
      {dir.Item("missing.xml"), "No such file"},
      {dir.Item("folder"), "folder"},
      {dir.Item("big.xml"), "2 GB"},
  };
  for (const auto& [file, why] : cases) {
    Ref<Encoding> enc = EncodingCatalog::UTF8();
    Ref<Verdict> error;
    EXPECT_EQ(Files::ReadFileUTF8(file, enc, error), "");
    ASSERT_TRUE(error) << why;
    EXPECT_NE(error->Reason.ToString().find(why), String::npos) << error->Reason.ToString();
    // On failure the encoding argument is not overwritten.
    EXPECT_TRUE(enc == EncodingCatalog::UTF8());  // left as passed
  }
}

// The document read as one value: a UTF-8 file's bytes after any byte-order mark, other
// encodings converted.
TEST_F(ReadFile, DocumentTextIsTheDecodedText) {
  EncodingStuff::AssumedUTFIn = MacRoman();
  const String longText = "<a>" + String(5000, 'x') + "\xC3\xA9</a>";
  const String declared = "<?xml version=\"1.0\" encoding=\"macintosh\"?><a>";
  const std::pair<String, String> cases[] = {
      {"", ""},
      {"<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
      {"\xEF\xBB\xBF" + longText, longText},
      {longText, longText},
      {declared + "\x8E</a>", declared + "\xC3\xA9</a>"},
      {Bytes("FE FF 00 3C 00 61 00 E9 00 3E"), "<a\xC3\xA9>"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(bytes.substr(0, 40));
    Ref<Encoding> enc;
    Ref<Verdict> error;
    const Tessel text =
        Files::ReadDocumentText(New<FileRef>(dir.File("doc.xml", bytes)), enc, error);
    ASSERT_FALSE(text.IsNil());
    EXPECT_EQ(text.ToString(), expected);
    EXPECT_TRUE(enc);
    EXPECT_FALSE(error);
  }
  Ref<Encoding> enc;
  Ref<Verdict> error;
  EXPECT_TRUE(Files::ReadDocumentText(dir.Item("missing.xml"), enc, error).IsNil());
  EXPECT_TRUE(error);
}

TEST_F(ReadFile, BytesMarksAndReadability) {
  auto four = New<FileRef>(dir.File("four", "abcd"));
  // The count limits how many bytes are read: 0 reads none, -1 reads everything, and a count
  // larger than the file stops at its end.
  EXPECT_EQ(Files::ReadFileBytes(four, 0), "");
  EXPECT_EQ(Files::ReadFileBytes(four, -1), "abcd");
  EXPECT_EQ(Files::ReadFileBytes(four, 10), "abcd");
  EXPECT_EQ(Files::ReadFileBytes(dir.Item("none"), -1), "");

  // A UTF-8 mark yields the UTF-8 encoding; a file with no mark yields nil.
  EXPECT_TRUE(Files::HasBOM(New<FileRef>(dir.File("bom", "\xEF\xBB\xBF"))) ==
              EncodingCatalog::UTF8());
  EXPECT_TRUE(Files::HasBOM(New<FileRef>(dir.File("empty", ""))).IsNil());

  EXPECT_TRUE(Files::CanReadFile(four));
  // A folder is not readable as a file.
  EXPECT_FALSE(Files::CanReadFile(dir.Item()));
  EXPECT_FALSE(Files::CanReadFile(nullptr));
}

// The stream OpenReadable keeps is there exactly when CanReadFile holds, and the document
// read from it is the one ReadDocumentText reads by name.
TEST_F(ReadFile, OpenReadableKeepsTheStreamCanReadFileChecks) {
  const String fifo = dir / "pipe.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  String longPath = dir.path();
  while (longPath.size() <= 4200) longPath += "/d123456789";
  const std::pair<Ref<FileRef>, bool> cases[] = {
      {New<FileRef>(dir.File("doc.xml", "\xEF\xBB\xBF<a>\xC3\xA9</a>")), true},
      {New<FileRef>(dir.File("empty.xml", "")), true},
      {dir.Item(), false},
      {dir.Item("missing.xml"), false},
      {New<FileRef>(fifo), false},
      {New<FileRef>("/dev/null"), false},
      {New<FileRef>(longPath + "/doc.xml"), false},
      {nullptr, false},
  };
  for (const auto& [file, readable] : cases) {
    SCOPED_TRACE(file ? file->NativePath().substr(0, 80) : String("nil"));
    EXPECT_EQ(Files::CanReadFile(file), readable);
    Ref<BinaryStream> stream = Files::OpenReadable(file);
    ASSERT_EQ(static_cast<bool>(stream), readable);
    if (!stream) continue;
    Ref<Encoding> byName, fromStream;
    Ref<Verdict> nameError, streamError;
    const Tessel expected = Files::ReadDocumentText(file, byName, nameError);
    // The stream overload must give the same text, encoding and error as reading by name.
    const Tessel text = Files::ReadDocumentText(file, *stream, fromStream, streamError);
    EXPECT_EQ(text.IsNil(), expected.IsNil());
    EXPECT_EQ(text.ToString(), expected.ToString());
    EXPECT_TRUE(fromStream == byName);
    EXPECT_EQ(static_cast<bool>(streamError), static_cast<bool>(nameError));
    // Reading the document closes the stream it was given.
    EXPECT_FALSE(stream->IsOpen());
  }
}

}  // namespace
