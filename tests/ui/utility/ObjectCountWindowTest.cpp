// The object-count diagnostics window and start-up's quit timer: the window's first state,
// snapshots by class, freezing, deleting and comparing frozen snapshots, the timer mode, and
// the windows seam that tells the application one is open.
#include "UtilityTestSupport.h"
#include "services/AppWindowsHost.h"
#include "ui/utility/ObjectCountWindow.h"
#include "ui/utility/UtilityWindows.h"
#include "ui/utility/AboutWindow.h"
#include "ui/utility/ClipBoardWindow.h"
#include "ui/utility/QuitTimer.h"

using namespace utilitytest;

namespace {

// A fixed memory figure keeps the labels predictable, for example "MemUsed: 1000 KB".
Integer FixedKB() { return 1000; }

class ObjectCountTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // Both memory hooks are replaced for each test so snapshots never read the real process
    // figures.
    ObjectCountData::MemoryInUseKB = FixedKB;
    ObjectCountData::FreeMemoryKB = FixedKB;
  }
};

TEST_F(ObjectCountTest, OpensEmptyWithTheTimerOffAndCompareDisabled) {
  Ref<ObjectCountWindow> w = NewWindow<ObjectCountWindow>();
  EXPECT_EQ(w->Title(), "Runtime Object Info");
  EXPECT_TRUE(w->IsFloating());
  EXPECT_EQ(w->treeView->ListCount(), 0);
  EXPECT_EQ(w->stObjCount->Text(), "Objects");
  EXPECT_EQ(w->stMemUsed->Text(), "MemUsed:");
  EXPECT_EQ(w->stFreeMem->Text(), "FreeMem:");
  EXPECT_TRUE(w->CombineCheckbox->Value());
  EXPECT_FALSE(w->UseTimerCheckbox->Value());
  EXPECT_EQ(w->Timer1->Mode(), Timer::kModeOff);
  EXPECT_TRUE(w->UpdateButton->Enabled());
  EXPECT_TRUE(w->btFreeze->Enabled());
  EXPECT_FALSE(w->btCompare->Enabled());
  // CurrData stays null until the first snapshot.
  EXPECT_FALSE(w->CurrData);
  // Freeze before any snapshot keeps nothing.
  w->btFreeze->Push();
  EXPECT_EQ(w->lbFreeze->ListCount(), 0);
  EXPECT_EQ(w->Saved.Count(), 0);
}

TEST_F(ObjectCountTest, CountsTheLiveWindowsAndControlsByClassOrOneByOne) {
  Ref<FakeDocumentWindow> a = NewWindow<FakeDocumentWindow>();
  Ref<FakeDocumentWindow> b = NewWindow<FakeDocumentWindow>();
  Ref<ObjectCountWindow> w = NewWindow<ObjectCountWindow>();
  w->UpdateButton->Push();
  Ref<ObjectCountData> combined = w->CurrData;
  ASSERT_TRUE(combined);
  EXPECT_TRUE(combined->IsCombined);
  EXPECT_EQ(combined->CountOf("utilitytest::FakeDocumentWindow"), 2);
  EXPECT_EQ(combined->CountOf("ObjectCountWindow"), 1);
  // The diagnostics window's eleven controls, two of them check boxes.
  EXPECT_EQ(combined->CountOf("CheckBox"), 2);
  // The total is 14: the two fake documents and the diagnostics window (3), plus the window's 11
  // controls.
  EXPECT_EQ(combined->Count, 3 + 11);
  EXPECT_EQ(w->treeView->ListCount(), combined->Classes.Count());
  EXPECT_EQ(w->stObjCount->Text(), "Objects: 14");
  EXPECT_EQ(w->stMemUsed->Text(), "MemUsed: 1000 KB");

  // Clearing the box takes a snapshot at once, one entry per object.
  w->CombineCheckbox->SetValue(false);
  Ref<ObjectCountData> single = w->CurrData;
  EXPECT_NE(single, combined);
  EXPECT_FALSE(single->IsCombined);
  EXPECT_EQ(single->Classes.Count(), 14);
  EXPECT_EQ(single->CountOf("utilitytest::FakeDocumentWindow"), 2);
  EXPECT_EQ(w->treeView->ListCount(), 14);
  // InIntArray gives the index of a value in the array, or -1 when the value is absent, as with
  // -5.
  const Integer row = single->InIntArray(single->Ids, single->Ids[0]);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(single->InIntArray(single->Ids, -5), -1);
  // Refs runs parallel to Ids; each live object has at least one reference.
  EXPECT_GE(single->Refs[0], 1);
}

