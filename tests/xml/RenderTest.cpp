// The tree writer: layout between nodes, the position table, the length limit, the
// node writers' forms, and failure.
#include <algorithm>
#include <string>
#include <vector>

#include "ParseTestSupport.h"
#include "platform/runtime/RuntimeHost.h"

using namespace parsetest;

namespace {

// What one Render call gave: the written text, the position table read back as plain integers, and
// Render's own result.
struct Rendered {
  std::string text;
  std::vector<Integer> table;
  bool ok;
};

// Puts `before` into the output first, so a test can see how Render treats bytes already there.
// Each call gets a new offset table. The fourth and ninth Render arguments have the same fixed
// values in every call made here.
Rendered RenderInto(const MarkupNodeRef& e, Integer indent, Integer startDepth, const std::string& lineEnd,
                    bool childrenOnly = false, Integer maxLength = 0, const std::string& before = "") {
  FastString out;
  out.AppendData(before);
  auto table = New<OffsetTable>();
  bool ok = e->Render(indent, startDepth, 32, Tessel(lineEnd), childrenOnly, maxLength, table, nullptr, out);
  return Rendered{std::string(out.View()), Entries(table), ok};
}

// A detached element named `name`; isEmpty picks the self-closing form, "<a/>" rather than
// "<e></e>", as NodeWriterForms shows.
MarkupNodeRef Element(const char* name, bool isEmpty) {
  MarkupNodeRef e = New<MarkupNode>();
  e->Initialise(Tessel(name), isEmpty);
  return e;
}

}  // namespace

// With indent 3 and line end "\r", "hi" is inline text, so <b/> follows it directly; <c> then gets
// a line end and 3 spaces for depth 1. The table holds one start position per node in document
// order, then the total length. The declaration is 21 bytes plus "\r", so <a> starts at 22; "hi"
// starts at 25; <b/> at 27; after its 4 bytes come "\r" and 3 spaces, so <c> is at 35 and its text
// at 38; the whole text ends at 48.
TEST_F(ParseTest, RenderLaysOutElementsOnePerLine) {
  Parsed p = ParseText("<?xml version=\"1.0\"?><a>hi<b/><c>x</c></a>", true);
  ASSERT_TRUE(p);
  Rendered r = RenderInto(p.doc, 3, 0, "\r");
  EXPECT_EQ(r.text, "<?xml version=\"1.0\"?>\r<a>hi<b/>\r   <c>x</c>\r</a>");
  EXPECT_EQ(r.text.size(), 48u);
  EXPECT_EQ(r.table, (std::vector<Integer>{0, 22, 25, 27, 35, 38, 48}));
  // The Render overload with no arguments gives the same "\r" layout but with no indentation.
  EXPECT_EQ(Str(p.doc->Render()), "<?xml version=\"1.0\"?>\r<a>hi<b/>\r<c>x</c>\r</a>");
}

// Every source is parsed in keep mode and rendered from depth 0. Each case pins down one layout
// rule. A comment after inline text stays on the text's line, but a comment as first child goes on
// its own line. Indent 1 means one space per level.
TEST_F(ParseTest, RenderCases) {
  struct Case {
    const char* source;  // parsed in keep mode
    Integer indent;
    std::string lineEnd;
    const char* expected;
  };
  const Case cases[] = {
      {"<a></a><b/>", 2, "\n", "<a></a>\n<b/>"},
      // A CDATA section gets no line end before it but is not inline text.
      {"<a><![CDATA[x]]><b/></a>", 2, "\n", "<a><![CDATA[x]]>\n  <b/>\n</a>"},
      {"<a><b><c/></b></a>", 1, "\n", "<a>\n <b>\n  <c/>\n </b>\n</a>"},
      {"<a>t<!--c--><b>u</b>v</a>", 2, "\n", "<a>t<!--c-->\n  <b>u</b>v</a>"},
      {"<a><!--c-->x</a>", 2, "\n", "<a>\n  <!--c-->x</a>"},
      // Line ends inside text become lineEnd; an empty lineEnd removes them.
      {"<a>1\r\n2\r3\n4</a>", -1, "\r", "<a>1\r2\r3\r4</a>"},
      {"<a>1\r\n2\r3\n4</a><b/>", -1, "", "<a>1234</a><b/>"},
      {"<!DOCTYPE a [ <!ENTITY e 'x'> ]><![INCLUDE[ x ]]><?p d?><!X>", -1, "\n",
       "<!DOCTYPE a [ <!ENTITY e 'x'> ]>\n<![INCLUDE[ x ]]>\n<?p d?>\n<!X>"},
      {"", 2, "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = ParseText(c.source, true);
    ASSERT_TRUE(p) << p.Reason();
    Rendered r = RenderInto(p.doc, c.indent, 0, c.lineEnd);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, c.expected);
  }
}

