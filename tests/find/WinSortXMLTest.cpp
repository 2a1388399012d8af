// The Sort XML window and what it hands to the sort.
#include "FindTestSupport.h"
#include "services/AppWindowsHost.h"
#include "find/FindWindows.h"
#include "find/WinSortXML.h"

using namespace findtest;

namespace {

// Fixture for the Sort XML window: a test stores the window it opens in sort. Tear-down closes it
// only if it is still open, because the first test has already closed it through Done.
class WinSortXMLTest : public FindTest {
 protected:
  void TearDown() override {
    if (sort && !sort->IsClosed()) sort->Close();
    FindTest::TearDown();
  }
  Ref<WinSortXML> sort;
};

// Joins the names of the node's direct children with commas, in child order. For r in the sorting
// test this is "x,y" before any sort. Cast requires every child to be an element.
String ChildNames(const TreeVarRef& node) {
  String out;
  for (Integer i = 0; i <= node->UboundChild(); ++i) {
    if (!out.empty()) out += ",";
    out += Cast<XML_Element>(node->Child[i])->Name().ToString();
  }
  return out;
}

}  // namespace

// WinSortXML::Instance hands back the window hidden, with Contained Text chosen and only Ignore
// White ticked. KeyKind reports 1 for that choice, and 4 once Attribute is chosen.
TEST_F(WinSortXMLTest, OpensWithItsDefaultsAndKeepsTheChoicesConsistent) {
  sort = WinSortXML::Instance();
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

  // Done closes the window and clears its Owner. The next Instance again shows the defaults, so
  // the choices made above did not carry over.
  sort->pbDone->Push();
  EXPECT_TRUE(sort->IsClosed());
  EXPECT_FALSE(sort->Owner);
  sort = WinSortXML::Instance();
  EXPECT_TRUE(sort->rbContainedText->Value());
  EXPECT_FALSE(sort->ckIgnoreRoot->Value());
}

// The tree is r holding x (with b) and y (with a). Row 0 is expanded so that rows 1 and 2 can be
// selected. SortMe shows the window, hidden just before, for this document.
TEST_F(WinSortXMLTest, SortSortsTheOwnersTreeAndStaysOpen) {
  auto doc = OpenDocument("<r><x><b/></x><y><a/></y></r>", true);
  doc->lbMain->ExpandSwitchRow(0);
  doc->lbMain->SetSelected(1, true);
  doc->lbMain->SetSelected(2, true);
  sort = WinSortXML::Instance();
  sort->Hide();
  sort->SortMe(doc);
  EXPECT_TRUE(sort->Visible());
  const TreeVarRef r = doc->root->Child[0];

  // With XML Source and Ignore Root, y (holding <a/>) sorts ahead of x (holding <b/>). Each Push
  // counts one alteration of the document.
  sort->rbSource->SetValue(true);
  sort->rbSource->onAction();
  sort->ckIgnoreRoot->SetValue(true);
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "y,x");  // keyed by the markup of a and of b
  EXPECT_EQ(doc->altered, 1);
  // A tick left from "XML Source" counts for nothing under another key.
  sort->rbEleName->SetValue(true);
  sort->rbEleName->onAction();
  // Under Element Name, backwards order gives y,x and forward order gives x,y. Both results come
  // from the names alone. After three sorts altered is 3, and the window stays open.
  sort->ckSortBackwards->SetValue(true);
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "y,x");
  sort->ckSortBackwards->SetValue(false);
  sort->pbSort->Push();
  EXPECT_EQ(ChildNames(r), "x,y");
  EXPECT_FALSE(sort->IsClosed());
  EXPECT_EQ(doc->altered, 3);
}

// InstallFindWindows registers the find windows with the application host. MakeWindow by the name
// "WinSortXML" must produce a WinSortXML. IsWindowOf must accept that name and refuse another
// window's name.
TEST_F(WinSortXMLTest, TheApplicationMakesTheWindowsThroughItsSeam) {
  FindWindows::InstallFindWindows();
  Ref<Window> made = CurrentAppWindowsHost().MakeWindow("WinSortXML");
  sort = TryCast<WinSortXML>(made);
  ASSERT_TRUE(sort);
  EXPECT_TRUE(CurrentAppWindowsHost().IsWindowOf(made, "WinSortXML"));
  EXPECT_FALSE(CurrentAppWindowsHost().IsWindowOf(made, "WinFindReplace"));
}