TEST_F(ObjectCountTest, FrozenSnapshotsStayPairedWithTheirRowsAndCompareWithThePresent) {
  Ref<ObjectCountWindow> w = NewWindow<ObjectCountWindow>();
  w->UpdateButton->Push();
  // Freezing the same CurrData twice stores the same record twice. Duplicates are kept, and Saved
  // and lbFreeze stay index for index.
  w->btFreeze->Push();
  w->btFreeze->Push();
  ASSERT_EQ(w->Saved.Count(), 2);
  EXPECT_EQ(w->Saved[0], w->Saved[1]);
  EXPECT_EQ(w->lbFreeze->ListCount(), 2);
  EXPECT_EQ(w->lbFreeze->List(0), w->Saved[0]->Summarise());

  // A document opened between snapshots makes the later snapshot differ from the frozen ones.
  Ref<FakeDocumentWindow> doc = NewWindow<FakeDocumentWindow>();
  w->UpdateButton->Push();
  Ref<ObjectCountData> later = w->CurrData;
  w->btFreeze->Push();
  ASSERT_EQ(w->Saved.Count(), 3);

  // Deleting the first row moves the others up with their records.
  w->lbFreeze->SetListIndex(0);
  EXPECT_TRUE(w->btCompare->Enabled());
  EXPECT_FALSE(w->lbFreeze_KeyDown("\x08"));
  ASSERT_EQ(w->Saved.Count(), 2);
  EXPECT_EQ(w->lbFreeze->ListCount(), 2);
  EXPECT_EQ(w->Saved[1], later);
  // With no row selected, Compare is disabled and Delete ("\x7f") removes nothing.
  w->lbFreeze->SetListIndex(-1);
  EXPECT_FALSE(w->btCompare->Enabled());
  EXPECT_FALSE(w->lbFreeze_KeyDown("\x7f"));
  EXPECT_EQ(w->Saved.Count(), 2);

  // Compare with the snapshot from before the document opened, while the timer runs.
  w->UseTimerCheckbox->SetValue(true);
  EXPECT_EQ(w->Timer1->Mode(), Timer::kModeMultiple);
  EXPECT_FALSE(w->UpdateButton->Enabled());
  // Against Saved[0], taken before any document existed, the closed document no longer counts and
  // the two new ones give +2. Classes whose count did not change get no row, so only one row
  // appears.
  doc->Close();
  Ref<FakeDocumentWindow> other = NewWindow<FakeDocumentWindow>();
  Ref<FakeDocumentWindow> third = NewWindow<FakeDocumentWindow>();
  w->lbFreeze->SetListIndex(0);
  w->btCompare->Push();
  EXPECT_FALSE(w->UseTimerCheckbox->Value());
  EXPECT_EQ(w->Timer1->Mode(), Timer::kModeOff);
  EXPECT_TRUE(w->UpdateButton->Enabled());
  ASSERT_EQ(w->treeView->ListCount(), 1);
  EXPECT_EQ(w->treeView->Cell(0, 0), "+2");
  EXPECT_EQ(w->treeView->Cell(0, 1), "utilitytest::FakeDocumentWindow");
  EXPECT_EQ(w->stObjCount->Text(), "Objects: +2");
  // The fresh snapshot is not frozen, but a later Freeze keeps it.
  EXPECT_EQ(w->Saved.Count(), 2);
  w->btFreeze->Push();
  EXPECT_EQ(w->Saved[2], w->CurrData);
}

TEST_F(ObjectCountTest, TheWindowsSeamKnowsTheUtilityWindows) {
  // Install registers the utility windows with the host. MakeWindow builds a window by its name,
  // and IsWindowOf tells whether a window belongs to a name.
  UtilityWindows::Install();
  AppWindowsHost& host = CurrentAppWindowsHost();
  Ref<Window> counts = host.MakeWindow("ObjectCountWindow");
  ASSERT_TRUE(counts);
  EXPECT_TRUE(host.IsWindowOf(counts, "ObjectCountWindow"));
  EXPECT_FALSE(host.IsWindowOf(counts, "WinClipBoard"));
  Ref<Window> clip = host.MakeWindow("WinClipBoard");
  EXPECT_TRUE(TryCast<ClipBoardWindow>(clip));
  // Asking for the clipboard window again returns the window already open.
  EXPECT_EQ(host.MakeWindow("WinClipBoard"), clip);
  EXPECT_TRUE(TryCast<AboutWindow>(host.MakeWindow("WinAbout")));
  // A null window belongs to no name.
  EXPECT_FALSE(host.IsWindowOf(nullptr, "WinAbout"));
}

TEST_F(ObjectCountTest, TheQuitTimerDoesNothing) {
  UtilityWindows::Install();
  ASSERT_TRUE(AppWindowsHost::MakeQuitTimer);
  Ref<Timer> timer = AppWindowsHost::MakeQuitTimer();
  ASSERT_TRUE(TryCast<QuitTimer>(timer));
  Ref<FakeDocumentWindow> doc = NewWindow<FakeDocumentWindow>();
  doc->Show();
  const Integer windows = WindowCount();
  timer->SetPeriod(1);
  timer->SetMode(Timer::kModeMultiple);
  // The timer gets 30 spins of the event loop plus one direct Event_Action, and neither closes a
  // window.
  guitest::Spin(30);
  timer->Event_Action();
  EXPECT_EQ(WindowCount(), windows);
  EXPECT_FALSE(doc->IsClosed());
  // Switching the timer off keeps it from firing after the test.
  timer->SetMode(Timer::kModeOff);
}

}  // namespace
