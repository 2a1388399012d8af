// What the scanner builds: node kinds, stored bytes, white-space modes, the position
// table, dummy mode, progress events and the front ends.
#include <string>
#include <vector>

#include "ParseTestSupport.h"

using namespace parsetest;

namespace {

struct TreeCase {
  const char* source;
  bool keepWhite;
  const char* dump;
};

const TreeCase kTreeCases[] = {
    {"", true, "0 E[]\n"},
    {"hello", false, "0 E[]\n1 T[hello]\n"},
    {"<a>  </a>", false, "0 E[]\n1 E[a]\n"},
    {"<a>  </a>", true, "0 E[]\n1 E[a]\n2 T[  ]\n"},
    {"<a/><b></b>", true, "0 E[]\n1 E[a]/\n1 E[b]\n"},
    {"<p:a x=\"1\" y='\"q\"'  z = \"a&amp;b\n\" />", true,
     "0 E[]\n1 E[p:a]/ {x}={1} {y}={\"q\"} {z}={a&amp;b\n}\n"},
    // TAB and LF between attributes, "=" and the other quote inside a value, an empty value,
    // white space before ">" and inside an end tag.
    {"<a\tb='x=\"1\"'\nc=\"\" ><d e=\"1\"/><\u00e9 \u00fc=\"\u00e9\"></\u00e9></a >", true,
     "0 E[]\n1 E[a] {b}={x=\"1\"} {c}={}\n2 E[d]/ {e}={1}\n2 E[\u00e9] {\u00fc}={\u00e9}\n"},
    {"<a>&amp;&#x20;&lt;</a>", true, "0 E[]\n1 E[a]\n2 T[&amp;&#x20;&lt;]\n"},
    {"<a><!----><!-- -- --><![CDATA[<&>]]></a>", true,
     "0 E[]\n1 E[a]\n2 T[<!---->]\n2 T[<!-- -- -->]\n2 T[<![CDATA[<&>]]>]\n"},
    // A marked section holds nested sections whole; the scan goes on after its "]]>".
    {"<![ INCLUDE [ <![IGNORE[ x ]]> y ]]>z", true,
     "0 E[]\n1 E[![INCLUDE[]/ { <![IGNORE[ x ]]> y }={}\n1 T[z]\n"},
    // The internal subset ends at its own "]", not at one in a literal or a comment.
    {"<!DOCTYPE a [ <!ENTITY e \"]>\"> <!-- ] --> <?p ]?> ]><a/>", true,
     "0 E[]\n1 E[!DOCTYPE]/ {a [ <!ENTITY e \"]>\"> <!-- ] --> <?p ]?> ]}={}\n1 E[a]/\n"},
    {"<!DOCTYPE a SYSTEM \"x>y.dtd\"><a/>", true,
     "0 E[]\n1 E[!DOCTYPE]/ {a SYSTEM \"x>y.dtd\"}={}\n1 E[a]/\n"},
    {"<!DOCTYPE><!ENTITY x \"a/\">", true, "0 E[]\n1 E[!DOCTYPE]/\n1 E[!ENTITY]/ {x \"a/\"}={}\n"},
    {"<?xml version=\"1.0\" encoding='UTF-8'?><?pi free text?><?pi?>", true,
     "0 E[]\n1 E[?xml]/ {version}={1.0} {encoding}={UTF-8}\n1 E[?pi]/ {free text}={}\n1 E[?pi]/\n"},
    // A lone attribute with an empty value is the raw form: kept raw, it is written back as read.
    {"<?pi a=\"\"?><?pi a=\"\" b=\"\"?>", true, "0 E[]\n1 E[?pi]/ {a=\"\"}={}\n1 E[?pi]/ {a}={} {b}={}\n"},
    {"<?pi a > b?>", true, "0 E[]\n1 E[?pi]/ {a > b}={}\n"},
    {"<!-- c --> <?xml version=\"1.0\"?><a/>", false,
     "0 E[]\n1 T[<!-- c -->]\n1 E[?xml]/ {version}={1.0}\n1 E[a]/\n"},
    {"<a xml:space=\"preserve\"> <b> </b> </a> ", false,
     "0 E[]\n1 E[a] {xml:space}={preserve}\n2 T[ ]\n2 E[b]\n3 T[ ]\n2 T[ ]\n"},
    {"<r><a xml:space=\"preserve\"/> <c> </c></r>", false,
     "0 E[]\n1 E[r]\n2 E[a]/ {xml:space}={preserve}\n2 E[c]\n"},
};

}  // namespace

TEST_F(ParseTest, BuildsNodesFromStoredBytes) {
  for (const TreeCase& c : kTreeCases) {
    SCOPED_TRACE(c.source);
    Parsed p = ParseText(c.source, c.keepWhite);
    ASSERT_TRUE(p) << p.Reason();
    EXPECT_EQ(Dump(p.doc), c.dump);
  }
}

TEST_F(ParseTest, LooseModeTrimsTextRuns) {
  const std::pair<const char*, const char*> cases[] = {
      {"\n\t\tx \n", "\n\t\tx "}, {"  x  ", " x "}, {"\t\n  x", "\n  x"}, {"x", "x"}, {" a  b ", " a  b "},
  };
  for (const auto& [run, stored] : cases) {
    SCOPED_TRACE(run);
    Parsed p = ParseText(std::string("<a>") + run + "</a>", false);
    ASSERT_TRUE(p) << p.Reason();
    EXPECT_EQ(Str(p.doc->XMLChild(0)->Child[0]->Text), stored);
  }
}

