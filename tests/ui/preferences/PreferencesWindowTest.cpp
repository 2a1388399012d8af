// The preferences window: every control shows its setting when the window opens and OK
// stores it back and refreshes every window; Cancel and a close at quit store nothing; the
// slider labels, the undo rows, the tab trick, the non-UTF-8 question, the independent radio
// groups, the encoding list and the window reached through the application's seam.
#include "PrefsTestSupport.h"
#include "services/AppWindowsHost.h"
#include "platform/gui/Fonts.h"
#include "platform/runtime/TextEncoding.h"
#include "ui/preferences/PreferencesWindows.h"
#include "ui/preferences/PreferencesWindow.h"

using namespace prefstest;
using namespace EncodingServices;
using namespace PreferenceStore;
using namespace Settings;

namespace {

// Each test starts from PrefsTest's known settings, so the values expected below are those of
// SetKnownSettings unless the test sets its own.
class PreferencesWindowTest : public PrefsTest {
 protected:
  // Get builds the window and loads the settings into its controls; Show puts it on screen as the
  // application opens it.
  Ref<PreferencesWindow> Open() {
    Ref<PreferencesWindow> w = PreferencesWindow::Get();
    w->Show();
    return w;
  }
  // Index of the first control in the group whose value is true, or -1 when none is. The auto
  // parameter accepts any indexable group of controls.
  static Integer Selected(const auto& group) {
    for (Integer i = 0; i < static_cast<Integer>(group.size()); ++i)
      if (group[i]->Value()) return i;
    return -1;
  }
};

TEST_F(PreferencesWindowTest, ControlsShowTheSettingsAndOKStoresTheChangesAndRefreshesEveryWindow) {
  // A document window holding a font follower, so the refresh after OK can be counted on both.
  Ref<FakeDocument> document = NewWindow<FakeDocument>();
  Ref<FakeFollower> follower = document->Add(New<FakeFollower>(), "follower", 0, 0, 10, 10);
  document->Show();
  EditorAppCore::OnStartUp = 2;
  SetPrefSaveLines(2);
  // Already true when the window loads, so ticking the box on load must not raise the non-UTF-8
  // question (checked at the end of this block).
  CanSaveNonUTF8 = true;

  Ref<PreferencesWindow> w = Open();
  EXPECT_EQ(w->Title(), "Preferences");
  EXPECT_EQ(w->TabPanel1->Value(), PreferencesWindow::kSourceMode);
  EXPECT_EQ(w->pmFont->Text(), "System");
  EXPECT_EQ(w->pmTextSize->Text(), "12");
  EXPECT_EQ(w->Slider1->Value(), 15);
  EXPECT_EQ(w->stRMenuSize->Text(), "15");
  EXPECT_TRUE(w->ckIgnoreWhite->Value());
  EXPECT_EQ(w->pmXMLIndent->ListIndex(), 3);
  EXPECT_FALSE(w->ckColorSource->Value());
  // The stored period of 1000 ms shows as 1000 / 125 = slider step 8, labelled "1s".
  EXPECT_EQ(w->slSourceVal->Value(), 8);
  EXPECT_EQ(w->stSourceValTime->Text(), "1s");
  EXPECT_EQ(Selected(w->rbTabs), 0);
  EXPECT_TRUE(w->ckToolTips->Value() && w->ckFlipKeepSel->Value() && w->ckFastDTD->Value());
  EXPECT_FALSE(w->ckRepos->Value() || w->ckSkipUTF8Val->Value());
  EXPECT_TRUE(w->ckAllowNonUTF_8->Value());
  EXPECT_EQ(Selected(w->ckSaveLinesAs), 2);
  EXPECT_EQ(Selected(w->rbOnstartup), 2);
  EXPECT_EQ(Selected(w->rbOpenFile), 1);
  EXPECT_EQ(w->pmUndos->ListIndex(), 5);
  EXPECT_EQ(w->pmEncodings->Text(), "UTF-8");
  EXPECT_TRUE(dialogs_.requests.empty());  // loading a ticked box asks nothing

  const Integer updatesBefore = document->fontUpdates;
  w->pmTextSize->SelItem("16");
  w->Slider1->SetValue(30);
  w->ckIgnoreWhite->SetValue(false);
  w->pmXMLIndent->SetListIndex(6);
  w->slSourceVal->SetValue(12);
  w->rbTabs[1]->SetValue(true);
  w->ckToolTips->SetValue(false);
  w->ckFlipKeepSel->SetValue(false);
  w->ckRepos->SetValue(true);
  w->ckFastDTD->SetValue(false);
  w->ckSkipUTF8Val->SetValue(true);
  w->ckAllowNonUTF_8->SetValue(false);
  w->ckSaveLinesAs[0]->SetValue(true);
  w->rbOnstartup[1]->SetValue(true);
  w->rbOpenFile[0]->SetValue(true);
  w->pmUndos->SetListIndex(9);
  // Walks back from the last row past rows without a tag (the separators), so the chosen row
  // carries a registry entry other than the first row's.
  Integer chosen = w->pmEncodings->ListCount() - 1;  // the last encoding of the list
  while (chosen > 0 && !w->pmEncodings->RowTag(chosen)) --chosen;
  ASSERT_GT(chosen, 0);
  w->pmEncodings->SetListIndex(chosen);
  w->pbOK->Push();

  EXPECT_TRUE(w->IsClosed());
  EXPECT_EQ(MainTextFont, "System");
  EXPECT_EQ(MainTextSize, 16);
  EXPECT_EQ(EditorAppCore::MaxRMenuSize, 30);
  EXPECT_FALSE(ViewIgnoreWhiteSpace);
  EXPECT_EQ(SourceViewIndent, 6);
  // Slider step 12 is stored as 12 × 125 = 1500 ms.
  EXPECT_EQ(SourceValPeriod, 1500);
  EXPECT_FALSE(SourceIndentIsTab);
  EXPECT_FALSE(ToolTipsEnabled || TreeViewKeepSelection || FastDTDParse);
  EXPECT_TRUE(AutoRePosWindows && EditorAppCore::SkipUTF8Validation);
  EXPECT_FALSE(CanSaveNonUTF8);
  // Ticking the first line-ending button stores 0, and the second start-up button stores 1.
  EXPECT_EQ(PrefSaveLines(), 0);
  EXPECT_EQ(EditorAppCore::OnStartUp, 1);
  EXPECT_FALSE(OpenFileInTree);
  EXPECT_EQ(MaxXMLUndos, 9);
  // The registry entry itself, not a new encoding of the same name.
  EXPECT_EQ(EncodingStuff::AssumedUTFIn.Get(), EncodingCatalog::Item(chosen).Get());
  // OK refreshes the document exactly once and reaches the follower control inside it at least
  // once.
  EXPECT_EQ(document->fontUpdates, updatesBefore + 1);
  EXPECT_GE(follower->fontUpdates, 1);
}

// Round trip of the known settings: an OK with no edits must store back what was loaded and still
// send one font refresh.
TEST_F(PreferencesWindowTest, OKOnAnUnchangedWindowKeepsEverySettingAndStillRefreshes) {
  Ref<FakeDocument> document = NewWindow<FakeDocument>();
  const Ref<Encoding> encoding = EncodingStuff::AssumedUTFIn;
  Open()->pbOK->Push();
  EXPECT_EQ(document->fontUpdates, 1);
  EXPECT_EQ(MainTextFont, "System");
  EXPECT_EQ(MainTextSize, 12);
  EXPECT_EQ(EditorAppCore::MaxRMenuSize, 15);
  EXPECT_TRUE(ViewIgnoreWhiteSpace && SourceIndentIsTab && ToolTipsEnabled && TreeViewKeepSelection);
  EXPECT_TRUE(FastDTDParse && OpenFileInTree);
  EXPECT_FALSE(StyleSourceEditor || SourceIndentTabTrick || AutoRePosWindows || EditorAppCore::SkipUTF8Validation);
  EXPECT_EQ(SourceViewIndent, 3);
  EXPECT_EQ(SourceValPeriod, 1000);
  EXPECT_EQ(PrefSaveLines(), 1);
  EXPECT_EQ(EditorAppCore::OnStartUp, 0);
  EXPECT_EQ(MaxXMLUndos, 5);
  EXPECT_EQ(EncodingStuff::AssumedUTFIn.Get(), encoding.Get());
}

// Both ways out must discard the edits: Cancel, and CloseWindow(true), which takes the quit path.
TEST_F(PreferencesWindowTest, CancelAndACloseAtQuitStoreNothing) {
  for (bool quitting : {false, true}) {
    Ref<PreferencesWindow> w = Open();
    w->pmTextSize->SelItem("9");
    w->ckSkipUTF8Val->SetValue(true);
    w->slSourceVal->SetValue(2);
    w->rbOnstartup[2]->SetValue(true);
    w->pmUndos->SetListIndex(10);
    if (quitting)
      w->CloseWindow(true);
    else
      w->pbCancel->Push();
    EXPECT_TRUE(w->IsClosed());
    EXPECT_EQ(MainTextSize, 12);
    EXPECT_FALSE(EditorAppCore::SkipUTF8Validation);
    EXPECT_EQ(SourceValPeriod, 1000);
    EXPECT_EQ(EditorAppCore::OnStartUp, 0);
    EXPECT_EQ(MaxXMLUndos, 5);
    // A new window shows the settings as they are.
    Ref<PreferencesWindow> again = PreferencesWindow::Get();
    // A closed window is not reused; Get builds a new one that loads the unchanged settings.
    EXPECT_NE(again.Get(), w.Get());
    EXPECT_EQ(again->pmTextSize->Text(), "12");
    EXPECT_FALSE(again->ckSkipUTF8Val->Value());
    again->Close();
  }
}

TEST_F(PreferencesWindowTest, TheSliderLabelsFollowTheSlidersAndThePeriodIsStoredInStepsOf125ms) {
  Ref<PreferencesWindow> w = Open();
  const char* const shown[] = {"0s",     "0.125s", "0.25s",  "0.375s", "0.5s",   "0.625s", "0.75s",
                               "0.875s", "1s",     "1.125s", "1.25s",  "1.375s", "1.5s"};
  // Each slider step is 125 ms, and the label shows the seconds with trailing zeros dropped: step
  // 3 gives 0.375s.
  for (Integer v = 0; v <= 12; ++v) {
    w->slSourceVal->SetValue(v);
    EXPECT_EQ(w->stSourceValTime->Text(), shown[v]) << v;
  }
  for (Integer v : {0, 1, 57, 100}) {
    w->Slider1->SetValue(v);
    EXPECT_EQ(w->stRMenuSize->Text(), std::to_string(v));
  }
  w->slSourceVal->SetValue(3);
  w->pbOK->Push();
  // Step 3 is stored as 3 × 125 = 375 ms.
  EXPECT_EQ(SourceValPeriod, 375);

  // A period between two steps shows the nearest; one past the range the last step.
  struct Case {
    Integer period, slider;
  } cases[] = {{0, 0}, {1000, 8}, {1100, 9}, {1040, 8}, {1500, 12}, {60000, 12}, {-5, 0}};
  for (const Case& c : cases) {
    SourceValPeriod = c.period;
    Ref<PreferencesWindow> again = PreferencesWindow::Get();
    EXPECT_EQ(again->slSourceVal->Value(), c.slider) << c.period;
    again->Close();
  }
}

TEST_F(PreferencesWindowTest, UndoLevelsShowAndStoreAsRowsAndTheLastRowMeansNoLimit) {
  struct Case {
    Integer stored, row, storedBack;
  } cases[] = {{-1, 14, -1}, {0, 0, 0}, {5, 5, 5}, {9, 9, 9}, {50, 12, 50}, {-7, 14, -1}, {25, 12, 25}};
  for (const Case& c : cases) {
    MaxXMLUndos = c.stored;
    Ref<PreferencesWindow> w = Open();
    EXPECT_EQ(w->pmUndos->ListIndex(), c.row) << c.stored;
    if (c.stored < 0) {
      EXPECT_EQ(w->pmUndos->Text(), "Limited by free RAM");
    } else {
      // A depth no row names (a file edited by hand) gets a row of its own.
      EXPECT_EQ(w->pmUndos->Text(), std::to_string(c.stored));
    }
    w->pbOK->Push();
    EXPECT_EQ(MaxXMLUndos, c.storedBack) << c.stored;
  }
}

// The trick box stays hidden and is enabled only while spaces are chosen. It is stored as true
// only when spaces are chosen and the box is ticked.
TEST_F(PreferencesWindowTest, TheTabTrickIsEnabledWithSpacesAndStoredOnlyWithThem) {
  struct Case {
    bool spaces, trickTicked, stored;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    Ref<PreferencesWindow> w = Open();
    w->rbTabs[c.spaces ? 1 : 0]->SetValue(true);
    EXPECT_EQ(w->ckTabTrick->Enabled(), c.spaces);
    EXPECT_FALSE(w->ckTabTrick->Visible());
    w->ckTabTrick->SetValue(c.trickTicked);
    w->pbOK->Push();
    EXPECT_EQ(SourceIndentTabTrick, c.stored);
    EXPECT_EQ(SourceIndentIsTab, !c.spaces);
  }
}

// Ticking the box beeps and asks Yes or No first; No leaves it unticked. Unticking never asks, and
// the final false value reaches the preference file when the preferences are written.
TEST_F(PreferencesWindowTest, AllowingNonUTF8SavingAsksFirstAndNoLeavesTheBoxUnticked) {
  Ref<PreferencesWindow> w = Open();
  dialogs_.Queue(No());
  w->ckAllowNonUTF_8->SetValue(true);
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].message, PreferencesWindow::kNonUTF8Warning);
  EXPECT_EQ(dialogs_.requests[0].buttons, (std::vector<String>{"Yes", "No"}));
  EXPECT_EQ(runtime_.beeps, 1);
  EXPECT_FALSE(w->ckAllowNonUTF_8->Value());
  EXPECT_EQ(dialogs_.requests.size(), 1u);  // the unticking asked nothing

  dialogs_.Queue(Yes());
  w->ckAllowNonUTF_8->SetValue(true);
  EXPECT_TRUE(w->ckAllowNonUTF_8->Value());
  w->ckAllowNonUTF_8->SetValue(false);
  EXPECT_EQ(dialogs_.requests.size(), 2u);
  w->pbOK->Push();
  EXPECT_FALSE(CanSaveNonUTF8);
  EditorAppCore::WritePrefs();  // as at quit
  EXPECT_EQ(GetPrefString("CanSaveNonUTF8"), "false");
}