// A named receiver is written whole. Its entry is 3, where its content starts after "<p>"; the
// text "t" also starts at 3; the table ends with the total length, 8.
TEST_F(ParseTest, RenderOfNamedReceiver) {
  MarkupNodeRef p = Element("p", false);
  p->NewTextChild(Tessel("t"));
  Rendered whole = RenderInto(p, 3, 0, "\r");
  EXPECT_EQ(whole.text, "<p>t</p>");
  EXPECT_EQ(whole.table, (std::vector<Integer>{3, 3, 8}));

  MarkupNodeRef q = Element("q", false);
  q->AppendAsMyChild(Element("x", true));
  q->AppendAsMyChild(Element("y", true));
  // With childrenOnly and start depth 1, the first child gets no line end or indentation. Each
  // later child gets "\r" plus 2 spaces, that is, indent 2 times depth 1.
  EXPECT_EQ(RenderInto(q, 2, 1, "\r", true).text, "<x/>\r  <y/>");
  // Only a byte-order mark before: no line end; any other bytes: a line end first.
  EXPECT_EQ(RenderInto(q, 2, 1, "\r", true, 0, "\xEF\xBB\xBF").text, "\xEF\xBB\xBF<x/>\r  <y/>");
  EXPECT_EQ(RenderInto(q, 2, 1, "\r", true, 0, "z").text, "z\r  <x/>\r  <y/>");
  p->Dispose();
  q->Dispose();
}

// The limit of 10 is checked between nodes. The 12-byte start tag is written whole even though it
// passes the limit, nothing after it is written, and the table closes with 12.
TEST_F(ParseTest, RenderStopsAtLengthLimit) {
  Parsed p = ParseText("<abcdefghij><b/></abcdefghij>", true);
  Rendered r = RenderInto(p.doc, -1, 0, "\r", false, 10);
  EXPECT_EQ(r.text, "<abcdefghij>");
  EXPECT_EQ(r.table, (std::vector<Integer>{0, 12}));
}

TEST_F(ParseTest, RenderSkipsEmptyTextAndEmptyDocument) {
  MarkupNodeRef doc = New<MarkupNode>();
  doc->Initialise(Tessel::New(), false);
  auto table = New<OffsetTable>();
  // A stale entry is put in the table first, to show that Render empties the table it is given
  // rather than adding to it.
  table->Append(5);
  FastString out;
  EXPECT_TRUE(doc->Render(2, 0, 32, Tessel("\n"), false, 0, table, nullptr, out));
  EXPECT_EQ(out.Length(), 0);
  EXPECT_EQ(table->Ubound(), -1);

  MarkupNodeRef a = doc->NewElementChild(Tessel("a"));
  a->NewTextChild(Tessel("x"));
  auto empty = New<TextNode>();
  empty->Constructor(Tessel::New(), nullptr);
  doc->AppendAsMyChild(empty);
  doc->AppendAsMyChild(Element("b", true));
  // The empty text writes nothing and counts as inline: no line end before b. It has its
  // entry all the same, where it stands, so that each node's entry is its number in the tree.
  Rendered r = RenderInto(doc, 2, 0, "\n");
  EXPECT_EQ(r.text, "<a>x</a><b/>");
  // a starts at 0, its text "x" at 3, the empty text and b both at 8, and the end is 12.
  EXPECT_EQ(r.table, (std::vector<Integer>{0, 3, 8, 8, 12}));
  doc->Dispose();
}

// On failure Render returns false. It puts the output and the table back as they were before the
// call, and it reports one message through the host.
TEST_F(ParseTest, RenderFailureLeavesNoPartialOutput) {
  RecordingHost host;
  Parsed p = ParseText("<a><b x=\"1\"/><c/></a>", true);
  MarkupNodeRef b = p.doc->XMLChild(0)->XMLChild(0);
  b->AttribVals()[0] = Tessel();  // a nil value: the writer meets a run-time error
  FastString out;
  out.AppendData("kept");
  auto table = New<OffsetTable>();
  table->Append(1);
  EXPECT_FALSE(p.doc->Render(2, 0, 32, Tessel("\n"), false, 0, table, nullptr, out));
  EXPECT_EQ(std::string(out.View()), "kept");
  EXPECT_EQ(Entries(table), std::vector<Integer>{1});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "NilObject exception Out of RAM, in XML_Element.Render (Try quitting and increasing the RAM "
            "allocated to "
            "this program.)");
  // The Render overload with no arguments answers nil when writing fails.
  EXPECT_TRUE(p.doc->Render().IsNil());
}

