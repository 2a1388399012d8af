// The document without a window: what Load learns from a file, what Save writes and what it
// answers instead of writing, the history and the modified state, and the verdict.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "document/Document.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/FileTestSupport.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "services/EditorAppCore.h"
#include "services/Settings.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "xml/TextNode.h"

#include "LibxmlReading.h"

namespace {

using filetest::ReadBytes;
using filetest::TempFolder;
using filetest::WriteBytes;
using Result = Document::SaveOutcome::Result;

// The text of the source view, as a plain string.
class PlainText : public DocumentTextSource {
 public:
  explicit PlainText(std::string text) : text_(std::move(text)) {}
  String Text() override { return text_; }
  Integer Length() override { return static_cast<Integer>(text_.size()); }
  String Mid(Integer start, Integer length) override {
    return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  }
  std::function<Tessel()> TextWithLineEnds(const String& lineEnd) override {
    std::string out;
    for (char c : text_) out += c == '\r' ? lineEnd : std::string(1, c);
    return [text = Tessel(out)] { return text; };
  }

 private:
  std::string text_;
};

// The encodings the program knows, and five snapshots kept.
class DocumentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (EncodingCatalog::Count() < 0) EditorAppCore::BuildDefaultEncodings();
    Settings::MaxXMLUndos = 5;
  }
};
const bool kRegistered = (::testing::AddGlobalTestEnvironment(new DocumentEnvironment), true);

// A document loaded from path as the window loads one into its tree.
void LoadAsTree(Document& doc, const std::string& path, bool atRest = false) {
  const Ref<FileRef> file = New<FileRef>(path);
  const Document::Reading read = Document::Read(file);
  ASSERT_FALSE(read.error) << read.error->Reason.ToString();
  doc.Load(file, read);
  MarkupNodeRef tree = New<MarkupNode>();
  VerdictRef err;
  Document::Parse(tree, read.text.IsNil() ? Tessel("") : read.text, err);
  ASSERT_FALSE(err) << err->Reason.ToString();
  doc.SetRoot(tree);
  doc.KeepSource(read.text, atRest);
  doc.StartHistory(doc.KeptSource());
}

Document::SaveOutcome SaveInPlace(Document& doc, Document::SaveRequest request = {}) {
  String unknown;
  request.target = doc.File();
  request.encoding = doc.SaveEncoding(unknown);
  EXPECT_TRUE(unknown.empty());
  return doc.Save(request);
}

const std::string kLatin1Decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

struct FileCase {
  const char* what;
  std::string bytes;
  Integer utf;  // of the encoding read; -1: UTF-8 (none)
  bool bigEndian;
  bool bom;
  Integer lineEnd;
};

