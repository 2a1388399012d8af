// The document window's faces to the property viewer and the tool bar: the viewer shown
// beside the tree view and loaded with the selected row, the tree's double click and keys,
// and the selection count and source-selection labels in the tool bar.
#include "DocumentTestSupport.h"
#include "services/ViewerLink.h"
#include "holders/HolderWindows.h"
#include "holders/HolderWindow.h"
#include "widgets/MenuTree.h"
#include "ui/properties/PropertyViewerInstall.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace doctest {
namespace {

class PropertyViewerChannelTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallPropertyViewer();
    ToolBar::Install();
  }
  void TearDown() override {
    ViewerLink::EditPropertySetIsOpen(false);
    DocumentTest::TearDown();
    ToolBar::Uninstall();
  }
  static Integer RowNamed(const Ref<DocumentWindow>& w, const std::string& name) {
    for (Integer row = 0; row <= w->treeView->uBoundRows; ++row)
      if (const NodeRef node = w->treeView->NodeOfRow(row); node && node->Text.ToString() == name) return row;
    return -1;
  }
  static void SelectOnly(const Ref<DocumentWindow>& w, Integer row) {
    for (Integer r = 0; r <= w->treeView->uBoundRows; ++r) w->treeView->SetSelected(r, false);
    w->treeView->SetSelected(row, true);
  }
  static Boolean ViewerShown() { return ViewerLink::PropertyViewerOpen(); }
};

TEST_F(PropertyViewerChannelTest, TheViewerFollowsTheTreeViewAndShowsTheSelectedRow) {
  Write("d.xml", "<a><b>text</b><c/></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  EXPECT_TRUE(ViewerShown());  // shown beside a tree view when the window opens
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  EXPECT_EQ(bar->stXMLSelCount->Text(), "SelCount: 0 / 1");

  w->treeView->SetExpanded(0, true);
  const Integer rowB = RowNamed(w, "b");
  ASSERT_GE(rowB, 0);
  SelectOnly(w, rowB);
  EXPECT_EQ(ViewerLink::EditedPropertyOf(), w->treeView->NodeOfRow(rowB));
  EXPECT_EQ(bar->stXMLSelCount->Text(), "SelCount: 1 / 3");

  // The source view hides and empties the viewer; the tree view shows it again with the
  // selected row.
  ASSERT_TRUE(w->FlipMode());
  EXPECT_FALSE(ViewerShown());
  ASSERT_TRUE(w->FlipMode());
  EXPECT_TRUE(ViewerShown());

  // A double click on a selected element opens a closed viewer with it.
  SelectOnly(w, RowNamed(w, "c"));
  ViewerLink::EditPropertySetIsOpen(false);
  w->treeView->onListDoubleClick();
  EXPECT_TRUE(ViewerShown());
  EXPECT_EQ(ViewerLink::EditedPropertyOf(), w->treeView->NodeOfRow(RowNamed(w, "c")));
  EXPECT_TRUE(w->Close());
}

TEST_F(PropertyViewerChannelTest, TreeKeysAreTakenOnlyInTheTreeViewAndTheBarFollowsTheSource) {
  Write("d.xml", "<a><b/></a>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  SelectOnly(w, 0);
  const String right(1, '\x1d'), left(1, '\x1c');
  EXPECT_TRUE(w->treeView->onKeyDown(right));
  EXPECT_TRUE(w->treeView->RowExpanded(0));
  EXPECT_TRUE(w->treeView->onKeyDown(left));
  EXPECT_FALSE(w->treeView->RowExpanded(0));
  EXPECT_TRUE(w->treeView->onKeyDown("q"));  // every key is taken in the tree view

  ASSERT_TRUE(w->FlipMode());
  EXPECT_FALSE(w->treeView->onKeyDown(right));
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  w->sourceField->ChangeSelection(3, 2);
  w->sourceField->CPMakeSelUpdateEvent();
  EXPECT_EQ(bar->lblSelByte->Text(), "Byte: 4, for 2");
  EXPECT_EQ(bar->lblSelLine->Text(), "Line: 1, for 0");
  w->sourceField->ChangeSelection(0, 0);
  w->mClean();
  // The clean's message is not left for a later run to show.
  EXPECT_FALSE(Exists(bar->ParseObserver1->UpdateMsg));
  w->AlteredFromFile = false;
  EXPECT_TRUE(w->Close());
}

TEST_F(PropertyViewerChannelTest, ATagChosenInAHolderSubmenuGoesIntoTheDocument) {
  Write("tags.ctg",
        "<arboletctagroot version=\"1.1\" groupable=\"true\" CurrGroup=\"Default\">"
        "<CustTagRoot name=\"note\" group=\"Default\"><note/></CustTagRoot></arboletctagroot>");
  Ref<HolderWindow> holder = HolderWindows::MakeNewCustomTagWindow(File("tags.ctg"));
  ASSERT_TRUE(holder);

  Write("d.xml", "<a/>");
  Ref<DocumentWindow> w = Open("d.xml");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->FlipMode());
  w->sourceField->ChangeSelection(0, 0);

  // The shared menu's holder submenu: titled with the group, the tag's item holding the window.
  const Ref<MenuTree> root = New<MenuTree>();
  const Ref<MenuTree> group = root->NewHierMenu("Insert tags");
  group->Title = "Default";
  group->NewItem("note")->UserData = holder;
  root->NewItem("other")->UserData = New<FileRef>("/tmp");
  root->SelectedItem = 1;  // an item that is not a holder's: ignored
  w->ContextMenu->onMenuTreeSelected(root);
  EXPECT_EQ(w->sourceField->Text(), "<a/>");
  root->SelectedItem = 0;
  group->SelectedItem = 0;
  w->ContextMenu->onMenuTreeSelected(root);
  EXPECT_NE(w->sourceField->Text().find("<note/>"), String::npos) << w->sourceField->Text();

  holder->TagHolder->Changed = false;
  holder->Close();
  w->AlteredFromFile = false;
  EXPECT_TRUE(w->Close());
}

}  // namespace
}  // namespace doctest
