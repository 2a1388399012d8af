// The DTD match window: the table copied into the list and back, the fields that edit
// the selected row, rows added from the open dialog and by drops, reordered and deleted,
// OK and Cancel, the field limit, the Edit menu on the list and the fields, the fonts.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include "services/Settings.h"
#include "services/AppClipboard.h"
#include "services/AppWindowsHost.h"
#include "services/AppWindowList.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Keyboard.h"
#include "ui/validation/ValidationWindows.h"
#include "ui/validation/DTDMatchWindow.h"
#include "validation/ValidationTestSupport.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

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
  Ref<DTDMatchWindow> Open() {
    w_ = DTDMatchWindow::FileDTDMatching_Action();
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
    const auto table = DtdResolver::Matches();
    for (Integer i = 0; i <= table->files.Ubound(); ++i) rows.emplace_back(table->identifiers[i], table->files[i]);
    return rows;
  }
  void Drop(const Ref<FileRef>& item) {
    Ref<DragItem> drag = New<DragItem>();
    drag->SetFileRef(item);
    w_->Event_DropObject(drag, 0);
  }
  using Rows_t = std::vector<std::pair<String, String>>;

  Ref<DTDMatchWindow> w_;
  ScriptedDialogs dialogs_;
};

TEST_F(DTDMatchWindowTest, EditingRowsAndSavingWithOK) {
  const String longPath = "/very/" + String(190, 'p') + ".dtd";  // over the field limit
  AddRow("-//A//DTD a//EN", "a.dtd");
  AddRow("-//Dropped//EN", "");  // no file: not shown, so gone after OK
  AddRow("-//Long//EN", longPath);
  Open();
  EXPECT_EQ(w_->Title(), "DTD Identifier File Match");
  EXPECT_TRUE(DTDMatchWindow::IsWinDTDMatch(Application::FrontWindow()));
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
  Ref<MarkupNode> prefs = New<MarkupNode>();
  prefs->Text = Tessel("DTDMatches");
  DtdResolver::WriteDTDMatches(prefs);
  EXPECT_EQ(prefs->UboundChild(), 1);
  prefs->Dispose();
}

