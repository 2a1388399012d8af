// The tree list in a window as a person sees it: a document tree of a few hundred rows
// with a selection, in the middle of a drag with its drop line and marker.
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "TreeListFixture.h"
#include "XMLListFixture.h"
#include "services/NamedPictures.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

namespace treetest {
namespace {

class TreeScreenshotTest : public TreeListTest {
 protected:
  void SetUp() override {
    windowWidth = 460;
    windowHeight = 380;
    TreeListTest::SetUp();
  }
  // An XHTML-like document: head with its meta data, a body of sections.
  void BuildDocument() {
    root = std::make_unique<DemoNode>();
    DemoNode* html = root->Add("html");
    DemoNode* head = html->Add("head");
    head->Add("title");
    for (int i = 0; i < 3; ++i)
      head->Add("meta name=\"keywords\" content=\"tree " + std::to_string(i) + "\"");
    DemoNode* body = html->Add("body");
    for (int s = 0; s < 30; ++s) {
      DemoNode* section = body->Add("section id=\"s" + std::to_string(s) + "\"");
      section->Add("h2");
      for (int p = 0; p < 5; ++p)
        section->Add("p class=\"note\"  A paragraph of section " + std::to_string(s) +
                     " with enough text to be cut at the edge of the list, as long texts are");
      DemoNode* ul = section->Add("ul");
      for (int l = 0; l < 4; ++l) ul->Add("li  item " + std::to_string(l + 1));
    }
    // Names differ only by their texts; make each unique for the model's lookup.
    Number(root.get());
    FillTopLevel();
  }
  void Number(DemoNode* n) {
    for (auto& kid : n->kids) {
      if (byName.count(kid->name)) kid->name += " \xE2\x80\x94 " + std::to_string(byName.size());
      Remember(kid.get());
      Number(kid.get());
    }
  }
};

TEST_F(TreeScreenshotTest, TreeListWithASelectionAndADrag) {
  BuildDocument();
  // Element rows carry the element icon.
  Ref<Picture> icon = picelement();
  input->option = true;  // expand all
  Click(10, YOf(0));
  input->option = false;
  ASSERT_GT(list->ListCount(), 300);
  for (Integer r = 0; r <= list->uBoundRows; ++r) list->RowPicture[r] = icon;

  const Integer section = RowOf("section id=\"s3\"");
  list->SetScrollPos(section - 3);
  list->CustomRefresh();
  // Two items of section 2's list, dragged to the end of section 3, at the section's depth.
  Click(60, YOf(section - 2));
  input->command = true;
  Click(60, YOf(section - 1));
  input->command = false;
  input->ticks += 100;
  ASSERT_TRUE(list->Event_MouseDown(60, YOf(section - 1)));
  input->ticks += 20;
  const Integer lastItem = section + list->RowProgenyCount(section);
  const Integer gapY = 1 + (lastItem - list->ScrollPosition) * list->RowHeight + list->RowHeight - 2;
  list->Event_MouseDrag(12 * 2 + 31, gapY);
  ASSERT_TRUE(list->pDragStarted);
  EXPECT_EQ(list->pDraggedRow, lastItem);
  EXPECT_EQ(list->pUND, section);

  guitest::Spin(50);
  const QPixmap shot = window->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/tree_list.png"));
  EXPECT_EQ(shot.width(), windowWidth);
  list->Event_MouseUp(12 * 2 + 31, gapY);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].row, section);
  EXPECT_TRUE(drops[0].into);
}

}  // namespace
}  // namespace treetest

namespace treetest {
namespace {

using xmltreetest::XMLTreeWindowOf;

// The XML tree view of an XHTML document: element, text, comment and processing-instruction
// icons, attributes and single texts drawn after the names, and a selection.
TEST_F(TreeScreenshotTest, XMLTreeViewOfAnXHTMLDocument) {
  XML_Constants::CreateTheXmlTables();
  Settings::TreeViewText = true;
  Settings::TreeViewAttributes = true;
  Settings::ViewHideComments = false;
  Settings::TreeViewInlineElements = true;
  window->Close();
  window = nullptr;
  auto view = NewWindow<XMLTreeWindowOf<DocumentTreeView>>(windowWidth, windowHeight);
  view->SetTitle("index.xhtml");
  view->Show();
  Ref<DocumentTreeView> lb = view->treeView;
  lb->RowHeight = 18;
  lb->TextRise = 5;
  String doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\" "
      "lang=\"en\"><head><title>The garden in June</title><meta charset=\"UTF-8\"/>"
      "<link rel=\"stylesheet\" href=\"site.css\"/></head><body><!-- generated page -->"
      "<h1 class=\"title\">The garden in June</h1>";
  for (int s = 1; s <= 4; ++s) {
    doc += "<div class=\"section\" id=\"s" + std::to_string(s) + "\"><h2>Bed " + std::to_string(s) + "</h2>" +
           "<p>Roses &amp; lavender, <b>watered</b> at dawn.</p><ul><li>thyme</li><li>sage</li></ul>"
           "<img src=\"bed" +
           std::to_string(s) + ".jpg\" alt=\"\"/></div>";
  }
  doc += "</body></html>";
  auto root = New<MarkupNode>();
  VerdictRef err;
  root->Parse(Tessel(doc), false, err);
  ASSERT_FALSE(err);
  lb->UseRoot(root);
  while (lb->LockUpdate > 0) lb->VisualUnlock();
  lb->ExpandSelRowFully();
  Integer p = -1;
  for (Integer r = 0; r <= lb->uBoundRows && p < 0; ++r)
    if (lb->Cell[r] == "p") p = r;
  ASSERT_GT(p, 0);
  lb->SetExpanded(p, false);
  lb->SetSelected(p, true);
  lb->CustomRefresh();
  EXPECT_EQ(lb->AssertTreeStructureSub(), "");

  guitest::Spin(50);
  const QPixmap shot = view->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/xml_tree_view.png"));
  view->Close();
  Settings::TreeViewInlineElements = false;
}

}  // namespace
}  // namespace treetest