// Indentation grows with the level up to the deepest indented level and stays there, so a
// deep tree's text grows with its nodes; a tree far deeper than the stack renders whole.
TEST_F(ParseTest, IndentationStopsGrowingPastTheDeepestIndentedLevel) {
  const Integer cap = MarkupNode::kMaxIndentLevel;
  for (const int depth : {static_cast<int>(cap) + 5, 200000}) {
    std::string source;
    for (int i = 0; i < depth; ++i) source += "<a>";
    for (int i = 0; i < depth; ++i) source += "</a>";
    Parsed p = ParseText(source, false);
    ASSERT_TRUE(p) << p.Reason();
    for (const Integer startDepth : {0, 2}) {
      SCOPED_TRACE(std::to_string(depth) + " levels, start depth " + std::to_string(startDepth));
      // Each line starts with the line end and then 3 spaces per level, where the level is counted
      // from startDepth and capped at kMaxIndentLevel. For example, with startDepth 2, level 1
      // gets 9 spaces.
      const auto line = [&](Integer level) {
        return "\n" + std::string(static_cast<std::size_t>(3 * std::min(level + startDepth, cap)), ' ');
      };
      // The root opens with no line end. Each deeper start tag goes on its own line. The innermost
      // element has no content, so it is written as "<a></a>" on one line. The end tags then step
      // back out one level per line.
      std::string expected = "<a>";
      for (int k = 1; k < depth - 1; ++k) expected += line(k) + "<a>";
      expected += line(depth - 1) + "<a></a>";
      for (int k = depth - 2; k >= 0; --k) expected += line(k) + "</a>";
      const Rendered r = RenderInto(p.doc, 3, startDepth, "\n");
      ASSERT_TRUE(r.ok);
      // The sizes are compared first. EXPECT_TRUE is used rather than EXPECT_EQ because on failure
      // EXPECT_EQ would print both texts, which can be hundreds of thousands of levels long.
      ASSERT_EQ(r.text.size(), expected.size());
      EXPECT_TRUE(r.text == expected);
    }
    p.doc->Dispose();
  }
}

// A value that holds double quotes is written in single quotes. A self-closing element has an
// empty end part. RenderAttrib counts from 0.
TEST_F(ParseTest, NodeWriterForms) {
  MarkupNodeRef a = Element("a", true);
  a->AttribAdd(Tessel("id"), Tessel("1"));
  a->AttribAdd(Tessel("t"), Tessel("say \"hi\""));
  EXPECT_EQ(Str(a->RenderStart()), "<a id=\"1\" t='say \"hi\"'/>");
  EXPECT_EQ(Str(a->RenderEnd()), "");
  EXPECT_EQ(Str(a->RenderAttrib(1)), "t='say \"hi\"'");

  MarkupNodeRef e = Element("e", false);
  EXPECT_EQ(Str(e->RenderStart()) + Str(e->RenderEnd()), "<e></e>");

  // A name starting with "?" gives the processing-instruction form. Here an attribute with an
  // empty value is written as a="" in the start tag but as the bare name by RenderAttrib. Once
  // unparsed data is set, it is written in place of the attributes.
  MarkupNodeRef pi = Element("?p", true);
  pi->AttribAdd(Tessel("a"), Tessel::New());
  pi->AttribAdd(Tessel("b"), Tessel("2"));
  EXPECT_EQ(Str(pi->RenderStart()), "<?p a=\"\" b=\"2\"?>");
  EXPECT_EQ(Str(pi->RenderAttrib(0)), "a");
  pi->UnParsedDataSet(Tessel("raw data"));
  EXPECT_EQ(Str(pi->RenderStart()), "<?p raw data?>");

  MarkupNodeRef decl = Element("!DOCTYPE", true);
  EXPECT_EQ(Str(decl->RenderStart()), "<!DOCTYPE>");
  decl->UnParsedDataSet(Tessel("html"));
  EXPECT_EQ(Str(decl->RenderStart()), "<!DOCTYPE html>");

  // A "![INCLUDE[" name gives the section form closed by "]]>", with or without unparsed data.
  MarkupNodeRef section = Element("![INCLUDE[", true);
  EXPECT_EQ(Str(section->RenderStart()), "<![INCLUDE[]]>");
  section->UnParsedDataSet(Tessel(" x "));
  EXPECT_EQ(Str(section->RenderStart()), "<![INCLUDE[ x ]]>");

  // A node that was never initialised writes an empty start.
  EXPECT_EQ(Str(New<MarkupNode>()->RenderStart()), "");
}

// ElementPreview turns line ends into spaces and collapses runs of white space to one space.
// RenderPreview cuts long output to 72 characters ending in "...". RenderTextOnly keeps the text
// and comment bytes as stored, with no tags.
TEST_F(ParseTest, PreviewsAreOneShortLine) {
  Parsed p = ParseText("<a>line one\nline   two</a><!-- a\n comment -->", true);
  EXPECT_EQ(Str(XmlText::ElementPreview(p.doc->Child[0])), "<a>line one line two</a>");
  EXPECT_EQ(Str(XmlText::ElementPreview(p.doc->Child[0]->Children()[0])), "line one line two");
  EXPECT_EQ(Str(XmlText::ElementPreview(p.doc->Child[1])), "<!-- a comment -->");
  Parsed big = ParseText("<a>" + std::string(300, 'x') + "</a>", true);
  Tessel preview = big.doc->RenderPreview();
  EXPECT_EQ(preview.Length(), 72);
  EXPECT_EQ(Str(preview.Right(3)), "...");
  EXPECT_EQ(Str(p.doc->RenderTextOnly()), "line one\nline   two<!-- a\n comment -->");
}