const std::vector<FileCase>& FileCases() {
  static const std::vector<FileCase> cases = {
      {"UTF-8, LF", "<a>\n<b>x</b>\n</a>\n", -1, false, false, 1},
      {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF<a>\r\n<b>\xC3\xA9</b>\r\n</a>", 8, false, true, 2},
      {"CR", "<a>\r<b/>\r</a>\r", -1, false, false, 0},
      {"no line end at all", "<a/>", -1, false, false, 1},
      {"UTF-16 little-endian with its mark", std::string("\xFF\xFE<\0a\0/\0>\0\n\0", 12), 16, false, true, 1},
      {"UTF-16 big-endian with its mark", std::string("\xFE\xFF\0<\0a\0/\0>\0\r\0\n", 14), 16, true, true, 2},
      {"declared ISO-8859-1", kLatin1Decl + "\n<a>caf\xE9</a>\n", 0, false, false, 1},
  };
  return cases;
}

TEST(DocumentLoad, LearnsEncodingByteOrderMarkAndLineEndFromTheFile) {
  TempFolder dir;
  for (const FileCase& c : FileCases()) {
    Document doc;
    LoadAsTree(doc, dir.File("doc.xml", c.bytes));
    const Ref<Encoding>& enc = doc.FileEncoding();
    if (c.utf < 0) {
      EXPECT_TRUE(!enc || enc->UTF == 8) << c.what;
    } else {
      ASSERT_TRUE(enc) << c.what;
      EXPECT_EQ(enc->UTF, c.utf) << c.what;
      if (c.utf > 8) {
        EXPECT_EQ(static_cast<bool>(enc->BE), c.bigEndian) << c.what;
      }
    }
    EXPECT_EQ(static_cast<bool>(doc.ByteOrderMark()), c.bom) << c.what;
    EXPECT_EQ(doc.LineEndKind(), c.lineEnd) << c.what;
    EXPECT_EQ(doc.StampRead(), doc.File()->FileStamp()) << c.what;
    EXPECT_FALSE(doc.ChangedOnDisk()) << c.what;
  }
}

TEST(DocumentSave, WritesAnUneditedDocumentBackByteForByte) {
  TempFolder dir;
  for (const FileCase& c : FileCases()) {
    const std::string path = dir.File("doc.xml", c.bytes);
    Document doc;
    LoadAsTree(doc, path);
    EXPECT_EQ(SaveInPlace(doc).result, Result::kSaved) << c.what;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
    EXPECT_EQ(doc.StampRead(), doc.File()->FileStamp()) << c.what;
  }
}

TEST(DocumentSave, WritesTheChosenLineEndAndMark) {
  struct Case {
    Integer lineEnd;
    bool bom;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {0, false, "<a>\r<b/>\r</a>\r"},
      {2, false, "<a>\r\n<b/>\r\n</a>\r\n"},
      {1, true, "\xEF\xBB\xBF<a>\n<b/>\n</a>\n"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("doc.xml", "<a>\n<b/>\n</a>\n");
    Document doc;
    LoadAsTree(doc, path);
    doc.SetLineEndKind(c.lineEnd);
    doc.SetByteOrderMark(c.bom);
    EXPECT_EQ(SaveInPlace(doc).result, Result::kSaved);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

TEST(DocumentSave, AnswersCharactersTheEncodingCannotHoldAndWritesNothingUntilTold) {
  struct Case {
    const char* what;
    std::string body;
    Integer missing;
    bool inPlaceWithoutReferences;
    std::string withReferences;  // empty: references are no answer
  };
  const std::vector<Case> cases = {
      {"in text", "<a>\xE2\x82\xAC and \xE2\x82\xAC\xE2\x84\xA2</a>", 2, false,
       "<a>&#x20AC; and &#x20AC;&#x2122;</a>"},
      {"in an attribute value", "<a t=\"\xE2\x82\xAC\"/>", 1, false, "<a t=\"&#x20AC;\"/>"},
      {"in a comment", "<a><!-- \xE2\x82\xAC --></a>", 1, true, ""},
      {"in a name", "<a\xE2\x82\xAC/>", 1, true, ""},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    const std::string before = kLatin1Decl + "<a/>";
    const std::string path = dir.File("doc.xml", before);
    Document doc;
    LoadAsTree(doc, path);
    doc.SetRoot(nullptr);
    PlainText text(kLatin1Decl + c.body);
    doc.SetTextSource(&text);
    const Document::SaveOutcome asked = SaveInPlace(doc);
    EXPECT_EQ(asked.result, Result::kUnencodable) << c.what;
    EXPECT_EQ(asked.missingCount, c.missing) << c.what;
    EXPECT_EQ(static_cast<bool>(asked.inPlaceWithoutReferences), c.inPlaceWithoutReferences) << c.what;
    EXPECT_EQ(ReadBytes(path), before) << c.what;

    Document::SaveRequest references;
    references.references = true;
    const Document::SaveOutcome told = SaveInPlace(doc, references);
    if (c.withReferences.empty()) {
      EXPECT_EQ(told.result, Result::kUnencodable) << c.what;
      EXPECT_EQ(ReadBytes(path), before) << c.what;
      EXPECT_EQ(filetest::Listing(dir.path()), std::vector<std::string>{"doc.xml"}) << c.what;
    } else {
      EXPECT_EQ(told.result, Result::kSaved) << c.what;
      EXPECT_EQ(ReadBytes(path), kLatin1Decl + c.withReferences) << c.what;
    }
  }
}

// Once nothing names the encoding a document was read in, the save writes what every XML
// reader takes such a file for: UTF-8, or UTF-16 after its byte-order mark. The file reads
// back, as the command line reads it, to the text that was saved, and the document's encoding
// is the one written from then on.
TEST(DocumentSave, WithNoEncodingDeclaredWritesWhatEveryReaderTakesTheFileFor) {
  const std::string kUTF16LE("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18);
  struct Case {
    const char* what;
    std::string file;
    std::string text;  // the text saved, in UTF-8
    bool bom;          // the byte-order mark a save writes
    std::string saved;
    Integer utf;  // the document's encoding afterwards; -1: UTF-8 (none)
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1, declaration deleted", kLatin1Decl + "<a>caf\xE9</a>", "<a>caf\xC3\xA9</a>", false,
       "<a>caf\xC3\xA9</a>", -1},
      {"ISO-8859-1, declaration without its encoding", kLatin1Decl + "<a>caf\xE9</a>",
       "<?xml version=\"1.0\"?><a>caf\xC3\xA9</a>", false, "<?xml version=\"1.0\"?><a>caf\xC3\xA9</a>", -1},
      {"UTF-16 keeping its mark", kUTF16LE, "<a>\xC3\xA9</a>", true, kUTF16LE, 16},
      {"UTF-16 without its mark", kUTF16LE, "<a>\xC3\xA9</a>", false, "<a>\xC3\xA9</a>", -1},
      {"UTF-32 with its mark", std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16), "<a/>", true,
       "\xEF\xBB\xBF<a/>", -1},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("doc.xml", c.file);
    Document doc;
    const Ref<FileRef> file = New<FileRef>(path);
    doc.Load(file, Document::Read(file));
    PlainText text(c.text);
    doc.SetTextSource(&text);
    doc.SetByteOrderMark(c.bom);
    EXPECT_EQ(SaveInPlace(doc).result, Result::kSaved);
    EXPECT_EQ(ReadBytes(path), c.saved);
    const Ref<Encoding>& enc = doc.FileEncoding();
    EXPECT_EQ(enc ? enc->UTF : -1, c.utf);

    Ref<Encoding> readAs;
    VerdictRef error;
    const Tessel back = Files::ReadDocumentText(file, readAs, error);
    EXPECT_FALSE(error) << error->Reason.ToString();
    EXPECT_EQ(back.ToString(), c.text);
  }
}

// The document's declaration is the one at the very start of its text, named exactly "xml":
// one quoted further down (in a comment, a CDATA section, a processing instruction) names
// nothing, whatever encoding it names, nor does a processing instruction of another name in
// the declaration's place. A document read in a declared encoding whose declaration is gone
// so is saved in UTF-8, from the text as from the tree, and another reader reads it.
TEST(DocumentSave, OnlyTheDeclarationAtTheStartNamesTheEncoding) {
  struct Encoded {
    const char* name;
    const char* sentence;  // in UTF-8
  };
  const Encoded encodings[] = {{"ISO-8859-1", "caf\xC3\xA9 na\xC3\xAFve"},
                               {"KOI8-R", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}};
  // Where the declaration is quoted, and the rest of the document around the quote.
  const auto quoted = [](const std::string& place, const std::string& encoding, const std::string& sentence) {
    const std::string quote = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
    const std::string p = "<p>" + sentence + "</p>";
    if (place == "comment") return "<!-- a file starts so: " + quote + " -->\n<doc>" + p + "</doc>\n";
    if (place == "CDATA section") return "<doc><![CDATA[" + quote + "]]>" + p + "</doc>\n";
    return "<?example " + quote + "\n<doc>" + p + "</doc>\n";
  };
  enum class Edit { kKept, kDeleted, kRenamed };
  const std::pair<Edit, const char*> edits[] = {
      {Edit::kKept, "declaration kept"}, {Edit::kDeleted, "declaration deleted"}, {Edit::kRenamed, "declaration renamed xml-model"}};
  TempFolder dir;
  for (const Encoded& enc : encodings)
    for (const std::string& quotedName : {std::string(enc.name), std::string("x-no-such-encoding")})
      for (const char* place : {"comment", "CDATA section", "processing instruction"})
        for (const auto& [edit, what] : edits)
          for (const bool tree : {true, false}) {
            SCOPED_TRACE(std::string(enc.name) + ", " + quotedName + " quoted in a " + place + ", " + what +
                         (tree ? ", tree" : ", text"));
            const std::string text = "<?xml version=\"1.0\" encoding=\"" + std::string(enc.name) + "\"?>\n" +
                                     quoted(place, quotedName, enc.sentence);
            TextConversionError error;
            const std::string file = ConvertEncoding(text, GetTextEncodingNamed(enc.name), nullptr, &error);
            ASSERT_FALSE(error.Failed());
            const std::string path = dir.File("doc.xml", file);
            Document doc;
            LoadAsTree(doc, path);
            std::string edited = text;
            if (edit == Edit::kDeleted) edited.erase(0, edited.find('\n'));
            if (edit == Edit::kRenamed) edited.insert(5, "-model");
            PlainText source(edited);
            if (!tree) {
              doc.SetTextSource(&source);
            } else if (edit != Edit::kKept) {
              if (edit == Edit::kDeleted)
                doc.Root()->RemoveChild(0);
              else
                doc.Root()->XMLChild(0)->NameSet(Tessel("?xml-model"));
              doc.NoteTreeEdited();
              ASSERT_EQ(doc.Text(), edited);
            }
            ASSERT_EQ(SaveInPlace(doc).result, Result::kSaved);
            EXPECT_EQ(ReadBytes(path), edit == Edit::kKept ? file : edited);
            const std::string read = libxmlreading::TextOf(ReadBytes(path));
            EXPECT_NE(read.find(enc.sentence), std::string::npos) << read;
          }
}

// What is read is what the file says. The encoding comes from a byte-order mark or from the
// declaration at the very start of the file, and from nothing else: not from a name further
// on (an element's attribute, a declaration quoted in a comment), nor from a processing
// instruction whose target only begins with "xml" in the declaration's place, and a Unicode
// form named in ASCII bytes is no Unicode form. Every reader takes the file alike: the
// window's open, the verdict's (the command line, the batch, the socket), a text's, an external
// DTD's. Saved with a declaration naming UTF-16 or UTF-32, the document starts with that
// form's byte-order mark, whether the file read had one or not, and reads back to the text.
TEST(DocumentRead, OnlyAMarkOrTheDeclarationAtTheStartNamesTheEncoding) {
  const std::string body = "<doc>\xC3\x81\xC3\xA9</doc>\n";  // 0x81 is no windows-1252 byte
  const auto declared = [](const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>";
  };
  // A place the encoding is named or quoted in, and the text (in UTF-8) of the file there.
  const std::pair<const char*, std::function<std::string(const std::string&)>> places[] = {
      {"the declaration", [&](const std::string& name) { return declared(name) + "\n" + body; }},
      {"an element's attribute",
       [&](const std::string& name) {
         return "<?xml version=\"1.0\"?>\n<doc>\xC3\x81\xC3\xA9<out encoding=\"" + name + "\"/></doc>\n";
       }},
      {"a comment after the declaration",
       [&](const std::string& name) {
         return "<?xml version=\"1.0\"?>\n<!-- \xC3\xA9: " + declared(name) + " -->\n" + body;
       }},
      {"a comment, without a declaration",
       [&](const std::string& name) { return "<!-- \xC3\xA9: " + declared(name) + " -->\n" + body; }},
      {"xml-model in the declaration's place",
       [&](const std::string& name) { return "<?xml-model version=\"1.0\" encoding=\"" + name + "\"?>\n" + body; }},
      {"xml-stylesheet in the declaration's place",
       [&](const std::string& name) { return "<?xml-stylesheet encoding=\"" + name + "\"?>\n" + body; }},
  };
  struct Form {
    const char* name;   // as declared
    const char* bytes;  // the converter's name for the bytes the declaration's file is written in
    Integer utf;        // of the encoding it is read in: 0 for another than a Unicode form
    const char* mark;   // the byte-order mark such a file may start with
  };
  const Form forms[] = {
      {"UTF-16", "UTF-16LE", 16, "\xFF\xFE"},
      {"UTF-16", "UTF-16BE", 16, "\xFE\xFF"},
      {"UTF-32", "UTF-32LE", 32, "\xFF\xFE\x00\x00"},
      {"ISO-8859-1", "ISO-8859-1", 0, ""},
      {"windows-1252", "windows-1252", 0, ""},
  };
  const auto encode = [](const std::string& text, const std::string& encoding) {
    TextConversionError error;
    const std::string bytes = ConvertEncoding(text, GetTextEncodingNamed(encoding), nullptr, &error);
    EXPECT_FALSE(error.Failed()) << encoding;
    return bytes;
  };
  // Every reader's text and encoding of the file: the text it was written from, in the
  // Unicode form utf (8 for UTF-8), or another encoding (0).
  const auto expectEveryReaderReads = [](const std::string& path, const std::string& text, Integer utf) {
    const Ref<FileRef> file = New<FileRef>(path);
    const Document::Reading window = Document::Read(file);
    Ref<Encoding> verdictEncoding, textEncoding;
    VerdictRef verdictError, textError, externalError;
    const Tessel verdict = Files::ReadDocumentText(file, verdictEncoding, verdictError);
    const String asText = Files::ReadFileUTF8(file, textEncoding, textError);
    const Tessel external = Files::ReadExternalText(file, externalError);
    const std::pair<const char*, VerdictRef> errors[] = {
        {"window", window.error}, {"verdict", verdictError}, {"text", textError}, {"external", externalError}};
    for (const auto& [reader, error] : errors) EXPECT_FALSE(error) << reader << ": " << error->Reason.ToString();
    EXPECT_EQ(window.text.IsNil() ? "(nil)" : window.text.ToString(), text) << "window";
    EXPECT_EQ(verdict.IsNil() ? "(nil)" : verdict.ToString(), text) << "verdict";
    EXPECT_EQ(asText, text) << "text";
    EXPECT_EQ(external.IsNil() ? "(nil)" : external.ToString(), text) << "external";
    const std::pair<const char*, Ref<Encoding>> encodings[] = {
        {"window", window.encoding}, {"verdict", verdictEncoding}, {"text", textEncoding}};
    for (const auto& [reader, encoding] : encodings) {
      ASSERT_TRUE(encoding) << reader;
      EXPECT_EQ(encoding->UTF, utf) << reader;
    }
  };
  TempFolder dir;
  for (const Form& form : forms)
    for (const auto& [place, textFor] : places)
      for (const bool marked : {false, true}) {
        const bool theDeclaration = std::string(place) == "the declaration";
        // A mark is the Unicode forms' alone; a file in ASCII bytes naming one is read as UTF-8.
        if (marked && (form.utf == 0 || !theDeclaration)) continue;
        const bool inItsForm = theDeclaration && (form.utf == 0 || form.utf == 16 || form.utf == 32);
        for (const bool ascii : {false, true}) {
          if (ascii && (!theDeclaration || form.utf == 0 || marked)) continue;
          SCOPED_TRACE(std::string(form.name) + " (" + form.bytes + ") named in " + place +
                       (marked ? ", with its mark" : "") + (ascii ? ", in ASCII bytes" : ""));
          const std::string text = textFor(form.name);
          const bool read = inItsForm && !ascii;
          const std::string bytes = read ? (marked ? std::string(form.mark, form.utf / 8) : "") + encode(text, form.bytes)
                                         : text;
          const std::string path = dir.File("doc.xml", bytes);
          expectEveryReaderReads(path, text, read ? form.utf : 8);
          if (HasFatalFailure()) return;

          // Saved with a declaration that names a Unicode form: its mark first, then the text.
          const Integer wide = form.utf == 32 ? 32 : 16;
          Document doc;
          LoadAsTree(doc, path);
          const std::string saved = declared(wide == 32 ? "UTF-32" : "UTF-16") + "\n" + body;
          PlainText source(saved);
          doc.SetTextSource(&source);
          ASSERT_EQ(SaveInPlace(doc).result, Result::kSaved);
          const Ref<Encoding> written = doc.FileEncoding();
          ASSERT_TRUE(written);
          ASSERT_EQ(written->UTF, wide);
          const std::string mark = wide == 32 ? (written->BE ? std::string("\x00\x00\xFE\xFF", 4)
                                                             : std::string("\xFF\xFE\x00\x00", 4))
                                   : written->BE ? std::string("\xFE\xFF")
                                                 : std::string("\xFF\xFE");
          EXPECT_EQ(ReadBytes(path).substr(0, mark.size()), mark);
          EXPECT_TRUE(doc.ByteOrderMark());
          expectEveryReaderReads(path, saved, wide);
          doc.SetTextSource(nullptr);
        }
      }
}

// A file that names no encoding is UTF-8 to every XML reader: the document reads one that is
// not as the command line does, with the same complaint, for the window to ask about.
TEST(DocumentLoad, AFileNamingNoEncodingIsReadAsTheCommandLineReadsIt) {
  const std::vector<std::string> files = {
      "<a>caf\xE9</a>",
      "<?xml version=\"1.0\"?>\n<a>caf\xE9</a>",
      "<a>caf\xC3\xA9</a>",
      kLatin1Decl + "<a>caf\xE9</a>",
  };
  TempFolder dir;
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    const Ref<FileRef> file = New<FileRef>(dir.File("doc.xml", bytes));
    const Document::Reading read = Document::Read(file);
    Ref<Encoding> encoding;
    VerdictRef error;
    Files::ReadDocumentText(file, encoding, error);
    ASSERT_EQ(static_cast<bool>(read.error), static_cast<bool>(error));
    if (!error) continue;
    EXPECT_EQ(read.error->Reason.ToString(), error->Reason.ToString());
    EXPECT_NE(read.error->Reason.ToString().find("Invalid UTF-8 at the bytepos"), std::string::npos);
    ASSERT_TRUE(read.encoding);
    EXPECT_EQ(read.encoding->UTF, 8);
  }
}

TEST(DocumentSave, AnswersAFileChangedOnDiskAndWritesOverItOnlyWhenTold) {
  TempFolder dir;
  const std::string path = dir.File("doc.xml", "<a/>");
  Document doc;
  LoadAsTree(doc, path);
  WriteBytes(path, "<other program=\"wrote this\"/>");
  EXPECT_TRUE(doc.ChangedOnDisk());

  const Document::SaveOutcome asked = SaveInPlace(doc);
  EXPECT_EQ(asked.result, Result::kChangedOnDisk);
  EXPECT_EQ(asked.seen, doc.File()->FileStamp());
  EXPECT_EQ(ReadBytes(path), "<other program=\"wrote this\"/>");

  // Told to write over the file seen; a file changed again since is answered again.
  Document::SaveRequest overwrite;
  overwrite.overwrite = asked.seen;
  WriteBytes(path, "<changed again=\"since\"/>");
  EXPECT_EQ(SaveInPlace(doc, overwrite).result, Result::kChangedOnDisk);
  EXPECT_EQ(ReadBytes(path), "<changed again=\"since\"/>");
  EXPECT_EQ(filetest::Listing(dir.path()), std::vector<std::string>{"doc.xml"});  // no sibling left

  overwrite.overwrite = doc.File()->FileStamp();
  EXPECT_EQ(SaveInPlace(doc, overwrite).result, Result::kSaved);
  EXPECT_EQ(ReadBytes(path), "<a/>");
  EXPECT_FALSE(doc.ChangedOnDisk());
}

TEST(DocumentSave, AnotherTargetBecomesTheDocumentsFile) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a/>"));
  const Ref<FileRef> copy = dir.Item("copy.xml");
  Document::SaveRequest request;
  request.target = copy;
  EXPECT_EQ(doc.Save(request).result, Result::kSaved);
  EXPECT_EQ(ReadBytes(dir / "copy.xml"), "<a/>");
  EXPECT_EQ(doc.File()->NativePath(), copy->NativePath());
  EXPECT_EQ(doc.StampRead(), copy->FileStamp());
}

// Appends an element named name at the top of the document's tree.
void AddElement(Document& doc, const char* name) {
  MarkupNodeRef e = New<MarkupNode>();
  e->Text = Tessel(name);
  Cast<MarkupNode>(doc.Root()->Child[0])->AppendAsMyChild(e);
  doc.NoteTreeEdited();
}

TEST(DocumentHistory, UndoAndRedoWalkTheSnapshotsAndModifiedFollowsTheSavedOne) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a/>"));
  doc.MarkSaved();
  AddElement(doc, "b");
  ASSERT_TRUE(doc.Snapshot(Tessel(), [] { return Tessel("view after b"); }));
  doc.SetModified(true);
  AddElement(doc, "c");
  ASSERT_TRUE(doc.Snapshot());
  doc.SetModified(true);
  ASSERT_EQ(doc.SnapshotCount(), 3);

  struct Step {
    const char* verb;
    bool moved;
    std::string text;
    bool modified;
  };
  const std::vector<Step> steps = {
      {"undo", true, "<a><b></b></a>", true},
      {"undo", true, "<a/>", false},
      {"undo", false, "<a/>", false},
      {"redo", true, "<a><b></b></a>", true},
      {"redo", true, "<a><b></b><c></c></a>", true},
      {"redo", false, "<a><b></b><c></c></a>", true},
  };
  for (const Step& s : steps) {
    MarkupNodeRef old;
    const bool moved = std::string(s.verb) == "undo" ? doc.Undo(old) : doc.Redo(old);
    if (old) old->Dispose();
    EXPECT_EQ(moved, s.moved) << s.verb << " to " << s.text;
    EXPECT_EQ(doc.Text(), s.text) << s.verb;
    EXPECT_EQ(static_cast<bool>(doc.Modified()), s.modified) << s.verb << " to " << s.text;
  }
  // The view's payload comes back with its snapshot, untouched.
  EXPECT_EQ(doc.SnapshotView(1).ToString(), "view after b");

  // Saved at <a><b></b></a>: from then on that snapshot is the unmodified one, and an edit
  // after an undo drops the redo branch.
  MarkupNodeRef old;
  ASSERT_TRUE(doc.Undo(old));
  old->Dispose();
  doc.MarkSaved();
  ASSERT_TRUE(doc.Undo(old));
  old->Dispose();
  EXPECT_TRUE(doc.Modified());
  AddElement(doc, "d");
  ASSERT_TRUE(doc.Snapshot());
  EXPECT_EQ(doc.RedoIndex(), -1);
  EXPECT_EQ(doc.SnapshotCount(), 2);
}

