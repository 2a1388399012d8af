/*
 * Drives the message window and the node viewer through Messages and EncodingServices, and checks
 * what the user sees: titles with a running count, a height that fits the text, a window that
 * reopens where it was, closing on a click, and viewer titles and text for each kind of node. The
 * helpers find the open RenderViewWindows by walking the window list each time they are called.
 * SetUp resets preferences, installs the common windows, closes any message window left from
 * earlier and zeroes the error count, so each test's titles start from 1. TearDown closes whatever
 * message window the test left open.
 */
#include <gtest/gtest.h>

#include "CommonTestSupport.h"
#include "services/Messages.h"
#include "services/AppShellHost.h"
#include "platform/gui/Application.h"
#include "platform/gui/WindowList.h"
#include "text/EncodingServices.h"
#include "widgets/AskDialog.h"
#include "widgets/CommonWindows.h"
#include "widgets/MessageWindow.h"
#include "widgets/RenderViewWindow.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace {

// Keeps every window in the list that casts to RenderViewWindow, in the list's order, and skips
// all other windows.
std::vector<Ref<RenderViewWindow>> Viewers() {
  std::vector<Ref<RenderViewWindow>> list;
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<RenderViewWindow> v = TryCast<RenderViewWindow>(WindowAt(i))) list.push_back(v);
  return list;
}
// Builds the list again on each call, so the count is the number of viewers at the moment of the
// call.
Integer CountOpen() { return static_cast<Integer>(Viewers().size()); }
// The viewer made last (the list is front-most first, and a new viewer comes to the front).
Ref<RenderViewWindow> Newest() { return Viewers().front(); }
// Loops over a vector copied before any window closes, so closing windows does not change the
// sequence being walked.
void CloseViewers() {
  for (const Ref<RenderViewWindow>& v : Viewers()) v->Close();
}

// The real windows behind the shell's seam, as InstallCommonWindows puts them.
class MessageAndViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commontest::FreshPrefs();
    InstallCommonWindows();
    // A message window left by an earlier test is closed here, so later calls to Existing() return
    // the window this test opened.
    if (Ref<MessageWindow> w = MessageWindow::Existing()) w->Close();
    // With the counter at zero, the first message of a test gets a title ending in "(1)".
    Messages::ErrorWinMsgCount = 0;
  }
  void TearDown() override {
    if (Ref<MessageWindow> w = MessageWindow::Existing()) w->Close();
  }
  RecordingHost runtime;
};

// Each Show call raises the count and picks the title's word by kind. ShowError gives "Source
// Error Found", ShowGeneralError gives "Error" and ShowSuccess gives "Message". The same window is
// reused for all three calls.
TEST_F(MessageAndViewerTest, TitlesCarryTheRunningCount) {
  Messages::ShowError(nullptr, "line 3: mismatched tag");
  Ref<MessageWindow> w = MessageWindow::Existing();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Visible());
  EXPECT_TRUE(MessageWindow::ErrorWinOpen);
  EXPECT_EQ(w->Title(), "Source Error Found (1)");
  Messages::ShowGeneralError(nullptr, "Could not read the file.");
  EXPECT_EQ(w->Title(), "Error (2)");
  Messages::ShowSuccess(nullptr, "Document is valid.");
  EXPECT_EQ(w->Title(), "Message (3)");
  // The shell host reports the same title as the window.
  EXPECT_EQ(CurrentAppShellHost().MessageWindowTitle(), "Message (3)");
  // The same text again: the title's count still rises.
  Messages::ShowSuccess(nullptr, "Document is valid.");
  EXPECT_EQ(w->Title(), "Message (4)");
  Messages::ShowSuccess(nullptr, "");  // empty messages never arrive
  EXPECT_EQ(w->Title(), "Message (4)");
  // The empty message left the text as the last non-empty one.
  EXPECT_EQ(w->MainMsg->Text(), "Document is valid.");
}

