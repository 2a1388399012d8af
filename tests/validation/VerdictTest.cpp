// The document verdict: the document-level rules, the encoding comparison and the DTD
// phase with internal subsets, the match table and the XHTML 1.0 DTDs; and the verdicts the
// command line gives for files, their encodings and the files their DTDs are made of.
#include <unistd.h>

#include "EventsTestSupport.h"
#include "ValidationTestSupport.h"
#include "dtd/DTDKeyboardHost.h"
#include "platform/runtime/RuntimeException.h"
#include "text/Encoding.h"
#include "validation/ValidationEvents.h"

using namespace validation_test;

namespace {

class VerdictTest : public ValidationTest {};

struct Case {
  const char* name;
  const char* text;
  String verdict;
};

// The cancel keys, held or up while it lives.
class Keys : public DTDKeyboardHost {
 public:
  explicit Keys(Boolean held) : held_(held), previous_(Dtd::InstallKeyboardHost(this)) {}
  ~Keys() override { Dtd::InstallKeyboardHost(previous_); }
  Boolean CancelKeysHeld() override { return held_; }

 private:
  Boolean held_;
  DTDKeyboardHost* previous_;
};

TEST_F(VerdictTest, DocumentLevelVerdicts) {
  const String wf = DocumentValidation::kWellFormed;
  const Case cases[] = {
      {"declaration and root", "<?xml version=\"1.0\"?><a/>", wf},
      {"comments and blanks around the root", "<?xml version=\"1.0\"?><!-- c -->\n<a/>\n<!-- d -->", wf},
      {"other processing instructions", "<?xml version=\"1.0\"?><?pi x?><a/><?pi y?>", wf},
      {"no declaration", "<a/>", DocumentValidation::kNoDeclaration},
      {"two roots", "<?xml version=\"1.0\"?><a/><b/>", DocumentValidation::kMultipleRoots},
      {"text after the root", "<?xml version=\"1.0\"?><a/>tail", DocumentValidation::kTextOutsideRoot},
      {"CDATA at the top", "<?xml version=\"1.0\"?><a/><![CDATA[x]]>", DocumentValidation::kTextOutsideRoot},
      {"DOCTYPE before the declaration", "<!DOCTYPE a><a/>", DocumentValidation::kDoctypeBeforeDeclaration},
      {"DOCTYPE after the root", "<?xml version=\"1.0\"?><a/><!DOCTYPE a>",
       DocumentValidation::kDoctypeAfterRoot},
      {"DOCTYPE inside an element", "<?xml version=\"1.0\"?><a><!DOCTYPE a></a>",
       DocumentValidation::kDoctypeNotAtRoot},
      {"two DOCTYPEs", "<?xml version=\"1.0\"?><!DOCTYPE a><!DOCTYPE a><a/>",
       DocumentValidation::kMultipleDoctypes},
      {"another declaration node", "<?xml version=\"1.0\"?><a/><!ELEMENT a EMPTY>",
       DocumentValidation::kOnlyExclamIsDoctype},
      {"declaration node before a misplaced DOCTYPE", "<a><!ELEMENT x ANY></a><!DOCTYPE a>",
       DocumentValidation::kOnlyExclamIsDoctype},
      // Of several faulty declarations the one last in the document is reported, an
      // ancestor's child before the nodes below that ancestor's earlier children.
      {"declaration after a misplaced DOCTYPE", "<?xml version=\"1.0\"?><a><!DOCTYPE a></a><!ELEMENT x ANY>",
       DocumentValidation::kOnlyExclamIsDoctype},
      {"misplaced DOCTYPE after a nested declaration",
       "<?xml version=\"1.0\"?><a><b><!ELEMENT x ANY></b><!DOCTYPE a></a>",
       DocumentValidation::kDoctypeNotAtRoot},
      {"two declarations", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>",
       DocumentValidation::kTwoDeclarations},
      {"version not first", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>",
       DocumentValidation::kVersionFirst},
      {"version missing", "<?xml encoding=\"UTF-8\"?><a/>", DocumentValidation::kVersionFirst},
      {"version repeated", "<?xml version=\"1.0\" version=\"1.0\"?><a/>", DocumentValidation::kVersionFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VerdictText(c.text), c.verdict);
    ASSERT_TRUE(last_);
    EXPECT_EQ(last_->ErrCode, 0);
    EXPECT_EQ(last_->CharPos, -1);
  }
  // Without DTD checking the document-level rules still hold.
  EXPECT_EQ(VerdictText("<!DOCTYPE a><a/>", false), DocumentValidation::kDoctypeBeforeDeclaration);
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a>x</a>", false), wf);
}

TEST_F(VerdictTest, TheCancelKeysStopTheWalkOfALargeDocument) {
  // The document-level walk looks at the cancel keys every few hundred nodes, so a large
  // document's run stops there; a small one is walked without a look.
  std::string large = "<?xml version=\"1.0\"?><a>";
  for (int i = 0; i < 1000; ++i) large += "<b/>";
  large += "</a>";
  const struct {
    const char* name;
    std::string text;
    Boolean held;
    String verdict;
  } cases[] = {
      {"large, keys held", large, true, "User cancelled the validation."},
      {"large, keys up", large, false, DocumentValidation::kWellFormed},
      {"small, keys held", "<?xml version=\"1.0\"?><a><b/></a>", true, DocumentValidation::kWellFormed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keys keys(c.held);
    EXPECT_EQ(VerdictText(c.text, false), c.verdict);
  }
}

TEST_F(VerdictTest, AValidationStoppedAfterItsDTDSaysItWasCancelled) {
  // The DTD is parsed once and kept; the second run, with the keys held, reuses it and stops in
  // its walk: it was cancelled, it found no conflict with the DTD.
  Write("doc.dtd", "<!ELEMENT doc (p)*>\n<!ELEMENT p (#PCDATA)>\n");
  const Ref<FileRef> file = New<FileRef>(Path("doc.xml"));
  const String text = "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>x</p></doc>\n";
  EXPECT_EQ(VerdictText(text, true, file), "");
  Keys keys(true);
  EXPECT_EQ(VerdictText(text, true, file), DocumentValidation::kUserCancelled);
  EXPECT_FALSE(last_->XML);
}

TEST_F(VerdictTest, TheDocumentsParseEndsWhenItsWorkIsToldToStop) {
  class Stopped : public RuntimeHost {
   public:
    Stopped() : previous_(InstallRuntimeHost(this)) {}
    ~Stopped() override { InstallRuntimeHost(previous_); }
    bool StopRequested() override { return true; }

   private:
    RuntimeHost* previous_;
  };
  std::string large = "<?xml version=\"1.0\"?><a>";
  for (int i = 0; i < 5000; ++i) large += "<b/>";
  large += "</a>";
  const auto verdict = [](const std::string& text) {
    const VerdictRef v = ValidationEvents::SourceVerdict(Tessel(text), nullptr, nullptr, true, nullptr, nullptr,
                                                         nullptr, false);
    return v ? TextOf(v->Reason) : String();
  };
  EXPECT_EQ(verdict(large), DocumentValidation::kWellFormed);
  const Stopped stopped;
  EXPECT_EQ(verdict(large), DocumentValidation::kUserCancelled);
  // A small document is read before the first look.
  EXPECT_EQ(verdict("<?xml version=\"1.0\"?><a><b/></a>"), DocumentValidation::kWellFormed);
}

TEST_F(VerdictTest, VerdictsNameTheNodeConcerned) {
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><a/><b/>"), DocumentValidation::kMultipleRoots);
  EXPECT_EQ(TextOf(last_->XML->Text), "b");
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><a/>tail"), DocumentValidation::kTextOutsideRoot);
  EXPECT_EQ(TextOf(last_->XML->Text), "a");
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><a><!DOCTYPE a></a>"), DocumentValidation::kDoctypeNotAtRoot);
  EXPECT_EQ(TextOf(last_->XML->Text), "!DOCTYPE");
  EXPECT_EQ(VerdictText("<a/>"), DocumentValidation::kNoDeclaration);
  EXPECT_FALSE(last_->XML);
}

TEST_F(VerdictTest, EmptyDocumentHasNoRoot) {
  VerdictRef v =
      DocumentValidation::ValidateRoot(New<MarkupNode>(), true, false, nullptr, nullptr, true, nullptr);
  ASSERT_TRUE(v);
  EXPECT_EQ(TextOf(v->Reason), DocumentValidation::kNoRoot);
}

TEST_F(VerdictTest, DeclaredEncodingMustMatchTheFile) {
  Ref<Encoding> utf8 = New<Encoding>(8, true);
  Ref<Encoding> utf16 = New<Encoding>(16, false);
  Ref<Encoding> roman = New<Encoding>(Encodings::MacRoman(), "Mac Roman");
  ASSERT_EQ(roman->UTF, 0);
  const String mismatch = DocumentValidation::kEncodingMismatch;
  struct EncodingCase {
    Ref<Encoding> read;
    const char* declared;
    String verdict;
  } cases[] = {
      {utf8, "ISO-8859-1", mismatch + "UTF-8"},
      {utf8, "utf-8", DocumentValidation::kWellFormed},
      {roman, "UTF-8", mismatch + "(Unknown encoding)"},
      {roman, "Utf-8", mismatch + "(Unknown encoding)"},
      {roman, "ISO-8859-1", DocumentValidation::kWellFormed},
      {utf16, "UTF-16LE", mismatch + "UTF-16"},
      {utf16, "utf-16", DocumentValidation::kWellFormed},
      {nullptr, "ISO-8859-1", DocumentValidation::kWellFormed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    EXPECT_EQ(VerdictText("<?xml version=\"1.0\" encoding=\"" + String(c.declared) + "\"?><a/>", true, nullptr,
                      true, c.read),
              c.verdict);
  }
}

TEST_F(VerdictTest, InternalSubsetDecidesAndLeavesTheCacheAlone) {
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>"), "");
  const String invalid = VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a>x</a>");
  EXPECT_EQ(invalid.rfind(DocumentValidation::kInvalid, 0), 0u) << invalid;
  EXPECT_EQ(last_->ErrCode, 3);
  EXPECT_FALSE(DocumentValidation::DTDCache());
}

TEST_F(VerdictTest, EmptyDoctypeGetsOneSpaceAndADTDProblem) {
  const String v = VerdictText("<?xml version=\"1.0\"?><!DOCTYPE><a/>");
  EXPECT_EQ(v, String(DocumentValidation::kDTDProblem) + "DTD is empty.");
  EXPECT_EQ(TextOf(doc_->DocType()->UnparsedData()), " ");
}

TEST_F(VerdictTest, MissingDTDNamesThePublicElseTheSystemIdentifier) {
  EXPECT_EQ(
      VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a PUBLIC \"-//T//DTD none//EN\" \"none.dtd\"><a/>"),
      DocumentValidation::kDTDProblem + DocumentValidation::MissingDTDReason(Tessel("-//T//DTD none//EN")));
  EXPECT_EQ(last_->ErrCode, 0);
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"none.dtd\"><a/>"),
            DocumentValidation::kDTDProblem + DocumentValidation::MissingDTDReason(Tessel("none.dtd")));
  EXPECT_EQ(
      DocumentValidation::MissingDTDReason(Tessel("X")),
      "Couldn't load the DTD: 'X' . You will need to put the DTD file for this identifier into the 'DTDs' "
      "folder. After you have done that you need to set the DTD / Identifier match data, which is "
      "accessible from the 'DTD Matching' menu.");
}