// A tree may hold what a file may not: the XML declaration after white space (white space
// kept), an xml:space value other than "default" and "preserve" (white space ignored). Undo
// and Redo step to such a state and away from it, each time to the tree as it was.
TEST(DocumentHistory, AStateNoFileCouldHoldIsSteppedToAsItWas) {
  struct Case {
    const char* what;
    bool ignoreWhite;
    std::string file;
    std::function<void(MarkupNode& root)> edit;
  };
  const auto child = [](MarkupNode& parent, const char* name) -> MarkupNode* {
    for (const NodeRef& c : parent.Children())
      if (MarkupNode* e = c->AsMarkupNode(); e && e->Text.ToString() == name) return e;
    return nullptr;
  };
  const Case cases[] = {
      {"the declaration moved below white space", false, "<?xml version=\"1.0\"?>\n<r>\n  <p>one</p>\n</r>\n",
       [](MarkupNode& root) {
         const NodeRef declaration = root.Child[0];
         root.RemoveChild(0);
         root.InsertAsMyChild(1, declaration);
       }},
      {"an xml:space value of its own", true, "<r>\n  <p>one</p>\n  <p>two</p>\n</r>\n",
       [&](MarkupNode& root) { child(root, "r")->AttribAdd(Tessel("xml:space"), Tessel("kept")); }},
  };
  const Boolean ignoreWhite = Settings::ViewIgnoreWhiteSpace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::ViewIgnoreWhiteSpace = c.ignoreWhite;
    TempFolder dir;
    Document doc;
    LoadAsTree(doc, dir.File("doc.xml", c.file));
    const std::string read = doc.Text();
    c.edit(*doc.Root());
    doc.NoteTreeEdited();
    ASSERT_TRUE(doc.Snapshot());
    const std::string edited = doc.Text();
    const Integer children = child(*doc.Root(), "r")->Children().Count();
    // Another change after it, so that Undo comes back to it.
    MarkupNodeRef q = New<MarkupNode>();
    q->Initialise(Tessel("q"), true);
    child(*doc.Root(), "r")->AppendAsMyChild(q);
    doc.NoteTreeEdited();
    ASSERT_TRUE(doc.Snapshot());
    const std::string later = doc.Text();
    struct Step {
      bool undo;
      const std::string& text;
    };
    for (const Step& step : {Step{true, edited}, Step{true, read}, Step{false, edited}, Step{false, later},
                             Step{true, edited}}) {
      MarkupNodeRef old;
      ASSERT_TRUE(step.undo ? doc.Undo(old) : doc.Redo(old)) << (step.undo ? "undo to " : "redo to ") << step.text;
      old->Dispose();
      EXPECT_EQ(doc.Text(), step.text);
    }
    // The tree as it was: the white space of the element's content read as before, the
    // declaration after the white space.
    EXPECT_EQ(child(*doc.Root(), "r")->Children().Count(), children);
    if (!c.ignoreWhite) EXPECT_EQ(doc.Root()->Child[1]->Text.ToString(), "?xml");
  }
  Settings::ViewIgnoreWhiteSpace = ignoreWhite;
}

