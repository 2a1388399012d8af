// The clipboard viewer: the content type of what the clipboard holds, refreshes through the
// application's copy routine, the Edit menu's caption, keys that change nothing, and the frame
// kept between openings.
#include "UtilityTestSupport.h"
#include "services/AppClipboard.h"
#include "services/WindowFrames.h"
#include "services/Menu.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/MenuDispatch.h"
#include "ui/utility/ClipBoardWindow.h"

using namespace utilitytest;

namespace {

// Writes the system clipboard through its own Clipboard object; in the first test an already open
// viewer sees the new text only after ShowClip.
void PutOnClipboard(const String& text) {
  Clipboard clipboard;
  clipboard.SetText(text);
}

class ClipboardViewerTest : public UtilityTest {};

// The cases pair each text with the type label expected: well-formed markup such as "<br/>" or the
// commented document reads as XML, while the unclosed "<p>open", the bare "<" in "a < b" and the
// empty string read as plain.
TEST_F(ClipboardViewerTest, ShowsTheTextAndWhetherItIsXML) {
  struct Case {
    const char* text;
    const char* type;
  } cases[] = {
      {"abc", ClipBoardWindow::kTypePlain},
      {"<br/>", ClipBoardWindow::kTypeXML},
      {"<p>open", ClipBoardWindow::kTypePlain},
      {"<doc><p a=\"1\">x &amp; y</p><!-- c --></doc>", ClipBoardWindow::kTypeXML},
      {"a < b", ClipBoardWindow::kTypePlain},
      {"", ClipBoardWindow::kTypePlain},
  };
  // Starts null, so the first case opens the viewer with Get and every later case reuses it and
  // calls ShowClip to reread the clipboard.
  Ref<ClipBoardWindow> w;
  for (const Case& c : cases) {
    PutOnClipboard(c.text);
    if (!w)
      w = ClipBoardWindow::Get();
    else
      w->ShowClip();
    EXPECT_EQ(w->stType->Text(), c.type) << c.text;
    EXPECT_EQ(w->ClipMain->Text(), c.text);
  }
}

TEST_F(ClipboardViewerTest, CopiesThroughTheApplicationRefreshItAndAnEmptyCopyChangesNothing) {
  PutOnClipboard("before");
  Ref<ClipBoardWindow> w = ClipBoardWindow::Get();
  EXPECT_EQ(AppClipboard::OpenClip, Ref<Window>(w));
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->ClipMain->Text(), "before");

  // Copying through the application updates the open viewer's text and type without any ShowClip
  // call.
  AppClipboard::SetClipBoard("<item n=\"2\"/>");
  EXPECT_EQ(w->ClipMain->Text(), "<item n=\"2\"/>");
  EXPECT_EQ(w->stType->Text(), ClipBoardWindow::kTypeXML);

  // An empty copy leaves both the clipboard and the viewer holding the previous XML item.
  AppClipboard::SetClipBoard("");
  EXPECT_EQ(w->ClipMain->Text(), "<item n=\"2\"/>");
  EXPECT_EQ(AppClipboard::GetClipBoard(), "<item n=\"2\"/>");

  // A second request brings the same window forward.
  EXPECT_EQ(ClipBoardWindow::Get(), w);
  // Closing clears AppClipboard::OpenClip, which is why the later copy of "after" no longer
  // reaches this window.
  w->Close();
  EXPECT_FALSE(AppClipboard::OpenClip);
  // Closed, it hears nothing more.
  AppClipboard::SetClipBoard("after");
  EXPECT_EQ(w->ClipMain->Text(), "<item n=\"2\"/>");
}

TEST_F(ClipboardViewerTest, TheEditMenuItemReadsHideWhileTheViewerIsOpen) {
  Ref<Menu> bar = Menu::Instance();
  // The bar is installed through MenuDispatch for the caption check and removed at the end, so
  // later tests run without a menu bar.
  MenuDispatch::SetMenuBar(bar);
  Ref<MenuItem> item = bar->Lookup("EditShowClipboard");
  ASSERT_TRUE(item);
  Ref<ClipBoardWindow> w = ClipBoardWindow::Get();
  EXPECT_EQ(item->Text(), "Hide Clipboard");
  w->Close();
  EXPECT_EQ(item->Text(), "Show Clipboard");
  MenuDispatch::SetMenuBar(nullptr);
}

// The viewer is read-only and offers no menu copy; typed characters, Return, Tab and the Right
// arrow all leave the text unchanged, and the selection start stays at 3.
TEST_F(ClipboardViewerTest, KeysChangeNothingAndCopyingIsNotOffered) {
  PutOnClipboard("fixed text");
  Ref<ClipBoardWindow> w = ClipBoardWindow::Get();
  EXPECT_TRUE(w->ClipMain->CantMenuCopy);
  EXPECT_TRUE(w->ClipMain->ReadOnly());
  w->ClipMain->SetFocus();
  w->ClipMain->SetSelStart(3);
  guitest::Key(w->ClipMain->Widget(), Qt::Key_X, "x");
  guitest::Key(w->ClipMain->Widget(), Qt::Key_Return, "\r");
  guitest::Key(w->ClipMain->Widget(), Qt::Key_Tab, "\t");
  guitest::Key(w->ClipMain->Widget(), Qt::Key_Right);
  EXPECT_EQ(w->ClipMain->Text(), "fixed text");
  EXPECT_EQ(w->ClipMain->SelStart(), 3);
}

// Closing stores the frame, so a new viewer instance reopens at left 140, top 160, 400 by 260.
TEST_F(ClipboardViewerTest, ReopensWithTheFrameItWasClosedWith) {
  Ref<ClipBoardWindow> w = ClipBoardWindow::Get();
  w->SetBounds(140, 160, 400, 260);
  w->Close();
  Ref<ClipBoardWindow> again = ClipBoardWindow::Get();
  EXPECT_NE(again, w);
  EXPECT_EQ(again->Width(), 400);
  EXPECT_EQ(again->Height(), 260);
  EXPECT_EQ(again->Left(), 140);
  EXPECT_EQ(again->Top(), 160);
  again->Close();

  // A stored frame smaller than the viewer allows is brought within its limits.
  Ref<Window> small = NewWindow<Window>(Window::kFrameDocument, 40, 30);
  small->SetMinSize(10, 10);
  small->SetBounds(140, 160, 40, 30);
  WindowFrames::StorePrefWinPos(ClipBoardWindow::kPrefKey, small);
  small->Close();
  Ref<ClipBoardWindow> clamped = ClipBoardWindow::Get();
  EXPECT_EQ(clamped->Width(), 150);
  EXPECT_EQ(clamped->Height(), 150);
}

}  // namespace