TEST_F(VerdictTest, ExternalDTDThroughTheMatchTable) {
  Write("DTDs/list.dtd", "<!ELEMENT list (item)*>\n<!ELEMENT item (#PCDATA)>\n");
  AddRow("-//T//DTD list//EN", "list.dtd");
  const String head = "<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD list//EN\" \"x.dtd\">";
  EXPECT_EQ(VerdictText(head + "<list><item>1</item></list>"), "");
  ASSERT_TRUE(DocumentValidation::DTDCache());
  EXPECT_EQ(DocumentValidation::DTDCache()->file->Name(), "list.dtd");

  const String invalid = VerdictText(head + "<list><list/></list>");
  EXPECT_EQ(invalid.rfind(DocumentValidation::kInvalid, 0), 0u) << invalid;
  EXPECT_EQ(last_->ErrCode, 3);

  // One element at a time, with the shorter texts; no DOCTYPE in reach: "well-formed".
  MarkupNodeRef doc;
  VerdictRef error;
  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel(head + "<list><item><b/></item></list>"), doc, error));
  MarkupNodeRef item = doc->DocRoot()->XMLChild(0);
  ASSERT_TRUE(item);
  VerdictRef v = DocumentValidation::ValidateRoot(item, true, true, nullptr, nullptr, true, nullptr);
  ASSERT_TRUE(v);
  EXPECT_EQ(TextOf(v->Reason).rfind(DocumentValidation::kInvalidSingle, 0), 0u) << TextOf(v->Reason);
  ASSERT_TRUE(XmlText::ParseXMLSource(Tessel("<list><item/></list>"), doc, error));
  v = DocumentValidation::ValidateRoot(doc->DocRoot()->XMLChild(0), true, true, nullptr, nullptr, true,
                                       nullptr);
  ASSERT_TRUE(v);
  EXPECT_EQ(TextOf(v->Reason), DocumentValidation::kWellFormed);
}

TEST_F(VerdictTest, BrokenExternalDTDIsADTDProblem) {
  Write("DTDs/bad.dtd", "<!ELEMENT list ANY>\n<!FOO list>\n");
  AddRow("-//T//DTD bad//EN", "bad.dtd");
  const String v = VerdictText("<?xml version=\"1.0\"?><!DOCTYPE list PUBLIC \"-//T//DTD bad//EN\" \"\"><list/>");
  EXPECT_EQ(v.rfind(DocumentValidation::kDTDProblem, 0), 0u) << v;
  EXPECT_EQ(last_->ErrCode, 3);
  EXPECT_FALSE(DocumentValidation::DTDCache());
}

// Documents judged with the files beside them (their DTD, the entities they declare), asked
// by path as the command line and the document window ask.
TEST_F(VerdictTest, DocumentsWithTheFilesBesideThem) {
  struct FileCase {
    const char* name;
    std::vector<std::pair<String, String>> files;  // name, content: beside the document
    String document;
    String verdict;    // the verdict's start; "" for valid
    const char* part;  // a part of the verdict; nil: not compared
  };
  const String decl = "<?xml version=\"1.0\"?>";
  const String badly = DocumentValidation::kBadlyFormed, problem = DocumentValidation::kDTDProblem,
               invalid = DocumentValidation::kInvalid;
  const String doc = decl + "<!DOCTYPE doc SYSTEM \"doc.dtd\"><doc>&e;</doc>";
  const String a = decl + "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>";
  const FileCase cases[] = {
      // An attribute left out takes its #FIXED default, the empty one too.
      {"#FIXED empty default",
       {},
       decl + "<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a x CDATA #FIXED ''>]><a/>",
       "",
       nullptr},
      {"#FIXED default",
       {},
       decl + "<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a x CDATA #FIXED 'v'>]><a/>",
       "",
       nullptr},
      {"#REQUIRED",
       {},
       decl + "<!DOCTYPE a [<!ELEMENT a EMPTY><!ATTLIST a x CDATA #REQUIRED>]><a/>",
       invalid,
       "didn't contain the attribute 'x'"},
      // The external subset holds declarations, sections, references and white space only.
      {"text after a declaration",
       {{"a.dtd", "<!ELEMENT a EMPTY>\nfoo\n"}},
       a,
       problem,
       "Text outside the declarations: 'foo'."},
      {"text from a parameter entity",
       {{"a.dtd", "<!ENTITY % e \"junk\">\n%e;\n<!ELEMENT a EMPTY>\n"}},
       a,
       problem,
       "Text outside the declarations: 'junk'."},
      {"text declaration without an encoding",
       {{"a.dtd", "<?xml version=\"1.0\"?>\n<!ELEMENT a EMPTY>\n"}},
       a,
       problem,
       "must read: optionally version=\"1.x\", then encoding=\"name\""},
      {"text declaration of an external parameter entity",
       {{"a.dtd", "<!ENTITY % m SYSTEM \"m.ent\">\n%m;\n"}, {"m.ent", "<?xml?><!ELEMENT a EMPTY>"}},
       a,
       problem,
       "must read"},
      {"what the external subset may hold",
       {{"a.dtd",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!ENTITY % m SYSTEM \"m.ent\">\n%m;\n"
         "<![INCLUDE[ <![IGNORE[ junk ]]> <!-- c --> ]]>\n<?pi x?>\n"},
        {"m.ent", "<?xml encoding='UTF-8'?>\n<!ELEMENT a EMPTY>"}},
       a,
       "",
       nullptr},
      // A quote that a parameter entity brings into an entity's value doesn't end it.
      {"quotes from a parameter entity",
       {{"doc.dtd",
         "<!ELEMENT doc ANY><!ELEMENT b ANY>\n<!ENTITY % pe 'say \"hi\"'>\n<!ENTITY e \"<b>%pe;</b>\">\n"}},
       doc,
       "",
       nullptr},
      // Entities the document refers to must parse and may not refer to themselves.
      {"external entity referring to itself",
       {{"F.ent", "<ent>&e;</ent>"}},
       decl +
           "<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT ent ANY><!ENTITY e SYSTEM \"F.ent\">]><doc>&e;</doc>",
       badly,
       "Entity 'e' refers to itself, directly or through other entities."},
      {"entities of the external subset referring to each other",
       {{"doc.dtd", "<!ELEMENT doc ANY><!ENTITY e \"&b;\"><!ENTITY b \"x&e;\">"}},
       doc,
       badly,
       "' refers to itself, directly or through other entities."},
      {"external entities referring to each other without a loop",
       {{"doc.dtd", "<!ELEMENT doc ANY><!ELEMENT i ANY><!ENTITY e SYSTEM \"e.ent\"><!ENTITY i \"<i/>\">"},
        {"e.ent", "&i;&i;"}},
       doc,
       "",
       nullptr},
      {"external entity that doesn't parse",
       {{"J.ent", "x<![CDATA["}},
       decl + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY j SYSTEM \"J.ent\">]><doc>&j;</doc>",
       badly,
       "The replacement text of entity 'j' isn't well-formed: Tag didn't close. At byte 1, line 1, column 2 "
       "of "
       "its text."},
      {"entity of the external subset that doesn't parse",
       {{"doc.dtd", "<!ELEMENT doc ANY><!ENTITY e \"<a>\">"}},
       doc,
       badly,
       "The replacement text of entity 'e' isn't well-formed: Tag 'a' doesn't have Close-tag."},
  };
  int folder = 0;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a folder of its own: no DTD of an earlier case is taken from the cache.
    const String dir = "docs/" + std::to_string(++folder) + "/";
    for (const auto& [name, text] : c.files) Write(dir + name, text);
    Ref<AppleEvent> event = New<AppleEvent>();
    event->HasTextParam = true;
    event->TextParam = Write(dir + "doc.xml", c.document)->NativePath();
    const String verdict = ValidationEvents::Reply("vlfp", event);
    if (c.verdict.empty()) {
      EXPECT_EQ(verdict, "");
      continue;
    }
    EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << verdict;
    if (c.part) {
      EXPECT_NE(verdict.find(c.part), String::npos) << verdict;
    }
  }
}

TEST_F(VerdictTest, XHTMLDocumentsAgainstTheW3CDTDs) {
  if (!std::filesystem::exists(String(kXHTMLDir) + "/xhtml1-strict.dtd"))
    GTEST_SKIP() << "w3c-sgml-lib missing";
  AddXHTMLRows();
  const String strict = String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"") +
                        kXHTMLStrictId + "\" \"" + kXHTMLStrictURL +
                        "\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>";
  EXPECT_EQ(VerdictText(strict + "<body><p>caf&eacute; &mdash; &euro;</p></body></html>"), "");
  const String nested = VerdictText(strict + "<body><p><p>x</p></p></body></html>");
  EXPECT_EQ(nested.rfind(DocumentValidation::kInvalid, 0), 0u) << nested;
  const String noTitle =
      VerdictText(String("<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"") + kXHTMLStrictId + "\" \"" +
              kXHTMLStrictURL + "\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head/><body/></html>");
  EXPECT_EQ(noTitle.rfind(DocumentValidation::kInvalid, 0), 0u) << noTitle;

  const String transitional = VerdictText(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n<html "
      "xmlns=\"http://www.w3.org/1999/xhtml\">"
      "<head><title>t</title></head><body><center>a&nbsp;b</center></body></html>");
  EXPECT_EQ(transitional, "");
}

