// Every well-formedness message of the scanner and of the tag-content parse, with the
// position it reports, and the state a failed parse leaves behind.
#include <string>

#include "ParseTestSupport.h"
#include "platform/runtime/RuntimeHost.h"

using namespace parsetest;

namespace {

// One expected failure: the source, the white-space mode handed to ParseText, the message text
// after the common prefix, and the position the error record must report as CharPos, a 0-based
// index into the source.
struct MessageCase {
  const char* source;
  bool keepWhite;
  const char* message;  // after "Bad XML source; "
  Integer position;
};

// The position names the construct that is blamed. For an unclosed tag it is its '<' (1 in "x<a").
// For a stray '&' it is the ampersand (5 in "<a>a & b;</a>"). For a '<!' tag with '[' but no ']'
// it is the bracket (12 in the DOCTYPE case). For a wrong close tag it is that tag's '<' (6 in
// "<a><b></a></b>"). White space before '<?xml' is refused at 1 in both white-space modes.
const MessageCase kScannerCases[] = {
    {"<a", true, "Tag didn't close.", 0},
    {"x<a", true, "Tag didn't close.", 1},
    {"<a>]]></a>", true,
     "']]>' is not allowed in plain text sections, except to mark the end of a CDATA section.", 2},
    {"<a>&</a>", true, "'&' literals aren't allowed in plain text sections.", 3},
    {"<a>a & b;</a>", true, "'&' literals aren't allowed in plain text sections.", 5},
    {"<a>&a&b;</a>", true, "'&' literals aren't allowed in plain text sections.", 3},
    {"<a>&;</a>", true, "Empty entitys are not allowed.", 3},
    {"<a></a/>", true, "Bad tag.", 3},
    {"<a></>", true, "Bad tag.", 3},
    {"<a></a b>", true, "Close tags may only have the name. Not attributes or anything else.", 4},
    {"<a></a<b>", true, "Element contained '<' inside it.", 6},
    {"<!-- x >", true, "Comment doesn't close.", 0},
    {"<!-->", true, "Comment doesn't close.", 0},
    {"<![CDATA[ x >", true, "CDATA doesn't close.", 0},
    {"<![ CDATA[x]]>", true, "CData sections must be formed like: <![CDATA[]]> ", 0},
    {"<![INCLUDE x>", true, "'<![' tag didn't close.", 0},
    {"<![INCLUDE[ x >", true, "'<![' tag didn't close.", 0},
    {"<![INCLUDE[ <![IGNORE[ ]]> >", true, "'<![' tag didn't close.", 0},
    {"<!DOCTYPE a [ <!ELEMENT a ANY> >", true, "'<!' tag had '[' but not ']'.", 12},
    {"<!FOO a [ b >", true, "'<!' tag had '[' but not ']'.", 8},
    {"<!DOCTYPE a [ <!ELEMENT a ANY> ]", true, "'<![' tag didn't close.", 0},
    {"<!>", true, "'<!' tag contained no data", 0},
    {"<! DOCTYPE a>", true, "'<!' tag had a space between the start and it's name", 0},
    {"<?pi x>", true, "Invalid Processing Instruction, no end '?>'.", 0},
    {"<>", true, "Dataless Tag.", 0},
    {"<?>", true, "Dataless Tag.", 0},
    {"<?"
     "?>",
     true, "Dataless Tag.", 0},
    {"<a <b>", true, "Element contained '<' inside it.", 3},
    {"</a>", true,
     "Close-tag 'a' doesn't have a matching Open-tag. This unmatched close-tag is not inside any elements.",
     0},
    {"<a></b>", true, "Close-tag 'b' doesn't have a matching Open-tag. It is inside element 'a' .", 3},
    {"<a></A>", true,
     "Close-tag 'A' doesn't have a matching Open-tag. It is inside element 'a' . It appears you have mixed "
     "up "
     "the case of the end tag, it should be 'a'.",
     3},
    {"<a><b></a></b>", true, "Close-tag 'a' doesn't have a matching Open-tag. It is inside element 'b' .", 6},
    {" <?xml version=\"1.0\"?><a/>", false, "White space before the '<?xml...' tag is not allowed.", 1},
    {" <?xml version=\"1.0\"?><a/>", true, "White space before the '<?xml...' tag is not allowed.", 1},
    {"<a><b></b>", true, "Tag 'a' doesn't have Close-tag.", 0},
    {"x<a>", true, "Tag 'a' doesn't have Close-tag.", 1},
    // A tag without a name would vanish from the tree on saving: it is refused.
    {"< />", true, "Tag had no name: the name must follow the '<' directly.", 0},
    {"<a>< x='1'/></a>", true, "Tag had no name: the name must follow the '<' directly.", 3},
    {"<? x?>", true, "Tag had no name: the name must follow the '<' directly.", 0},
};

// Positions count from the start of the whole source, not of the tag. In the last case the 'd'
// that follows "c='2'" with no space is at 17 even though it sits in the nested tag. The xml:space
// value is checked only in loose mode (keepWhite false); the keep-mode test below accepts the same
// attribute.
const MessageCase kTagContentCases[] = {
    {"<a b>", true, "Tag value isn't quoted.", 0},
    {"<a b=\"1>", true, "No close quote.", 5},
    {"<a b \"1\">", true, "Tag attribute name didn't have an equals character following.", 5},
    {"<a b=x\"1\">", true,
     "Tag attributes must have only one equals character between the name and value. White space is allowed "
     "between the equals and name and value.",
     5},
    {"<a b c=\"1\">", true,
     "Tag attributes must have only one equals character between the name and value. White space is allowed "
     "between the equals and name and value.",
     5},
    {"<a b=1 c=\"2\">", true,
     "Tag attributes must have only one equals character between the name and value. White space is allowed "
     "between the equals and name and value.",
     5},
    {"<a =\"1\">", true, "Tag had an attribute value, but no attribute name", 2},
    {"<a xml:space=\"x\">", false, "xml:space value must be 'default' or 'preserve'.", 3},
    {"<a b=\"1\" b='2'>", true, "You can't have two attributes with the same name.", 9},
    {"<a b=\"1\"c=\"2\">", true, "Unexpected character, or lack of white space between attributes.", 8},
    {"<x><a b='1' c='2'd='3'/></x>", true, "Unexpected character, or lack of white space between attributes.",
     17},
};

// Each case parses into its own document, which Parsed disposes when p goes out of scope. A failed
// ASSERT returns only from this helper, so the loop in the caller goes on with the next case, and
// SCOPED_TRACE labels every failure with its source.
void ExpectMessage(const MessageCase& c) {
  SCOPED_TRACE(c.source);
  Parsed p = ParseText(c.source, c.keepWhite);
  ASSERT_TRUE(p.err);
  EXPECT_EQ(p.Reason(), std::string("Bad XML source; ") + c.message);
  EXPECT_EQ(p.err->CharPos, c.position);
}

}  // namespace

