// Writing a tree back over the text it was read from: an unedited document is written as
// the bytes it was read from, in either white-space mode; an edit changes only the edited
// node's bytes; new, moved and deleted nodes take their neighbours' layout and never
// bring back bytes of a node that is gone.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ParseTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/SaveFidelityFixtures.h"

using namespace parsetest;
using savefidelity::FindElement;

namespace {

std::vector<std::filesystem::path> Fixtures() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ARBOLET_FIXTURES_DIR) + "/save-fidelity"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A parse bound to its text, as the document window holds it.
struct Bound {
  Parsed parsed;
  Tessel source;
  std::uint32_t number = 0;
};

Bound ParseBound(const std::string& text, bool keepWhite) {
  Bound b;
  b.source = Tessel(text);
  b.parsed.doc = New<MarkupNode>();
  b.parsed.doc->Parse(b.source, keepWhite, nullptr, b.parsed.err, nullptr);
  b.number = MarkupNode::NewSourceNumber();
  if (b.parsed) b.parsed.doc->BindSource(b.number);
  return b;
}

std::string Write(Bound& b, bool keepWhite, const OffsetTableRef& positions = nullptr) {
  FastString out;
  EXPECT_TRUE(b.parsed.doc->RenderKeepingSource(b.source, b.number, keepWhite, keepWhite ? 0 : 2, ' ',
                                                keepWhite ? Tessel() : Tessel("\n"), positions, out));
  return out.GetResult().ToString();
}

// An edit of an element's children and the text written after it.
struct EditCase {
  const char* what;
  std::function<void(MarkupNode*)> edit;
  std::string expected;
  // With the white space kept, where that differs.
  std::string keptExpected = {};
  const std::string& Expected(bool keepWhite) const {
    return keepWhite && !keptExpected.empty() ? keptExpected : expected;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of after that differ from before's, which must have as many lines.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
  const auto a = Lines(before);
  const auto b = Lines(after);
  EXPECT_EQ(a.size(), b.size()) << after;
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) changed.push_back(b[i]);
  return changed;
}

}  // namespace

