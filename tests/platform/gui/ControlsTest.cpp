// List boxes, pop-up menus, buttons, tab panels and containers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEnterEvent>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/Window.h"

namespace {

// A minimal RefObject used as a row tag, so tests can read an int back through Cast.
class Tag : public RefObject {
 public:
  explicit Tag(int v) : value(v) {}
  int value;
};

// Each test gets a shown 400 by 300 document window, which TearDown closes.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = NewWindow<Window>(Window::kFrameDocument, 400, 300);
    w->Show();
  }
  void TearDown() override { w->Close(); }
  Ref<Window> w;
};

TEST_F(ControlsTest, ListBoxSelectionRaisesChangeOncePerChange) {
  Ref<ListBox> list = w->Add(New<ListBox>(), "list", 0, 0, 200, 200);
  int changes = 0;
  list->onChange = [&] { ++changes; };
  list->SetColumnCount(2);
  for (const char* row : {"a", "b", "c"}) list->AddRow({row, String(row) + "2"});
  list->SetRowTag(1, New<Tag>(7));
  // A new list has no selection (-1), and adding rows raised no change.
  EXPECT_EQ(list->ListIndex(), -1);
  EXPECT_EQ(changes, 0);
  list->SetListIndex(1);
  list->SetListIndex(1);  // no change, no event
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list->Cell(1, 1), "b2");
  EXPECT_EQ(Cast<Tag>(list->RowTag(1))->value, 7);

  // Selection type 1 allows several rows, so SetSelected adds row 2 to row 1 with one change.
  list->SetSelectionType(1);
  list->SetSelected(2, true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list->SelCount(), 2);
  EXPECT_EQ(list->ListIndex(), 1);  // the first selected row
  list->RemoveRow(0);               // rows move up: the selection now reads 0 and 1
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list->List(0), "b");
  EXPECT_EQ(Cast<Tag>(list->RowTag(0))->value, 7);
  // -1 clears every selected row at once, with a single change.
  list->SetListIndex(-1);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(changes, 4);
  // A tag past the last row reads as nil.
  EXPECT_TRUE(list->RowTag(5).IsNil());
}

TEST_F(ControlsTest, PopupMenuStartsUnchosenAndReportsChoices) {
  Ref<PopupMenu> pm = w->Add(New<PopupMenu>(), "pm", 0, 0, 120, 20);
  int changes = 0;
  pm->onChange = [&] { ++changes; };
  pm->AddRow("UTF-8");
  pm->AddSeparator();
  pm->AddRow("UTF-16");
  // The separator takes a row of its own, so UTF-16 is row 2 and ListCount is 3.
  pm->SetRowTag(2, New<Tag>(16));
  EXPECT_EQ(pm->ListIndex(), -1);
  EXPECT_EQ(pm->ListCount(), 3);
  EXPECT_EQ(changes, 0);
  pm->SetListIndex(2);
  pm->SetListIndex(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pm->Text(), "UTF-16");
  EXPECT_EQ(Cast<Tag>(pm->RowTag(pm->ListIndex()))->value, 16);
  // Deleting all rows resets the choice to -1, and that counts as a change.
  pm->DeleteAllRows();
  EXPECT_EQ(pm->ListIndex(), -1);
  EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, RadioButtonsGroupByContainer) {
  Ref<Canvas> box1 = w->Add(New<Canvas>(), "box1", 0, 0, 200, 30);
  Ref<Canvas> box2 = w->Add(New<Canvas>(), "box2", 0, 40, 200, 30);
  std::vector<Ref<RadioButton>> a, b;
  for (Integer i = 0; i < 2; ++i) {
    // The last argument to Add is an index, which ControlNamed("rbB", 1) uses below to find b[1].
    a.push_back(w->Add(New<RadioButton>("a"), "rbA", 10 + 60 * i, 5, 50, 20, Control::kLockLeft, i));
    // SetParent puts each pair in its own canvas, and that container decides the radio group.
    a.back()->SetParent(box1.Get());
    b.push_back(w->Add(New<RadioButton>("b"), "rbB", 10 + 60 * i, 45, 50, 20, Control::kLockLeft, i));
    b.back()->SetParent(box2.Get());
  }
  int actions = 0;
  a[1]->onAction = [&] { ++actions; };
  a[0]->SetValue(true);
  b[0]->SetValue(true);
  // Turning a[1] on turns a[0] off in the same canvas and raises a[1]'s action once.
  a[1]->SetValue(true);
  EXPECT_FALSE(a[0]->Value());
  EXPECT_TRUE(a[1]->Value());
  EXPECT_TRUE(b[0]->Value());  // the other container's group is untouched
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(w->ControlNamed("rbB", 1).Get(), b[1].Get());
  // Moving a container moves what lies in it.
  box2->SetTop(100);
  // b[1] sat 5 below box2's top (45 against 40), so moving box2 to 100 puts it at 105.
  EXPECT_EQ(b[1]->Top(), 105);
}