TEST_F(ParseTest, PositionTableHoldsOneEntryPerNode) {
  const std::pair<const char*, std::vector<Integer>> cases[] = {
      {"<a>x<!--c--></a>", {1, 4, 5}},
      {"<a><![ INCLUDE[x]]></a>", {1, 8}},
      {"<a>  x</a><?p?>", {1, 5, 11}},
      {"", {}},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    auto table = New<OffsetTable>();
    table->Append(7);
    table->Append(8);
    Parsed p = ParseText(source, false, table);
    ASSERT_TRUE(p) << p.Reason();
    EXPECT_EQ(Entries(table), expected);
  }
  // The single entry 0 turns recording off and stays as it is.
  auto off = New<OffsetTable>();
  off->Append(0);
  Parsed p = ParseText("<a>x</a>", true, off);
  EXPECT_EQ(Entries(off), std::vector<Integer>{0});
}

TEST_F(ParseTest, FailedParseKeepsEntriesMadeBeforeTheError) {
  auto table = New<OffsetTable>();
  Parsed p = ParseText("<a>x</b>", true, table);
  ASSERT_FALSE(p);
  EXPECT_EQ(Entries(table), (std::vector<Integer>{1, 4}));
}

TEST_F(ParseTest, DummyModeKeepsOnlyTopLevelText) {
  MarkupNodeRef doc = New<MarkupNode>();
  VerdictRef err;
  doc->ParseDummy(Tessel("x<a>y<b>z</b></a><!--c--><?p?>"), true, err);
  ASSERT_FALSE(err);
  EXPECT_EQ(Dump(doc), "0 E[]\n1 T[x]\n1 T[<!--c-->]\n");
  doc->Dispose();
}

// Short text runs are made once per parse and shared by the nodes holding the same bytes:
// runs that differ only late, or only in length, must each keep their own bytes.
TEST_F(ParseTest, RepeatedTextRunsShareOneValueAndKeepTheirBytes) {
  std::vector<std::string> runs;
  for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 200}) {
    runs.push_back(std::string(length, 'x'));
    runs.push_back(std::string(length - 1, 'x') + "y");
  }
  std::string source = "<r>";
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& run : runs) source += "<t>" + run + "</t>";
  Parsed p = ParseText(source + "</r>", true);
  ASSERT_TRUE(p) << p.Reason();
  const MarkupNodeRef r = p.doc->XMLChild(0);
  const Integer count = static_cast<Integer>(runs.size());
  ASSERT_EQ(r->UboundChild(), 2 * count - 1);
  for (Integer i = 0; i < count; ++i) {
    SCOPED_TRACE(runs[i]);
    const Tessel first = r->Child[i]->Children()[0]->Text;
    const Tessel again = r->Child[count + i]->Children()[0]->Text;
    EXPECT_EQ(Str(first), runs[i]);
    EXPECT_EQ(Str(again), runs[i]);
    EXPECT_EQ(first.SameObject(again), runs[i].size() <= 64);
  }
}

namespace {
class RecordingCallBack : public ParseObserver {
 public:
  std::vector<std::string> events;

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel& message) override {
    events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total) + Str(message));
  }
  void StartParse() override { events.push_back("start"); }
  void EndParse() override { events.push_back("end"); }
};

std::string ManyElements(int count) {
  std::string s = "<r>";
  for (int i = 0; i < count; ++i) s += "<e i=\"" + std::to_string(i) + "\">text</e>";
  return s + "</r>";
}
}  // namespace

TEST_F(ParseTest, ProgressEventsFrameTheScanAlsoOnFailure) {
  for (const std::string& source : {ManyElements(20000), ManyElements(20000) + "<"}) {
    auto sink = New<RecordingCallBack>();
    Parsed p = ParseText(source, true, nullptr, sink);
    ASSERT_GE(sink->events.size(), 2u);
    EXPECT_EQ(sink->events.front(), "start");
    EXPECT_EQ(sink->events.back(), "end");
    const std::string total = std::to_string(source.size());
    for (std::size_t i = 1; i + 1 < sink->events.size(); ++i)
      EXPECT_NE(sink->events[i].find(total), std::string::npos) << sink->events[i];
  }
}

TEST_F(ParseTest, ParseXMLSourceFrontEnd) {
  auto sink = New<RecordingCallBack>();
  MarkupNodeRef doc;
  VerdictRef err;
  EXPECT_FALSE(XmlText::ParseXMLSource(Tessel::New(), doc, err, nullptr, sink));
  EXPECT_TRUE(doc.IsNil());
  ASSERT_TRUE(err);
  EXPECT_EQ(Str(err->Reason), "No XML source existed.");
  EXPECT_EQ(err->CharPos, -1);
  EXPECT_TRUE(sink->events.empty());

  EXPECT_FALSE(XmlText::ParseXMLSource(Tessel("<a>"), doc, err));
  EXPECT_TRUE(doc.IsNil());
  EXPECT_EQ(Str(err->Reason).rfind("Bad XML source; ", 0), 0u);

  // Loose mode: the white space between the elements is dropped.
  Tessel source("<a> <b/> </a>");
  ASSERT_TRUE(XmlText::ParseXMLSource(source, doc, err));
  EXPECT_TRUE(err.IsNil());
  EXPECT_EQ(Dump(doc), "0 E[]\n1 E[a]\n2 E[b]/\n");
  EXPECT_EQ(source.UTF(), 8);
  doc->Dispose();
}