TEST(DocumentHistory, ASnapshotEqualToTheCurrentOneAddsNoStep) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a/>"));
  ASSERT_TRUE(doc.Snapshot(Tessel(), [] { return Tessel("new view"); }));
  EXPECT_EQ(doc.SnapshotCount(), 1);
  EXPECT_EQ(doc.SnapshotView(0).ToString(), "new view");
}

// A document of many lines, so that its snapshots pack.
std::string ManyLines(int lines) {
  std::string text = "<a>\n";
  for (int i = 0; i < lines; ++i) text += "<p class=\"line\">line " + std::to_string(i) + " of the document</p>\n";
  return text + "</a>\n";
}

TEST(DocumentHistory, SnapshotsAwayFromTheCurrentAreHeldPackedAndThoseBesideItWholeAhead) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", ManyLines(2000)));
  std::vector<std::string> texts = {doc.Text()};
  for (const char* name : {"b", "c", "d", "e"}) {
    AddElement(doc, name);
    ASSERT_TRUE(doc.Snapshot());
    texts.push_back(doc.Text());
  }
  ASSERT_EQ(doc.SnapshotCount(), 5);
  const auto size = [&](std::size_t i) { return texts[i].size(); };
  // Whole: the file's text (the kept source, which the budget does not count), the current
  // snapshot and the one Undo brings back next (packed beside it); the two between packed
  // alone, once the packer's thread is done with them.
  doc.SettleHistory();
  const std::size_t whole = size(4) + size(3);
  EXPECT_GT(doc.HistoryBytes(), whole);
  EXPECT_LT(doc.HistoryBytes(), whole + (size(1) + size(2) + size(3)) / 4);
  // Undo and Redo bring each back byte for byte; once the packer is done, the snapshots beside
  // the one brought back are whole, and only they (and the kept source, which it now is).
  for (const Integer index : {3, 2, 1, 0, 1, 2, 4, 0}) {
    MarkupNodeRef old;
    ASSERT_TRUE(doc.StepTo(index, old)) << index;
    if (old) old->Dispose();
    EXPECT_EQ(doc.Text(), texts[static_cast<std::size_t>(index)]) << index;
    doc.SettleHistory();
    for (Integer i = 0; i < doc.SnapshotCount(); ++i) {
      EXPECT_EQ(static_cast<bool>(doc.SnapshotWhole(i)), i >= index - 1 && i <= index + 1) << index << " " << i;
      EXPECT_EQ(doc.SnapshotText(i).ToString(), texts[static_cast<std::size_t>(i)]) << index << " " << i;
    }
  }
}

