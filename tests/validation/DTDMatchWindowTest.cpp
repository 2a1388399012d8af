// The DTD match window: the table copied into the list and back, the fields that edit
// the selected row, rows added from the open dialog and by drops, reordered and deleted,
// OK and Cancel, and the field limit.
#include "ValidationTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Keyboard.h"
#include "validation/ValidationMenuHandlers.h"
#include "validation/WinDTDMatch.h"

using namespace validation_test;

namespace {

class DTDMatchWindowTest : public ValidationTest {
 protected:
  void SetUp() override {
    if (!Application::Current()) GTEST_SKIP() << "no application object";
    ValidationTest::SetUp();
  }
  void TearDown() override {
    if (w_ && !w_->IsClosed()) w_->Close();
    ValidationTest::TearDown();
  }
  Ref<WinDTDMatch> Open() {
    WinDTDMatch::FileDTDMatching_Action();
    w_ = WinDTDMatch::Get();
    return w_;
  }
  std::vector<std::pair<String, String>> Rows() const {
    std::vector<std::pair<String, String>> rows;
    for (Integer r = 0; r < w_->display->ListCount(); ++r)
      rows.emplace_back(w_->display->Cell(r, 0), w_->display->Cell(r, 1));
    return rows;
  }
  static std::vector<std::pair<String, String>> Table() {
    std::vector<std::pair<String, String>> rows;
    for (Integer i = 0; i <= MainDTD::DTDMatchFileName.Ubound(); ++i)
      rows.emplace_back(MainDTD::DTDMatchIdentifier[i], MainDTD::DTDMatchFileName[i]);
    return rows;
  }
  void Drop(const Ref<FolderItem>& item) {
    Ref<DragItem> drag = New<DragItem>();
    drag->SetFolderItem(item);
    w_->Event_DropObject(drag, 0);
  }
  using Rows_t = std::vector<std::pair<String, String>>;

  Ref<WinDTDMatch> w_;
  ScriptedDialogs dialogs_;
};

TEST_F(DTDMatchWindowTest, EditingRowsAndSavingWithOK) {
  const String longPath = "/very/" + String(190, 'p') + ".dtd";  // over the field limit
  AddRow("-//A//DTD a//EN", "a.dtd");
  AddRow("-//Dropped//EN", "");  // no file: not shown, so gone after OK
  AddRow("-//Long//EN", longPath);
  Open();
  EXPECT_EQ(w_->Title(), "DTD Identifier File Match");
  EXPECT_TRUE(ValidationMenuHandlers::IsDTDMatchWindow(Application::FrontWindow()));
  EXPECT_TRUE(w_->Visible());
  EXPECT_EQ(Rows(), (Rows_t{{"-//A//DTD a//EN", "a.dtd"}, {"-//Long//EN", longPath}}));
  EXPECT_FALSE(w_->efDTD->Enabled() || w_->efFile->Enabled() || w_->pbDelete->Enabled());
  EXPECT_EQ(w_->PrevSel, -1);

  // Selecting a row puts it in the fields; an edit goes into the row when another row
  // is selected. Selecting the long row keeps its whole path.
  w_->display->SetListIndex(0);
  EXPECT_EQ(w_->efDTD->Text(), "-//A//DTD a//EN");
  EXPECT_TRUE(w_->efDTD->Enabled() && w_->efFile->Enabled() && w_->pbDelete->Enabled());
  w_->efDTD->SetText("-//A//DTD a 2//EN");
  EXPECT_EQ(w_->display->Cell(0, 0), "-//A//DTD a//EN");  // not committed yet
  w_->display->SetListIndex(1);
  EXPECT_EQ(w_->display->Cell(0, 0), "-//A//DTD a 2//EN");
  EXPECT_EQ(w_->efFile->Text(), longPath);
  w_->display->SetListIndex(0);
  EXPECT_EQ(w_->display->Cell(1, 1), longPath);

  // Typed text is held to 128 bytes, never cut inside a character.
  String typed;
  for (int i = 0; i < 70; ++i) typed += "\xC3\xA9";  // 140 bytes
  w_->efDTD->SetText(typed);
  EXPECT_EQ(w_->efDTD->Text(), typed.substr(0, 128));
  w_->efDTD->SetText("x" + typed);
  EXPECT_EQ(w_->efDTD->Text(), "x" + typed.substr(0, 126));
  // Return commits.
  EXPECT_TRUE(w_->efDTD_AnyReturnKey());
  EXPECT_EQ(w_->display->Cell(0, 0), "x" + typed.substr(0, 126));
  w_->efDTD->SetText("-//A//EN");

  // Reordering by dragging the selected row keeps the fields on it.
  EXPECT_TRUE(w_->display->Event_DragReorderRows(1, -1));
  EXPECT_EQ(Rows(), (Rows_t{{"-//Long//EN", longPath}, {"-//A//EN", "a.dtd"}}));
  EXPECT_EQ(w_->PrevSel, 1);
  EXPECT_EQ(w_->efDTD->Text(), "-//A//EN");

  // Typing and pressing OK without leaving the field saves the typed text.
  w_->efFile->SetText("b.dtd");
  w_->pbDone->Push();
  EXPECT_TRUE(w_->IsClosed());
  EXPECT_EQ(Table(), (Rows_t{{"-//Long//EN", longPath}, {"-//A//EN", "b.dtd"}}));

  // The table reaches the preference file as it stands.
  Ref<XML_Element> prefs = New<XML_Element>();
  prefs->Text = Tessel("DTDMatches");
  MainDTD::WriteDTDMatches(prefs);
  EXPECT_EQ(prefs->UboundChild(), 1);
  prefs->Dispose();
}

TEST_F(DTDMatchWindowTest, AddingFilesByDialogAndByDrops) {
  Ref<FolderItem> inside = Write("DTDs/inside.dtd", "");
  Ref<FolderItem> deeper = Write("DTDs/set/deeper.dtd", "");
  Ref<FolderItem> elsewhere = Write("other/else.dtd", "");
  Ref<FolderItem> notUTF8 = Write("DTDs/caf\xE9.dtd", "");
  Open();

  dialogs_.Queue(DialogAnswer::Path(inside->NativePath()));
  w_->pbAdd->Push();
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].kind, DialogRequest::Kind::OpenFile);
  EXPECT_EQ(dialogs_.requests[0].fileTypes, "any");
  w_->pbAdd->Push();  // cancelled: nothing
  Drop(deeper);
  Drop(elsewhere);
  Drop(Dir("DTDs/set"));  // a folder: nothing
  Drop(New<FolderItem>(Path("gone.dtd")));
  EXPECT_EQ(recording_.beeps, 0);
  Drop(notUTF8);  // cannot be kept as text of the table
  EXPECT_EQ(recording_.beeps, 1);
  EXPECT_EQ(Rows(), (Rows_t{{"Untitled", "inside.dtd"},
                            {"Untitled", "set/deeper.dtd"},
                            {"Untitled", elsewhere->NativePath()}}));
  EXPECT_EQ(w_->display->ListIndex(), -1);  // the new rows are not selected

  // Delete: the row goes, the fields are emptied and disabled, and no other row gets
  // the deleted row's texts.
  w_->display->SetListIndex(1);
  w_->efDTD->SetText("-//Deeper//EN");
  w_->pbDelete->Push();
  EXPECT_EQ(Rows(), (Rows_t{{"Untitled", "inside.dtd"}, {"Untitled", elsewhere->NativePath()}}));
  EXPECT_EQ(w_->PrevSel, -1);
  EXPECT_EQ(w_->efDTD->Text(), "");
  EXPECT_FALSE(w_->efDTD->Enabled() || w_->efFile->Enabled() || w_->pbDelete->Enabled());
  // The list's own Delete key does the same.
  w_->display->SetListIndex(0);
  EXPECT_TRUE(w_->display->Event_KeyDown(String(1, Keyboard::kDelete)));
  EXPECT_EQ(Rows(), (Rows_t{{"Untitled", elsewhere->NativePath()}}));

  w_->pbDone->Push();
  EXPECT_EQ(Table(), (Rows_t{{"Untitled", elsewhere->NativePath()}}));
}

