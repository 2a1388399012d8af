// The quiet popup, the font popup, the label in the preference font and the stretched
// picture.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "services/Settings.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Graphics.h"
#include "widgets/QuietPopup.h"
#include "widgets/FontChooser.h"
#include "widgets/HelpLabel.h"
#include "widgets/StretchCanvas.h"

namespace {

// Each control sits on a 300x200 document window, and the window's lambdas count popup changes and
// record every font the chooser reports, so the tests can check what fired.
class SmallWindow : public Window {
 public:
  SmallWindow() : Window(kFrameDocument, 300, 200) {
    pmMode = Add(New<QuietPopup>(), "pmMode", 10, 10, 120, 22);
    // "Tabs" and "TABS" differ only in case, and the test expects ItemNum("tabs") to give 2, the
    // later of the two matches.
    for (const char* r : {"Tabs", "Spaces", "TABS"}) pmMode->AddRow(r);
    pmMode->onChange = [this] { ++changes; };
    pmFont = Add(New<FontChooser>(), "pmFont", 10, 40, 160, 22);
    // Opening the chooser selects "System", so the test expects index 0 and one reported font
    // before anything is chosen.
    pmFont->onOpen = [this] { pmFont->SelItem("System"); };
    pmFont->onChosenFont = [this](const String& f) { fonts.push_back(f); };
    stLabel = Add(New<HelpLabel>("Indent:"), "stLabel", 10, 70, 100, 16);
    cnPic = Add(New<StretchCanvas>(), "cnPic", 10, 100, 100, 50);
  }
  Ref<QuietPopup> pmMode;
  Ref<FontChooser> pmFont;
  Ref<HelpLabel> stLabel;
  Ref<StretchCanvas> cnPic;
  int changes = 0;
  std::vector<String> fonts;
};

TEST(SmallControlsTest, QuietPopupAndFontPopup) {
  Ref<SmallWindow> w = NewWindow<SmallWindow>();
  Ref<QuietPopup> pm = w->pmMode;
  EXPECT_EQ(pm->ItemNum("tabs"), 2);
  EXPECT_EQ(pm->ItemNum("none"), -1);
  // Choosing the row already chosen must not fire onChange again, so the count stays at 1.
  pm->Choose(1);
  pm->Choose(1);
  EXPECT_EQ(w->changes, 1);
  // SilentChoose fires no change and leaves IgnoreChange as the caller set it.
  pm->IgnoreChange = true;
  pm->SilentChoose(0);
  EXPECT_TRUE(pm->IgnoreChange);
  pm->IgnoreChange = false;
  EXPECT_EQ(w->changes, 1);
  // SelItem matches without regard to case, and it counts as a change, unlike SilentChoose.
  pm->SelItem("spaces");
  EXPECT_EQ(pm->ListIndex(), 1);
  EXPECT_EQ(w->changes, 2);
  pm->SelItem("none");
  EXPECT_EQ(pm->ListIndex(), -1);

  Ref<FontChooser> fc = w->pmFont;
  // The list is "System" followed by every installed font in FontCount order.
  ASSERT_EQ(fc->ListCount(), FontCount() + 1);
  EXPECT_EQ(fc->List(0), "System");
  for (Integer i = 0; i < FontCount(); ++i) EXPECT_EQ(fc->List(i + 1), Font(i));
  EXPECT_EQ(fc->ListIndex(), 0);
  EXPECT_EQ(w->fonts, std::vector<String>{"System"});
  if (FontCount() > 0) {
    fc->SelectFont(Font(0));
    EXPECT_EQ(w->fonts.back(), Font(0));
  }
  // An unknown name leaves the selection where it was: row 1 if Font(0) was chosen above,
  // otherwise row 0.
  fc->SelectFont("No Such Font");
  EXPECT_EQ(fc->ListIndex(), FontCount() > 0 ? 1 : 0);
  w->Close();
}

TEST(SmallControlsTest, LabelFontAndStretchedPicture) {
  // These settings are set before the window is built, so the label takes them up when it is made.
  Settings::MainTextFont = "Courier";
  Settings::MainTextSize = 13;
  Ref<SmallWindow> w = NewWindow<SmallWindow>();
  EXPECT_EQ(w->stLabel->TextFont(), "Courier");
  EXPECT_EQ(w->stLabel->TextSize(), 13);

  Ref<Picture> pic = NewPicture(10, 10);
  pic->Graphics()->SetForeColor(RGB(0, 0, 200));
  pic->Graphics()->FillRect(0, 0, 10, 10);
  w->Show();
  w->cnPic->SetPic(pic);
  guitest::Spin(20);
  // Pixel (99, 49) is the far corner of the 100x50 canvas, so the blue 10x10 picture must be
  // stretched to fill all of it.
  EXPECT_EQ(Color::FromQColor(w->cnPic->Pixels().pixelColor(99, 49)), RGB(0, 0, 200));
  EXPECT_EQ(Color::FromQColor(w->cnPic->Pixels().pixelColor(0, 0)), RGB(0, 0, 200));
  EXPECT_FALSE(w->cnPic->Event_MouseDown(5, 5));
  w->cnPic->Dispose();
  // After Dispose, the canvas no longer holds the picture.
  EXPECT_FALSE(w->cnPic->mypic);
  w->Close();
}

}  // namespace