// The expected height is the text height at the field width minus 16, plus 29, but never below
// MinHeight. For example, a text height of 16 with a MinHeight of 60 gives max(45, 60) = 60.
TEST_F(MessageAndViewerTest, HeightFitsTheTextAndTheWindowReopensWhereItWas) {
  Messages::ShowError(nullptr, "one line");
  Ref<MessageWindow> w = MessageWindow::Existing();
  const Integer h = AskDialog::FindTextHeight("one line", w->MainMsg->Width() - 16, w->MainMsg->TextFont(),
                                              w->MainMsg->TextSize());
  EXPECT_EQ(w->Height(), std::max<Integer>(h + 29, w->MinHeight()));
  // Lines are separated by "\r", so four lines must come out taller than one line's height plus
  // 29.
  Messages::ShowError(nullptr, "one\rtwo\rthree\rfour");
  EXPECT_GT(w->Height(), h + 29);
  String huge;
  // 3000 lines are far taller than any screen, so the height is capped at screen 0's height minus
  // 29.
  for (int i = 0; i < 3000; ++i) huge += "line\r";
  Messages::ShowError(nullptr, huge);
  EXPECT_LE(w->Height(), Screen(0)->Height() - 29);

  // Sets a known frame before closing, so the next window can be compared against it.
  w->SetBounds(140, 150, 500, w->Height());
  w->Close();
  EXPECT_FALSE(MessageWindow::ErrorWinOpen);
  EXPECT_FALSE(MessageWindow::Existing());
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), "");
  Messages::ShowError(nullptr, "again");
  Ref<MessageWindow> again = MessageWindow::Existing();
  ASSERT_TRUE(again);
  // A new window object is created, yet it takes the closed window's left, top and width. Closing
  // does not reset the counter, so the fourth error is titled "(4)".
  EXPECT_NE(again.Get(), w.Get());
  EXPECT_EQ(again->Left(), 140);
  EXPECT_EQ(again->Top(), 150);
  EXPECT_EQ(again->Width(), 500);
  EXPECT_EQ(again->Title(), "Source Error Found (4)");
}

// After InstallMessageWindowLog, each LogErrWin call is added to the shown message, with entries
// joined by a blank line ("\r\r").
TEST_F(MessageAndViewerTest, LogAppendsToTheShownMessage) {
  Messages::InstallMessageWindowLog();
  EncodingServices::LogErrWin("first");
  EncodingServices::LogErrWin("second");
  EXPECT_EQ(MessageWindow::Existing()->MainMsg->Text(), "first\r\rsecond");
}

// A press at Width - 10 falls in the rightmost 16 pixels and is not taken. A press at x = 20 near
// the bottom edge is taken, and its release closes the window.
TEST_F(MessageAndViewerTest, AClickBelowTheTextClosesTheWindow) {
  Messages::ShowError(nullptr, "click me away");
  Ref<MessageWindow> w = MessageWindow::Existing();
  EXPECT_FALSE(w->Event_MouseDown(w->Width() - 10, w->Height() - 3));  // the rightmost 16 pixels
  ASSERT_TRUE(w->Event_MouseDown(20, w->Height() - 3));
  w->Event_MouseUp(20, w->Height() - 3);
  EXPECT_TRUE(w->IsClosed());
}