// After the move, each radio group must keep its own parent and its own single selection.
// Selecting in one group must never clear another.
TEST_F(PreferencesWindowTest, TheRadioGroupsSelectApartAlsoAfterTheWindowWasPlaced) {
  // With repositioning on, the placement takes controls out of their canvases; the groups
  // of the "Opening" page must stay apart and on their page.
  AutoRePosWindows = true;
  Ref<PreferencesWindow> w = Open();
  w->SetLeft(w->Left() + 10);
  EXPECT_EQ(w->rbOnstartup[1]->Parent(), w->Canvas2.Get());
  EXPECT_EQ(w->rbOpenFile[0]->Parent(), w->Canvas1.Get());
  EXPECT_FALSE(w->rbOnstartup[1]->IsShown());  // the "Opening" page is not in front

  w->rbOnstartup[1]->SetValue(true);
  EXPECT_EQ(Selected(w->rbOpenFile), 1);
  w->rbOpenFile[0]->SetValue(true);
  EXPECT_EQ(Selected(w->rbOnstartup), 1);
  w->ckSaveLinesAs[1]->SetValue(true);
  EXPECT_EQ(Selected(w->rbTabs), 0);
  w->rbTabs[1]->SetValue(true);
  EXPECT_EQ(Selected(w->ckSaveLinesAs), 1);
  // ControlNamed finds controls by name and index, and must find the same object the window holds
  // as a member.
  EXPECT_EQ(w->ControlNamed("rbOnstartup", 1).Get(), w->rbOnstartup[1].Get());
}