// The undo budget: past it the whole copies of the snapshots beside the current one go
// first, then the oldest snapshots; a text that does not pack is held whole, and every one
// comes back byte for byte.
TEST(DocumentHistory, TheUndoBudgetDropsWholeCopiesFirstThenTheOldest) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", ManyLines(2000)));
  const std::size_t size = doc.Text().size();
  doc.SetUndoBudget(size * 3 / 2);
  std::vector<std::string> texts = {doc.Text()};
  for (const char* name : {"b", "c", "d"}) {
    AddElement(doc, name);
    ASSERT_TRUE(doc.Snapshot());
    texts.push_back(doc.Text());
    EXPECT_LE(doc.HistoryBytes(), doc.UndoBudget()) << name;
  }
  // The current snapshot whole (the kept source is not counted); no snapshot dropped, none
  // beside it whole.
  doc.SettleHistory();
  ASSERT_EQ(doc.SnapshotCount(), 4);
  EXPECT_FALSE(doc.SnapshotWhole(2));
  MarkupNodeRef old;
  ASSERT_TRUE(doc.Undo(old));
  old->Dispose();
  EXPECT_EQ(doc.Text(), texts[2]);
  doc.SettleHistory();
  EXPECT_LE(doc.HistoryBytes(), doc.UndoBudget());
  ASSERT_TRUE(doc.Redo(old));
  old->Dispose();
  EXPECT_EQ(doc.Text(), texts[3]);

  // Room for little more than the newest: the oldest go, the newest stays.
  doc.SetUndoBudget(size + size / 50);
  AddElement(doc, "e");
  ASSERT_TRUE(doc.Snapshot());
  EXPECT_LE(doc.HistoryBytes(), doc.UndoBudget());
  EXPECT_LT(doc.SnapshotCount(), 5);
  EXPECT_EQ(doc.SnapshotText(doc.SnapshotCount() - 1).ToString(), doc.Text());

  // Bytes that do not pack (a state handed over as text) stay whole, asked to pack once.
  doc.SetUndoBudget(Settings::kUndoBudgetBytes);
  std::string noise(200000, ' ');
  std::uint64_t x = 88172645463325252ull;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>((x >> 24) % 255 + 1);
  }
  ASSERT_TRUE(doc.Snapshot(Tessel(noise)));
  AddElement(doc, "f");
  ASSERT_TRUE(doc.Snapshot());
  AddElement(doc, "g");
  ASSERT_TRUE(doc.Snapshot());
  doc.SettleHistory();
  const Integer noisy = doc.SnapshotCount() - 3;
  EXPECT_TRUE(doc.SnapshotWhole(noisy));
  EXPECT_EQ(doc.SnapshotText(noisy).ToString(), noise);
}