TEST_F(VerdictTest, AFailureInsideTheValidationIsNeverValid) {
  // The host's setting is read while the manager is made: a failure there stops the validation.
  class FailingHost : public ScriptedHost {
   public:
    Boolean FastDTDParse() override { throw NilObjectException(); }
  } host;
  const String v = VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>");
  EXPECT_EQ(v, String(DocumentValidation::kDTDProblem) + "NilObject exception in: ValidateRootMainSub");
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(recording_.messages[0], "NilObject exception ValidateRootMainSub");
  EXPECT_EQ(Files::DefaultFindFolders().Count(), 1);  // the DTDs folder only
}

// The verdict "arbolet --validate" prints for a file (answered in-process).
class FileVerdictTest : public ValidationTest {
 protected:
  void SetUp() override {
    ValidationTest::SetUp();
    ValidationCommandLine::InProcessSetUp() = [] {};
    Dir("run");
  }
  void TearDown() override {
    ValidationCommandLine::InProcessSetUp() = ValidationCommandLine::DefaultInProcessSetUp;
    ValidationTest::TearDown();
  }
  String FileVerdict(const String& name) {
    String out = RunCommand({"--validate", Path(name)}, "", Path("run/none.sock")).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The verdicts' openings: a validity break, a problem with the DTD.
  const String invalid_ = "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\r";
  const String dtdProblem_ = "Your XML is a well-formed document, but could not be verified because there was a "
                             "problem with the DTD itself.\\r\\rReason: ";
  struct FileCase {
    const char* name;
    String bytes;
    String verdict;
  };
  // Writes the files of cases, then compares the verdict of each.
  void ExpectVerdicts(const std::vector<FileCase>& cases) {
    for (const FileCase& c : cases) Write(c.name, c.bytes);
    for (const FileCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(FileVerdict(c.name), c.verdict);
    }
  }
  void Link(const String& target, const String& name) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0) << name;
  }
};

