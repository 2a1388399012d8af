// The document window as a person sees it: an XHTML page in the tree view with two rows
// opened and one selected, and the same page in the source view with a selection.
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "DocumentTestSupport.h"

#ifndef ARBOLET_BUILD_DIR
// Without a build folder from the build, the screenshots go to a "screenshots" folder under the
// working directory.
#define ARBOLET_BUILD_DIR "."
#endif

namespace doctest {
namespace {

// The page shared by the tree and source views; both tests write it under the same name and open
// it, so each sees the same text.
const char* const kPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n"
    "<head>\n<title>Arbolet sample</title>\n<meta name=\"keywords\" content=\"tree, source\"/>\n</head>\n"
    "<body>\n<h1>Hello</h1>\n<p class=\"intro\">A small page with <em>inline</em> text.</p>\n"
    "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n<!-- the end -->\n</body>\n</html>\n";

class ScreenshotTest : public DocumentTest {
 protected:
  // Lets pending events run before the grab, so the window is laid out and painted when it is
  // captured. The ASSERT only leaves this helper, not the calling test.
  void Save(const Ref<WinXHTMLEditor>& w, const char* name) {
    guitest::Spin(50);
    const QPixmap shot = w->Widget()->grab();
    const QString folder = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/" + name));
    EXPECT_GT(shot.width(), 0);
  }
};

TEST_F(ScreenshotTest, DocumentWindowTreeView) {
  Write("page.xhtml", kPage);
  Ref<WinXHTMLEditor> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  XMLListManipulator& tree = *w->lbMain;
  // With the tree collapsed, html is the only top-level row, so uBoundRows is its index. After
  // html is expanded, body is the last row, so uBoundRows names body.
  const Integer html = tree.uBoundRows;
  tree.SetExpanded(html, true);
  tree.SetExpanded(tree.uBoundRows, true);  // body
  // Selects the row two above the last once body's children are shown.
  tree.SetSelected(tree.uBoundRows - 2, true);
  EXPECT_TRUE(w->ModeIsXML);
  Save(w, "document_window_tree.png");
}

TEST_F(ScreenshotTest, DocumentWindowSourceView) {
  // With files not opened in the tree, Open shows the source view, which is why ModeIsSource is
  // expected below.
  AppEditorModule::OpenFileInTree = false;
  Write("page.xhtml", kPage);
  Ref<WinXHTMLEditor> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  w->efMain->ChangeSelection(272, 5);
  EXPECT_TRUE(w->ModeIsSource);
  Save(w, "document_window_source.png");
}

TEST_F(ScreenshotTest, DocumentWindowVerdictWithTheBadNodeSelected) {
  Write("invalid.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE list [<!ELEMENT list (item)*><!ELEMENT item (#PCDATA)>]>\n"
        "<list>\n<item>one</item>\n<item>two</item>\n<note>not allowed "
        "here</note>\n<item>three</item>\n</list>\n");
  Ref<WinXHTMLEditor> w = Open("invalid.xml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  // The internal DTD lets a list hold only item elements, so verifying selects the one note
  // element. The test then checks that it is the only selected row.
  w->mMenuVerify();
  Array<TreeVarRef> selected;
  w->lbMain->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "note");
  Save(w, "document_window_verdict.png");
}

}  // namespace
}  // namespace doctest