// The file's own state shares its bytes with the kept source, which the document holds anyway:
// it costs the budget nothing, so the first change can be undone however small the budget is
// beside the file, whether the file rests packed or not; the file's state holds no packed copy
// beside the kept source, and Undo brings the file back byte for byte.
TEST(DocumentHistory, TheFirstChangeOfAFileLargerThanTheBudgetCanBeUndone) {
  TempFolder dir;
  const std::string big = ManyLines(30000);
  const std::string path = dir.File("big.xml", big);
  struct Case {
    bool atRest;
    std::size_t budget;
  };
  for (const Case c : {Case{false, big.size() * 3 / 2}, Case{true, big.size() * 3 / 2}, Case{false, big.size() / 2},
                       Case{true, big.size() / 2}}) {
    SCOPED_TRACE(testing::Message() << "at rest " << c.atRest << ", budget " << c.budget);
    Document doc;
    doc.SetUndoBudget(c.budget);
    LoadAsTree(doc, path, c.atRest);
    doc.SettleHistory();
    ASSERT_EQ(doc.KeptSourcePacked(), c.atRest);
    EXPECT_EQ(doc.HistoryBytes(), 0u);
    AddElement(doc, "added");
    ASSERT_TRUE(doc.Snapshot());
    const std::string edited = doc.Text();
    doc.SettleHistory();
    ASSERT_EQ(doc.SnapshotCount(), 2);
    ASSERT_EQ(doc.UndoIndex(), 0);
    EXPECT_TRUE(doc.SnapshotWhole(0));
    // The change's snapshot alone counts: the file's state is the kept source's bytes.
    EXPECT_EQ(doc.HistoryBytes(), edited.size());
    MarkupNodeRef old;
    ASSERT_TRUE(doc.Undo(old));
    old->Dispose();
    EXPECT_EQ(doc.Text(), big);
    ASSERT_TRUE(doc.Redo(old));
    old->Dispose();
    EXPECT_EQ(doc.Text(), edited);
  }
}

// A stop ends a pack or an unpack between two stretches, with nothing made.
// A large file just read into the tree is held packed, with its snapshot, until something
// wants it: then it is whole again, and stays so. A small file, or one whose tree was edited
// before the pack came back, stays whole; an edit made after the rest writes what was not
// edited as read, and Undo brings the file back byte for byte.
TEST(DocumentHistory, AFileJustReadIsHeldPackedUntilItIsWanted) {
  TempFolder dir;
  const std::string big = ManyLines(30000);
  ASSERT_GE(big.size(), std::size_t{1} << 20);
  const std::string path = dir.File("big.xml", big);
  {
    Document doc;
    LoadAsTree(doc, path, true);
    doc.SettleHistory();
    EXPECT_TRUE(doc.KeptSourcePacked());
    EXPECT_FALSE(doc.SnapshotWhole(0));
    EXPECT_LT(doc.HistoryBytes(), big.size() / 4);
    // Asked for, it is the file again, shared by the snapshot, and is not packed away again.
    EXPECT_TRUE(doc.TreeIsKeptSource());
    EXPECT_FALSE(doc.KeptSourcePacked());
    EXPECT_TRUE(doc.SnapshotWhole(0));
    EXPECT_EQ(doc.KeptSource().View(), big);
    EXPECT_LT(doc.HistoryBytes(), big.size() + big.size() / 4);
    doc.SettleHistory();
    EXPECT_FALSE(doc.KeptSourcePacked());
    EXPECT_TRUE(doc.SnapshotWhole(0));
  }
  {
    Document doc;
    LoadAsTree(doc, path, true);
    doc.SettleHistory();
    ASSERT_TRUE(doc.KeptSourcePacked());
    AddElement(doc, "added");
    ASSERT_TRUE(doc.Snapshot());
    const std::string edited = doc.Text();
    EXPECT_EQ(edited.substr(0, 40), big.substr(0, 40));
    EXPECT_NE(edited.find("<added"), std::string::npos);
    MarkupNodeRef old;
    ASSERT_TRUE(doc.StepTo(0, old));
    if (old) old->Dispose();
    EXPECT_EQ(doc.Text(), big);
    ASSERT_TRUE(doc.StepTo(1, old));
    if (old) old->Dispose();
    EXPECT_EQ(doc.Text(), edited);
  }
  {
    Document doc;
    LoadAsTree(doc, path, true);
    AddElement(doc, "edited-before-the-pack");
    doc.SettleHistory();
    EXPECT_FALSE(doc.KeptSourcePacked());
    EXPECT_TRUE(doc.SnapshotWhole(0));
  }
  {
    Document doc;
    LoadAsTree(doc, dir.File("small.xml", ManyLines(100)), true);
    doc.SettleHistory();
    EXPECT_FALSE(doc.KeptSourcePacked());
    EXPECT_TRUE(doc.SnapshotWhole(0));
  }
}

