// The match table and the search for DTD and entity files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "ValidationTestSupport.h"

using namespace validation_test;
using DtdResolver::GetDTDFile;

namespace {

// Fixture for lookups through GetDTDFile, with the match table and the DTDs folder prepared by
// ValidationTest.
class ResolutionTest : public ValidationTest {
 protected:
  // Calls GetDTDFile with true as its third argument and the given dontAsk. It returns the native
  // path, or "nil" when nothing is found, so each expectation compares plain strings.
  String Found(const char* publicId, const char* systemId, Boolean dontAsk = true) {
    Ref<FileRef> f = GetDTDFile(Tessel(publicId), Tessel(systemId), true, dontAsk);
    return f ? f->NativePath() : String("nil");
  }
};

// When two rows share an identifier, the later row wins. Identifiers must match exactly, including
// letter case and trailing spaces.
TEST_F(ResolutionTest, MatchTableLaterRowsWinAndKeysAreExact) {
  Write("DTDs/one.dtd", "<!ELEMENT a ANY>");
  Write("DTDs/two.dtd", "<!ELEMENT a ANY>");
  AddRow("-//T//A//EN", "one.dtd");
  AddRow("-//T//A//EN", "two.dtd");
  EXPECT_EQ(Found("-//T//A//EN", ""), Path("DTDs/two.dtd"));
  // SetMatches takes the identifiers and then the files, pairing them by position. Here the later
  // row points at gone.dtd, which does not exist.
  DtdResolver::SetMatches({{"-//T//A//EN", "-//T//A//EN"}, {"one.dtd", "gone.dtd"}});
  // a row that resolves to nothing is passed over
  EXPECT_EQ(Found("-//T//A//EN", ""), Path("DTDs/one.dtd"));
  // A lower-case variant and one with a trailing space both find nothing.
  EXPECT_EQ(Found("-//t//a//EN", ""), "nil");
  EXPECT_EQ(Found("-//T//A//EN ", ""), "nil");
  // A DTD named only by its system identifier is keyed by it.
  AddRow("urn:list", "two.dtd");
  EXPECT_EQ(Found("", "urn:list"), Path("DTDs/two.dtd"));
}

// With neither a public nor a system identifier, no question is asked even though asking is
// allowed.
TEST_F(ResolutionTest, NothingIsAskedWithoutIdentifiers) {
  ScriptedHost host;
  EXPECT_EQ(Found("", "", false), "nil");
  EXPECT_TRUE(host.questions.empty());
}

// A relative identifier resolves only inside the DTDs folder, with a backslash taken as a
// separator. Climbing out with "..", a link inside the folder and a folder entry are all refused.
// An absolute path or a local "file:" URL is accepted anywhere. A missing target, a directory, a
// FIFO, another host and http or ftp URLs are all refused.
TEST_F(ResolutionTest, RelativeSystemIdentifiersStayInsideTheSearchFoldersAbsoluteOnesStandAsTheyAre) {
  Write("DTDs/in.dtd", "");
  Write("DTDs/sub/deep.dtd", "");
  Write("elsewhere/out.dtd", "");
  Dir("DTDs/folder.dtd");
  ASSERT_EQ(::symlink(Path("elsewhere/out.dtd").c_str(), Path("DTDs/link.dtd").c_str()), 0);
  ASSERT_EQ(::symlink(Path("elsewhere/out.dtd").c_str(), Path("elsewhere/abslink.dtd").c_str()), 0);
  ASSERT_EQ(::mkfifo(Path("elsewhere/fifo.dtd").c_str(), 0600), 0);
  const String fileURL = "file://" + Path("DTDs/in.dtd");
  const String outsideURL = "file://" + Path("elsewhere/out.dtd");
  // Each row pairs a system identifier with the expected path, or "nil" when nothing should be
  // found.
  struct {
    String systemId;
    String found;
  } cases[] = {
      {"in.dtd", Path("DTDs/in.dtd")},
      {"sub/deep.dtd", Path("DTDs/sub/deep.dtd")},
      {"sub\\deep.dtd", Path("DTDs/sub/deep.dtd")},
      {fileURL, Path("DTDs/in.dtd")},
      {Path("DTDs/in.dtd"), Path("DTDs/in.dtd")},
      {"../elsewhere/out.dtd", "nil"},
      {"sub/../../elsewhere/out.dtd", "nil"},
      {"link.dtd", "nil"},
      {"folder.dtd", "nil"},
      // An absolute path or a "file:" URL names its file wherever it is, links followed.
      {Path("elsewhere/out.dtd"), Path("elsewhere/out.dtd")},
      {"/" + Path("elsewhere/out.dtd"), Path("elsewhere/out.dtd")},
      {outsideURL, Path("elsewhere/out.dtd")},
      {"file://localhost" + Path("elsewhere/out.dtd"), Path("elsewhere/out.dtd")},
      {Path("elsewhere/abslink.dtd"), Path("elsewhere/abslink.dtd")},
      {Path("elsewhere/missing.dtd"), "nil"},
      {Path("elsewhere"), "nil"},
      {Path("elsewhere/fifo.dtd"), "nil"},
      {"file://example.invalid" + Path("elsewhere/out.dtd"), "nil"},
      {"http://localhost:9/in.dtd", "nil"},
      {"ftp://example.invalid/in.dtd", "nil"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure with the system identifier being tried.
    SCOPED_TRACE(c.systemId);
    EXPECT_EQ(Found("", c.systemId.c_str()), c.found);
  }
}

// A relative identifier is not looked up in the working directory. The directory is restored
// before the expectation, so a failure cannot leave later tests running in the wrong folder.
TEST_F(ResolutionTest, NeverResolvesAgainstTheWorkingDirectory) {
  Write("cwd/here.dtd", "");
  char before[4096];
  ASSERT_TRUE(::getcwd(before, sizeof before));
  ASSERT_EQ(::chdir(Path("cwd").c_str()), 0);
  const String found = Found("", "here.dtd");
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(found, "nil");
}

// While a document is validated, its own folder is searched, so its local DTD resolves and the
// verdict text is empty. The folder is dropped afterwards, leaving one default search folder.
TEST_F(ResolutionTest, TheDocumentsFolderResolvesWhileItIsASearchFolder) {
  Write("docs/local.dtd", "<!ELEMENT a EMPTY>");
  Ref<FileRef> doc = Write("docs/a.xml", "");
  EXPECT_EQ(VerdictText("<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"local.dtd\"><a/>", true, doc), "");
  EXPECT_EQ(Found("", "local.dtd"), "nil");  // removed again after the validation
  EXPECT_EQ(Files::DefaultFindFolders().Count(), 1);
}

// ScriptedHost consumes one answer per question and one chosen file per yes. Only public
// identifiers are remembered, so the choice for a system-only identifier adds no row. A file
// inside the DTDs folder is stored relative to it, while one outside is stored as its absolute
// path.
TEST_F(ResolutionTest, AskingRemembersTheChoiceForAPublicIdentifier) {
  Ref<FileRef> inDTDs = Write("DTDs/picked.dtd", "");
  Ref<FileRef> deeper = Write("DTDs/more/picked2.dtd", "");
  Ref<FileRef> outside = Write("elsewhere/picked3.dtd", "");
  ScriptedHost host;
  host.answers = {true, true, true, true, false};
  host.chosen = {inDTDs, deeper, outside, outside};
  EXPECT_EQ(Found("-//T//P1//EN", "u1.dtd", false), inDTDs->NativePath());
  EXPECT_EQ(Found("-//T//P2//EN", "", false), deeper->NativePath());
  EXPECT_EQ(Found("-//T//P3//EN", "", false), outside->NativePath());
  EXPECT_EQ(Found("", "only-system.dtd", false), outside->NativePath());
  EXPECT_EQ(Found("-//T//P4//EN", "", false), "nil");  // declined
  const auto table = DtdResolver::Matches();
  ASSERT_EQ(table->identifiers.Count(), 3);
  EXPECT_EQ(table->files[0], "picked.dtd");
  EXPECT_EQ(table->files[1], "more/picked2.dtd");
  EXPECT_EQ(table->files[2], outside->NativePath());
  ASSERT_EQ(host.questions.size(), 5u);
  // The question names both the URL and the identifier when both are given, and only the URL when
  // there is no public identifier.
  EXPECT_EQ(
      host.questions[0],
      "Can't find the DTD file with the URL 'u1.dtd', and the identifier '-//T//P1//EN'.\r\rDo you want to "
      "find it yourself?");
  EXPECT_EQ(host.questions[3],
            "Can't find the DTD file with the URL 'only-system.dtd'.\r\rDo you want to find it "
            "yourself?");
  // With false as its third argument, MissingFileQuestion speaks of an entity file and names just
  // the identifier.
  EXPECT_EQ(DtdResolver::MissingFileQuestion(Tessel("P"), Tessel(""), false),
            "Can't find the entity file with the identifier 'P'.\r\rDo you want to find it yourself?");
}

// BuildDTDMatching reads only "Match" elements with "dtd" and "file" children, decoding their
// character entities. Rows with an empty file and lower-case "match" elements are skipped, which
// leaves two rows. WriteDTDMatches rewrites the element from the table and escapes the text again.
TEST_F(ResolutionTest, MatchTableReadAndWrittenThroughThePreferences) {
  MarkupNodeRef prefs;
  VerdictRef error;
  ASSERT_TRUE(XmlText::ParseXMLSource(
      Tessel("<DTDMatches><Match><dtd>A &amp; B</dtd><file>a.dtd</file></Match>"
             "<Match><dtd>empty file</dtd><file></file></Match><match><dtd>x</dtd><file>y</file></match>"
             "<Match><dtd>C</dtd><file>c&lt;1&gt;.dtd</file></Match></DTDMatches>"),
      prefs, error));
  MarkupNodeRef matches = prefs->ElementGet("DTDMatches");
  DtdResolver::BuildDTDMatching(matches);
  const auto table = DtdResolver::Matches();
  ASSERT_EQ(table->identifiers.Count(), 2);
  EXPECT_EQ(table->identifiers[0], "A & B");
  EXPECT_EQ(table->files[1], "c<1>.dtd");

  DtdResolver::WriteDTDMatches(matches);
  String written = TextOf(matches->Render());
  // Carriage returns are removed so the comparison ignores the line breaks in the rendered text.
  written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
  EXPECT_EQ(written,
            "<DTDMatches><Match><dtd>A &amp; "
            "B</dtd><file>a.dtd</file></Match><Match><dtd>C</dtd><file>c&lt;1&gt;.dtd"
            "</file></Match></DTDMatches>");
}

// When a plain file sits where the DTDs folder should be, one message is shown and no cached
// folder is kept. The rows read from the preferences are still loaded and written back.
TEST_F(ResolutionTest, RowsAreKeptWhenTheDTDsFolderCannotBeSetUp) {
  Write("occupied", "a file where the folder should be");
  DtdResolver::Reset();
  DtdResolver::SetDTDFolder(New<FileRef>(Path("occupied")));
  MarkupNodeRef prefs;
  VerdictRef error;
  ASSERT_TRUE(XmlText::ParseXMLSource(
      Tessel("<DTDMatches><Match><dtd>A</dtd><file>/x/a.dtd</file></Match></DTDMatches>"), prefs, error));
  MarkupNodeRef matches = prefs->ElementGet("DTDMatches");
  DtdResolver::BuildDTDMatching(matches);
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(recording_.messages[0],
            "Can't create the DTD's folder as there is another file occupying it's place. Remove this file "
            "please.");
  EXPECT_FALSE(DtdResolver::DTDCachedFolder());
  DtdResolver::WriteDTDMatches(matches);
  EXPECT_EQ(XmlText::ChildTextGet(matches->XMLChild(0), Tessel("dtd")).ToString(), "A");
}

}  // namespace