TEST_F(PreferencesWindowTest, TheEncodingListFollowsTheRegistryAndFallsBackToItsFirstRow) {
  Ref<PreferencesWindow> w = Open();
  // One more row than registry entries. Each row's tag is the registry entry at the same index,
  // and null entries are separator rows without a name.
  ASSERT_EQ(w->pmEncodings->ListCount(), EncodingCatalog::Count() + 1);
  Integer separators = 0;
  for (Integer i = 0; i <= EncodingCatalog::Count(); ++i) {
    Ref<Encoding> entry = EncodingCatalog::Item(i);
    EXPECT_EQ(w->pmEncodings->RowTag(i).Get(), entry.Get());
    if (entry)
      EXPECT_EQ(w->pmEncodings->List(i), entry->Name());
    else
      ++separators;
  }
  EXPECT_GT(separators, 0);
  w->Close();

  // A default that is no entry of the registry (or none at all) shows the first row, and an
  // OK keeps the first row's entry.
  for (Ref<Encoding> odd :
       {Ref<Encoding>(), New<Encoding>(Encodings::MacRoman(), String("Nowhere Encoding"))}) {
    EncodingStuff::AssumedUTFIn = odd;
    Ref<PreferencesWindow> again = Open();
    EXPECT_EQ(again->pmEncodings->ListIndex(), 0);
    again->pbOK->Push();
    EXPECT_EQ(EncodingStuff::AssumedUTFIn.Get(), EncodingCatalog::Item(0).Get());
  }
}

