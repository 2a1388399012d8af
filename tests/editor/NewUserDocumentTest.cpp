// The document window as a new user meets it on this desktop: new windows unmodified,
// sized for the screen and cascaded, the frame kept with the file, Save As proposing the
// document's own name and folder, typed "<" typed as it is, the line-end captions, and
// the windows the document opens kept off it.
#include "DocumentTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/desktop/WindowProxy.h"
#include "services/WindowFrames.h"
#include "widgets/WindowPlacement.h"

namespace doctest {
namespace {

class NewUserDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    previous_ = WindowPlacement::SetScreenSource([this] { return screen; });
    Settings::MainMapTyping = false;
  }
  void TearDown() override {
    WindowPlacement::SetScreenSource(previous_);
    DocumentTest::TearDown();
  }
  // A 1600 x 1000 desktop with a 30-pixel panel at the top.
  Ref<DisplayScreen> screen = New<DisplayScreen>(0, 0, 1600, 1000, 0, 30, 1600, 970);

  static bool Inside(const Window& w, const DisplayScreen& s) {
    return w.Left() >= s.AvailableLeft() && w.Top() >= s.AvailableTop() &&
           w.Left() + w.Width() <= s.AvailableLeft() + s.AvailableWidth() &&
           w.Top() + w.Height() <= s.AvailableTop() + s.AvailableHeight();
  }

 private:
  WindowPlacement::ScreenSource previous_;
};

TEST_F(NewUserDocumentTest, NewWindowsAreUnmodifiedSizedForTheScreenCascadedAndInsideIt) {
  Ref<DocumentWindow> a = DocumentWindow::NewDocument();
  Ref<DocumentWindow> b = DocumentWindow::NewDocument();
  for (const Ref<DocumentWindow>& w : {a, b}) {
    EXPECT_FALSE(w->AlteredFromFile);
    EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
    EXPECT_GT(w->Width(), 700);
    EXPECT_GT(w->Height(), 600);
    EXPECT_TRUE(Inside(*w, *screen)) << w->Left() << "," << w->Top() << " " << w->Width() << "x"
                                     << w->Height();
  }
  EXPECT_FALSE(a->Left() == b->Left() && a->Top() == b->Top());

  // Typing marks the window; the cascade wraps before it leaves the screen.
  a->FlipMode();
  a->sourceField->SetText("<a/>");
  EXPECT_TRUE(WindowProxy::IsWindowModified(*a));
  std::vector<Ref<DocumentWindow>> more;
  for (int i = 0; i < 12; ++i) {
    more.push_back(DocumentWindow::NewDocument());
    EXPECT_TRUE(Inside(*more.back(), *screen));
  }
}

TEST_F(NewUserDocumentTest, TheFrameIsKeptWithTheFileAndBroughtInsideTheScreen) {
  Write("f.xml", "<a/>");
  {
    Ref<DocumentWindow> w = Open("f.xml");
    ASSERT_TRUE(w);
    w->SetBounds(100, 120, 640, 480);
    w->FlipMode();
    w->sourceField->SetText("<a><b/></a>");
    w->FlipMode();
    ScriptedDialogs dialogs;
    ASSERT_TRUE(w->_FileSave_Action());
    w->Close();
  }
  // A different stored size for new windows does not override the file's own frame.
  WindowFrames::PrefWindowFrame stored;
  stored.Left = stored.Top = 300;
  stored.Width = 900;
  stored.Height = 700;
  WindowFrames::StorePrefWinPos("winarbolet", stored);
  Ref<DocumentWindow> again = Open("f.xml");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 640);
  EXPECT_EQ(again->Height(), 480);
  EXPECT_EQ(again->Left(), 100);
  EXPECT_EQ(again->Top(), 120);

  // Kept on a larger screen: still fully visible here.
  again->RestoreFrame(std::string("\0\0\x0B\xB8\0\0\0\x64\0\0\x03\x20\0\0\x02\x58", 16));
  EXPECT_TRUE(Inside(*again, *screen)) << again->Left();
  // Damaged records change nothing.
  again->RestoreFrame("short");
  EXPECT_EQ(again->Width(), 800);
}

TEST_F(NewUserDocumentTest, SaveAsProposesTheDocumentsNameAndFolderAndOpenStartsInTheLastFolder) {
  Write("mine.xml", "<a/>");
  Ref<DocumentWindow> w = Open("mine.xml");
  ASSERT_TRUE(w);
  ScriptedDialogs dialogs;
  dialogs.Queue(DialogAnswer::Path(Path("copy.xml").string()));
  w->_FileSaveAs_Action();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, "mine.xml");
  EXPECT_EQ(dialogs.requests[0].folder, dir.string());
  EXPECT_EQ(w->Title(), "copy.xml");
  EXPECT_EQ(Read("copy.xml"), Read("mine.xml"));

  // A new document proposes its title; the folder is the last one a dialog answered.
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directories(other);
  std::ofstream(other / "x.xml") << "<x/>";
  dialogs.Queue(DialogAnswer::Path((other / "x.xml").string()));
  ASSERT_TRUE(GetOpenFileRef("any"));
  dialogs.requests.clear();
  Ref<DocumentWindow> fresh = DocumentWindow::NewDocument();
  fresh->FlipMode();
  fresh->sourceField->SetText("<b/>");
  w->AlteredFromFile = false;
  fresh->_FileSaveAs_Action();  // cancelled
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, fresh->Title() + ".xml");
  EXPECT_EQ(dialogs.requests[0].folder, other.string());
  dialogs.requests.clear();
  GetOpenFileRef("any");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].folder, other.string());
  fresh->AlteredFromFile = false;
}

TEST_F(NewUserDocumentTest, TypedMarkupIsTypedAndTheLineEndMenuReadsLFAndCRLF) {
  Ref<DocumentWindow> w = DocumentWindow::NewDocument();
  w->FlipMode();
  EXPECT_FALSE(w->MapTyping);
  for (const char* key : {"<", ">", "&"}) EXPECT_FALSE(w->sourceField_KeyDown(key)) << key;
  w->SetMapTyping(true);
  EXPECT_TRUE(w->sourceField_KeyDown("<"));
  EXPECT_EQ(w->sourceField->Text(), "&lt;");

  w->pbUTF_Open();
  std::vector<String> captions;
  for (const auto& item : w->pbUTF->MenuRoot->Items) captions.push_back(item->Text);
  ASSERT_GE(captions.size(), 3u);
  EXPECT_EQ(captions[0], "Mac Lines (CR)");
  EXPECT_EQ(captions[1], "Unix Lines (LF)");
  EXPECT_EQ(captions[2], "Windows Lines (CRLF)");
  w->AlteredFromFile = false;
}

}  // namespace
}  // namespace doctest