TEST_F(FileVerdictTest, DeclaredEncodingsLongAttributeListsAndRelativeDTDs) {
  const String wf = DocumentValidation::kWellFormed;
  const String notIn = " named in the <?xml?> tag.";
  Write("a.dtd", "<!ELEMENT a EMPTY>");
  Write("xsl/common/entities.ent", "<!ENTITY lowercase \"'abc'\">");
  const struct {
    const char* name;
    String bytes;
    String verdict;
  } cases[] = {
      {"ascii.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>", wf},
      // The kind of declaration XSLT stylesheets carry.
      {"stylesheet.xsl",
       "<?xml version='1.0' encoding='ASCII'?>\n<xsl:stylesheet "
       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
       "version=\"1.0\"><xsl:param name=\"p\" select=\"'&#169;'\"/></xsl:stylesheet>\n",
       wf},
      // Its entity sets one folder up: found, so only the missing element declarations remain.
      {"xsl/html/entities.xsl",
       "<?xml version=\"1.0\" encoding=\"ASCII\"?>\n<!DOCTYPE xsl:stylesheet [\n<!ENTITY % common.entities "
       "SYSTEM \"../common/entities.ent\">\n%common.entities;\n]>\n<xsl:stylesheet "
       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\"><xsl:param name=\"p\" "
       "select=\"&lowercase;\"/></xsl:stylesheet>\n",
       "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\rInvalid "
       "DOCTYPE tag. "
       "The root 'xsl:stylesheet' specified in the DOCTYPE, was not defined in the DTD."},
      // Names the converter knows besides those the menus offer, and the bytes read in them.
      {"latin1.xml", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>caf\xE9</a>", wf},
      {"cp1250.xml", "<?xml version=\"1.0\" encoding = 'windows-1250'?><a>\x9A</a>", wf},
      {"big5.xml", "<?xml version=\"1.0\" encoding=\"Big5\"?><a>\xA4\x40</a>", wf},
      {"euc-kr.xml", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a>\xB0\xA1</a>", wf},
      {"gb18030.xml", "<?xml version=\"1.0\" encoding=\"GB18030\"?><a>\x81\x30\x81\x30</a>", wf},
      {"tis-620.xml", "<?xml version=\"1.0\" encoding=\"TIS-620\"?><a>\xA1</a>", wf},
      {"utf8.xml", "<?xml version=\"1.0\" encoding=\"utf8\"?><a>\xC3\xA9</a>", wf},
      // Bytes that are not in the encoding named, and a name nobody knows: at their byte.
      {"high.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a>caf\xE9</a>",
       "Badly-Formed: The byte 0xE9 is not in the encoding 'US-ASCII'" + notIn +
           " At byte 48, line 2, column 7."},
      {"big5-bad.xml", "<?xml version=\"1.0\" encoding=\"Big5\"?>\r\n<a>\xA4\x40\xFF</a>",
       "Badly-Formed: The byte 0xFF is not in the encoding 'Big5'" + notIn +
           " At byte 44, line 2, column 5."},
      {"cut.xml", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>\xB0",
       "Badly-Formed: The text ends inside a character of the encoding 'EUC-KR'" + notIn +
           " At byte 43, line 1, column 44."},
      {"unknown.xml", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>",
       "Badly-Formed: The encoding 'x-nothing'" + String(notIn, 0, notIn.size() - 1) +
           " is not known. At byte 30, line 1, column 31."},
      // A ">" in a value ends the tag too early; it is read again from the right end.
      {"gt.xml", "<s a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" z=\">\"/>",
       DocumentValidation::kNoDeclaration},
      {"gt-many.xml",
       "<?xml version=\"1.0\"?><s a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" "
       "a10=\"\" z=\"->\" y='>>'/>",
       wf},
      {"gt-dup.xml",
       "<?xml version=\"1.0\"?><s a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" "
       "z=\">\" a1=\"\"/>",
       "Bad XML source; You can't have two attributes with the same name. At byte 84, line 1, column 85."},
      // A relative system identifier is read against the file that declares it.
      {"sub/up.xml", "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"../a.dtd\"><a/>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.bytes);
    EXPECT_EQ(FileVerdict(c.name), c.verdict);
  }
}

// DTD files as packages lay them out: a DTD folder reached through a link, modules that
// are links to files elsewhere, entity sets in a linked folder, a module one folder up.
TEST_F(FileVerdictTest, ModulesAreFoundAgainstTheFileThatDeclaresThem) {
  Write("share/dtd/4.1.2/book.dtd",
        "<!ENTITY % pool SYSTEM \"pool.mod\"> %pool;\n"
        "<!ENTITY % gen SYSTEM \"gen.mod\"> %gen;\n"
        "<!ENTITY % lat1 SYSTEM \"ent/lat1.ent\"> %lat1;\n"
        "<!ENTITY % common SYSTEM \"../common/common.ent\"> %common;\n");
  Write("share/dtd/4.1.2/pool.mod",
        "<!ELEMENT book (title, para*)><!ELEMENT title (#PCDATA)><!ELEMENT para (#PCDATA)>");
  Write("share/dtd/4.1.2/notes.mod", "<!ENTITY note \"n\">");
  Write("share/dtd/common/common.ent", "<!ENTITY product \"p\">");
  Write("share/entities/iso/lat1.ent", "<!ENTITY eacute \"&#233;\">");
  // The linked module names a sibling of the link, not of the file it points to.
  Write("share/etc/gen.mod", "<!ENTITY % notes SYSTEM \"notes.mod\"> %notes;");
  Link("../../etc/gen.mod", "share/dtd/4.1.2/gen.mod");
  Link("../../entities/iso", "share/dtd/4.1.2/ent");
  Link("4.1.2", "share/dtd/4.1");
  // Through the documents' link "../common" is share/dtd/common, as the system opens it.
  Link("../share/dtd/4.1", "docs/dtd");
  const String doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE book SYSTEM \"dtd/book.dtd\">\n";
  Write("docs/book.xml", doc + "<book><title>&product; caf&eacute;</title><para>&note;</para></book>\n");
  EXPECT_EQ(FileVerdict("docs/book.xml"), "");
  Write("docs/bad.xml", doc + "<book><para>&note;</para></book>\n");
  const String invalid = FileVerdict("docs/bad.xml");
  EXPECT_EQ(invalid.rfind("XML-Validity: ", 0), 0u) << invalid;
}

// Entities whose texts refer to other entities, in the DTD and in files beside the
// document, and the structure of an external subset: the verdict of each document, the
// breaks of well-formedness in any entity the document reaches before what the DTD says.
TEST_F(FileVerdictTest, EntitiesInsideEntitiesAndTheExternalSubsetsStructure) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String any = "<!ELEMENT doc ANY><!ELEMENT x ANY><!ELEMENT y ANY>";
  const String dtdProblem = "Your XML is a well-formed document, but could not be verified because there was a problem "
                            "with the DTD itself.\\r\\rReason: ";
  const String fromFile = "\\r\\rThe error was in an external XML file.";
  const String textDeclaration =
      "The <?xml?> declaration that starts an external DTD or entity must read: optionally version=\"1.x\", then "
      "encoding=\"name\", each value quoted and nothing else.";
  // A book of three entity files: a chapter that refers to two sections, one of them with
  // a text declaration; an IDREF names an ID inside a section, the sections refer to an
  // entity of the internal subset.
  Write("book/book.dtd",
        "<!ELEMENT book (title, chapter+)><!ELEMENT chapter (title, section*)><!ELEMENT section (title, para*)>"
        "<!ELEMENT title (#PCDATA)><!ELEMENT para (#PCDATA|xref)*><!ELEMENT xref EMPTY>"
        "<!ATTLIST xref linkend IDREF #REQUIRED><!ATTLIST section id ID #IMPLIED><!ATTLIST chapter id ID #IMPLIED>");
  Write("book/ch1.ent", "<chapter id=\"c1\"><title>One</title>\n&sect1;\n&sect2;</chapter>");
  Write("book/s1.ent", "<section id=\"dtd\"><title>S1</title><para>rev &revision; see <xref linkend=\"s2\"/></para></section>");
  Write("book/s2.ent",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><section id=\"s2\"><title>S2</title><para>&revision;</para></section>");
  const String book = head +
                      "<!DOCTYPE book SYSTEM \"book.dtd\" [<!ENTITY revision \"1.2\"><!ENTITY ch1 SYSTEM \"ch1.ent\">"
                      "<!ENTITY sect1 SYSTEM \"s1.ent\"><!ENTITY sect2 SYSTEM \"s2.ent\">]><book><title>B</title>&ch1;";
  // Files that refer to each other, or hold a break.
  Write("a.ent", "<x>&b;</x>");
  Write("b.ent", "<y>&a;</y>");
  Write("undeclared.ent", "<x>&nope;</x>");
  Write("picture.ent", "<x>&pic;</x>");
  Write("outer.ent", "<x>&broken;</x>");
  Write("broken.ent", "<x><y></x>");
  Write("no-encoding.ent", "<?xml version=\"1.0\"?><x/>");
  Write("standalone.ent", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><x/>");
  Write("late.ent", "<x/><?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  const String loopFiles = "<!ENTITY a SYSTEM \"a.ent\"><!ENTITY b SYSTEM \"b.ent\">]><doc>&a;</doc>";
  const String picture = "<!NOTATION gif SYSTEM \"gif\"><!ENTITY pic SYSTEM \"p.gif\" NDATA gif>";
  // External subsets whose parameter entities open what the text after them closes.
  Write("split-declaration.dtd", "<!ENTITY % e \"<!ELEMENT a\">\n%e; EMPTY>\n");
  Write("open-section.dtd", "<!ENTITY % e \"<![INCLUDE[\">\n<!ELEMENT a EMPTY>\n%e; <!ELEMENT b EMPTY> ]]>\n");
  Write("outer-section-open.dtd", "<![INCLUDE[ <![INCLUDE[ <!ELEMENT a EMPTY> ]]>\n");
  Write("entity-closes-section.dtd", "<!ENTITY % c \"]]>\">\n<![INCLUDE[ <!ELEMENT a EMPTY> %c; ]]>\n");
  const struct {
    const char* name;
    String bytes;
    String verdict;
  } cases[] = {
      {"nested.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (x)><!ELEMENT x (y)><!ELEMENT y EMPTY><!ENTITY i \"<x>&j;</x>\">"
              "<!ENTITY j \"<y/>\">]><doc>&i;</doc>",
       ""},
      {"book/book.xml",
       book + "<chapter><title>Two</title><section><title>x</title><para><xref linkend=\"dtd\"/></para></section>"
              "</chapter></book>",
       ""},
      {"book/invalid.xml", book + "<para/></book>",
       "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\rElement 'book' (<book> "
       "<title>B</title> <chapter id=\"c1\"> <title>One</title> <section...)  contained the element 'para' (<para/>)  "
       ", which shouldn't have been in 'book' at any position.\\r\\rDTD constraint: <!ELEMENT book (title, "
       "chapter+)>"},
      {"loop.xml", head + "<!DOCTYPE doc [" + any + loopFiles,
       "Badly-Formed: Entity 'a' refers to itself, directly or through other entities."},
      {"undeclared.xml",
       head + "<!DOCTYPE doc [" + any + "<!ENTITY u SYSTEM \"undeclared.ent\">]><doc>&u;</doc>",
       "Badly-Formed: Entity 'nope' is referenced, but the internal subset doesn't declare it."},
      {"unparsed.xml",
       head + "<!DOCTYPE doc [" + any + picture + "<!ENTITY u SYSTEM \"picture.ent\">]><doc>&u;</doc>",
       "Badly-Formed: Entity 'pic' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, never "
       "referenced."},
      {"unparsed-internal.xml",
       head + "<!DOCTYPE doc [" + any + picture + "<!ENTITY u \"<x>&pic;</x>\">]><doc>&u;</doc>",
       "Badly-Formed: The replacement text of entity 'u' isn't well-formed: Entity 'pic' is unparsed (it has "
       "NDATA): it can only be named in an ENTITY attribute, never referenced. At byte 186, line 2, column 165."},
      {"broken.xml",
       head + "<!DOCTYPE doc [" + any +
           "<!ENTITY o SYSTEM \"outer.ent\"><!ENTITY broken SYSTEM \"broken.ent\">]><doc>&o;</doc>",
       "Badly-Formed: The replacement text of entity 'broken' isn't well-formed: Close-tag 'x' doesn't have a "
       "matching Open-tag. It is inside element 'y' . At byte 6, line 1, column 7 of its text." + fromFile},
      {"split-declaration.xml", head + "<!DOCTYPE a SYSTEM \"split-declaration.dtd\"><a/>",
       dtdProblem +
           "The replacement text of entity '%e;' isn't well-formed: '<!ELEMENT a' starts in it but doesn't end in "
           "it; a declaration, comment, processing instruction or conditional section must end in the entity it "
           "starts in."},
      {"open-section.xml", head + "<!DOCTYPE a SYSTEM \"open-section.dtd\"><a/>",
       dtdProblem +
           "The replacement text of entity '%e;' isn't well-formed: a '<![INCLUDE[' section that starts in it must "
           "end in it."},
      {"outer-section-open.xml", head + "<!DOCTYPE a SYSTEM \"outer-section-open.dtd\"><a/>",
       dtdProblem + "'<![INCLUDE[' didn't close with ']]>'"},
      {"entity-closes-section.xml", head + "<!DOCTYPE a SYSTEM \"entity-closes-section.dtd\"><a/>",
       dtdProblem +
           "The replacement text of entity '%c;' isn't well-formed: its ']]>' closes a conditional section that "
           "began outside it."},
      {"no-encoding.xml", head + "<!DOCTYPE doc [" + any + "<!ENTITY n SYSTEM \"no-encoding.ent\">]><doc>&n;</doc>",
       "Badly-Formed: The replacement text of entity 'n' isn't well-formed: " + textDeclaration +
           " At byte 19, line 1, column 20 of its text." + fromFile},
      {"standalone.xml", head + "<!DOCTYPE doc [" + any + "<!ENTITY n SYSTEM \"standalone.ent\">]><doc>&n;</doc>",
       "Badly-Formed: The replacement text of entity 'n' isn't well-formed: " + textDeclaration +
           " At byte 37, line 1, column 38 of its text." + fromFile},
      {"late.xml", head + "<!DOCTYPE doc [" + any + "<!ENTITY n SYSTEM \"late.ent\">]><doc>&n;</doc>",
       "Badly-Formed: The replacement text of entity 'n' isn't well-formed: A text declaration ('<?xml ...?>') may "
       "only stand at the very start of an external entity, before its content. At byte 4, line 1, column 5 of "
       "its text." + fromFile},
      {"bracket.xml", head + "<!DOCTYPE a[<!ELEMENT a EMPTY>]><a/>", ""},
      // The root the DTD doesn't declare comes after the entities' breaks.
      {"root-and-loop.xml", head + "<!DOCTYPE doc [<!ELEMENT x ANY><!ELEMENT y ANY>" + loopFiles,
       "Badly-Formed: Entity 'a' refers to itself, directly or through other entities."},
      {"root-and-broken.xml",
       head + "<!DOCTYPE doc [<!ELEMENT x ANY><!ELEMENT y ANY><!ENTITY o SYSTEM \"outer.ent\">"
              "<!ENTITY broken SYSTEM \"broken.ent\">]><doc>&o;</doc>",
       "Badly-Formed: The replacement text of entity 'broken' isn't well-formed: Close-tag 'x' doesn't have a "
       "matching Open-tag. It is inside element 'y' . At byte 6, line 1, column 7 of its text." + fromFile},
      // Close but fine: two entities that refer to a third, one entity twice, three deep.
      {"diamond.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (x,x,x)><!ELEMENT x (x*)><!ENTITY a \"<x>&c;</x>\">"
              "<!ENTITY b \"<x>&c;&c;</x>\"><!ENTITY c \"<x/>\">]><doc>&a;&b;&a;</doc>",
       ""},
      {"twice.xml", head + "<!DOCTYPE doc [<!ELEMENT doc (x,x)><!ELEMENT x EMPTY><!ENTITY e \"<x/>\">]><doc>&e;&e;</doc>",
       ""},
      {"deep.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (x,x)><!ELEMENT x (y)><!ELEMENT y (z)><!ELEMENT z EMPTY>"
              "<!ENTITY a \"<x>&b;</x>\"><!ENTITY b \"<y>&c;</y>\"><!ENTITY c \"<z/>\">]><doc>&a;&a;</doc>",
       ""},
      // Three deep, the innermost wrong: found where the markup came from.
      {"deep-invalid.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc (x)><!ELEMENT x (y)><!ELEMENT y (z)><!ELEMENT z EMPTY>"
              "<!ENTITY a \"<x>&b;</x>\"><!ENTITY b \"<y>&c;</y>\"><!ENTITY c \"<y/>\">]><doc>&a;</doc>",
       "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\rElement 'y' (<y> <y/> "
       "</y>)  contained the element 'y' (<y/>)  , which shouldn't have been in 'y' at any position.\\r\\rDTD "
       "constraint: <!ELEMENT y (z)>\\r\\rThe invalid XML came from an entity."},
  };
  for (const auto& c : cases) Write(c.name, c.bytes);
  // Validated again, with what the first round left in the DTD cache: the same verdicts.
  for (int round = 1; round <= 2; ++round)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      EXPECT_EQ(FileVerdict(c.name), c.verdict);
    }
}

// Name tokens beyond ASCII, external files held to their encoding, "xml" processing
// instructions of the external subset, a reference in an entity's comment, an EBCDIC
// document; with the close but fine cases beside them.
TEST_F(FileVerdictTest, NameTokensEncodingsOfExternalFilesAndCommentsInEntities) {
  const String head = "<?xml version=\"1.0\"?>";
  const String invalid = "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\r";
  const String dtdProblem = "Your XML is a well-formed document, but could not be verified because there was a problem "
                            "with the DTD itself.\\r\\rReason: ";
  const String reserved = dtdProblem +
                          "Processing instructions can't be named 'xml' in any mix of case: '<?xml ...?>' may only "
                          "stand at the very start of an external DTD or entity, as its text declaration.\\r\\r";
  const String notUTF8 = "Badly-Formed: The replacement text of entity 'b' isn't well-formed: The byte 0xE9 is not "
                         "UTF-8, and the file names no other encoding.";
  const String fromFile = "\\r\\rThe error was in an external XML file.";
  const auto token = [&](const String& value) {
    return head + "<!DOCTYPE d [<!ELEMENT d EMPTY><!ATTLIST d n NMTOKEN #IMPLIED>]><d n=\"" + value + "\"/>";
  };
  const auto entityB = [&](const String& file) {
    return head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY b SYSTEM \"" + file + "\">]><doc>&b;</doc>";
  };
  const auto externalSubset = [&](const String& file) { return head + "<!DOCTYPE doc SYSTEM \"" + file + "\"><doc/>"; };
  const auto parameterEntity = [&](const String& file) {
    return head + "<!DOCTYPE doc [<!ENTITY % p SYSTEM \"" + file + "\"> %p; <!ELEMENT doc ANY>]><doc/>";
  };
  String utf16 = "\xFE\xFF";  // a UTF-16BE mark, then a declaration that names Latin-1
  for (char c : String("<?xml encoding=\"ISO-8859-1\"?>caf")) utf16 += String(1, '\0') + c;
  Write("latin1-undeclared.ent", "caf\xE9 ");
  Write("latin1-last.ent", "caf\xE9");
  Write("latin1-utf8.ent", "<?xml encoding=\"UTF-8\"?>caf\xE9");
  Write("latin1.ent", "<?xml encoding=\"ISO-8859-1\"?>caf\xE9");
  Write("utf8-mark.ent", "\xEF\xBB\xBF<?xml encoding=\"UTF-8\"?>caf\xC3\xA9");
  Write("utf16-latin1.ent", utf16);
  Write("latin1.dtd", "<!ELEMENT doc ANY><!-- caf\xE9 -->");
  Write("xml-pi.dtd", "<!ELEMENT doc ANY><?XML x?>");
  Write("late.dtd", "<!-- c --><?xml version=\"1.0\" encoding=\"UTF-8\"?><!ELEMENT doc ANY>");
  Write("xml-pi.pen", "<?XML x?>");
  Write("declared.pen", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!ELEMENT other EMPTY>");
  Write("book/e.xml", "<sec>&b;</sec>");
  Write("book/d.xml", "<sec>&j;</sec>");
  Write("book/j.xml", "<sec><p>y</p><!-- xxx&b; --></sec>");
  Write("book/b.xml", "<sec><p>z</p></sec><!-- note -->");
  Write("comment.ent", "<x><!-- &b; --></x>");
  const String book = head +
                      "<!DOCTYPE doc [<!ELEMENT doc (sec)*><!ELEMENT sec (p|sec)*><!ELEMENT p (#PCDATA)>"
                      "<!ENTITY e SYSTEM \"e.xml\"><!ENTITY d SYSTEM \"d.xml\"><!ENTITY j SYSTEM \"j.xml\">"
                      "<!ENTITY b SYSTEM \"b.xml\">]><doc>";
  // "<?xml version="1.0" encoding="IBM037"?><d>café</d>" in EBCDIC (code page 037).
  const String ebcdic =
      "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0\x7F\x40\x85\x95\x83\x96\x84\x89\x95"
      "\x87\x7E\x7F\xC9\xC2\xD4\xF0\xF3\xF7\x7F\x6F\x6E\x4C\x84\x6E\x83\x81\x86\x51\x4C\x61\x84\x6E";
  const struct {
    const char* name;
    String bytes;
    String verdict;
  } cases[] = {
      {"token-e.xml", token("\xC3\xA9"), ""},
      {"token-omega.xml", token("\xCE\xA9mega\xC2\xB7x"), ""},
      {"token-tie.xml", token("a\xE2\x80\xBF" "b"), ""},
      {"token-space.xml", token("a b"),
       invalid + "Element 'd' (<d n=\"a b\"/>)  Invalid name token\\r\\rDTD constraint: <!ATTLIST d n NMTOKEN #IMPLIED>"},
      {"undeclared.xml", entityB("latin1-undeclared.ent"),
       notUTF8 + " At byte 3, line 1, column 4 of its text." + fromFile},
      {"last.xml", entityB("latin1-last.ent"), notUTF8 + " At byte 3, line 1, column 4 of its text." + fromFile},
      {"declared-utf8.xml", entityB("latin1-utf8.ent"),
       notUTF8 + " At byte 27, line 1, column 28 of its text." + fromFile},
      {"latin1.xml", entityB("latin1.ent"), ""},
      {"utf8-mark.xml", entityB("utf8-mark.ent"), ""},
      {"utf16-latin1.xml", entityB("utf16-latin1.ent"),
       "Badly-Formed: The replacement text of entity 'b' isn't well-formed: The encoding 'ISO-8859-1' named in the "
       "<?xml?> tag is not UTF-16, the encoding the file's byte-order mark names." + fromFile},
      {"latin1-dtd.xml", externalSubset("latin1.dtd"),
       dtdProblem + "The byte 0xE9 is not UTF-8, and the file names no other encoding. At byte 26, line 1, column 27 "
                    "of the file 'latin1.dtd'."},
      {"xml-pi-dtd.xml", externalSubset("xml-pi.dtd"), reserved + "<?XML x?>"},
      {"late-dtd.xml", externalSubset("late.dtd"), reserved + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
      {"xml-pi-pen.xml", parameterEntity("xml-pi.pen"), reserved + "<?XML x?>"},
      {"declared-pen.xml", parameterEntity("declared.pen"), ""},
      {"book/comment.xml", book + "&e;&d;</doc>", ""},
      {"book/alone.xml", book + "&d;</doc>", ""},
      {"never-declared.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT x ANY><!ENTITY c SYSTEM \"comment.ent\">]><doc>&c;</doc>",
       ""},
      {"ebcdic.xml", ebcdic, DocumentValidation::kWellFormed},
  };
  for (const auto& c : cases) Write(c.name, c.bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileVerdict(c.name), c.verdict);
  }
}

// "<?xml" inside the markup of an external entity's text is that markup's text: only the one
// at the very start is a text declaration, and one anywhere else in content is misplaced.
TEST_F(FileVerdictTest, TextDeclarationsStandOnlyAtTheStartOfAnExternalEntity) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String misplaced =
      "Badly-Formed: The replacement text of entity 'e' isn't well-formed: A text declaration ('<?xml ...?>') may "
      "only stand at the very start of an external entity, before its content.";
  const String fromFile = "\\r\\rThe error was in an external XML file.";
  const auto entityE = [&](const String& file) {
    return head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT x ANY><!ENTITY e SYSTEM \"" + file +
           "\">]><doc>&e;</doc>";
  };
  Write("cdata.ent", "<x><![CDATA[<?xml version=\"1.0\"?>]]></x>");
  Write("comment.ent", "<x><!-- <?xml version=\"1.0\"?> --></x>");
  Write("pi.ent", "<x><?note <?xml version=\"1.0\"?></x>");
  Write("declared.ent", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x><![CDATA[<?xml ?>]]></x>");
  Write("late.ent", "<x><![CDATA[ a ]]><!-- b --><?xml version=\"1.0\" encoding=\"UTF-8\"?></x>");
  Write("commented.dtd", "<!ELEMENT doc ANY><!-- <?xml version=\"1.0\"?> --><!ENTITY e \"v\">");
  Write("commented.pen", "<!-- <?xml version=\"1.0\"?> --><!ENTITY e \"v\">");
  ExpectVerdicts({
      {"cdata.xml", entityE("cdata.ent"), ""},
      {"comment.xml", entityE("comment.ent"), ""},
      {"pi.xml", entityE("pi.ent"), ""},
      {"declared.xml", entityE("declared.ent"), ""},
      {"late.xml", entityE("late.ent"), misplaced + " At byte 28, line 1, column 29 of its text." + fromFile},
      {"internal.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT x ANY>"
              "<!ENTITY e \"<x><![CDATA[<?xml version='1.0'?>]]></x>\">]><doc>&e;</doc>",
       ""},
      {"commented-dtd.xml", head + "<!DOCTYPE doc SYSTEM \"commented.dtd\"><doc>&e;</doc>", ""},
      {"commented-pen.xml",
       head + "<!DOCTYPE doc [<!ENTITY % p SYSTEM \"commented.pen\"> %p; <!ELEMENT doc ANY>]><doc>&e;</doc>", ""},
  });
}

// The text a parameter-entity reference brings into an entity's value is part of the value:
// held to the rules of the literal, used or not, and without the text declaration of the
// entity's file.
TEST_F(FileVerdictTest, ParameterEntityTextsAnEntityValueTakesIn) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String badCharacter = "Badly-Formed: The character reference '&#1;' names a character that XML doesn't allow.";
  const String badPercent =
      "Badly-Formed: '%' literals aren't allowed in entity values: a parameter-entity reference must be '%name;'.";
  const auto takenIn = [](const String& name) {
    return " It stands in the text of parameter entity '%" + name + ";', which the value takes in as part of it.";
  };
  // A document of the external DTD file that holds the declarations; with content.
  const auto external = [&](const String& file, const String& declarations, const String& content) {
    Write(file, "<!ELEMENT doc (#PCDATA)><!ATTLIST doc a CDATA #IMPLIED>" + declarations);
    return head + "<!DOCTYPE doc SYSTEM \"" + file + "\">" + content;
  };
  Write("one.pen", "a&#1;b");
  Write("declared.pen", "<?xml encoding=\"UTF-8\"?>abc");
  Write("no-encoding.pen", "<?xml version=\"1.0\"?>abc");
  Write("plain.pen", "abc");
  Write("value.pen", "<!ENTITY % pc \"&#37;\"><!ENTITY e \"x%pc;y\">");
  const String one = "<!ENTITY % p SYSTEM \"one.pen\"><!ENTITY e \"%p;\">";
  const String percent = "<!ENTITY % pc \"&#37;\"><!ENTITY e \"x%pc;y\">";
  const String declared = "<!ENTITY % p SYSTEM \"declared.pen\"><!ENTITY e \"[%p;]\">";
  ExpectVerdicts({
      {"one.xml", external("one.dtd", one, "<doc>&e;</doc>"),
       badCharacter + takenIn("p") + " At byte 97, line 1, column 98 of the file 'one.dtd'."},
      {"one-unused.xml", external("one-unused.dtd", one, "<doc/>"),
       badCharacter + takenIn("p") + " At byte 97, line 1, column 98 of the file 'one-unused.dtd'."},
      {"reference.xml", external("reference.dtd", "<!ENTITY % q \"&#38;#1;\"><!ENTITY e \"%q;\">", "<doc/>"),
       badCharacter + takenIn("q") + " At byte 91, line 1, column 92 of the file 'reference.dtd'."},
      {"percent.xml", external("percent.dtd", percent, "<doc>&e;</doc>"),
       badPercent + takenIn("pc") + " At byte 90, line 1, column 91 of the file 'percent.dtd'."},
      {"percent-unused.xml", external("percent-unused.dtd", percent, "<doc/>"),
       badPercent + takenIn("pc") + " At byte 90, line 1, column 91 of the file 'percent-unused.dtd'."},
      {"percent-file.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY % v SYSTEM \"value.pen\"> %v;]><doc/>",
       badPercent + takenIn("pc") + " At byte 35, line 1, column 36 of the file 'value.pen'."},
      // Written in the value, the same characters are legal.
      {"written.xml", external("written.dtd", "<!ENTITY e \"x&#37;y&#38;#65;\">", "<doc>&e;</doc>"), ""},
      {"legal.xml",
       external("legal.dtd", "<!ENTITY % q \"&#38;#65;\"><!ENTITY % p SYSTEM \"plain.pen\"><!ENTITY e \"%q;%p;\">",
                "<doc>&e;</doc>"),
       ""},
      // In the internal subset's own text no reference may stand in a value.
      {"subset.xml", head + "<!DOCTYPE doc [<!ELEMENT doc ANY>" + percent + "]><doc/>",
       "Badly-Formed: Parameter-entity references ('%name;') can't stand inside declarations in the internal subset, "
       "only between them. At byte 90, line 2, column 69."},
      // The text declaration of the file is left out: no "<" comes into the attribute.
      {"declared.xml", external("declared.dtd", declared, "<doc a=\"&e;\">&e;</doc>"), ""},
      {"no-encoding.xml",
       external("no-encoding.dtd", "<!ENTITY % p SYSTEM \"no-encoding.pen\"><!ENTITY e \"%p;\">", "<doc/>"),
       dtdProblem_ +
           "The <?xml?> declaration that starts an external DTD or entity must read: optionally version=\"1.x\", "
           "then encoding=\"name\", each value quoted and nothing else.\\r\\r<?xml version=\"1.0\"?>"},
  });
}

// The external DTD's entity declarations as XML reads them: nothing after a value or the
// identifiers but white space (and a general entity's NDATA and notation), a value a parameter
// entity's text brings held to a value's rules, and a reference inside a system literal left
// as text, so that the file named is the one written.
TEST_F(FileVerdictTest, EntityDeclarationsOfTheExternalDTDReadAsXMLReadsThem) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String form =
      "Badly-Formed: An entity must be declared as: <!ENTITY name \"value\">, <!ENTITY name SYSTEM \"uri\"> "
      "or "
      "<!ENTITY name PUBLIC \"id\" \"uri\">, with '% ' before the name for a parameter entity and optionally "
      "NDATA "
      "name after an external general entity's identifiers.";
  const auto external = [&](const String& file, const String& declarations,
                            const String& content = "<doc/>") {
    Write(file, "<!ELEMENT doc (#PCDATA)><!NOTATION n SYSTEM \"n\">\n" + declarations);
    return head + "<!DOCTYPE doc SYSTEM \"" + file + "\">" + content;
  };
  Write("e%x;.ent", "written");
  Write("eQ.ent", "<x/>");
  ExpectVerdicts({
      {"junk.xml", external("junk.dtd", "<!ENTITY e \"v\" junk>"),
       form + " At byte 64, line 2, column 16 of the file 'junk.dtd'."},
      {"junk-reference.xml", external("junk-reference.dtd", "<!ENTITY % j \"junk\"><!ENTITY e \"v\" %j;>"),
       form + " At byte 84, line 2, column 36 of the file 'junk-reference.dtd'."},
      {"glued-ndata.xml",
       external("glued-ndata.dtd", "<!ENTITY % k \"ATA\"><!ENTITY u SYSTEM \"u.bin\" ND%k; n>",
                "<doc>&u;</doc>"),
       form + " At byte 94, line 2, column 46 of the file 'glued-ndata.dtd'."},
      {"brought-value.xml", external("brought-value.dtd", "<!ENTITY % v '\"a &#38; b\"'><!ENTITY e %v;>"),
       "Badly-Formed: '&' literals aren't allowed in entity values: a reference must be '&name;', '&#nn;' or "
       "'&#xhh;'. It stands in the text of parameter entity '%v;', which the declaration takes in as its "
       "value. At "
       "byte 87, line 2, column 39 of the file 'brought-value.dtd'."},
      {"system-literal.xml",
       external("system-literal.dtd", "<!ENTITY % x \"Q\"><!ENTITY e SYSTEM \"e%x;.ent\">", "<doc>&e;</doc>"),
       ""},
      {"brought-system-literal.xml",
       external("brought-system-literal.dtd",
                "<!ENTITY % x \"Q\"><!ENTITY % s 'SYSTEM \"e&#37;x;.ent\"'><!ENTITY e %s;>",
                "<doc>&e;</doc>"),
       ""},
      // The neighbours that read right: the file a value's reference names is read into it.
      {"neighbours.xml",
       external("neighbours.dtd",
                "<!ENTITY e \"v\" ><!ENTITY u SYSTEM \"u.bin\" NDATA n\n><!ENTITY % v '\"a &#38;#38; b\"'>"
                "<!ENTITY f %v;><!ENTITY % x \"Q\"><!ENTITY g \"%x;\">",
                "<doc>&e;&g;</doc>"),
       ""},
      {"value-reference.xml",
       external("value-reference.dtd", "<!ENTITY % x SYSTEM \"eQ.ent\"><!ENTITY e \"%x;\">",
                "<doc>&e;</doc>"),
       invalid_ +
           "Element 'doc' (<doc> <x/> </doc>)  contained the element 'x' (<x/>)  , which shouldn't have been "
           "in 'doc' at any position.\\r\\rDTD constraint: <!ELEMENT doc (#PCDATA)>\\r\\rThe invalid XML "
           "came from an entity."},
  });
}

// A parameter-entity reference in an external DTD's markup: one right after a declaration's
// keyword (its text comes with a space on each side), one that brings a conditional
// section's "[" (which must stand in the text its "<![" stands in).
TEST_F(FileVerdictTest, ReferencesAfterAKeywordAndInAConditionalSection) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String bracket = invalid_ +
                         "The text of parameter entity '%open;' holds the '[' of a conditional section that began "
                         "outside it: a conditional section's '<![', '[' and ']]>' must stand in the same entity's "
                         "text.";
  const auto external = [&](const String& file, const String& declarations, const String& content = "<doc/>") {
    Write(file, "<!ELEMENT doc (#PCDATA)>\n" + declarations);
    return head + "<!DOCTYPE doc SYSTEM \"" + file + "\">" + content;
  };
  const String percent = "<!ENTITY % percent \"&#x25;\">\n<!ENTITY%percent;def \"ghi\">\n";
  Write("open.pen", "<!ENTITY % open \"INCLUDE[\"><![%open; <!ENTITY e \"v\"> ]]>");
  ExpectVerdicts({
      {"percent.xml", external("percent.dtd", percent + "<!ENTITY abc \"%def;\">", "<doc>&abc;</doc>"), ""},
      {"percent-unused.xml", external("percent-unused.dtd", percent + "<!ENTITY abc \"%def;\">"), ""},
      {"percent-between.xml", external("percent-between.dtd", percent + "%def;"),
       dtdProblem_ +
           "Text outside the declarations: 'ghi'. A DTD may only hold declarations, comments, processing "
           "instructions, conditional sections, '%name;' references and white space."},
      {"name.xml", external("name.dtd", "<!ENTITY % decl \"doc2 ANY\"><!ELEMENT%decl;>"), ""},
      {"undeclared.xml", external("undeclared.dtd", "<!ENTITY abc \"%def;\">"),
       invalid_ + "The parameter entity '%def;' is referenced, but the DTD doesn't declare it.\\r\\rDTD Rule: "
                 "<!ENTITY abc \"%def;\">"},
      {"percent-subset.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY % percent \"&#x25;\"><!ENTITY%percent;def \"ghi\">]><doc/>",
       "Badly-Formed: A declaration's keyword must be followed by white space: '<!ENTITY'. At byte 83, line 2, "
       "column 62."},
      {"bracket.xml", external("bracket.dtd", "<!ENTITY % open \"INCLUDE[\"><![%open; <!ENTITY e \"v\"> ]]>"),
       bracket},
      {"bracket-ignore.xml",
       external("bracket-ignore.dtd", "<!ENTITY % open \" IGNORE [ \"><![ %open; <!ENTITY e \"v\"> ]]>"), bracket},
      {"bracket-file.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY % p SYSTEM \"open.pen\"> %p;]><doc/>", bracket},
      {"keyword.xml",
       external("keyword.dtd", "<!ENTITY % k \"INCLUDE\"><![%k;[ <!ENTITY e \"v\"> ]]>", "<doc>&e;</doc>"), ""},
      {"bracket-subset.xml",
       head + "<!DOCTYPE doc [<!ELEMENT doc ANY><!ENTITY % open \"INCLUDE[\"> <![%open; <!ENTITY e \"v\"> ]]>]>"
              "<doc/>",
       "Badly-Formed: Conditional sections ('<![') aren't allowed in the internal subset. At byte 83, line 2, "
       "column 62."},
  });
}

// Ten levels of entities, each referring ten times to the one below, in files or in the
// DTD declared from the top down (so that no level is expanded before the ones it
// refers to): the expansion stops at the limit, with its message.
TEST_F(FileVerdictTest, NestedEntitiesStopAtTheExpansionLimit) {
  const String refused = "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\r"
                         "Entity references expand to more than 10485760 bytes; the expansion was stopped.";
  String files, internal;
  for (int level = 10; level >= 1; --level) {
    const String below = std::to_string(level - 1);
    String ten;
    for (int k = 0; k < 10; ++k) ten += "<x>&f" + below + ";</x>";
    Write("level" + std::to_string(level) + ".ent", ten);
    files += "<!ENTITY f" + std::to_string(level) + " SYSTEM \"level" + std::to_string(level) + ".ent\">";
    internal += "<!ENTITY f" + std::to_string(level) + " \"" + ten + "\">";
  }
  Write("level0.ent", "lol");
  const String head = "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [<!ELEMENT doc ANY><!ELEMENT x ANY>";
  Write("files.xml", head + files + "<!ENTITY f0 SYSTEM \"level0.ent\">]><doc>&f10;</doc>");
  Write("internal.xml", head + internal + "<!ENTITY f0 \"lol\">]><doc>&f10;</doc>");
  EXPECT_EQ(FileVerdict("files.xml"), refused);
  EXPECT_EQ(FileVerdict("internal.xml"), refused);
}

// Conditional sections in the texts of parameter entities the internal subset refers to
// (read as an external DTD's), and external texts read as UTF-8 unless a mark or a
// declaration names another form; with the cases that stay refused beside them.
TEST_F(FileVerdictTest, SectionsInParameterEntitiesAndExternalTextsWithoutAMark) {
  const String head = "<?xml version=\"1.0\"?>";
  const String dtdProblem = "Your XML is a well-formed document, but could not be verified because there was a problem "
                            "with the DTD itself.\\r\\rReason: ";
  const String fromFile = "\\r\\rThe error was in an external XML file.";
  const String zeroByte = "The byte 0x00 is not a character XML allows; a file without a byte-order mark whose text "
                          "declaration names no other encoding is read as UTF-8.";
  const auto entityT = [&](const String& file) {
    return "Badly-Formed: The replacement text of entity 't' isn't well-formed: " + file + fromFile;
  };
  const auto utf16 = [](const String& text, bool bigEndian) {
    String bytes;
    for (char c : text) bytes += bigEndian ? String(1, '\0') + c : c + String(1, '\0');
    return bytes;
  };
  // A document whose internal subset refers to the parameter entity in file, then declares
  // what follows.
  const auto subset = [&](const String& file, const String& after, const String& content = "") {
    return head + "<!DOCTYPE d [<!ENTITY % k \"INCLUDE\"><!ENTITY % e SYSTEM \"" + file + "\"> %e; " + after +
           "]><d>" + content + "</d>";
  };
  const String d = "<!ELEMENT d (#PCDATA)>";
  const auto entityFile = [&](const String& file) {
    return head + "<!DOCTYPE d [<!ENTITY t SYSTEM \"" + file + "\">" + d + "]><d>&t;</d>";
  };
  Write("include.ent", "<![INCLUDE[<!ENTITY x \"y\">]]>");
  Write("ignore.ent", "<![IGNORE[<!ELEMENT d EMPTY> <![INCLUDE[ ]]> ]]><!ENTITY x \"y\">");
  Write("keyword.ent", "<![%k;[<!ENTITY x \"y\">]]>");
  Write("outer.ent", "<!ENTITY % f SYSTEM \"include.ent\"> %f;");
  Write("ignored-binding.ent", "<![IGNORE[<!ENTITY x \"y\">]]>");
  Write("utf16.ent", utf16("text", false));
  Write("utf16-declared-utf8.ent", "<?xml encoding=\"UTF-8\"?>" + utf16("text", false));
  Write("utf16-naming-utf8.ent", utf16("<?xml encoding=\"UTF-8\"?>text", false));
  Write("utf16le-declared.ent", utf16("<?xml encoding=\"UTF-16LE\"?>text", false));
  Write("utf16be-declared.ent", utf16("<?xml encoding=\"UTF-16\"?>text", true));
  Write("utf16-marked.ent", "\xFF\xFE" + utf16("text", false));
  Write("zero.ent", String("te\0xt", 5));
  Write("control.ent", "te\x01xt");
  Write("utf16.dtd", utf16(d, false));
  Write("comment.dtd", d + "<!ENTITY c \"<!-- a -- b -->\">");
  const struct {
    const char* name;
    String bytes;
    String verdict;
  } cases[] = {
      {"include.xml", subset("include.ent", d, "&x;"), ""},
      {"ignore.xml", subset("ignore.ent", d, "&x;"), ""},
      {"keyword.xml", subset("keyword.ent", d, "&x;"), ""},
      {"deeper.xml", subset("outer.ent", d, "&x;"), ""},
      // The first declaration, in the section, binds: the later one is never read.
      {"binding.xml", subset("include.ent", "<!ENTITY x \"&x;z\">" + d, "&x;"), ""},
      {"ignored-binding.xml", subset("ignored-binding.ent", "<!ENTITY x \"&x;z\">" + d, "&x;"),
       "Badly-Formed: Entity 'x' refers to itself, directly or through other entities."},
      // The engine, which reads the entity that may override it, judges its text.
      {"overridable.xml", subset("include.ent", "<!ENTITY y \"a&#38;#1;\">" + d, "&y;"),
       "Badly-Formed: The replacement text of entity 'y' isn't well-formed: The character reference '&#1;' names "
       "a character that XML doesn't allow. At byte 1, line 1, column 2 of its text."},
      {"dtd-entity.xml", head + "<!DOCTYPE d SYSTEM \"comment.dtd\"><d>&c;</d>",
       "Badly-Formed: The replacement text of entity 'c' isn't well-formed: '--' isn't allowed inside a comment, "
       "nor right before its end '-->'. At byte 7, line 1, column 8 of its text."},
      {"internal-entity.xml",
       head + "<!DOCTYPE d [<!ENTITY % s \"<![INCLUDE[<!ENTITY x 'y'>]]>\"> %s; " + d + "]><d>&x;</d>", ""},
      {"in-the-subset.xml", head + "<!DOCTYPE d [<![INCLUDE[" + d + "]]>]><d/>",
       "Badly-Formed: Conditional sections ('<![') aren't allowed in the internal subset. At byte 34, line 1, "
       "column 35."},
      {"utf16.xml", entityFile("utf16.ent"), entityT(zeroByte + " At byte 1, line 1, column 2 of its text.")},
      {"utf16-declared-utf8.xml", entityFile("utf16-declared-utf8.ent"),
       entityT(zeroByte + " At byte 25, line 1, column 26 of its text.")},
      {"utf16-naming-utf8.xml", entityFile("utf16-naming-utf8.ent"),
       entityT(zeroByte + " At byte 1, line 1, column 2 of its text.")},
      {"utf16.dtd.xml", head + "<!DOCTYPE d SYSTEM \"utf16.dtd\"><d/>",
       dtdProblem + zeroByte + " At byte 1, line 1, column 2 of the file 'utf16.dtd'."},
      {"utf16le-declared.xml", entityFile("utf16le-declared.ent"), ""},
      {"utf16be-declared.xml", entityFile("utf16be-declared.ent"), ""},
      {"utf16-marked.xml", entityFile("utf16-marked.ent"), ""},
      {"zero.xml", entityFile("zero.ent"), entityT(zeroByte + " At byte 2, line 1, column 3 of its text.")},
      {"control.xml", entityFile("control.ent"),
       entityT("The character U+0001 isn't allowed in XML: only TAB, LF, CR and the characters from U+0020 on (but "
               "U+FFFE and U+FFFF) are. At byte 2, line 1, column 3 of its text.")},
  };
  for (const auto& c : cases) Write(c.name, c.bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileVerdict(c.name), c.verdict);
  }
}