// The parsed document holds character references, a comment, a CDATA section and a processing
// instruction. Text nodes show decoded text, comment and CDATA viewers show their content, and the
// processing instruction and element viewers are titled by name.
TEST_F(MessageAndViewerTest, ViewerShowsNodesAsTheUserReadsThem) {
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource(
      "<r a=\"1\"><p>caf&#233; &amp; cr\xC3\xA8me</p><!-- a note --><![CDATA[x < y]]><?pi data?></r>", doc));
  NodeRef r = doc->Child[0];
  struct Case {
    NodeRef node;
    const char* title;
    const char* text;  // nullptr: not checked
  };
  const Case cases[] = {
      {r->Children()[0]->Children()[0], "Text", "caf\xC3\xA9 & cr\xC3\xA8me"},
      {r->Children()[1], "Text Of Comment", " a note "},
      {r->Children()[2], "Text Of CData", "x < y"},
      {r->Children()[3], "pi", nullptr},
      {r, "r", nullptr},
  };
  // Each case must open exactly one new viewer. SCOPED_TRACE labels any failure with the expected
  // title.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Integer before = CountOpen();
    Messages::ViewXMLInViewer(nullptr, c.node);
    ASSERT_EQ(CountOpen(), before + 1);
    Ref<RenderViewWindow> v = Newest();
    EXPECT_TRUE(v->Visible());
    EXPECT_EQ(v->Title(), c.title);
    if (c.text) EXPECT_EQ(v->EditField1->Text(), c.text);
  }
  // The element r is the last case, so the newest viewer is the one showing it.
  Ref<RenderViewWindow> element = Newest();
  // The element's text keeps "&#233;" and "&amp;" as written in the source, unlike the text node's
  // viewer, which shows them decoded.
  EXPECT_NE(element->EditField1->Text().find("<p>caf&#233; &amp; cr\xC3\xA8me</p>"), String::npos);
  Messages::ViewXMLInViewer(nullptr, nullptr);  // no node: no viewer
  // Enter changes nothing; other keys edit the shown text only.
  element->EditField1->SetFocus();
  // Puts the caret at the start, so the typed "z" lands before "<r".
  element->EditField1->ChangeSelection(0, 0);
  // Keypad Enter sends "\r" but leaves the text as it is. The following "z" is inserted, so the
  // text begins "z<r".
  guitest::Key(element->EditField1->Widget(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
  guitest::Key(element->EditField1->Widget(), Qt::Key_Z, "z");
  EXPECT_EQ(element->EditField1->Text().substr(0, 3), "z<r");
  CloseViewers();
  // The parse result is disposed only after every viewer showing its nodes is closed.
  doc->Dispose();
}

// A document window renders elements with its own white-space settings.
class RenderingWindow : public Window, public WhiteSettingRenderer {
 public:
  // Returns a string that cannot be mistaken for the viewer's own rendering, so the test can see
  // which object produced the text.
  String RenderWithWhiteSetting(const MarkupNodeRef& element) override {
    return "rendered " + element->Name().ToString();
  }
};

// When the first argument is a window that implements WhiteSettingRenderer, an element's text
// comes from that window. Child[0] is the DOCTYPE and Child[1] is r, whose first child is a.
TEST_F(MessageAndViewerTest, ElementsAreRenderedByTheirDocumentWindow) {
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource("<!DOCTYPE r><r><a/></r>", doc));
  Ref<RenderingWindow> editor = New<RenderingWindow>();
  Messages::ViewXMLInViewer(editor, doc->Child[1]->Children()[0]);
  EXPECT_EQ(Newest()->Title(), "a");
  EXPECT_EQ(Newest()->EditField1->Text(), "rendered a");
  Messages::ViewXMLInViewer(editor, doc->Child[0]);  // a declaration: its keyword
  EXPECT_EQ(Newest()->Title(), "DOCTYPE");
  CloseViewers();
  doc->Dispose();
}

// A viewer closed after being given the frame 120, 130, 600, 400 passes that frame to both viewers
// opened afterwards.
TEST_F(MessageAndViewerTest, ViewersShareTheFrameOfTheOneClosedLast) {
  Ref<RenderViewWindow> first = NewWindow<RenderViewWindow>();
  first->SetTextAndTitle("report", "Batch Validation Report");
  first->SetBounds(120, 130, 600, 400);
  first->Close();
  Ref<RenderViewWindow> a = NewWindow<RenderViewWindow>();
  Ref<RenderViewWindow> b = NewWindow<RenderViewWindow>();
  for (const Ref<RenderViewWindow>& v : {a, b}) {
    EXPECT_EQ(v->Left(), 120);
    EXPECT_EQ(v->Top(), 130);
    EXPECT_EQ(v->Width(), 600);
    EXPECT_EQ(v->Height(), 400);
  }
  CloseViewers();
}

}  // namespace
