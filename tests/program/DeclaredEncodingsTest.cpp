// Documents in the encodings their declarations name, outside the encoding menus as inside:
// the window shows the characters the file holds, saves them back in that encoding byte for
// byte, asks where the encoding cannot hold a character, checks an edited text against it,
// and external DTDs and entities are read in the encoding their text declarations name.
#include "ProgramHarness.h"

#include <algorithm>
#include <sstream>

#include "services/AppShellHost.h"
#include "editor/DocumentWindow.h"
#include "platform/runtime/TextConverter.h"
#include "platform/runtime/TextEncoding.h"
#include "validation/DocumentValidation.h"
#include "validation/ValidationCommandLine.h"
#include "xml/MarkupNode.h"
#include "xml/SaveFidelityFixtures.h"
#include "xml/TextNode.h"

namespace program {
namespace {

using savefidelity::FindElement;

// text (UTF-8) in the encoding of that name, through the program's own converter.
std::string Encoded(const std::string& text, const std::string& encoding) {
  TextConversionError error;
  const String bytes = ConvertEncoding(text, GetTextEncodingNamed(encoding), nullptr, &error);
  EXPECT_FALSE(error.Failed()) << encoding << ": " << error.message;
  return bytes;
}

std::string Declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}

// text as the source view holds it: every line end a CR.
std::string Shown(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// The text of the first text node of the first element of that name.
std::string TextOf(const Ref<DocumentWindow>& w, const std::string& element) {
  MarkupNode* e = FindElement(w->Doc().Root(), element);
  if (!e || e->UboundChild() < 0) return "(no text)";
  const Ref<TextNode> text = TryCast<TextNode>(e->Child[0]);
  return text ? text->GetText().ToString() : "(no text)";
}

bool Asked(const ScriptedDialogs& dialogs) {
  for (const DialogRequest& r : dialogs.requests)
    if (r.kind == DialogRequest::Kind::Question) return true;
  return false;
}

class DeclaredEncodingsTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> Document(const std::string& name) {
    Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled(name));
    if (w) Activate(Ref<Window>(w));
    return w;
  }
  // arbolet --validate on the file, answered without a running program.
  std::string CommandLine(const std::filesystem::path& file) {
    std::ostringstream out, err;
    std::istringstream in;
    ValidationCommandLine::Run({"--validate", file.string()}, in, out, err, (Root() / "none.sock").string());
    return out.str();
  }
};

struct Sample {
  const char* encoding;
  const char* sentence;
  const char* typed;  // typed into the source view after the sentence
};

// Encodings outside the encoding menus, single-byte and multi-byte.
const Sample kSamples[] = {
    {"windows-1250", "Příliš žluťoučký kůň", " úpěl"},
    {"ISO-8859-2", "Zażółć gęślą jaźń", " łódź"},
    {"ISO-8859-7", "Καλημέρα κόσμε", " ψυχή"},
    {"windows-1251", "Съешь же ещё этих мягких французских булок", " чаю"},
    {"Big5", "中文測試", "資料"},
    {"EUC-KR", "가능한 언어:", " 한국어"},
    {"GB18030", "简体中文测试", "€数据"},
};

TEST_F(DeclaredEncodingsTest, TheWindowReadsShowsAndSavesTheDeclaredEncoding) {
  std::vector<std::string> paths;
  for (const Sample& s : kSamples)
    paths.push_back(
        WriteDoc(std::string(s.encoding) + ".xml", Encoded(Declared(s.encoding, "<p>" + std::string(s.sentence) + "</p>\n"), s.encoding))
            .string());
  ASSERT_TRUE(Start(paths));
  EXPECT_FALSE(Asked(dialogs)) << Messages(dialogs).front();
  for (std::size_t i = 0; i < std::size(kSamples); ++i) {
    const Sample& s = kSamples[i];
    SCOPED_TRACE(s.encoding);
    const std::string original = ReadFile(paths[i]);
    Ref<DocumentWindow> w = Document(std::string(s.encoding) + ".xml");
    ASSERT_TRUE(w);
    EXPECT_EQ(TextOf(w, "p"), s.sentence);

    // Saved unchanged: the same bytes, with no question.
    dialogs.requests.clear();
    w->SetAlteredFromFile(true);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w->Doc().Modified());
    EXPECT_EQ(ReadFile(paths[i]), original);

    // The source view shows the declaration as it is and the sentence; what is typed there
    // is saved in the declared encoding.
    ASSERT_TRUE(Choose("ToolsViewMode"));
    ASSERT_TRUE(w->ModeIsSource);
    const String shown = w->sourceField->Text();
    EXPECT_EQ(shown.rfind(Shown(Declared(s.encoding, "<p>" + std::string(s.sentence))), 0), 0u) << shown;
    w->sourceField->SetSelStart(static_cast<Integer>(QString::fromStdString(shown).indexOf("</p>")));
    Type(QString::fromUtf8(s.typed));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w->Doc().Modified());
    EXPECT_EQ(ReadFile(paths[i]),
              Encoded(Declared(s.encoding, "<p>" + std::string(s.sentence) + s.typed + "</p>\n"), s.encoding));
    EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  }
}