TEST_F(ParseTest, ScannerMessagesAndPositions) {
  for (const MessageCase& c : kScannerCases) ExpectMessage(c);
}

TEST_F(ParseTest, TagContentMessagesAndPositions) {
  for (const MessageCase& c : kTagContentCases) ExpectMessage(c);
}

// "<a><b>text</b>" builds elements before it fails on the missing close tag of 'a'. The receiver
// must still end with no children, no Text and no parent, and the parent must lose it as a child
// (UboundChild -1 means no children). The parent is not held by a Parsed, so it is disposed by
// hand.
TEST_F(ParseTest, FailedParseLeavesReceiverDisposed) {
  MarkupNodeRef parent = New<MarkupNode>();
  parent->Initialise(Tessel("p"), false);
  MarkupNodeRef doc = New<MarkupNode>();
  parent->AppendAsMyChild(doc);
  VerdictRef err;
  doc->Parse(Tessel("<a><b>text</b>"), true, err);
  ASSERT_TRUE(err);
  EXPECT_EQ(doc->UboundChild(), -1);
  EXPECT_TRUE(doc->Parent.IsNil());
  EXPECT_TRUE(doc->Text.IsNil());
  EXPECT_EQ(parent->UboundChild(), -1);
  parent->Dispose();
}

// Whatever attribute syntax follows the name, the whole text between "<?pi " and "?>" becomes one
// attribute name with an empty value. substr(5, size - 7) drops the 5 leading and 2 trailing
// bytes; for "<?pi a b?>" (10 bytes) it gives substr(5, 3), which is "a b".
TEST_F(ParseTest, ProcessingInstructionDataNeverFails) {
  // Attribute syntax errors inside a processing instruction keep its data raw.
  for (const char* source : {"<?pi a b?>", "<?pi a=\"1\" b?>", "<?pi a=\"1\"b='2'?>", "<?pi =\"x\"?>"}) {
    SCOPED_TRACE(source);
    Parsed p = ParseText(source, true);
    ASSERT_TRUE(p) << p.Reason();
    MarkupNodeRef pi = p.doc->XMLChild(0);
    ASSERT_EQ(pi->AttribCount(), 1);
    EXPECT_EQ(Str(pi->AttribNames()[0]), std::string(source).substr(5, std::string(source).size() - 7));
    EXPECT_EQ(Str(pi->AttribVals()[0]), "");
  }
}