TEST_F(ParseTest, UneditedDocumentIsWrittenAsItWasRead) {
  const auto files = Fixtures();
  ASSERT_GE(files.size(), 4u);
  for (const bool keepWhite : {false, true}) {
    for (const auto& file : files) {
      SCOPED_TRACE(file.filename().string() + (keepWhite ? " keep" : " ignore"));
      const std::string source = ReadFixture(file);
      Bound b = ParseBound(source, keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      EXPECT_EQ(Write(b, keepWhite), source);
      EXPECT_TRUE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
    }
  }
}

TEST_F(ParseTest, AnEditedTreeIsNotTakenForItsSource) {
  const std::string source = "<ul>\n  <li a=\"1\">one</li>\n  <li>two</li>\n  <li>three</li>\n</ul>\n";
  const std::pair<const char*, std::function<void(MarkupNode*)>> edits[] = {
      {"text", [](MarkupNode* ul) { ul->Child[0]->Children()[0]->Text = Tessel("uno"); }},
      {"attribute", [](MarkupNode* ul) { TryCast<MarkupNode>(ul->Child[0])->AttribAlter(Tessel("a"), Tessel("2")); }},
      // The same bytes with the line between name and value moved.
      {"attribute split", [](MarkupNode* ul) {
         const auto li = TryCast<MarkupNode>(ul->Child[0]);
         li->AttribNames()[0] = Tessel("a1");
         li->AttribVals()[0] = Tessel("");
       }},
      {"text of a later sibling", [](MarkupNode* ul) { ul->Child[2]->Children()[0]->Text = Tessel("thre"); }},
      {"name", [](MarkupNode* ul) { ul->Child[1]->Text = Tessel("lo"); }},
      {"new element", [](MarkupNode* ul) { ul->NewElementChild("li"); }},
      {"moved", [](MarkupNode* ul) { ul->MoveChild(2, 0, false); }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    Bound b = ParseBound(source, false);
    ASSERT_TRUE(b.parsed) << b.parsed.Reason();
    ASSERT_TRUE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
    EXPECT_FALSE(b.parsed.doc->BoundNodesUnchanged(b.number + 1, b.source));
    edit(FindElement(b.parsed.doc, "ul"));
    EXPECT_FALSE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
  }
}

// Whether a node still holds what its tags say is read from the text it came from: every
// form a tag may take is written back as read, and every edit of a node's own content is
// written, however the tag was laid out.
TEST_F(ParseTest, AnEditOfANodesOwnContentIsSeenInEveryFormOfTag) {
  const std::string source =
      "<?xml version='1.0' encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE r [\n  <!ELEMENT r ANY>\n]>\n"
      "<?app raw data?>\n"
      "<r  a = 'one'\n   b=\"t>o\"\tc='say \"hi\"'>\n"
      "  <e x=\"1\"/><f y='2' /><g></g >\n"
      "  <h z=\">\">text</h>\n"
      "</r>\n";
  const std::pair<const char*, std::function<void(MarkupNode*)>> edits[] = {
      {"r", [](MarkupNode* n) { n->AttribAlter(Tessel("a"), Tessel("two")); }},
      {"r", [](MarkupNode* n) { n->AttribAlter(Tessel("b"), Tessel("t")); }},
      {"r", [](MarkupNode* n) { n->AttribDelete(Tessel("c")); }},
      {"r", [](MarkupNode* n) { n->AttribAdd(Tessel("d"), Tessel("4")); }},
      {"r", [](MarkupNode* n) { n->AttribMove(0, 1); }},
      {"r", [](MarkupNode* n) { n->Text = Tessel("s"); }},
      {"e", [](MarkupNode* n) { n->IsEmpty = false; }},
      {"e", [](MarkupNode* n) { n->AttribNames()[0] = Tessel("x1"); }},
      {"f", [](MarkupNode* n) { n->AttribVals()[0] = Tessel("2 "); }},
      {"g", [](MarkupNode* n) { n->IsEmpty = true; }},
      {"g", [](MarkupNode* n) { n->AttribAdd(Tessel("k"), Tessel(">")); }},
      {"h", [](MarkupNode* n) { n->AttribAlter(Tessel("z"), Tessel(">>")); }},
      {"?xml", [](MarkupNode* n) { n->AttribAlter(Tessel("version"), Tessel("1.1")); }},
      {"?app", [](MarkupNode* n) { n->UnParsedDataSet(Tessel("other data")); }},
      {"!DOCTYPE", [](MarkupNode* n) { n->UnParsedDataSet(Tessel("s")); }},
  };
  {
    Bound b = ParseBound(source, true);
    ASSERT_TRUE(b.parsed) << b.parsed.Reason();
    EXPECT_TRUE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
    EXPECT_EQ(Write(b, true), source);
  }
  for (const auto& [name, edit] : edits) {
    Bound b = ParseBound(source, true);
    ASSERT_TRUE(b.parsed) << b.parsed.Reason();
    MarkupNode* node = FindElement(b.parsed.doc, name);
    ASSERT_NE(node, nullptr) << name;
    edit(node);
    SCOPED_TRACE(b.parsed.doc->RenderAsStored().ToString());
    EXPECT_FALSE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
    // What is written reads back as the edited tree.
    Parsed again;
    again.doc = New<MarkupNode>();
    again.doc->Parse(Tessel(Write(b, true)), true, nullptr, again.err, nullptr);
    ASSERT_TRUE(again) << again.Reason();
    EXPECT_EQ(again.doc->RenderAsStored().ToString(), b.parsed.doc->RenderAsStored().ToString());
  }
}

TEST_F(ParseTest, ChangedAttributeChangesOnlyItsLine) {
  struct Case {
    const char* file;
    const char* element;
    const char* attribute;
    const char* expectedLine;
  };
  const Case cases[] = {
      {"page.xhtml", "meta", "content", R"(    <meta http-equiv="Content-Type" content="changed" />)"},
      {"page.xhtml", "h1", "id", R"(    <h1 id="changed">Prices</h1>)"},
      {"page.xhtml", "img", "alt", R"(    <p>Prices start at &#8364;5 <img src="euro.png" alt="changed" /></p>)"},
      {"book.xml", "book", "lang", R"(<book id="b1" lang="changed">)"},
      {"crlf.xml", "item", "n", "  <item n=\"changed\">first</item>\r"},
  };
  for (const bool keepWhite : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " " + c.element + (keepWhite ? " keep" : " ignore"));
      const std::string source =
          savefidelity::Fixture(c.file);
      Bound b = ParseBound(source, keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      MarkupNode* e = FindElement(b.parsed.doc, c.element);
      ASSERT_NE(e, nullptr);
      e->AttribAlter(Tessel(c.attribute), Tessel("changed"));
      EXPECT_EQ(ChangedLines(source, Write(b, keepWhite)), std::vector<std::string>{c.expectedLine});
    }
  }
}

TEST_F(ParseTest, EditedTextAndStructureKeepTheRestOfTheLayout) {
  const std::string source = "<ul>\n  <li>one</li>\n  <li>two</li>\n  <li>three</li>\n</ul>\n";
  {
    SCOPED_TRACE("edited text");
    Bound b = ParseBound(source, false);
    FindElement(b.parsed.doc, "li")->Child[0]->Text = Tessel("uno");
    EXPECT_EQ(Write(b, false), "<ul>\n  <li>uno</li>\n  <li>two</li>\n  <li>three</li>\n</ul>\n");
  }
  {
    SCOPED_TRACE("deleted first, middle and last");
    for (const Integer gone : {0, 1, 2}) {
      Bound b = ParseBound(source, false);
      MarkupNode* ul = FindElement(b.parsed.doc, "ul");
      ul->ElementDelete(gone);
      std::string expected = source;
      const char* texts[] = {"  <li>one</li>\n", "  <li>two</li>\n", "  <li>three</li>\n"};
      expected.erase(expected.find(texts[gone]), std::string(texts[gone]).size());
      EXPECT_EQ(Write(b, false), expected) << gone;
    }
  }
  {
    SCOPED_TRACE("new elements first, between and last");
    Bound b = ParseBound(source, false);
    MarkupNode* ul = FindElement(b.parsed.doc, "ul");
    for (const Integer at : {3, 1, 0}) {
      auto li = New<MarkupNode>();
      li->Initialise(Tessel("li"), false);
      li->AddText(Tessel("new"));
      ul->InsertAsMyChild(at, li);
    }
    EXPECT_EQ(Write(b, false),
              "<ul>\n  <li>new</li>\n  <li>one</li>\n  <li>new</li>\n  <li>two</li>\n  <li>three</li>\n"
              "  <li>new</li>\n</ul>\n");
  }
  {
    SCOPED_TRACE("moved");
    Bound b = ParseBound(source, false);
    MarkupNode* ul = FindElement(b.parsed.doc, "ul");
    ul->MoveChild(2, 0, false);
    EXPECT_EQ(Write(b, false), "<ul>\n  <li>three</li>\n  <li>one</li>\n  <li>two</li>\n</ul>\n");
  }
  {
    SCOPED_TRACE("new element with children is indented as its line");
    Bound b = ParseBound(source, false);
    MarkupNode* ul = FindElement(b.parsed.doc, "ul");
    auto li = New<MarkupNode>();
    li->Initialise(Tessel("li"), false);
    li->NewElementChild("b")->AddText(Tessel("x"));
    li->NewElementChild("i")->AddText(Tessel("y"));
    ul->AppendAsMyChild(li);
    EXPECT_EQ(Write(b, false),
              "<ul>\n  <li>one</li>\n  <li>two</li>\n  <li>three</li>\n  <li>\n    <b>x</b>\n    <i>y</i>\n"
              "  </li>\n</ul>\n");
  }
}

// A subtree new to the text (pasted, dropped or made) is indented inside as the text is
// indented at its place, whatever the step asked for; where the text shows no step at the
// place, by the step asked for.
TEST_F(ParseTest, ANewSubtreeTakesTheIndentationStepOfItsPlace) {
  struct Case {
    const char* what;
    std::string source;
    std::string expected;
  };
  const Case cases[] = {
      {"two spaces", "<r>\n  <box>\n    <i/>\n  </box>\n</r>\n",
       "<r>\n  <box>\n    <i/>\n    <sec>\n      <p/>\n    </sec>\n  </box>\n</r>\n"},
      {"tabs", "<r>\n\t<box>\n\t\t<i/>\n\t</box>\n</r>\n",
       "<r>\n\t<box>\n\t\t<i/>\n\t\t<sec>\n\t\t\t<p/>\n\t\t</sec>\n\t</box>\n</r>\n"},
      {"the parent's tag after other markup on its line", "<r>\n  <x/><box>\n    <i/>\n  </box>\n</r>\n",
       "<r>\n  <x/><box>\n    <i/>\n    <sec>\n       <p/>\n    </sec>\n  </box>\n</r>\n"},
      {"no line ends", "<r><box><i/></box></r>", "<r><box><i/><sec>\n   <p/>\n</sec></box></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bound b = ParseBound(c.source, false);
    ASSERT_TRUE(b.parsed) << b.parsed.Reason();
    auto sec = New<MarkupNode>();
    sec->Initialise(Tessel("sec"), false);
    sec->NewElementChild("p");
    FindElement(b.parsed.doc, "box")->AppendAsMyChild(sec);
    FastString out;
    ASSERT_TRUE(
        b.parsed.doc->RenderKeepingSource(b.source, b.number, false, 3, ' ', Tessel("\n"), nullptr, out));
    EXPECT_EQ(out.GetResult().ToString(), c.expected);
  }
}

TEST_F(ParseTest, MixedContentGainsNoWhiteSpace) {
  const std::string source = "<p>Prices from 5 <img src=\"e.png\" /></p>";
  Bound b = ParseBound(source, false);
  MarkupNode* p = FindElement(b.parsed.doc, "p");
  p->NewElementChild("br");
  EXPECT_EQ(Write(b, false), "<p>Prices from 5 <img src=\"e.png\" /><br/></p>");
}

// A text node holds its text as it was read, with its white space trimmed or whole: edited to
// another form of the same bytes, it is written as edited.
TEST_F(ParseTest, TextEditedToAnotherFormOfItsBytesIsWrittenAsEdited) {
  const struct {
    bool keepWhite;
    const char* text;
  } cases[] = {{true, " two  words "}, {true, "two  words"}, {false, "two  words"}, {false, "  two  words  "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keepWhite ? "keep " : "ignore ") + c.text);
    Bound b = ParseBound("<r>\n<p>  two  words  </p>\n</r>", c.keepWhite);
    FindElement(b.parsed.doc, "p")->Child[0]->Text = Tessel(c.text);
    EXPECT_EQ(Write(b, c.keepWhite), std::string("<r>\n<p>") + c.text + "</p>\n</r>");
  }
}

// Text, comments and CDATA sections note no offsets of their own: each is found where its
// neighbours leave room. In mixed content, whatever is deleted, edited or moved around
// them, the rest is written as it was read and nothing that is gone comes back.
TEST_F(ParseTest, TextAmongEditedNeighboursIsWrittenAsRead) {
  const std::string source = "<r>\n  <p>one <b>two</b> three<!--c-->four<![CDATA[<x>]]>and <i>five</i>\n  six\n  </p>\n</r>\n";
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = source;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const EditCase cases[] = {
      {"element before a text deleted", [](MarkupNode* p) { p->Child[1]->Dispose(); },
       replaced("<b>two</b>", "")},
      {"comment between texts deleted", [](MarkupNode* p) { p->Child[3]->Dispose(); },
       replaced("<!--c-->", "")},
      {"CDATA deleted", [](MarkupNode* p) { p->Child[5]->Dispose(); }, replaced("<![CDATA[<x>]]>", "")},
      // With white space ignored the white space that ended a deleted text stays: the parse
      // dropped it, and it belonged to no node. Kept, it was the text's own and goes with it.
      {"first text deleted", [](MarkupNode* p) { p->Child[0]->Dispose(); }, replaced("one <b>", " <b>"),
       replaced("one <b>", "<b>")},
      {"text edited", [](MarkupNode* p) { p->Child[2]->Text = Tessel(" 3 "); }, replaced(" three", " 3 ")},
      {"comment edited", [](MarkupNode* p) { Cast<TextNode>(p->Child[3])->SetTextAsExComment(Tessel("d")); },
       replaced("<!--c-->", "<!--d-->")},
      {"texts swapped", [](MarkupNode* p) { p->MoveChild(4, 2, false); },
       replaced("<b>two</b> three<!--c-->four", "<b>two</b>four three<!--c-->")},
      {"element moved first", [](MarkupNode* p) { p->MoveChild(7, 0, false); },
       replaced("<p>one <b>two</b> three<!--c-->four<![CDATA[<x>]]>and <i>five</i>",
                "<p> <i>five</i>one <b>two</b> three<!--c-->four<![CDATA[<x>]]>and "),
       replaced("<p>one <b>two</b> three<!--c-->four<![CDATA[<x>]]>and <i>five</i>",
                "<p><i>five</i>one <b>two</b> three<!--c-->four<![CDATA[<x>]]>and ")},
  };
  for (const bool keepWhite : {true, false}) {
    {
      Bound b = ParseBound(source, keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      EXPECT_EQ(Write(b, keepWhite), source);
      EXPECT_TRUE(b.parsed.doc->BoundNodesUnchanged(b.number, b.source));
    }
    for (const EditCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (keepWhite ? " keep" : " ignore"));
      Bound b = ParseBound(source, keepWhite);
      MarkupNode* p = FindElement(b.parsed.doc, "p");
      ASSERT_EQ(p->Child.Count(), 9);
      c.edit(p);
      EXPECT_EQ(Write(b, keepWhite), c.Expected(keepWhite));
    }
  }
}

// Under xml:space="preserve" the parse keeps every text in either mode: a node deleted or moved
// there leaves none of the white space around it, and none is written twice. Inside an
// xml:space="default" below it, with white space ignored, the layout the parse dropped stays.
TEST_F(ParseTest, PreservedContentHoldsExactlyTheTreesTexts) {
  // The document with t holding content, and after it what follows it in r.
  const auto with = [](const std::string& content, const std::string& after = "\n  <n>  spaced  </n>\n") {
    return "<r>\n  <t xml:space=\"preserve\">" + content + "</t>" + after + "</r>\n";
  };
  const std::string d = "<d xml:space=\"default\">\n      <e/>\n      <f/>\n    </d>";
  const std::string source = with("Hello <b>x</b> <i>y</i>" + d);
  const EditCase cases[] = {
      {"text before an element deleted", [](MarkupNode* t) { t->Child[0]->Dispose(); },
       with("<b>x</b> <i>y</i>" + d)},
      {"white space between elements deleted", [](MarkupNode* t) { t->Child[2]->Dispose(); },
       with("Hello <b>x</b><i>y</i>" + d)},
      {"last element deleted", [](MarkupNode* t) { t->Child[4]->Dispose(); },
       with("Hello <b>x</b> <i>y</i>")},
      {"element moved first", [](MarkupNode* t) { t->MoveChild(3, 0, false); },
       with("<i>y</i>Hello <b>x</b> " + d)},
      {"text moved last", [](MarkupNode* t) { t->MoveChild(0, 4, false); },
       with("<b>x</b> <i>y</i>" + d + "Hello ")},
      {"element below xml:space=\"default\" deleted",
       [](MarkupNode* t) { FindElement(MarkupNodeRef(t), "e")->Dispose(); },
       with("Hello <b>x</b> <i>y</i><d xml:space=\"default\">\n      <f/>\n    </d>"),
       with("Hello <b>x</b> <i>y</i><d xml:space=\"default\">\n      \n      <f/>\n    </d>")},
      // Read trimmed where white space is ignored, its text is written as the tree holds it.
      {"element from outside moved in",
       [](MarkupNode* t) {
         const MarkupNodeRef r = Cast<MarkupNode>(t->Parent);
         const NodeRef n(FindElement(r, "n"));
         r->RemoveChild(r->FindChildPos(n));
         t->AppendAsMyChild(n);
       },
       with("Hello <b>x</b> <i>y</i>" + d + "<n> spaced </n>", "\n"),
       with("Hello <b>x</b> <i>y</i>" + d + "<n>  spaced  </n>", "\n  \n")},
  };
  for (const bool keepWhite : {true, false}) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (keepWhite ? " keep" : " ignore"));
      Bound b = ParseBound(source, keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      MarkupNode* t = FindElement(b.parsed.doc, "t");
      ASSERT_EQ(t->Child.Count(), 5);
      c.edit(t);
      EXPECT_EQ(Write(b, keepWhite), c.Expected(keepWhite));
    }
  }
}