TEST(PackedText, AStopEndsAPackOrAnUnpackWithNothing) {
  const Tessel text(ManyLines(20000));
  const PackedText packed = PackedText::Pack(text);
  ASSERT_FALSE(packed.Empty());
  EXPECT_EQ(packed.Unpack().ToString(), text.ToString());
  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(PackedText::Pack(text, stop.get_token()).Empty());
  EXPECT_TRUE(packed.Unpack(stop.get_token()).IsNil());
}

TEST(DocumentHistory, PacksFinishedAreTakenInOnTheMainThreadAndAnUnfinishedOneDiesWithItsDocument) {
  TempFolder dir;
  {
    Document doc;
    LoadAsTree(doc, dir.File("doc.xml", ManyLines(2000)));
    std::vector<std::string> texts = {doc.Text()};
    for (const char* name : {"b", "c", "d"}) {
      AddElement(doc, name);
      ASSERT_TRUE(doc.Snapshot());
      texts.push_back(doc.Text());
    }
    // The nudge the packer posts takes the packed text in (or the next snapshot did, when the
    // pack was done by then): the second snapshot, away from the current one, is held packed
    // alone. Nothing else is asked of the document.
    MainThread::RunPostedUntil([&] { return !doc.SnapshotWhole(1); });
    for (const Integer step : {1, 0}) {
      MarkupNodeRef old;
      ASSERT_TRUE(doc.StepTo(step, old));
      if (old) old->Dispose();
      EXPECT_EQ(doc.Text(), texts[static_cast<std::size_t>(step)]);
    }
  }
  // A document closed while its snapshots are packed waits for nothing but the stretch under way.
  {
    Document doc;
    LoadAsTree(doc, dir.File("big.xml", ManyLines(200000)));
    for (const char* name : {"b", "c", "d"}) {
      AddElement(doc, name);
      ASSERT_TRUE(doc.Snapshot());
    }
  }
  MainThread::RunPosted();
}

// A tree disposed because the text now stands for it (the source view, edited) gives its
// memory back to the system, where the allocator would keep its pages for the next tree.
TEST(DocumentText, ATreeDisposedForTheTextGivesItsPagesBack) {
  // The emptied chunks that keep their pages, seen from a thread that keeps none of its own.
  const auto kept = [] {
    std::size_t bytes = 0;
    std::thread([&] { bytes = SmallBlocks::KeptEmptyBytes(); }).join();
    return bytes;
  };
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("big.xml", ManyLines(30000)));
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  doc.Root()->Dispose();
  ASSERT_GT(kept(), std::size_t{1} << 20);
  doc.GiveBackTreePages();
  doc.SettleHistory();
  EXPECT_EQ(kept(), 0u);
}

// The edit mark answers alone: the switch to the source view does not walk an unedited tree's
// nodes to check them against the text (a change made around the mark is not looked for),
// and a change noted ends it.
TEST(DocumentText, TheEditMarkAloneSaysTheTreeIsItsText) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a><b>read</b></a>"));
  const MarkupNodeRef b = Cast<MarkupNode>(Cast<MarkupNode>(doc.Root()->Child[0])->Child[0]);
  b->Text = Tessel("renamed");
  EXPECT_TRUE(doc.TreeIsKeptSource());
  doc.NoteTreeEdited();
  EXPECT_FALSE(doc.TreeIsKeptSource());
}

TEST(DocumentText, TheTreeUneditedIsTheKeptSourceAndAnEditEndsIt) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a   x = 'y' ><!-- as read --></a  >\n"));
  EXPECT_TRUE(doc.TreeIsKeptSource());
  EXPECT_EQ(doc.Text(), "<a   x = 'y' ><!-- as read --></a  >\n");
  AddElement(doc, "b");
  EXPECT_FALSE(doc.TreeIsKeptSource());
  // The text view's text is the document while it is installed.
  PlainText text("<typed/>");
  doc.SetTextSource(&text);
  EXPECT_EQ(doc.Text(), "<typed/>");
}

// The element named name below node, in document order; null when there is none.
MarkupNodeRef ElementNamed(const NodeRef& node, const std::string& name) {
  for (const NodeRef& c : node->Children()) {
    if (const MarkupNodeRef e = TryCast<MarkupNode>(c); e && e->Text.ToString() == name) return e;
    if (MarkupNodeRef found = ElementNamed(c, name)) return found;
  }
  return nullptr;
}

// Texts set to nothing before a node write nothing, yet the change's snapshot and a render
// find that node's start where its start tag is: written from the kept source, inside a new
// subtree written anew among it, and in a tree bound to no text.
TEST(DocumentText, ANodeAfterEmptyTextsStartsWhereItsTagIs) {
  struct Case {
    const char* what;
    bool bound;
    // Empties texts before the target, and changes it.
    std::function<void(Document& doc)> edit;
  };
  const auto emptyBoth = [](Document& doc) {
    for (const char* name : {"p", "q"}) TryCast<TextNode>(ElementNamed(doc.Root(), name)->Child[0])->SetText(Tessel(""));
  };
  const auto changeTarget = [](Document& doc) { ElementNamed(doc.Root(), "target")->AttribAdd(Tessel("n"), Tessel("1")); };
  const Case cases[] = {
      {"written from the kept source", true,
       [&](Document& doc) {
         emptyBoth(doc);
         changeTarget(doc);
       }},
      {"bound to no text", false,
       [&](Document& doc) {
         emptyBoth(doc);
         changeTarget(doc);
       }},
      {"in a new subtree", true,
       [&](Document& doc) {
         MarkupNodeRef added = New<MarkupNode>();
         added->Initialise(Tessel("new"), false);
         for (const char* text : {"", "x", ""}) {
           MarkupNodeRef em = New<MarkupNode>();
           em->Initialise(Tessel("em"), false);
           em->NewTextChild(Tessel("x"))->SetText(Tessel(text));
           added->AppendAsMyChild(em);
         }
         const MarkupNodeRef a = ElementNamed(doc.Root(), "a");
         Integer before = 0;
         while (a->Child[before]->Text.ToString() != "target") ++before;
         a->InsertAsMyChild(before, added);
         changeTarget(doc);
       }},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    LoadAsTree(doc, dir.File("doc.xml", "<a>\n  <p>one</p>\n  <q>two</q>\n  <target/>\n</a>\n"));
    // The same root: bound to no text from now on.
    if (!c.bound) doc.SetRoot(doc.Root());
    c.edit(doc);
    doc.NoteTreeEdited();
    const MarkupNodeRef target = ElementNamed(doc.Root(), "target");
    ASSERT_TRUE(doc.Snapshot(Tessel(), nullptr, nullptr, target));
    const std::string text = doc.Text();
    const std::size_t at = text.find("<target");
    ASSERT_NE(at, std::string::npos) << text;
    // Where the snapshot's render noted it, and where a render that looks for it finds it.
    EXPECT_EQ(doc.RenderedStart(target), static_cast<Integer>(at)) << text;
    MarkupNodeRef other = New<MarkupNode>();
    other->Initialise(Tessel("other"), false);
    ElementNamed(doc.Root(), "a")->AppendAsMyChild(other);
    doc.NoteTreeEdited();
    EXPECT_EQ(doc.RenderedStart(target), static_cast<Integer>(at)) << text;
  }
}