TEST_F(DTDMatchWindowTest, AddingFilesByDialogAndByDrops) {
  Ref<FileRef> inside = Write("DTDs/inside.dtd", "");
  Ref<FileRef> deeper = Write("DTDs/set/deeper.dtd", "");
  Ref<FileRef> elsewhere = Write("other/else.dtd", "");
  Ref<FileRef> notUTF8 = Write("DTDs/caf\xE9.dtd", "");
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
  Drop(New<FileRef>(Path("gone.dtd")));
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
  Ref<DTDMatchWindow> first = w_;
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

// The Edit menu reaches the list and the field being edited: Copy puts the selected row's
// identifier on the clipboard, Deselect clears the selection after committing the fields,
// and Undo steps back the field's own typing only, never to another row's text.
TEST_F(DTDMatchWindowTest, TheEditMenuOnTheListAndTheFields) {
  AddRow("-//A//EN", "a.dtd");
  AddRow("-//B//EN", "b.dtd");
  Open();
  w_->display->SetListIndex(0);
  w_->display->SetListIndex(1);
  EXPECT_TRUE(w_->display->HandleMenuAction("EditCopy"));
  EXPECT_EQ(AppClipboard::GetClipBoard(), "-//B//EN");

  // Nothing typed yet: Undo has nothing to take back (row 0's text stays out of row 1).
  EXPECT_TRUE(w_->efDTD->HandleMenuAction("EditUndo"));
  EXPECT_EQ(w_->efDTD->Text(), "-//B//EN");
  EXPECT_EQ(recording_.beeps, 1);
  w_->efDTD->SetText("-//B2//EN");
  EXPECT_TRUE(w_->efDTD->HandleMenuAction("EditUndo"));
  EXPECT_EQ(w_->efDTD->Text(), "-//B//EN");
  EXPECT_TRUE(w_->efDTD->HandleMenuAction("EditUndo"));  // at depth 1 Undo takes back the undo
  EXPECT_EQ(w_->efDTD->Text(), "-//B2//EN");
  w_->efFile->SetText("b2.dtd");
  EXPECT_TRUE(w_->efFile->HandleMenuAction("EditUndo"));

  EXPECT_TRUE(w_->display->HandleMenuAction("EditDeselect"));
  EXPECT_EQ(w_->display->ListIndex(), -1);
  EXPECT_EQ(w_->PrevSel, -1);
  EXPECT_FALSE(w_->efDTD->Enabled() || w_->pbDelete->Enabled());
  EXPECT_EQ(Rows(), (Rows_t{{"-//A//EN", "a.dtd"}, {"-//B2//EN", "b.dtd"}}));
}

// The list, the fields and the column titles take the preference text font; labels and
// buttons keep the system font; the fields fit their height to the font and stay one under
// the other, between the list and the buttons, also when the font changes while the window
// is open.
TEST_F(DTDMatchWindowTest, ThePreferenceFontAndTheLayoutItMakes) {
  const String savedFont = Settings::MainTextFont;
  const Integer savedSize = Settings::MainTextSize;
  Settings::MainTextFont = "DejaVu Sans Mono";
  auto check = [this](Integer size) {
    SCOPED_TRACE(size);
    for (const Ref<Control>& c : std::initializer_list<Ref<Control>>{
             w_->display, w_->efDTD, w_->efFile, w_->StaticText1, w_->StaticTexts2}) {
      EXPECT_EQ(c->TextFont(), "DejaVu Sans Mono");
      EXPECT_EQ(c->TextSize(), size);
    }
    EXPECT_EQ(w_->StaticText3->TextSize(), 12);
    EXPECT_EQ(w_->pbDone->TextFont(), "System");
    EXPECT_LE(w_->StaticText1->Top() + w_->StaticText1->Height(), w_->display->Top());
    EXPECT_LT(w_->display->Top() + w_->display->Height(), w_->efDTD->Top());
    EXPECT_LT(w_->efDTD->Top() + w_->efDTD->Height(), w_->efFile->Top());
    EXPECT_LT(w_->efFile->Top() + w_->efFile->Height(), w_->pbDone->Top());
    if (size == 28) {
      EXPECT_GT(w_->efDTD->Height(), 30);
      EXPECT_GT(w_->StaticText1->Height(), 30);
    }
  };
  for (Integer size : {9, 12, 28}) {
    Settings::MainTextSize = size;
    Open();
    check(size);
    w_->pbCancel->Push();
  }
  Settings::MainTextSize = 9;
  Open();
  Settings::MainTextSize = 28;
  AppWindowList::UpdateAllWindows();  // what OK in the preferences does
  check(28);
  Settings::MainTextFont = savedFont;
  Settings::MainTextSize = savedSize;
}

// The window as the application's windows host makes it: the menu command's window, found
// again while it is open.
TEST_F(DTDMatchWindowTest, TheWindowsHostMakesAndKnowsTheWindow) {
  ValidationWindows::Install();
  AddRow("-//A//EN", "a.dtd");
  Ref<Window> made = CurrentAppWindowsHost().MakeWindow("WinDTDMatch");
  w_ = TryCast<DTDMatchWindow>(made);
  ASSERT_TRUE(w_);
  EXPECT_TRUE(w_->Visible());
  EXPECT_EQ(Rows(), (Rows_t{{"-//A//EN", "a.dtd"}}));
  EXPECT_EQ(CurrentAppWindowsHost().MakeWindow("WinDTDMatch"), made);
  EXPECT_TRUE(CurrentAppWindowsHost().IsWindowOf(made, "WinDTDMatch"));
  EXPECT_FALSE(CurrentAppWindowsHost().IsWindowOf(made, "WinClipBoard"));
}

// A few rows with the second selected, rendered to a PNG file under the build folder for a
// person to look at.
TEST_F(DTDMatchWindowTest, Screenshot) {
  AddRow("-//W3C//DTD XHTML 1.0 Strict//EN", "xhtml1-strict.dtd");
  AddRow("-//OASIS//DTD DocBook XML V4.5//EN", "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd");
  AddRow("http://example.org/dtds/catalogue.dtd", "shop/catalogue.dtd");
  Open();
  w_->display->SetListIndex(1);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const QPixmap shot = w_->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/dtd-match.png"));
  EXPECT_EQ(shot.width(), w_->Width());
}

}  // namespace