TEST_F(DTDMatchWindowTest, CancelKeepsTheTableAndTheCommandKeepsUnsavedEdits) {
  AddRow("-//A//EN", "a.dtd");
  Open();
  w_->display->SetListIndex(0);
  w_->efFile->SetText("changed.dtd");
  w_->UpdateLB();
  // Rows the DTD search adds while the window is open are not shown.
  AddRow("-//Found//EN", "found.dtd");

  // The command again brings back the same window with its edits.
  Ref<WinDTDMatch> first = w_;
  Open();
  EXPECT_EQ(w_.Get(), first.Get());
  EXPECT_EQ(Rows(), (Rows_t{{"-//A//EN", "changed.dtd"}}));

  // Close and Quit only beep while the window is in front.
  EXPECT_TRUE(w_->HandleMenuAction("FileClose"));
  EXPECT_TRUE(w_->HandleMenuAction("MenuQuit"));
  EXPECT_EQ(recording_.beeps, 2);
  EXPECT_FALSE(w_->IsClosed());

  w_->pbCancel->Push();
  EXPECT_TRUE(w_->IsClosed());
  EXPECT_EQ(Table(), (Rows_t{{"-//A//EN", "a.dtd"}, {"-//Found//EN", "found.dtd"}}));
  // A new window reads the table again.
  Open();
  EXPECT_NE(w_.Get(), first.Get());
  EXPECT_EQ(Rows(), (Rows_t{{"-//A//EN", "a.dtd"}, {"-//Found//EN", "found.dtd"}}));

  // A row whose path is not UTF-8 (a file chosen in an earlier DTD search) is kept as
  // text the preference file can hold.
  w_->pbCancel->Push();
  AddRow("-//Latin1//EN", "caf\xE9.dtd");
  Open();
  w_->pbDone->Push();
  EXPECT_EQ(Table().back(), (std::pair<String, String>{"-//Latin1//EN", "caf\xEF\xBF\xBD.dtd"}));
  Open();
  w_->display->SetListIndex(0);
  w_->pbDelete->Push();

  // OK on an emptied list empties the table.
  w_->display->SetListIndex(0);
  w_->pbDelete->Push();
  w_->display->SetListIndex(0);
  w_->pbDelete->Push();
  w_->pbDone->Push();
  EXPECT_TRUE(Table().empty());
}

}  // namespace