TEST_F(DeclaredEncodingsTest, TheDeclarationDecidesWhereverTheFirstHighByteComes) {
  const std::string body = "<!-- " + std::string(3000, 'x') + " -->\n<p>가능한 언어:</p>\n";
  const auto late = WriteDoc("late.xml", Encoded(Declared("EUC-KR", body), "EUC-KR"));
  ASSERT_TRUE(Start({late.string()}));
  EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  Ref<DocumentWindow> w = Document("late.xml");
  ASSERT_TRUE(w);
  EXPECT_EQ(TextOf(w, "p"), "가능한 언어:");
  EXPECT_FALSE(w->Doc().Modified());
}

// A byte EUC-KR lacks: the command line names it; the window asks before it leaves anything
// out, and leaves out only that byte.
TEST_F(DeclaredEncodingsTest, BytesNotInTheDeclaredEncodingAreNeverDroppedSilently) {
  const std::string bytes = Encoded(Declared("EUC-KR", "<p>가능"), "EUC-KR") + "\xFF" + Encoded("한</p>\n", "EUC-KR");
  const auto declined = WriteDoc("declined.xml", bytes);
  const auto repaired = WriteDoc("repaired.xml", bytes);
  EXPECT_EQ(CommandLine(declined),
            "Badly-Formed: The byte 0xFF is not in the encoding 'EUC-KR' named in the <?xml?> tag. At byte "
                "47, line 2, column 6.\n");
  dialogs.Queue(DialogAnswer::Button(2)).Queue(DialogAnswer::Button(1));
  ASSERT_TRUE(Start({declined.string(), repaired.string()}));
  const String question =
      "This XML EUC-KR file is corrupted. Would you like to have the bad data removed (the good data is saved.)? "
      "The file cannot be loaded otherwise.";
  ASSERT_EQ(Messages(dialogs), (std::vector<String>{question, question}));
  EXPECT_FALSE(WindowTitled("declined.xml"));
  Ref<DocumentWindow> w = Document("repaired.xml");
  ASSERT_TRUE(w);
  EXPECT_EQ(TextOf(w, "p"), "가능한");
  EXPECT_TRUE(w->Doc().Modified());
  EXPECT_EQ(ReadFile(declined), bytes);
}

// A file that names no encoding is UTF-8 to any XML reader. Its declaration deleted, a
// document read in ISO-8859-1 is saved in UTF-8, without a question, and the command line reads
// it back to the characters shown; a file in ISO-8859-1 that names no encoding is refused alike
// by the command line and by the window, which asks before it leaves anything out.
TEST_F(DeclaredEncodingsTest, ADocumentWhoseDeclarationIsDeletedIsSavedInUTF8) {
  const std::string body = "<p>caf\xC3\xA9 na\xC3\xAFve</p>\n";
  const auto latin = WriteDoc("latin.xml", Encoded(Declared("ISO-8859-1", body), "ISO-8859-1"));
  const auto undeclared = WriteDoc("undeclared.xml", Encoded(body, "ISO-8859-1"));
  EXPECT_EQ(CommandLine(undeclared),
            "Invalid UTF-8 at the bytepos: 7 (the text is not UTF-8, and it declares no encoding)\n");

  dialogs.Queue(DialogAnswer::Button(2));
  ASSERT_TRUE(Start({latin.string(), undeclared.string()}));
  EXPECT_EQ(Messages(dialogs),
            std::vector<String>{"This XML UTF-8 file is corrupted. Would you like to have the bad data removed (the "
                                "good data is saved.)? The file cannot be loaded otherwise."});
  EXPECT_FALSE(WindowTitled("undeclared.xml"));

  Ref<DocumentWindow> w = Document("latin.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsXML);
  for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, r == 0);
  ASSERT_TRUE(Choose("EditClear"));
  ASSERT_FALSE(w->Doc().Declaration());
  dialogs.requests.clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_EQ(ReadFile(latin), "\n" + body);
  EXPECT_EQ(CommandLine(latin), String(DocumentValidation::kNoDeclaration) + "\n");
  EXPECT_EQ(TextOf(w, "p"), "caf\xC3\xA9 na\xC3\xAFve");
}