TEST_F(ControlsTest, TabPanelShowsOnlyTheCurrentPage) {
  Ref<TabPanel> tabs = w->Add(New<TabPanel>(), "tabs", 0, 0, 300, 200);
  tabs->Append("One");
  tabs->Append("Two");
  Ref<StaticText> onOne = w->Add(New<StaticText>("1"), "st1", 20, 40, 50, 20);
  Ref<StaticText> onTwo = w->Add(New<StaticText>("2"), "st2", 20, 40, 50, 20);
  // The second argument chooses the tab page, 0 or 1.
  onOne->SetParent(tabs.Get(), 0);
  onTwo->SetParent(tabs.Get(), 1);
  int changes = 0;
  tabs->onChange = [&] { ++changes; };
  // Page 0 is current at first, so only its child's widget is visible.
  EXPECT_TRUE(onOne->Widget()->isVisible());
  EXPECT_FALSE(onTwo->Widget()->isVisible());
  tabs->SetValue(1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(onOne->Widget()->isVisible());
  EXPECT_TRUE(onTwo->Widget()->isVisible());
  EXPECT_TRUE(onOne->Visible());  // its own flag is unchanged
  tabs->SetVisible(false);
  // Hiding the panel hides the current page's children too.
  EXPECT_FALSE(onTwo->Widget()->isVisible());
}

TEST_F(ControlsTest, PointerEnteringAndLeavingAControlRaisesItsEvents) {
  Ref<StaticText> label = w->Add(New<StaticText>("tip"), "st", 10, 10, 80, 20);
  std::vector<String> log;
  label->onMouseEnter = [&] { log.push_back("enter"); };
  label->onMouseExit = [&] { log.push_back("exit"); };
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), label->Widget()->mapToGlobal(QPointF(5, 5)));
  // Sending Enter and then Leave straight to the label's widget raises both handlers in that
  // order.
  QApplication::sendEvent(label->Widget(), &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(label->Widget(), &leave);
  EXPECT_EQ(log, (std::vector<String>{"enter", "exit"}));
}

TEST_F(ControlsTest, CheckBoxActionFollowsEveryChangeAndButtonsKeepAmpersands) {
  Ref<CheckBox> ck = w->Add(New<CheckBox>("Save & close"), "ck", 0, 0, 150, 20);
  int actions = 0;
  ck->onAction = [&] { ++actions; };
  ck->SetValue(true);
  // The second SetValue(true) changes nothing and raises nothing; the click unchecks the box and
  // raises one more action, two in all.
  ck->SetValue(true);
  static_cast<QAbstractButton*>(ck->Widget())->click();
  EXPECT_EQ(actions, 2);
  EXPECT_FALSE(ck->Value());
  // Captions keep a literal ampersand instead of treating it as a Qt mnemonic marker.
  EXPECT_EQ(ck->Caption(), "Save & close");
  Ref<PushButton> pb = w->Add(New<PushButton>("A&B"), "pb", 0, 30, 80, 20);
  EXPECT_EQ(pb->Caption(), "A&B");
}

}  // namespace
