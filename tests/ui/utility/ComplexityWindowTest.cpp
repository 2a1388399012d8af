// The complexity window: the counts of small documents by kind, what is not counted, the
// progress of a long count, and the front document that cannot be counted.
#include <vector>

#include "UtilityTestSupport.h"
#include "platform/runtime/RuntimeHost.h"
#include "ui/utility/ComplexityWindow.h"
#include "xml/TextNode.h"

using namespace utilitytest;

namespace {

// Field order matches the seven counters, the seven labels in Fields and the positional
// initialisers in the case tables.
struct Counts {
  Integer elements, attributes, comments, cdata, text, dtd, pis;
};

Counts Of(const ComplexityWindow& w) {
  return {w.coElements, w.coAttributes, w.coComments, w.coCData, w.coText, w.coDTD, w.coPIs};
}

// Reads the seven count labels in the same order as Counts.
std::vector<String> Fields(const ComplexityWindow& w) {
  return {w.stEle->Text(),  w.stAttributes->Text(), w.stComments->Text(), w.stCData->Text(),
          w.stText->Text(), w.stDTD->Text(),        w.stPI->Text()};
}

// Checks both the coXxx counters and that each label shows that number in decimal, so counting and
// display are verified together; `what` tags each failure with its source.
void ExpectCounts(const ComplexityWindow& w, const Counts& c, const String& what) {
  const Counts got = Of(w);
  EXPECT_EQ(got.elements, c.elements) << what;
  EXPECT_EQ(got.attributes, c.attributes) << what;
  EXPECT_EQ(got.comments, c.comments) << what;
  EXPECT_EQ(got.cdata, c.cdata) << what;
  EXPECT_EQ(got.text, c.text) << what;
  EXPECT_EQ(got.dtd, c.dtd) << what;
  EXPECT_EQ(got.pis, c.pis) << what;
  const std::vector<String> shown = {std::to_string(c.elements), std::to_string(c.attributes),
                                     std::to_string(c.comments), std::to_string(c.cdata),
                                     std::to_string(c.text),     std::to_string(c.dtd),
                                     std::to_string(c.pis)};
  EXPECT_EQ(Fields(w), shown) << what;
}

// Builds a bare text node holding Tessel(stored), for inserting texts directly into a parsed tree.
TextNodeRef TextLeaf(const char* stored) {
  TextNodeRef t = New<TextNode>();
  t->Text = Tessel(stored);
  return t;
}

class ComplexityTest : public UtilityTest {};

// Second case: doc and two p give 3 elements, a, b, c and x give 4 attributes, "text" gives 1
// text. Fourth: the declaration and the style instruction give 2 PIs, the DOCTYPE 1 DTD. Fifth:
// xmlns:x counts as an attribute, and "a" and "b" on either side of the comment count as 2 texts.
TEST_F(ComplexityTest, CountsTheNodesOfTheFrontDocumentByKind) {
  struct Case {
    const char* source;
    Counts expected;
  } cases[] = {
      {"<doc/>", {1, 0, 0, 0, 0, 0, 0}},
      {"<doc a=\"1\" b=\"2\" c=\"3\"><p x=\"y\">text</p><p/></doc>", {3, 4, 0, 0, 1, 0, 0}},
      {"<doc><!-- note --><![CDATA[ ]]><![CDATA[a<b]]>tail</doc>", {1, 0, 1, 2, 1, 0, 0}},
      {"<?xml version=\"1.0\"?><!DOCTYPE doc SYSTEM \"doc.dtd\"><?style href=\"s\"?><doc/>",
       {1, 0, 0, 0, 0, 1, 2}},
      {"<x:doc xmlns:x=\"urn:x\"><x:p/>a<!--c-->b</x:doc>", {2, 1, 1, 0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    Ref<FakeDocumentWindow> doc = OpenDocument(c.source);
    Ref<ComplexityWindow> w = ComplexityWindow::Get();
    ExpectCounts(*w, c.expected, c.source);
    // Small documents finish without the progress bar being shown.
    EXPECT_FALSE(w->ProgressBar1->Visible());
    w->Close();
    doc->Close();
  }
}

TEST_F(ComplexityTest, WhiteSpaceAndStrayMarkupTextsCountNowhere) {
  Ref<FakeDocumentWindow> doc = OpenDocument("<doc><p>t</p></doc>");
  MarkupNodeRef top = Cast<MarkupNode>(doc->root->Child[0]);
  // White space, an empty text and "<stray" are appended to the top element; the expected counts
  // stay at doc and p with the single text "t".
  top->AppendAsMyChild(TextLeaf("  \r\t"));
  top->AppendAsMyChild(TextLeaf(""));
  top->AppendAsMyChild(TextLeaf("<stray"));
  Ref<ComplexityWindow> w = ComplexityWindow::Get();
  ExpectCounts(*w, {2, 0, 0, 0, 1, 0, 0}, "white space");
}

TEST_F(ComplexityTest, AnEmptyDocumentCountsZero) {
  // A root with no children gives zero in all seven counts.
  Ref<FakeDocumentWindow> doc = NewWindow<FakeDocumentWindow>();
  doc->root = New<MarkupNode>();
  doc->Show();
  Ref<ComplexityWindow> w = ComplexityWindow::Get();
  ExpectCounts(*w, {0, 0, 0, 0, 0, 0, 0}, "empty");
}

TEST_F(ComplexityTest, TheCountIsMadeOnceWhenTheWindowOpens) {
  Ref<FakeDocumentWindow> doc = OpenDocument("<doc><a/><b/></doc>");
  Ref<ComplexityWindow> w = ComplexityWindow::Get();
  EXPECT_EQ(w->coElements, 3);
  // A node without a stored name counts as an element.
  Cast<MarkupNode>(doc->root->Child[0])->AppendAsMyChild(New<MarkupNode>());
  EXPECT_EQ(ComplexityWindow::Get(), w);
  EXPECT_EQ(w->coElements, 3);
  w->Close();
  EXPECT_EQ(ComplexityWindow::Get()->coElements, 4);
}

// Records the bar at each progress mark.
class RecordingComplexity : public ComplexityWindow {
 public:
  // Records value and maximum only while the bar is visible, then lets the base class draw.
  void Display() override {
    if (ProgressBar1->Visible()) marks.push_back({ProgressBar1->Value(), ProgressBar1->Maximum()});
    ComplexityWindow::Display();
  }
  std::vector<std::pair<Integer, Integer>> marks;
};

// Global, so readings keep rising across cases and tests rather than restarting.
Integer gClock = 0;
// Every reading is a second later than the one before.
Integer SlowClock() { return gClock += 61; }

// With 19 nodes no mark appears; with 67, marks at nodes 20, 40 and 60 on a bar of 67. For 100
// nodes the bar's maximum is still 67 and each value is the node count scaled to it and truncated,
// such as 40 times 67 over 100 = 26.8, shown as 26.
TEST_F(ComplexityTest, ALongCountShowsItsProgressEveryTwentiethNode) {
  struct Case {
    Integer nodes;
    std::vector<std::pair<Integer, Integer>> marks;
  } cases[] = {
      {19, {}},
      {67, {{20, 67}, {40, 67}, {60, 67}}},
      {100, {{13, 67}, {26, 67}, {40, 67}, {53, 67}, {67, 67}}},
  };
  // The real tick source is saved and put back after the loop so later tests use it.
  Integer (*previous)() = ComplexityWindow::TickSource;
  ComplexityWindow::TickSource = SlowClock;
  for (const Case& c : cases) {
    Ref<FakeDocumentWindow> doc = NewWindow<FakeDocumentWindow>();
    doc->root = New<MarkupNode>();
    for (Integer i = 0; i < c.nodes; ++i) doc->root->AppendAsMyChild(TextLeaf("t"));
    doc->Show();
    // Built directly rather than through Get so the recording Display runs; the marks are complete
    // as soon as construction returns.
    Ref<RecordingComplexity> w = NewWindow<RecordingComplexity>();
    EXPECT_EQ(w->marks, c.marks) << c.nodes;
    EXPECT_EQ(w->coText, c.nodes);
    EXPECT_FALSE(w->ProgressBar1->Visible());
    w->Close();
    doc->Close();
  }
  ComplexityWindow::TickSource = previous;
}

TEST_F(ComplexityTest, WithoutATreeViewNothingIsCounted) {
  // The recording host counts beeps and collects messages in place of the runtime's real ones.
  RecordingHost host;
  {
    // With no document open, opening the window beeps once and shows a dash in place of counts.
    Ref<ComplexityWindow> w = ComplexityWindow::Get();
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(w->stEle->Text(), "-");
    w->Close();
  }
  // The document is opened without a tree view; the window beeps, shows kNeedTreeView, stays open
  // and fills all seven labels with dashes.
  Ref<FakeDocumentWindow> doc = OpenDocument("<doc/>", false);
  Ref<ComplexityWindow> w = ComplexityWindow::Get();
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(host.messages, std::vector<String>{ComplexityWindow::kNeedTreeView});
  EXPECT_FALSE(w->IsClosed());
  EXPECT_EQ(Fields(*w), std::vector<String>(7, "-"));
}

}  // namespace
