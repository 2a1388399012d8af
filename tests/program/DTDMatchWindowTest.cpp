// The DTD match window as a person meets it in the assembled program: opened from its menu
// item, a row selected and copied with Edit > Copy, the selection cleared with Edit >
// Deselect, a typed edit in a field taken back with Edit > Undo.
#include <QApplication>
#include <QClipboard>

#include "ProgramHarness.h"
#include "ui/validation/DTDMatchWindow.h"
#include "validation/DtdResolver.h"

namespace program {
namespace {

class DTDMatchWindowProgramTest : public ProgramTest {
 protected:
  // Starts the program with two rows in the match table and opens the window from its
  // menu item; nil when that failed.
  Ref<DTDMatchWindow> StartAndOpen() {
    if (!Start()) return nullptr;
    DtdResolver::AddMatch("-//A//DTD One//EN", "one.dtd");
    DtdResolver::AddMatch("-//B//DTD Two//EN", "two.dtd");
    if (!Choose("FileDTDMatching")) return nullptr;
    Ref<DTDMatchWindow> w = TryCast<DTDMatchWindow>(WindowTitled("DTD Identifier File Match"));
    if (w) Activate(w);
    return w;
  }
  // A click on the row: the list takes the focus and selects it.
  void ClickRow(const Ref<DTDMatchWindow>& w, Integer row) {
    w->display->SetFocus();
    w->display->SetListIndex(row);
    Pump();
  }
};

TEST_F(DTDMatchWindowProgramTest, CopyAndDeselectARow) {
  Ref<DTDMatchWindow> w = StartAndOpen();
  ASSERT_TRUE(w);
  EXPECT_EQ(Front(), Ref<Window>(w));
  EXPECT_FALSE(IsEnabled("EditCopy"));  // no row selected yet
  ClickRow(w, 1);
  EXPECT_EQ(w->efDTD->Text(), "-//B//DTD Two//EN");
  ASSERT_TRUE(Choose("EditCopy"));
  EXPECT_EQ(QApplication::clipboard()->text(), QString("-//B//DTD Two//EN"));

  ASSERT_TRUE(Choose("EditDeselect"));
  EXPECT_EQ(w->display->ListIndex(), -1);
  EXPECT_EQ(w->efDTD->Text(), "");
  EXPECT_FALSE(w->efDTD->Enabled());
  EXPECT_FALSE(IsEnabled("EditCopy"));
  EXPECT_FALSE(IsEnabled("EditDeselect"));
  // While the window is in front the application offers none of its own commands.
  EXPECT_FALSE(IsEnabled("FileNew"));
}

// The window leaves through OK and Cancel: its title bar asks for no close box and no zoom
// button, only the minimise button.
TEST_F(DTDMatchWindowProgramTest, TitleBarHasOnlyTheMinimiseButton) {
  Ref<DTDMatchWindow> w = StartAndOpen();
  ASSERT_TRUE(w);
  const Qt::WindowFlags flags = w->Widget()->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(DTDMatchWindowProgramTest, ATypedEditIsUndone) {
  Ref<DTDMatchWindow> w = StartAndOpen();
  ASSERT_TRUE(w);
  ClickRow(w, 0);
  w->efDTD->SetFocus();
  Pump();
  Key(Qt::Key_End);
  Type("X");
  EXPECT_EQ(w->efDTD->Text(), "-//A//DTD One//ENX");
  ASSERT_TRUE(IsEnabled("EditUndo"));
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_EQ(w->efDTD->Text(), "-//A//DTD One//EN");

  // Return commits the field: the row keeps its text, and OK saves it so.
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w->display->Cell(0, 0), "-//A//DTD One//EN");
  w->pbDone->Push();
  Pump();
  ASSERT_EQ(DtdResolver::Matches()->identifiers.Count(), 2);
  EXPECT_EQ(DtdResolver::Matches()->identifiers[0], "-//A//DTD One//EN");
}

}  // namespace
}  // namespace program