// The references of an external DTD's attribute defaults (or a parameter-entity file's)
// are read as those of the internal subset: to an entity whose text holds "<", to an external
// or unparsed entity, directly or through another entity, they break well-formedness with
// their place in the file, whether the document uses the default or not; to an entity
// declared only after the list, or nowhere (through another entity too), they break VC:
// Entity Declared. Beside them the neighbours that keep their verdict.
TEST_F(FileVerdictTest, TheExternalDTDsAttributeDefaultsReadTheirEntitiesAsTheSubsetsDo) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String d = "<!ELEMENT d (#PCDATA)>\n";
  const String pic = "<!NOTATION n SYSTEM \"n\">\n<!ENTITY pic SYSTEM \"p.bin\" NDATA n>\n";
  const auto list = [](const String& value) { return "<!ATTLIST d u CDATA \"x" + value + "y\">\n"; };
  const auto lateBreak = [&](const String& name, const String& value) {
    return "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\rEntity '" + name +
           "' is referenced, but the DTD " + "declares it only after the attribute-list declaration whose default "
           "refers to it.\\r\\rDTD Rule: <!ATTLIST d u CDATA \"x" + value + "y\">";
  };
  const String undeclared = "XML-Validity: Your XML is a well-formed document, but it conflicts with the DTD:\\r\\r"
                            "Entity 'nowhere' is referenced, but the DTD doesn't declare it.\\r\\rDTD Rule: "
                            "<!ATTLIST d u CDATA \"x&a;y\">";
  const String external = "Entity 'ext' is external: attribute values can't refer to external entities.";
  Write("ext.ent", "text");
  Write("lt-file.ent", "<!ENTITY less \"&#60;\">\n" + list("&less;"));
  const struct {
    const char* name;
    String dtd;
    String verdict;  // with the document using the default; "" for valid
  } cases[] = {
      {"lt", d + "<!ENTITY less \"&#60;\">\n" + list("&less;"),
       "Badly-Formed: Entity 'less' is referenced in an attribute value, but its replacement text holds '<'. At byte "
       "68, line 3, column 23 of the file 'lt.dtd'."},
      {"lt-through", d + "<!ENTITY less \"&#60;\">\n<!ENTITY a \"&less;\">\n" + list("&a;"),
       "Badly-Formed: The replacement text of entity 'a' isn't well-formed: Entity 'less' is referenced in an "
       "attribute value, but its replacement text holds '<'. At byte 89, line 4, column 23 of the file "
       "'lt-through.dtd'."},
      {"lt-in-file", d + "<!ENTITY % file SYSTEM \"lt-file.ent\">\n%file;\n",
       "Badly-Formed: Entity 'less' is referenced in an attribute value, but its replacement text holds '<'. At byte "
       "45, line 2, column 23 of the file 'lt-file.ent'."},
      {"lt-itself", d + list("<"),
       "Badly-Formed: '<' isn't allowed in attribute values, a default value included. At byte 45, line 2, column "
       "23 of the file 'lt-itself.dtd'."},
      {"external", d + "<!ENTITY ext SYSTEM \"ext.ent\">\n" + list("&ext;"),
       "Badly-Formed: " + external + " At byte 76, line 3, column 23 of the file 'external.dtd'."},
      {"external-through", d + "<!ENTITY ext SYSTEM \"ext.ent\">\n<!ENTITY a \"&ext;\">\n" + list("&a;"),
       "Badly-Formed: The replacement text of entity 'a' isn't well-formed: " + external +
           " At byte 96, line 4, column 23 of the file 'external-through.dtd'."},
      {"unparsed", d + pic + list("&pic;"),
       "Badly-Formed: Entity 'pic' is external: attribute values can't refer to external entities. At byte 107, "
       "line 4, column 23 of the file 'unparsed.dtd'."},
      {"declared-after", d + list("&late;") + "<!ENTITY late \"v\">\n", lateBreak("late", "&late;")},
      {"declared-after-through", d + "<!ENTITY a \"&late;\">\n" + list("&a;") + "<!ENTITY late \"v\">\n",
       lateBreak("late", "&a;")},
      {"never-declared-through", d + "<!ENTITY a \"&nowhere;\">\n" + list("&a;"), undeclared},
      // Close but fine: declared before, a character reference to "<", an external entity
      // nobody's default refers to, "&#38;#60;" whose text is a reference to "<".
      {"declared-before", d + "<!ENTITY a \"&b;\">\n<!ENTITY b \"v\">\n" + list("&a;"), ""},
      {"character-reference", d + list("&#60;"), ""},
      {"unreferenced", d + "<!ENTITY ext SYSTEM \"ext.ent\">\n" + pic + "<!ENTITY less \"&#60;\">\n" + list("&#38;#60;"),
       ""},
  };
  for (const auto& c : cases) {
    Write(String(c.name) + ".dtd", c.dtd);
    Write(String(c.name) + ".xml", head + "<!DOCTYPE d SYSTEM \"" + c.name + ".dtd\"><d>t</d>");
    Write(String(c.name) + "-given.xml", head + "<!DOCTYPE d SYSTEM \"" + c.name + ".dtd\"><d u=\"v\">t</d>");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileVerdict(String(c.name) + ".xml"), c.verdict);
    EXPECT_EQ(FileVerdict(String(c.name) + "-given.xml"), c.verdict);
  }
  // The internal subset's own text gives the same verdicts, from the source's check; an
  // external DTD beside it doesn't declare for the subset what the subset refers to first.
  Write("empty.dtd", d);
  const struct {
    const char* name;
    String subset;
    const char* verdict;  // its start
  } subsets[] = {
      {"subset-lt.xml", "<!ENTITY less \"&#60;\"><!ATTLIST d u CDATA \"&less;\">", "Badly-Formed: "},
      {"subset-external.xml", "<!ENTITY ext SYSTEM \"ext.ent\"><!ATTLIST d u CDATA \"&ext;\">", "Badly-Formed: "},
      {"subset-later.xml", "<!ATTLIST d u CDATA \"&late;\"><!ENTITY late \"v\">", "XML-Validity: "},
      {"subset-in-external.xml", "<!ATTLIST d u CDATA \"&late;\">", "XML-Validity: "},
      {"subset-before.xml", "<!ENTITY e \"v\"><!ATTLIST d u CDATA \"&e;\">", ""},
  };
  Write("declares-late.dtd", d + "<!ENTITY late \"v\">\n");
  for (const auto& c : subsets) {
    SCOPED_TRACE(c.name);
    const String dtd = String(c.name) == "subset-in-external.xml" ? "declares-late.dtd" : "empty.dtd";
    Write(c.name, head + "<!DOCTYPE d SYSTEM \"" + dtd + "\" [" + c.subset + "]><d>t</d>");
    const String v = FileVerdict(c.name);
    EXPECT_EQ(v.rfind(c.verdict, 0), 0u) << v;
    if (*c.verdict == '\0') {
      EXPECT_EQ(v, "");
    }
  }
}

