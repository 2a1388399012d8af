// The Sort XML window and what it hands to the sort.
#include "FindTestSupport.h"
#include "services/AppWindowsHost.h"
#include "find/FindWindows.h"
#include "find/SortWindow.h"

using namespace findtest;

namespace {

class SortWindowTest : public FindTest {
 protected:
  // Closes the Sort window if a test left it open, before the base TearDown closes the documents.
  void TearDown() override {
    if (sort && !sort->IsClosed()) sort->Close();
    FindTest::TearDown();
  }
  Ref<SortWindow> sort;
};

// Casts every child to an element, so it suits only trees with no text children.
String ChildNames(const NodeRef& node) {
  String out;
  for (Integer i = 0; i <= node->UboundChild(); ++i) {
    if (!out.empty()) out += ",";
    out += Cast<MarkupNode>(node->Children()[i])->Name().ToString();
  }
  return out;
}

}  // namespace

// Each SetValue is followed by onAction, which updates the dependent controls. Ignore root is
// enabled only under XML Source and keeps its tick when disabled, and the attribute field is
// enabled only under Attribute.
TEST_F(SortWindowTest, OpensWithItsDefaultsAndKeepsTheChoicesConsistent) {
  sort = SortWindow::Instance();
  EXPECT_FALSE(sort->Visible());
  EXPECT_TRUE(sort->rbContainedText->Value());
  EXPECT_TRUE(sort->ckIgnoreWhite->Value());
  EXPECT_FALSE(sort->ckSortChildren->Value() || sort->ckCaseSensitive->Value() ||
               sort->ckSortBackwards->Value());
  EXPECT_FALSE(sort->ckIgnoreRoot->Value() || sort->ckIgnoreRoot->Enabled());
  EXPECT_FALSE(sort->efAttribs->Enabled());
  EXPECT_EQ(sort->KeyKind(), 1);

  sort->rbSource->SetValue(true);
  sort->rbSource->onAction();
  EXPECT_TRUE(sort->ckIgnoreRoot->Enabled());
  sort->ckIgnoreRoot->SetValue(true);
  sort->rbAttrib->SetValue(true);
  sort->rbAttrib->onAction();
  EXPECT_FALSE(sort->ckIgnoreRoot->Enabled());
  EXPECT_TRUE(sort->ckIgnoreRoot->Value());
  EXPECT_TRUE(sort->efAttribs->Enabled());
  EXPECT_EQ(sort->KeyKind(), 4);

  // Done closes the window and drops its owner; the next Instance starts from the defaults again,
  // with Ignore root unticked.
  sort->pbDone->Push();
  EXPECT_TRUE(sort->IsClosed());
  EXPECT_FALSE(sort->Owner);
  sort = SortWindow::Instance();
  EXPECT_TRUE(sort->rbContainedText->Value());
  EXPECT_FALSE(sort->ckIgnoreRoot->Value());
}

TEST_F(SortWindowTest, SortSortsTheOwnersTreeAndStaysOpen) {
  auto doc = OpenDocument("<r><x><b/></x><y><a/></y></r>", true);
  doc->treeView->ExpandSwitchRow(0);
  doc->treeView->SetSelected(1, true);
  doc->treeView->SetSelected(2, true);
  sort = SortWindow::Instance();
  sort->Hide();
  // SortMe shows the hidden window for doc, and pbSort then sorts doc's selected rows x and y.
  sort->SortMe(doc);
  EXPECT_TRUE(sort->Visible());
  const NodeRef r = doc->root->Child[0];

  sort->rbSource->SetValue(true);
  sort->rbSource->onAction();
  // With the parent ignored, the keys are the markup "<b/>" and "<a/>", so y comes first.
  sort->ckIgnoreRoot->SetValue(true);
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "y,x");  // keyed by the markup of a and of b
  EXPECT_EQ(doc->altered, 1);
  // A tick left from "XML Source" counts for nothing under another key.
  sort->rbEleName->SetValue(true);
  sort->rbEleName->onAction();
  sort->ckSortBackwards->SetValue(true);
  // Backwards by name gives y,x as before and forward gives x,y; each Push adds one alteration,
  // three in all, and the window stays open.
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "y,x");
  sort->ckSortBackwards->SetValue(false);
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "x,y");
  EXPECT_FALSE(sort->IsClosed());
  EXPECT_EQ(doc->altered, 3);
}

TEST_F(SortWindowTest, TheApplicationMakesTheWindowsThroughItsSeam) {
  // InstallFindWindows registers the find windows with the application host, which then makes them
  // by name and tells which name a window belongs to.
  FindWindows::InstallFindWindows();
  Ref<Window> made = CurrentAppWindowsHost().MakeWindow("WinSortXML");
  sort = TryCast<SortWindow>(made);
  ASSERT_TRUE(sort);
  EXPECT_TRUE(CurrentAppWindowsHost().IsWindowOf(made, "WinSortXML"));
  EXPECT_FALSE(CurrentAppWindowsHost().IsWindowOf(made, "WinFindReplace"));
}