// Where a node of an unedited tree starts in the text it was read from: the place its own
// bytes are written at.
TEST_F(ParseTest, EveryNodeOfAnUneditedTreeKnowsWhereItStarts) {
  for (const bool keepWhite : {true, false}) {
    for (const auto& file : Fixtures()) {
      SCOPED_TRACE(file.filename().string() + (keepWhite ? " keep" : " ignore"));
      Bound b = ParseBound(ReadFixture(file), keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      auto table = New<OffsetTable>();
      Write(b, keepWhite, table);
      NodeRef list = b.parsed.doc->ListAllProgenyFlat();
      for (Integer i = 1; i <= list->UboundChild(); ++i)
        EXPECT_EQ(MarkupNode::SourceStart(b.source.View(), *list->Children()[i]), table->Data[i - 1]) << i;
    }
  }
}

TEST_F(ParseTest, ATreeFromAnotherTextIsWrittenAnew) {
  const std::string source = "<a>\n  <b x=\"1\"/>\n</a>\n";
  Bound b = ParseBound(source, false);
  Bound other = ParseBound("<c>\n      <d/>\n</c>", false);
  // A node of the other text, copied in with its offsets, is not taken for one of this text.
  MarkupNode* d = FindElement(other.parsed.doc, "d");
  auto copy = New<MarkupNode>();
  copy->Copy(MarkupNodeRef(d));
  copy->Span = d->Span;
  FindElement(b.parsed.doc, "a")->AppendAsMyChild(copy);
  EXPECT_EQ(Write(b, false), "<a>\n  <b x=\"1\"/>\n  <d/>\n</a>\n");
  // Bound to another number, the tree is written as Render writes it.
  FastString out;
  ASSERT_TRUE(b.parsed.doc->RenderKeepingSource(b.source, b.number + 1000, false, 2, ' ', Tessel("\n"),
                                                nullptr, out));
  FastString anew;
  ASSERT_TRUE(b.parsed.doc->Render(2, 0, ' ', Tessel("\n"), false, 0, nullptr, nullptr, anew));
  EXPECT_EQ(out.GetResult().ToString(), anew.GetResult().ToString());
}

// An end tag padded past what a node notes of its source: that element is written anew,
// the nodes around and inside it as they were read.
TEST_F(ParseTest, AnElementWithLongTagsIsWrittenAsRead) {
  for (const std::size_t pad : {std::size_t{200}, std::size_t{300}, std::size_t{70000}}) {
    SCOPED_TRACE(pad);
    const std::string source = "<r>\n  <a x = '1'" + std::string(pad, ' ') + ">t</a" + std::string(pad, ' ') +
                               ">\n  <b y = '2'/>\n</r>\n";
    Bound b = ParseBound(source, true);
    ASSERT_TRUE(b.parsed) << b.parsed.Reason();
    EXPECT_EQ(Write(b, true), source);
  }
}

TEST_F(ParseTest, KeptSourcePositionsMatchTheNodes) {
  const std::string source = ReadFixture(std::string(ARBOLET_FIXTURES_DIR) + "/save-fidelity/page.xhtml");
  Bound b = ParseBound(source, false);
  auto li = New<MarkupNode>();
  li->Initialise(Tessel("li"), false);
  li->NewElementChild("b");
  FindElement(b.parsed.doc, "ul")->AppendAsMyChild(li);
  auto table = New<OffsetTable>();
  const std::string written = Write(b, false, table);
  NodeRef list = b.parsed.doc->ListAllProgenyFlat();
  // One entry per node below the document node, then the end.
  ASSERT_EQ(table->Data.Count(), list->UboundChild() + 1);
  for (Integer i = 1; i <= list->UboundChild(); ++i) {
    const Integer at = table->Data[i - 1];
    ASSERT_LT(at, static_cast<Integer>(written.size()));
    const Node* n = list->Children()[i].Get();
    if (DownCast<const MarkupNode>(n)) {
      EXPECT_EQ(written[static_cast<std::size_t>(at)], '<') << i;
    }
  }
  EXPECT_EQ(table->Data[table->Data.Count() - 1], static_cast<Integer>(written.size()));
}

// A deep subtree new to the text (a duplicate) is indented as its line, and within it no
// deeper than the deepest indented level. When it cannot be rendered the whole render
// fails with one message and leaves the output as it was.
TEST_F(ParseTest, ANewDeepSubtreeIsIndentedWithinBoundsOrFailsWhole) {
  const Integer cap = MarkupNode::kMaxIndentLevel;
  const std::string source = "<r>\n  <s/>\n</r>\n";
  Bound b = ParseBound(source, false);
  MarkupNode* r = FindElement(b.parsed.doc, "r");
  const int depth = static_cast<int>(cap) + 3;
  MarkupNodeRef chain = New<MarkupNode>();
  chain->Initialise(Tessel("a"), false);
  MarkupNodeRef inner = chain;
  for (int i = 1; i < depth; ++i) inner = inner->NewElementChild("a");
  r->AppendAsMyChild(chain);
  const auto line = [&](Integer level) {
    return "\n  " + std::string(static_cast<std::size_t>(2 * std::min(level, cap)), ' ');
  };
  std::string expected = "<r>\n  <s/>\n  <a>";
  for (int k = 1; k < depth - 1; ++k) expected += line(k) + "<a>";
  expected += line(depth - 1) + "<a/>";
  for (int k = depth - 2; k >= 0; --k) expected += line(k) + "</a>";
  expected += "\n</r>\n";
  EXPECT_EQ(Write(b, false), expected);

  RecordingHost host;
  inner->AttribAdd(Tessel("x"), Tessel("1"));
  inner->AttribVals()[0] = Tessel();  // a nil value: the writer meets a run-time error
  FastString out;
  out.AppendData("kept");
  EXPECT_FALSE(
      b.parsed.doc->RenderKeepingSource(b.source, b.number, false, 2, ' ', Tessel("\n"), nullptr, out));
  EXPECT_EQ(std::string(out.View()), "kept");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("XML_Element.Render "), String::npos) << host.messages[0];
}