// Keep mode stores the invalid value "x" unchecked, whereas the same tag in loose mode is refused
// in kTagContentCases.
TEST_F(ParseTest, KeepModeTakesXmlSpaceAsOrdinaryAttribute) {
  Parsed p = ParseText("<a xml:space=\"x\"> t </a>", true);
  ASSERT_TRUE(p) << p.Reason();
  EXPECT_EQ(Str(p.doc->XMLChild(0)->AttribGet("xml:space")), "x");
}

namespace {
// A progress sink that fails the first time it is told of progress: a run-time failure in the
// middle of a scan. Its negative pause makes every look at the clock report.
class FailingObserver : public ParseObserver {
 public:
  FailingObserver() { TicksPerUpdate = -1000000; }
  void SendParseProgress(Integer, Integer, const Tessel&) override { throw NilObjectException(); }
};
}  // namespace

TEST_F(ParseTest, RunTimeFailureInsideScanIsAnErrorNotAHalfTree) {
  RecordingHost host;
  MarkupNodeRef doc = New<MarkupNode>();
  std::string source = "x";
  for (int i = 0; i < 100; ++i) source += "<a/>";
  VerdictRef err;
  // The exception thrown from the sink during the scan must come back as err, with the receiver
  // emptied rather than left with the elements built so far. The leading "x" ensures the failure
  // cannot be reported at 0.
  doc->Parse(Tessel(source), true, New<OffsetTable>(), err, New<FailingObserver>());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Reason.ToString(),
            "Bad XML source; the reading stopped on an unexpected NilObject exception.");
  // Where the reading stopped: at the tag of an element of the run, not at its end.
  ASSERT_GT(err->CharPos, 0);
  ASSERT_LT(err->CharPos, static_cast<Integer>(source.size()));
  // CharPos indexes the source directly here, so the byte there must be the '<' of one of the
  // "<a/>" tags.
  EXPECT_EQ(source[static_cast<std::size_t>(err->CharPos)], '<');
  EXPECT_EQ(doc->UboundChild(), -1);
  EXPECT_TRUE(doc->Text.IsNil());
  // The user is told of the failure as well, naming where it happened.
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.messages, std::vector<String>{"NilObject exception XML_Element.ParseMainSub"});
}
