// The colour settings window: swatches loaded from the twenty settings, picks kept in the
// swatches until OK, Cancel and a cancelled picker changing nothing, Defaults after its
// question, and the hidden syntax rows stored with the others.
#include "PrefsTestSupport.h"
#include "ui/preferences/ColorsWindow.h"
#include "ui/preferences/PreferencesWindow.h"

using namespace prefstest;
using namespace Settings;

namespace {

class ColorsWindowTest : public PrefsTest {
 protected:
  // Every setting a colour of its own, none equal to its default.
  static void DistinctColours() {
    for (Integer i = 0; i < ColorsWindow::kRows; ++i) *ColorsWindow::Rows()[i].setting = RGB(10 * i, 3, 200 - i);
  }
  static std::vector<Color> Settings() {
    std::vector<Color> colours;
    for (const ColorsWindow::Row& row : ColorsWindow::Rows()) colours.push_back(*row.setting);
    return colours;
  }
  static std::vector<Color> Defaults() {
    const Color text = MainTextColor, back = MainTextBackColor;
    EditorAppCore::DefaultColors();
    std::vector<Color> colours = Settings();
    MainTextColor = text;
    MainTextBackColor = back;
    return colours;
  }
  static DialogAnswer Pick(Color c) { return DialogAnswer::Pick(c); }
};

TEST_F(ColorsWindowTest, SwatchesShowTheSettingsAndOKStoresThePicks) {
  DistinctColours();
  const std::vector<Color> before = Settings();
  Ref<ColorsWindow> w = ColorsWindow::Get();
  EXPECT_EQ(w->Title(), "Colors");
  EXPECT_TRUE(w->Visible());
  for (Integer i = 0; i < ColorsWindow::kRows; ++i) {
    EXPECT_EQ(w->Swatches[i]->FillColor(), before[i]) << ColorsWindow::Rows()[i].swatch;
    EXPECT_EQ(w->Swatches[i]->Visible(), ColorsWindow::Rows()[i].shown);
  }
  EXPECT_EQ(ColorsWindow::Get().Get(), w.Get());

  // The four "Selected" buttons each set their own swatch.
  const struct {
    const char *button, *swatch;
    Color setting;
  } picks[] = {{"pbDisText", "rListDisabledText", RGB(1, 1, 1)},
               {"pbListSelEle", "rListSelEle", RGB(2, 2, 2)},
               {"pbDisAttrib", "rListDisableAttrib", RGB(3, 3, 3)},
               {"pbSel", "rListDisSel", RGB(4, 4, 4)},
               {"pbTextBack", "rBackColor", RGB(5, 5, 5)}};
  for (const auto& p : picks) {
    dialogs_.Queue(Pick(p.setting));
    const std::vector<Color> swatches = [&] {
      std::vector<Color> v;
      for (const auto& s : w->Swatches) v.push_back(s->FillColor());
      return v;
    }();
    w->SwatchButton(p.button)->Push();
    EXPECT_EQ(dialogs_.requests.back().kind, DialogRequest::Kind::Color);
    EXPECT_EQ(dialogs_.requests.back().message, ColorsWindow::kPickPrompt);
    for (Integer i = 0; i < ColorsWindow::kRows; ++i) {
      const bool own = String(ColorsWindow::Rows()[i].swatch) == p.swatch;
      EXPECT_EQ(w->Swatches[i]->FillColor(), own ? p.setting : swatches[i]) << p.button << " " << i;
    }
  }
  // A cancelled picker starts from the swatch's colour and leaves it.
  const Color listText = w->Swatch("rListText")->FillColor();
  w->SwatchButton("pbText")->Push();
  EXPECT_EQ(dialogs_.requests.back().color, listText);
  EXPECT_EQ(w->Swatch("rListText")->FillColor(), listText);
  EXPECT_EQ(Settings(), before);  // nothing stored yet

  w->pbOK->Push();
  EXPECT_TRUE(w->IsClosed());
  std::vector<Color> expected = before;
  for (Integer i = 0; i < ColorsWindow::kRows; ++i)
    for (const auto& p : picks)
      if (String(ColorsWindow::Rows()[i].swatch) == p.swatch) expected[i] = p.setting;
  EXPECT_EQ(Settings(), expected);  // the hidden syntax rows stored back unchanged
}

TEST_F(ColorsWindowTest, CancelDropsThePicks) {
  DistinctColours();
  const std::vector<Color> before = Settings();
  Ref<ColorsWindow> w = ColorsWindow::Get();
  dialogs_.Queue(Pick(RGB(9, 9, 9)));
  w->SwatchButton("pbTextColor")->Push();
  w->pbCancel->Push();
  EXPECT_TRUE(w->IsClosed());
  EXPECT_EQ(Settings(), before);
  Ref<ColorsWindow> again = ColorsWindow::Get();
  EXPECT_NE(again.Get(), w.Get());
  EXPECT_EQ(again->Swatch("rTextColor")->FillColor(), before[0]);
}

TEST_F(ColorsWindowTest, DefaultsResetTheListAndSyntaxColoursAtOnceAndOnlyOKClosesThen) {
  DistinctColours();
  const std::vector<Color> before = Settings();
  Ref<ColorsWindow> w = ColorsWindow::Get();

  dialogs_.Queue(No());
  w->pbDefaults->Push();
  EXPECT_EQ(dialogs_.requests.back().message, ColorsWindow::kDefaultsQuestion);
  EXPECT_EQ(Settings(), before);
  EXPECT_TRUE(w->pbCancel->Enabled());

  dialogs_.Queue(Pick(RGB(7, 7, 7)));
  w->SwatchButton("pbTextColor")->Push();
  dialogs_.Queue(Yes());
  w->pbDefaults->Push();
  const std::vector<Color> defaults = Defaults();
  std::vector<Color> reset = defaults;
  reset[0] = before[0];  // "Text" and "Back" keep the stored colours
  reset[7] = before[7];
  EXPECT_EQ(Settings(), reset);  // in the settings before OK
  for (Integer i = 0; i < ColorsWindow::kRows; ++i) EXPECT_EQ(w->Swatches[i]->FillColor(), reset[i]) << i;
  EXPECT_FALSE(w->pbCancel->Enabled());
  EXPECT_EQ(defaults[1], RGB(120, 120, 120));  // the hidden rows are reset too
  EXPECT_EQ(defaults[8], RGB(94, 58, 0));

  w->pbOK->Push();
  EXPECT_EQ(Settings(), reset);
}

TEST_F(ColorsWindowTest, ThePreferencesColoursButtonOpensTheWindow) {
  Ref<PreferencesWindow> prefs = PreferencesWindow::Get();
  EXPECT_FALSE(prefs->pbColors->Visible());
  prefs->pbColors_Action();
  Ref<ColorsWindow> w = ColorsWindow::Get();
  EXPECT_TRUE(w->Visible());
}

}  // namespace
