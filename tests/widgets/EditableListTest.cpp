// The list box: deletion keys, wrap-around stepping, the Edit menu and its copy text.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "services/AppClipboard.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MenuDispatch.h"
#include "widgets/EditableList.h"

namespace {

class ListWindow : public Window {
 public:
  ListWindow() : Window(kFrameDocument, 300, 200) {
    treeView = Add(New<EditableList>(), "treeView", 10, 10, 280, 180);
    treeView->SetSelectionType(1);
    treeView->SetColumnCount(2);
    treeView->onDeleteRow = [this](Integer row) { deleted.push_back(row); };
    // Arrows step the selection, as the property viewer's attribute list does.
    treeView->onKeyDown = [this](const String& key) {
      keys.push_back(key);
      if (key[0] == Keyboard::kDown) treeView->MoveSelection(1);
      if (key[0] == Keyboard::kUp) treeView->MoveSelection(-1);
      return key[0] == Keyboard::kDown || key[0] == Keyboard::kUp;
    };
    for (const char* r : {"a", "b", "c", "d", "e", "f"}) treeView->Add2Rows(r, String(r) + "2");
  }
  Ref<EditableList> treeView;
  std::vector<Integer> deleted;
  std::vector<String> keys;
};

std::vector<Integer> Selection(const Ref<EditableList>& l) {
  std::vector<Integer> rows;
  for (Integer r = 0; r < l->ListCount(); ++r)
    if (l->Selected(r)) rows.push_back(r);
  return rows;
}

TEST(EditableListTest, KeysDeleteAndStepWithWrapAround) {
  Ref<ListWindow> w = NewWindow<ListWindow>();
  Ref<EditableList> l = w->treeView;
  QWidget* widget = l->Widget();
  EXPECT_EQ(l->Cell(2, 1), "c2");

  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    std::vector<Integer> selection;
  };
  l->SetListIndex(-1);
  const Step steps[] = {
      {Qt::Key_Down, Qt::NoModifier, {0}},  // nothing selected: row 0
      {Qt::Key_Up, Qt::NoModifier, {5}},    // wraps to the last row
      {Qt::Key_Down, Qt::NoModifier, {0}},  // and back to the first
      {Qt::Key_Down, Qt::NoModifier, {1}},
      {Qt::Key_Down, Qt::ShiftModifier, {1, 2}},     // Shift adds the row
      {Qt::Key_Down, Qt::ShiftModifier, {1, 2, 3}},  // and keeps going
      {Qt::Key_Down, Qt::ControlModifier, {1, 2, 3, 4}},
  };
  for (const Step& s : steps) {
    guitest::Key(widget, s.key, QString(), s.mods);
    EXPECT_EQ(Selection(l), s.selection) << s.key << " " << s.mods;
  }
  // Backspace removes the selected rows, reported last first; the key is not the owner's.
  w->keys.clear();
  guitest::Key(widget, Qt::Key_Backspace, "\b");
  EXPECT_EQ(w->deleted, (std::vector<Integer>{4, 3, 2, 1}));
  EXPECT_EQ(l->ListCount(), 2);
  EXPECT_TRUE(w->keys.empty());
  // Delete does too, whatever CanPaste says; another key goes to the owner.
  l->SetListIndex(1);
  guitest::Key(widget, Qt::Key_Delete, "\x7f");
  EXPECT_EQ(l->ListCount(), 1);
  guitest::Key(widget, Qt::Key_X, "x");
  EXPECT_EQ(w->keys, std::vector<String>{"x"});
  // Without a KeyDown handler other keys are not taken.
  l->onKeyDown = nullptr;
  EXPECT_FALSE(l->Event_KeyDown("x"));
  w->Close();
}

TEST(EditableListTest, CopyDeleteSelectedAndTheEditMenu) {
  Ref<ListWindow> w = NewWindow<ListWindow>();
  Ref<EditableList> l = w->treeView;
  l->SetListIndex(-1);
  EXPECT_EQ(l->CopyText(), "");
  l->SetSelected(0, true);
  l->SetSelected(2, true);
  // First columns only, joined by line feeds, none after the last.
  EXPECT_EQ(l->CopyText(), "a\nc");
  EXPECT_TRUE(l->HandleMenuAction("EditCopy"));
  EXPECT_EQ(AppClipboard::GetClipBoard(), "a\nc");

  // DeleteSelected removes the first selected row only and reports nothing.
  l->SetSelected(5, true);
  l->DeleteSelected();
  EXPECT_EQ(l->ListCount(), 5);
  EXPECT_EQ(l->List(0), "b");
  EXPECT_TRUE(w->deleted.empty());

  // The enabling pass: Paste needs CanPaste; Select All a multiple selection.
  Ref<MenuBar> bar = New<MenuBar>();
  Ref<MenuItem> edit = New<MenuItem>("Edit");
  bar->Append(edit);
  for (const char* name :
       {"EditCopy", "EditCut", "EditPaste", "EditClear", "EditSelectAll", "EditDeselect"}) {
    Ref<MenuItem> item = New<MenuItem>(name);
    item->SetName(name);
    edit->Append(item);
  }
  MenuDispatch::SetMenuBar(bar);
  auto enabled = [&] {
    for (const auto& item : bar->Descendants()) item->SetEnabled(false);
    l->Event_EnableMenuItems();
    String on;
    for (const auto& item : edit->Descendants())
      if (item->Enabled()) on += item->Name() + " ";
    return on;
  };
  EXPECT_EQ(enabled(), "EditCopy EditSelectAll EditDeselect ");
  l->CanPaste = true;
  EXPECT_EQ(enabled(), "EditCopy EditCut EditPaste EditClear EditSelectAll EditDeselect ");
  l->SetListIndex(-1);
  l->SetSelectionType(0);
  EXPECT_EQ(enabled(), "EditPaste ");
  MenuDispatch::SetMenuBar(nullptr);

  // Paste goes to the owner with the clipboard text; without a handler it reads nothing.
  Clipboard().SetText("x=1");
  String pasted;
  EXPECT_TRUE(l->HandleMenuAction("EditPaste"));
  l->onPasteRow = [&](const String& text) { pasted = text; };
  l->HandleMenuAction("EditPaste");
  EXPECT_EQ(pasted, "x=1");
  EXPECT_EQ(l->ListCount(), 5);

  // Select All, Cut (copy, then clear), Deselect.
  l->SetSelectionType(1);
  l->HandleMenuAction("EditSelectAll");
  EXPECT_EQ(l->SelCount(), 5);
  l->HandleMenuAction("EditDeselect");
  EXPECT_EQ(l->ListIndex(), -1);
  l->SetSelected(1, true);
  l->HandleMenuAction("EditCut");
  EXPECT_EQ(AppClipboard::GetClipBoard(), "c");
  EXPECT_EQ(w->deleted, std::vector<Integer>{1});
  w->Close();
}

}  // namespace