// A copy of an element (Duplicate, Copy and Paste, a drag that copies) is new to the text: the
// layout between its nodes is indented as the line it starts on, and nothing else is. The line
// ends inside a CDATA section, a comment, a processing instruction's data, an attribute value
// and a text (plain, or under xml:space="preserve") are the node's own: the copy is written
// with them as the tree holds them, in either white-space mode and at any indentation, and the
// text reads back as the tree. Content under xml:space="preserve" gets no layout at all: its
// white space would be read as text.
TEST_F(ParseTest, ACopyIsIndentedBetweenItsNodesOnly) {
  const struct {
    const char* what;
    bool keepWhite;
    Integer perLevel;
    Integer byte;
  } modes[] = {{"white space kept", true, 0, ' '},
               {"white space ignored, two spaces", false, 2, ' '},
               {"white space ignored, no indentation", false, 0, ' '},
               {"white space ignored, a tab", false, 1, '\t'}};
  for (const savefidelity::LinesKind& kind : savefidelity::kLinesKinds) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(kind.what) + ", " + mode.what);
      const std::string source = std::string("<r>\n  <box>\n    <i/>\n    ") + kind.item + "\n  </box>\n</r>\n";
      Bound b = ParseBound(source, mode.keepWhite);
      ASSERT_TRUE(b.parsed) << b.parsed.Reason();
      MarkupNode* item = FindElement(b.parsed.doc, "item");
      MarkupNode* box = FindElement(b.parsed.doc, "box");
      // One copy after the original, one before its first sibling.
      box->AppendAsMyChild(XmlText::CopyXML(NodeRef(item)));
      box->InsertXML(0, XmlText::CopyXML(NodeRef(item)));
      FastString out;
      ASSERT_TRUE(b.parsed.doc->RenderKeepingSource(b.source, b.number, mode.keepWhite, mode.perLevel,
                                                    mode.byte, mode.keepWhite ? Tessel() : Tessel("\n"),
                                                    nullptr, out));
      const std::string written = out.GetResult().ToString();
      const std::string inside = savefidelity::kLinesInside;
      std::size_t held = 0;
      for (std::size_t at = written.find(inside); at != std::string::npos; at = written.find(inside, at + 1)) ++held;
      EXPECT_EQ(held, 3u) << written;
      const Parsed again = ParseText(written, mode.keepWhite);
      ASSERT_TRUE(again) << again.Reason() << "\n" << written;
      EXPECT_EQ(Dump(again.doc), Dump(b.parsed.doc)) << written;
    }
  }
}