TEST(DocumentVerdict, JudgesTheFileWhileUneditedElseTheTextASaveWrites) {
  struct Case {
    const char* what;
    std::string file;
    const char* edited;  // nil: nothing edited
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      {"well-formed file", "<?xml version=\"1.0\"?><a/>", nullptr, true},
      {"broken file", "<?xml version=\"1.0\"?><a>", nullptr, false},
      {"broken file, mended text", "<a>", "<?xml version=\"1.0\"?><a></a>", true},
      {"good file, broken text", "<a/>", "<a><b></a>", false},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    Document doc;
    const Ref<FileRef> file = New<FileRef>(dir.File("doc.xml", c.file));
    doc.Load(file, Document::Read(file));
    PlainText text(c.edited ? c.edited : c.file);
    doc.SetTextSource(&text);
    doc.SetModified(c.edited != nullptr);
    Tessel judged;
    MarkupNodeRef parsed;
    const VerdictRef verdict = doc.Verdict(false, judged, parsed, nullptr, nullptr);
    if (parsed) parsed->Dispose();
    ASSERT_TRUE(verdict) << c.what;
    EXPECT_EQ(verdict->Reason.ToString() == "well-formed", c.wellFormed)
        << c.what << ": " << verdict->Reason.ToString();
    EXPECT_EQ(judged.ToString(), c.edited ? c.edited : c.file) << c.what;
  }
}

// The tree's text judged is the text a save writes, line ends included, whether the current
// snapshot was taken of the tree as it is (its text serves) or the tree changed since; the
// tree's count of states follows every change.
TEST(DocumentVerdict, TheTreesTextJudgedIsTheTreeAsItIsWithTheSavesLineEnds) {
  TempFolder dir;
  Document doc;
  LoadAsTree(doc, dir.File("doc.xml", "<a>\r\n<b/>\r\n</a>\r\n"));
  ASSERT_EQ(doc.LineEndKind(), 2);
  const auto judged = [&] {
    const Document::VerdictInput input = doc.ForVerdict();
    EXPECT_FALSE(input.readFile);
    return input.text ? input.text().ToString() : std::string("(none)");
  };
  const auto withCRLF = [](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i] == '\n' || text[i] == '\r' ? std::string("\r\n") : std::string(1, text[i]);
    }
    return out;
  };
  std::uint64_t generation = doc.TreeGeneration();
  AddElement(doc, "c");
  doc.SetModified(true);
  ASSERT_TRUE(doc.Snapshot());
  // The change counts with its snapshot; the same change noted again, or snapshot again, not.
  EXPECT_NE(doc.TreeGeneration(), generation);
  generation = doc.TreeGeneration();
  doc.NoteTreeEdited();
  ASSERT_TRUE(doc.Snapshot());
  EXPECT_EQ(doc.TreeGeneration(), generation);
  const std::string afterC = doc.Text();
  EXPECT_NE(afterC.find("<c"), std::string::npos);
  EXPECT_EQ(judged(), withCRLF(afterC));
  AddElement(doc, "d");  // changed since the snapshot
  EXPECT_EQ(judged(), withCRLF(doc.Text()));
  EXPECT_NE(doc.Text(), afterC);
  // An undo is a change too, and its snapshot's text is judged.
  generation = doc.TreeGeneration();
  MarkupNodeRef old;
  ASSERT_TRUE(doc.StepTo(0, old));
  old->Dispose();
  EXPECT_NE(doc.TreeGeneration(), generation);
  EXPECT_EQ(judged(), "<a>\r\n<b/>\r\n</a>\r\n");
}

// An edited text names the place of a break as the command line does for the file a save
// writes from it: a break of XML at its byte of the text in UTF-8 after the byte-order mark
// (the same verdict as the file read unedited), a character the declared encoding lacks at
// its byte of that file.
TEST(DocumentVerdict, AnEditedTextNamesThePlaceAsTheSavedFileIsJudged) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"ENC\"?>\n<a>caf\xC3\xA9 \xE2\x82\xAC &#1;</a>";
  struct Case {
    const char* encoding;
    std::string file;  // the text's bytes in it
  } cases[] = {
      {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<a>caf\xE9 \xA4 &#1;</a>"},
      {"UTF-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9 \xE2\x82\xAC &#1;</a>"},
      // The euro sign is not in Latin-1: at byte 52 of the file, 53 of the text.
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9 </a>"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string edited = text;
    edited.replace(edited.find("ENC"), 3, c.encoding);
    Document doc;
    const Ref<FileRef> file = New<FileRef>(dir.File("doc.xml", c.file));
    doc.Load(file, Document::Read(file));
    const auto verdict = [&](bool modified) {
      PlainText source(edited);
      doc.SetTextSource(&source);
      doc.SetModified(modified);
      Tessel judged;
      MarkupNodeRef parsed;
      const VerdictRef v = doc.Verdict(false, judged, parsed, nullptr, nullptr);
      if (parsed) parsed->Dispose();
      doc.SetTextSource(nullptr);
      return v ? v->Reason.ToString() : std::string("valid");
    };
    if (std::string(c.encoding) == "ISO-8859-1") {
      EXPECT_EQ(verdict(true),
                "Badly-Formed: The character U+20AC is not in the encoding 'ISO-8859-1' named in the <?xml?> tag. "
                "At byte 52, line 2, column 9.");
      continue;
    }
    const std::string asRead = verdict(false);
    EXPECT_NE(asRead.find(" At byte "), std::string::npos) << asRead;
    EXPECT_EQ(verdict(true), asRead);
  }
}

}  // namespace