// With Preferences naming ISO Latin1 for files that name no encoding, a file in ISO-8859-1
// that names none is read whole in it once the person agrees to what the question says, and
// the save writes it in UTF-8.
TEST_F(DeclaredEncodingsTest, AFileThatIsNotUTF8IsReadInTheDefaultEncodingAsTheQuestionSays) {
  WriteFile(PrefPath(),
            "<arbolet-preferences>\n   <defenc>ISO Latin1 (ISO-8859-1)</defenc>\n</arbolet-preferences>\n");
  const std::string body = "<p>caf\xC3\xA9 na\xC3\xAFve</p>\n";
  const auto declined = WriteDoc("declined.xml", Encoded(body, "ISO-8859-1"));
  const auto accepted = WriteDoc("accepted.xml", Encoded(body, "ISO-8859-1"));
  dialogs.Queue(DialogAnswer::Button(2)).Queue(DialogAnswer::Button(1));
  ASSERT_TRUE(Start({declined.string(), accepted.string()}));
  const String question =
      "This XML file names no encoding and is not UTF-8. Would you like to have it read as ISO Latin1 "
      "(ISO-8859-1), the Default Encoding in Preferences (a save then writes it in UTF-8)? The file cannot be "
      "loaded otherwise.";
  ASSERT_EQ(Messages(dialogs), (std::vector<String>{question, question}));
  EXPECT_FALSE(WindowTitled("declined.xml"));
  Ref<DocumentWindow> w = Document("accepted.xml");
  ASSERT_TRUE(w);
  EXPECT_EQ(TextOf(w, "p"), "caf\xC3\xA9 na\xC3\xAFve");
  EXPECT_TRUE(w->Doc().Modified());
  dialogs.requests.clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_EQ(ReadFile(accepted), body);
}

// Characters ISO-8859-1 lacks, typed into each place of a document: references are written
// only where XML reads them as the characters.
TEST_F(DeclaredEncodingsTest, ReferencesOnlyWhereXMLReadsThem) {
  const struct Place {
    const char* name;
    const char* typed;     // replaces "<p/>"
    const char* written;   // what "Use References" writes there; "" where the question offers UTF-8 only
  } places[] = {
      {"text", "<p>Жř€</p>", "<p>&#x416;&#x159;&#x20AC;</p>"},
      {"attribute value", "<p a=\"Жř€\"/>", "<p a=\"&#x416;&#x159;&#x20AC;\"/>"},
      {"comment", "<!--Жř€--><p/>", ""},
      {"processing instruction", "<?pi Жř€?><p/>", ""},
      {"CDATA section", "<p><![CDATA[Жř€]]></p>", ""},
      {"element name", "<pЖř€/>", ""},
      {"text beside a comment", "<!--Ж--><p>Ж</p>", ""},
  };
  const std::string head = Declared("ISO-8859-1", "<doc>");
  const std::string original = head + "<p/></doc>\n";
  ASSERT_TRUE(Start({WriteDoc("latin.xml", original).string()}));
  Ref<DocumentWindow> w = Document("latin.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    w->sourceField->SetSelStart(static_cast<Integer>(head.size()));
    w->sourceField->SetSelLength(static_cast<Integer>(QString::fromUtf8(w->sourceField->Text().c_str()).size()) -
                                 static_cast<Integer>(head.size()) - 7);
    Type(QString::fromUtf8(place.typed));
    ASSERT_EQ(w->sourceField->Text(), Shown(head + place.typed + "</doc>\n"));
    dialogs.requests.clear();
    const bool references = *place.written != '\0';
    // The default button: "Use References" where it is offered; else "Cancel" is taken.
    dialogs.Queue(references ? DialogAnswer::Button(3) : DialogAnswer::Button(2));
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const DialogRequest& asked = dialogs.requests.front();
    const String cannotHold =
        "The encoding 'ISO Latin1 (ISO-8859-1)' cannot hold 3 characters of this document: Ж ř €\r\r";
    if (references) {
      EXPECT_EQ(asked.message, cannotHold + "Save the document as UTF-8, or write those characters as character "
                                            "references?");
      EXPECT_EQ(ReadFile(DocsDir() / "latin.xml"), head + place.written + "</doc>\n");
    } else {
      EXPECT_EQ(asked.message.substr(asked.message.find("\r\r")),
                "\r\rSome of them stand in a comment, a processing instruction, a CDATA section or a name, where a "
                "character reference is not read as the character. Save the document as UTF-8?");
      EXPECT_EQ(asked.buttons, (std::vector<String>{"Save as UTF-8", "Cancel"}));
      EXPECT_TRUE(w->Doc().Modified());
    }
  }
  // Save as UTF-8 keeps the text: the declaration no longer names an encoding.
  dialogs.requests.clear();
  dialogs.Queue(DialogAnswer::Button(1));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(DocsDir() / "latin.xml"), "<?xml version=\"1.0\"?>\n<doc><!--Ж--><p>Ж</p></doc>\n");
}

