// Rows dragged from one document's tree into another's, as a person drags them between two
// windows side by side: the dropped subtree takes the indentation of the place it lands in,
// as a paste there does, whatever the preference's indent unit.
#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "editor/TreeRowsSupport.h"
#include "platform/gui/DragItem.h"
#include "services/DragAndDrop.h"

namespace program {
namespace {

using treerows::RowOf;
using treerows::SelectOnly;

class DragBetweenDocumentsTest : public ProgramTest {
 protected:
  // Shows every row of the window's tree.
  static void ExpandAll(const Ref<DocumentWindow>& w, const std::string& rootName) {
    SelectOnly(w, RowOf(w, rootName));
    w->treeView->ExpandSelRowFully();
    SelectOnly(w, -1);
  }
};

TEST_F(DragBetweenDocumentsTest, ADroppedSubtreeTakesTheIndentationOfItsPlaceAsAPasteDoes) {
  const auto from = WriteDoc("from.xml",
                             "<?xml version=\"1.0\"?>\n<doc>\n  <sec>\n    <p>one</p>\n    <p>two</p>\n  </sec>\n"
                             "</doc>\n");
  const auto to = WriteDoc("to.xml",
                           "<?xml version=\"1.0\"?>\n<root>\n  <item>x</item>\n  <box>\n    <item>y</item>\n"
                           "  </box>\n</root>\n");
  ASSERT_TRUE(Start({from.string(), to.string()}));
  const Ref<DocumentWindow> source = TryCast<DocumentWindow>(WindowTitled("from.xml"));
  const Ref<DocumentWindow> target = TryCast<DocumentWindow>(WindowTitled("to.xml"));
  ASSERT_TRUE(source && target);
  ExpandAll(source, "doc");
  ExpandAll(target, "root");
  const std::string sec = "    <sec>\n      <p>one</p>\n      <p>two</p>\n    </sec>\n";
  const std::string before = "<?xml version=\"1.0\"?>\n<root>\n  <item>x</item>\n  <box>\n    <item>y</item>\n";
  const std::string after = "  </box>\n</root>\n";

  // Dragged from the one window and dropped on the row of "box" in the other.
  Activate(source);
  SelectOnly(source, RowOf(source, "sec"));
  auto drag = New<DragItem>();
  ASSERT_TRUE(source->treeView->Event_DragRow(RowOf(source, "sec"), drag));
  DragAndDrop::DragFrom = Ref<Control>(source->treeView.Get());
  Activate(target);
  const Integer box = RowOf(target, "box");
  ASSERT_GE(box, 0);
  drag->SetDropPoint(10, (box - target->treeView->ScrollPosition) * target->treeView->RowHeight + 5);
  target->treeView->Event_DropObject(drag, 0);
  Pump();
  ASSERT_TRUE(Choose("FileSave"));
  EXPECT_EQ(ReadFile(to), before + sec + after);

  // Copied and pasted at the same place: the same layout.
  Activate(source);
  SelectOnly(source, RowOf(source, "sec"));
  ASSERT_TRUE(Choose("EditCopy"));
  Activate(target);
  SelectOnly(target, RowOf(target, "box"));
  ASSERT_TRUE(Choose("EditPaste"));
  ASSERT_TRUE(Choose("FileSave"));
  EXPECT_EQ(ReadFile(to), before + sec + sec + after);
}

}  // namespace
}  // namespace program