// A font missing from the list selects no row (-1), and OK then stores the system's fixed-width
// font. A size that is not in the list is shown under its own number and kept.
TEST_F(PreferencesWindowTest, AnUnknownFontShowsNoRowAndOKStoresTheMonospaceFontWhileAnOddSizeGetsARow) {
  MainTextFont = "No Such Font Anywhere";
  MainTextSize = 15;
  Ref<PreferencesWindow> w = Open();
  EXPECT_EQ(w->pmFont->ListIndex(), -1);
  EXPECT_EQ(w->pmTextSize->Text(), "15");
  w->pbOK->Push();
  EXPECT_EQ(MainTextFont, SystemFixedFontName());
  EXPECT_EQ(MainTextSize, 15);
}

// Through the host, the window kind made twice yields the same window with its unsaved edits. The
// kind is removed at the end so later tests start without it.
TEST_F(PreferencesWindowTest, TheApplicationReachesOneWindowThatKeepsItsChanges) {
  PreferencesWindows::Install();
  Ref<Window> first = CurrentAppWindowsHost().MakeWindow("WinPreferences");
  Ref<PreferencesWindow> w = TryCast<PreferencesWindow>(first);
  ASSERT_TRUE(w);
  w->Show();
  w->ckSkipUTF8Val->SetValue(true);
  Ref<Window> second = CurrentAppWindowsHost().MakeWindow("WinPreferences");
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_TRUE(w->ckSkipUTF8Val->Value());
  EXPECT_TRUE(CurrentAppWindowsHost().IsWindowOf(first, "WinPreferences"));
  EXPECT_FALSE(CurrentAppWindowsHost().IsWindowOf(NewWindow<FakeDocument>(), "WinPreferences"));
  AppWindowsHost::RemoveWindowKind("WinPreferences");
}

TEST_F(PreferencesWindowTest, EveryOneLineCaptionFitsItsControl) {
  Ref<PreferencesWindow> w = Open();
  for (Integer i = 0; i < w->ControlCount(); ++i) {
    const Ref<Control> c = w->ControlAt(i);
    String text;
    bool right = false;
    const Integer room = PreferencesWindow::CaptionRoom(c, text, right);
    // Controls whose CaptionRoom is negative, whose caption is empty, or which are taller than 24
    // pixels (taken as more than one line) are skipped. Each remaining caption's width plus its
    // room must fit within the control, and the control must not start left of its parent.
    if (room < 0 || text.empty() || c->Height() > 24) continue;
    EXPECT_LE(PreferencesWindow::CaptionWidth(*c, text) + room, c->Width()) << text;
    EXPECT_GE(c->Left(), 0) << text;
  }
}

}  // namespace