// An edited text holding a character its declared encoding lacks: Validate says so, for an
// encoding outside the menus and for a menu encoding alike.
TEST_F(DeclaredEncodingsTest, ValidateChecksAnEditedTextAgainstTheDeclaredEncoding) {
  const char* const encodings[] = {"ISO-8859-2", "ISO-8859-1"};
  std::vector<std::string> paths;
  for (const char* encoding : encodings)
    paths.push_back(WriteDoc(std::string(encoding) + ".xml", Declared(encoding, "<p>a</p>\n")).string());
  ASSERT_TRUE(Start(paths));
  for (const char* encoding : encodings) {
    SCOPED_TRACE(encoding);
    Ref<DocumentWindow> w = Document(std::string(encoding) + ".xml");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Choose("ToolsViewMode"));
    w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</p>")));
    Type(QString::fromUtf8("€"));
    ASSERT_TRUE(Choose("ToolsVerify"));
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(),
              "Badly-Formed: The character U+20AC is not in the encoding '" + String(encoding) +
                  "' named in the <?xml?> tag. At byte " + std::to_string(std::string(encoding).size() + 38) +
                  ", line 2, column 5.");
  }
}

// An external DTD and an external parsed entity whose text declarations name ISO-8859-2: the
// names in them are read in it.
TEST_F(DeclaredEncodingsTest, ExternalDTDsAndEntitiesAreReadInTheirDeclaredEncoding) {
  const std::string textDeclaration = "<?xml encoding=\"ISO-8859-2\"?>";
  WriteDoc("d.dtd", Encoded("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<!ELEMENT kůň EMPTY>\n"
                            "<!ELEMENT p (kůň)>\n<!ENTITY e SYSTEM \"e.ent\">\n",
                            "ISO-8859-2"));
  WriteDoc("e.ent", Encoded(textDeclaration + "<kůň/>", "ISO-8859-2"));
  const std::vector<std::filesystem::path> documents = {
      WriteDoc("horse.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE kůň SYSTEM \"d.dtd\">\n<kůň/>\n"),
      WriteDoc("entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE p SYSTEM \"d.dtd\">\n<p>&e;</p>\n"),
  };
  std::vector<std::string> paths;
  for (const auto& document : documents) {
    SCOPED_TRACE(document.filename().string());
    // The command line prints nothing but the line end for a valid document.
    EXPECT_EQ(CommandLine(document), "\n");
    paths.push_back(document.string());
  }
  ASSERT_TRUE(Start(paths));
  for (const auto& document : documents) {
    SCOPED_TRACE(document.filename().string());
    ASSERT_TRUE(Document(document.filename().string()));
    ASSERT_TRUE(Choose("ToolsVerify"));
    EXPECT_EQ(CurrentAppShellHost().MessageWindowText(),
              "Your XML is a well-formed document and conforms to the DTD perfectly!");
  }
}

}  // namespace
}  // namespace program
