// Saving what was opened, with a new user's preferences: a save without an edit writes the
// bytes that were read, in the file's own encoding, byte-order mark and line ends, from
// either view; an attribute changed in the tree changes only its line; no question is
// asked about the encoding.
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "xml/SaveFidelityFixtures.h"

using namespace doctest;
using namespace savefidelity;

namespace {

// Each entry is read with Fixture and written into the test folder under LocalName before it is
// opened. Two entries sit in an encoded subfolder of the fixtures.
const char* const kFiles[] = {"page.xhtml", "book.xml", "crlf.xml", "nonewline.xml", "encoded/latin1.xml",
                              "encoded/utf16.xml"};

class SaveFidelityTest : public DocumentTest {
 protected:
  // Empties the preferences so every setting that follows takes its new-file value. CanSaveNonUTF8
  // is therefore what a fresh install holds.
  void SetUp() override {
    DocumentTest::SetUp();
    // A new user's preference file says nothing about saving; white space is ignored.
    PreferenceStore::prefsXML->Dispose();
    PreferenceStore::prefsXML = New<MarkupNode>();
    Settings::CanSaveNonUTF8 = Settings::NewFileValue<Boolean>("CanSaveNonUTF8");
    Settings::ViewIgnoreWhiteSpace = true;
  }
};

}  // namespace

// Runs two white-space settings, six fixtures and two views, which makes 24 open, save and close
// rounds. Each round writes the fixture again, so no round reads bytes left by an earlier save.
TEST_F(SaveFidelityTest, SaveWithoutAnEditWritesTheBytesRead) {
  for (const bool ignoreWhite : {true, false}) {
    Settings::ViewIgnoreWhiteSpace = ignoreWhite;
    for (const std::string fixture : kFiles) {
      for (const bool fromSource : {false, true}) {
        SCOPED_TRACE(fixture + (ignoreWhite ? " ignoring white space" : " keeping white space") +
                     (fromSource ? " from the source view" : ""));
        // Declared inside the loop, so each round records only the dialogs its own save asked for.
        ScriptedDialogs dialogs;
        const std::string bytes = Fixture(fixture);
        const std::string name = LocalName(fixture);
        Write(name, bytes);
        Ref<DocumentWindow> w = Open(name);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->ModeIsXML);
        if (fromSource) {
          // The window opens in the tree view, as the check above shows, so one flip saves from
          // the source view.
          ASSERT_TRUE(w->FlipMode());
        }
        EXPECT_TRUE(w->mSaveFile());
        EXPECT_EQ(Hex(Read(name)), Hex(bytes));
        // The message is streamed only when the expectation fails, so front() is reached only when
        // a request exists.
        EXPECT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().message;
        w->Close();
      }
    }
  }
}

TEST_F(SaveFidelityTest, ChangedAttributeChangesOnlyItsBytes) {
  struct Case {
    const char* fixture;
    const char* element;
    const char* attribute;
    const char* before;
    const char* after;
  };
  // before is the text in the fixture and after is what it must become. For book.xml, a tag whose
  // attribute sat on a continuation line is rewritten on one line. For p, an attribute the tag did
  // not have is added.
  const Case cases[] = {
      {"page.xhtml", "meta", "content", R"(content="text/html; charset=UTF-8" />)", R"(content="new" />)"},
      {"page.xhtml", "p", "title", R"(<p>Prices start)", R"(<p title="new">Prices start)"},
      {"book.xml", "chapter", "role",
       "<chapter id=\"c1\"\n            role=\"intro\">", "<chapter id=\"c1\" role=\"new\">"},
      {"crlf.xml", "item", "n", R"(<item n="1">)", R"(<item n="new">)"},
      {"encoded/latin1.xml", "dish", "price", R"(<dish price="4">)", R"(<dish price="new">)"},
      {"encoded/utf16.xml", "dish", "price", R"(<dish price="4">)", R"(<dish price="new">)"},
  };
  for (const bool ignoreWhite : {true, false}) {
    Settings::ViewIgnoreWhiteSpace = ignoreWhite;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fixture) + " " + c.element + (ignoreWhite ? " ignoring" : " keeping"));
      ScriptedDialogs dialogs;
      const std::string bytes = Fixture(c.fixture);
      const std::string name = LocalName(c.fixture);
      Write(name, bytes);
      Ref<DocumentWindow> w = Open(name);
      ASSERT_TRUE(w);
      MarkupNode* e = FindElement(w->Doc().Root(), c.element);
      ASSERT_NE(e, nullptr);
      // The node is edited directly, and the window is marked altered explicitly so that mSaveFile
      // treats the document as edited.
      e->AttribAlter(Tessel(c.attribute), Tessel("new"));
      w->SetAlteredFromFile(true);
      EXPECT_TRUE(w->mSaveFile());
      const std::string expected = Replaced(c.fixture, bytes, c.before, c.after);
      // Stops the case when Replaced gives nothing, rather than comparing the file against empty
      // bytes.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(Hex(Read(name)), Hex(expected));
      EXPECT_TRUE(dialogs.requests.empty()) << dialogs.requests.front().message;
      w->Close();
    }
  }
}

TEST_F(SaveFidelityTest, SavingOnlyAsUTF8IsAChoiceInThePreferences) {
  // Overrides the new-file value so that saving a Latin-1 file has to ask first.
  Settings::CanSaveNonUTF8 = false;
  ScriptedDialogs dialogs;
  const std::string bytes = Fixture("encoded/latin1.xml");
  Write("latin1.xml", bytes);
  Ref<DocumentWindow> w = Open("latin1.xml");
  ASSERT_TRUE(w);
  dialogs.Queue(DialogAnswer::Button(2));  // No
  // The save is refused, and the file's bytes must be unchanged.
  EXPECT_FALSE(w->mSaveFile());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_NE(dialogs.requests[0].message.find("only save as UTF-8"), String::npos);
  EXPECT_EQ(Read("latin1.xml"), bytes);
}