// A document's attribute that refers to an entity of the external DTD is read as XML reads
// an attribute value: an external entity (its file missing or not), an unparsed one, one
// whose text holds "<", directly or through another entity, makes it badly formed; the same
// entities in its content, or unused, keep their verdict.
TEST_F(FileVerdictTest, ADocumentsAttributeReadsTheExternalDTDsEntitiesAsAnAttributeValue) {
  const String head = "<?xml version=\"1.0\"?>\n<!DOCTYPE d SYSTEM \"doc.dtd\">";
  Write("ext.ent", "text");
  Write("doc.dtd", "<!ELEMENT d (#PCDATA)>\n<!ATTLIST d t CDATA #IMPLIED>\n<!NOTATION n SYSTEM \"n\">\n"
                   "<!ENTITY ext SYSTEM \"ext.ent\">\n<!ENTITY gone SYSTEM \"missing.ent\">\n"
                   "<!ENTITY pic SYSTEM \"p.bin\" NDATA n>\n<!ENTITY less \"&#60;\">\n<!ENTITY a \"x &ext; y\">\n"
                   "<!ENTITY v \"value\">\n");
  const String external = "Badly-Formed: Entity 'ext' is external: attribute values can't refer to external entities.";
  const struct {
    const char* name;
    const char* body;
    String verdict;
  } cases[] = {
      {"external.xml", "<d t=\"&ext;\">t</d>", external},
      {"missing.xml", "<d t=\"&gone;\">t</d>",
       "Badly-Formed: Entity 'gone' is external: attribute values can't refer to external entities."},
      {"unparsed.xml", "<d t=\"&pic;\">t</d>",
       "Badly-Formed: Entity 'pic' is external: attribute values can't refer to external entities."},
      {"lt.xml", "<d t=\"&less;\">t</d>",
       "Badly-Formed: Entity 'less' is referenced in an attribute value, but its replacement text holds '<'."},
      {"through.xml", "<d t=\"&a;\">t</d>", "Badly-Formed: The replacement text of entity 'a' isn't well-formed: " +
                                               external.substr(String("Badly-Formed: ").size())},
      {"internal.xml", "<d t=\"&v;\">&ext;</d>", ""},
      {"unused.xml", "<d t=\"v\">t</d>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, head + c.body);
    EXPECT_EQ(FileVerdict(c.name), c.verdict);
  }
}

// What an entity's text holds inside its tags is read as the document's own attribute values
// are, whether the entity is a file or the DTD's, declared in the internal subset or the
// external DTD: a reference to an unparsed or external entity (its file missing or not), or to
// one whose text holds "<", directly or through another entity, makes the document badly
// formed, before any file it names is read. A reference in the document's content to an
// unparsed entity of the external DTD does too. Beside them the neighbours that stay valid.
TEST_F(FileVerdictTest, TheTagsInAnEntitysTextAndTheContentReadTheExternalDTDsEntitiesAsTheDocumentsOwn) {
  const String head = "<?xml version=\"1.0\"?>\n";
  const String declarations =
      "<!ELEMENT d (#PCDATA|b)*>\n<!ATTLIST d p ENTITY #IMPLIED>\n<!ELEMENT b EMPTY>\n<!ATTLIST b t CDATA #IMPLIED>\n"
      "<!NOTATION n SYSTEM \"n\">\n<!ENTITY pic SYSTEM \"p.bin\" NDATA n>\n<!ENTITY ext SYSTEM \"ext.ent\">\n"
      "<!ENTITY gone SYSTEM \"missing.ent\">\n<!ENTITY less \"&#60;\">\n<!ENTITY v \"value\">\n"
      "<!ENTITY a \"x &ext; y\">\n";
  // Entity files whose tags refer to those entities, the same as the DTD's own entities.
  String files;
  for (const char* name : {"pic", "ext", "gone", "less", "a", "v"}) {
    Write("b-" + String(name) + ".ent", "<b t=\"&" + String(name) + ";\"/>&ext;");
    files += "<!ENTITY f-" + String(name) + " SYSTEM \"b-" + name + ".ent\">\n<!ENTITY i-" + name +
             " \"<b t='&#38;" + name + ";'/>&#38;ext;\">\n";
  }
  Write("ext.ent", "text");
  Write("tags.dtd", declarations + files);
  const auto text = [](const String& entity, const String& message, bool file) {
    return "Badly-Formed: The replacement text of entity '" + entity + "' isn't well-formed: " + message +
           " At byte 6, line 1, column 7 of its text." + (file ? "\\r\\rThe error was in an external XML file." : "");
  };
  const auto external = [](const String& name) {
    return "Entity '" + name + "' is external: attribute values can't refer to external entities.";
  };
  const String lt = "Entity 'less' is referenced in an attribute value, but its replacement text holds '<'.";
  const String through = "The replacement text of entity 'a' isn't well-formed: " + external("ext");
  const String unparsed = "Entity 'pic' is unparsed (it has NDATA): it can only be named in an ENTITY attribute, "
                          "never referenced.";
  const auto inDTD = [&](const String& body) { return head + "<!DOCTYPE d SYSTEM \"tags.dtd\"><d>" + body + "</d>"; };
  // The same in the internal subset: an entity file, or an entity of the subset, whose tag
  // names an entity the subset or the external DTD declares.
  const auto inSubset = [&](const String& subset, const String& body) {
    return head + "<!DOCTYPE d [" + declarations + subset + "]><d>" + body + "</d>";
  };
  ExpectVerdicts({
      {"file-unparsed.xml", inDTD("&f-pic;"), text("f-pic", external("pic"), true)},
      {"file-external.xml", inDTD("&f-ext;"), text("f-ext", external("ext"), true)},
      {"file-missing.xml", inDTD("&f-gone;"), text("f-gone", external("gone"), true)},
      {"file-lt.xml", inDTD("&f-less;"), text("f-less", lt, true)},
      {"file-through.xml", inDTD("&f-a;"), text("f-a", through, true)},
      {"internal-unparsed.xml", inDTD("&i-pic;"), text("i-pic", external("pic"), false)},
      {"internal-external.xml", inDTD("&i-ext;"), text("i-ext", external("ext"), false)},
      {"internal-missing.xml", inDTD("&i-gone;"), text("i-gone", external("gone"), false)},
      {"internal-through.xml", inDTD("x<b/>&i-a;"), text("i-a", through, false)},
      {"subset-file.xml", inSubset("<!ENTITY c SYSTEM \"b-pic.ent\">", "&c;"), text("c", external("pic"), true)},
      {"subset-internal.xml", head + "<!DOCTYPE d SYSTEM \"tags.dtd\" [<!ENTITY c \"<b t='&#38;ext;'/>\">]><d>&c;</d>",
       text("c", external("ext"), false)},
      {"content-unparsed.xml", inDTD("t&pic;"), "Badly-Formed: " + unparsed},
      // Close but fine: an internal entity in the tag, the external entity in content, the
      // unparsed one named in an ENTITY attribute.
      {"file-internal.xml", inDTD("&f-v;"), ""},
      {"internal-internal.xml", inDTD("&i-v;"), ""},
      {"content-external.xml", inDTD("&ext;"), ""},
      {"named.xml", head + "<!DOCTYPE d SYSTEM \"tags.dtd\"><d p=\"pic\">t</d>", ""},
  });
}

}  // namespace
