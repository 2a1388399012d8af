// Saving files of every kind a person opens, with a new user's preferences: an attribute changed and saved changes only its
// own bytes, in the file's encoding, byte-order mark and line ends; an attribute changed and
// changed back saves the file as it was. CDATA sections are not read for references.
#include "ProgramHarness.h"

#include <vector>

#include "services/AppShellHost.h"
#include "editor/DocumentWindow.h"
#include "xml/SaveFidelityFixtures.h"
#include "xml/MarkupNode.h"

namespace program {
namespace {

using namespace savefidelity;

struct Kind {
  const char* fixture;
  const char* element;
  const char* attribute;
  const char* before;  // the bytes the change replaces
  const char* after;
};

// XHTML with " />", DocBook with entities, a CDATA section and mixed content, CRLF line
// ends, no final line end, Latin-1, UTF-16 with a byte-order mark.
const Kind kKinds[] = {
    {"page.xhtml", "img", "alt", R"(alt="euro" />)", R"(alt="new" />)"},
    {"book.xml", "book", "id", R"(<book id="b1" lang='en'>)", R"(<book id="new" lang="en">)"},
    {"crlf.xml", "item", "n", R"(<item n="1">)", R"(<item n="new">)"},
    {"nonewline.xml", "root", "a", R"(<root a="1">)", R"(<root a="new">)"},
    {"encoded/latin1.xml", "dish", "price", R"(<dish price="4">)", R"(<dish price="new">)"},
    {"encoded/utf16.xml", "dish", "price", R"(<dish price="4">)", R"(<dish price="new">)"},
};

class SaveFidelityTest : public ProgramTest {
 protected:
  // Every kind opened from the command line; false when the program did not start.
  bool OpenAll() {
    std::vector<std::string> paths;
    for (const Kind& k : kKinds) paths.push_back(WriteDoc(LocalName(k.fixture), Fixture(k.fixture)).string());
    return Start(paths);
  }
  Ref<DocumentWindow> Document(const std::string& name) {
    Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled(name));
    if (w) Activate(Ref<Window>(w));
    return w;
  }
};

TEST_F(SaveFidelityTest, AChangedAttributeIsTheOnlyChangeSaved) {
  ASSERT_TRUE(OpenAll());
  for (const Kind& k : kKinds) {
    const std::string name = LocalName(k.fixture);
    SCOPED_TRACE(name);
    Ref<DocumentWindow> w = Document(name);
    ASSERT_TRUE(w);
    MarkupNode* e = FindElement(w->Doc().Root(), k.element);
    ASSERT_NE(e, nullptr);
    const Tessel old = e->AttribGet(k.attribute);
    // Changed and changed back: the file as it was.
    e->AttribAlter(Tessel(k.attribute), Tessel("new"));
    e->AttribAlter(Tessel(k.attribute), old);
    w->SetAlteredFromFile(true);
    dialogs.requests.clear();
    ASSERT_TRUE(Choose("FileSave"));
    EXPECT_EQ(ReadFile(DocsDir() / name), Fixture(k.fixture));
    // Changed: that attribute's bytes only.
    e->AttribAlter(Tessel(k.attribute), Tessel("new"));
    w->SetAlteredFromFile(true);
    ASSERT_TRUE(Choose("FileSave"));
    const std::string expected = Replaced(k.fixture, Fixture(k.fixture), k.before, k.after);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadFile(DocsDir() / name), expected);
    EXPECT_TRUE(dialogs.requests.empty()) << Messages(dialogs).front();
  }
}

TEST_F(SaveFidelityTest, ACDataSectionInADocumentWithADTDIsValid) {
  const auto page = WriteDoc("script.xml",
                             "<?xml version=\"1.0\"?>\n<!DOCTYPE page [\n<!ELEMENT page (#PCDATA)>\n]>\n"
                             "<page><![CDATA[x & y; if (a < b) {}]]></page>\n");
  ASSERT_TRUE(Start({page.string()}));
  ASSERT_TRUE(TryCast<DocumentWindow>(WindowTitled("script.xml")));
  Activate(WindowTitled("script.xml"));
  dialogs.requests.clear();
  ASSERT_TRUE(Choose("ToolsVerify"));
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(),
            "Your XML is a well-formed document and conforms to the DTD perfectly!");
}

}  // namespace
}  // namespace program
