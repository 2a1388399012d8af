// The document window as a person sees it: an XHTML page in the tree view with two rows
// opened and one selected, and the same page in the source view with a selection; the
// contextual menu over the tree and the path popup open.
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "DocumentTestSupport.h"
#include "services/MainDocumentMenu.h"
#include "services/Menu.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/desktop/MenuManager.h"
#include "widgets/DocumentContextMenu.h"

#ifndef ARBOLET_BUILD_DIR
// Used when the build gives no folder. Screenshots then go into a screenshots folder under the
// working directory.
#define ARBOLET_BUILD_DIR "."
#endif

namespace doctest {
namespace {

// Holds a declaration, a doctype, a head, and a body with a heading, a paragraph with inline text,
// a list and a comment. The tests expand the html and body rows of this page.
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
  void Save(const Ref<DocumentWindow>& w, const char* name) {
    // Runs pending events so layout and painting finish before the grab. mkpath also creates
    // parent folders and succeeds when the folder already exists.
    guitest::Spin(50);
    const QPixmap shot = w->Widget()->grab();
    const QString folder = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/" + name));
    EXPECT_GT(shot.width(), 0);
  }
  void SavePixmap(const QPixmap& shot, const char* name) {
    const QString folder = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + "/" + name));
  }
  // Shows the next menu over the window, captures both, and chooses nothing.
  MenuManager::Presenter CaptureMenu(const Ref<DocumentWindow>& w, QPixmap& shot, QStringList& captions) {
    // Returns the presenter that was replaced, so the caller can put it back. shot and captions
    // are captured by reference, so they must outlive the next menu shown.
    return MenuManager::SetPresenter([&, w](const MenuManager::MenuPresentation& p) {
      return MenuManager::WithQtMenus(p, [&, w](QMenu* menu, QAction*) -> QAction* {
        // Records the captions of visible, non-separator items in menu order.
        for (QAction* action : menu->actions())
          if (action->isVisible() && !action->isSeparator()) captions << action->text();
        menu->popup(QPoint(p.left, p.top));
        guitest::Spin(100);
        const QPixmap window = w->Widget()->grab();
        const QPixmap open = menu->grab();
        // The menu's position relative to the window's top-left corner, clamped so its corner
        // stays at least 40 pixels inside the window. For example, x 700 in a 620-wide window
        // becomes 580. A negative position becomes 0.
        QPoint at = menu->pos() - w->Widget()->mapToGlobal(QPoint(0, 0));
        at.setX(std::max(0, std::min(at.x(), window.width() - 40)));
        at.setY(std::max(0, std::min(at.y(), window.height() - 40)));
        // The canvas is large enough for both the window and the menu at that spot, and white
        // fills what neither covers.
        shot = QPixmap(std::max(window.width(), at.x() + open.width()),
                       std::max(window.height(), at.y() + open.height()));
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, window);
        painter.drawPixmap(at, open);
        // Hiding the menu and returning no action means nothing is chosen, so the document is left
        // as it was.
        menu->hide();
        return nullptr;
      });
    });
  }
};

TEST_F(ScreenshotTest, DocumentWindowTreeView) {
  Write("page.xhtml", kPage);
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  DocumentTreeView& tree = *w->treeView;
  // When the page opens, the last row is html. Once html is expanded the last row is body, and the
  // selected row is two above the last of body's rows.
  const Integer html = tree.uBoundRows;
  tree.SetExpanded(html, true);
  tree.SetExpanded(tree.uBoundRows, true);  // body
  tree.SetSelected(tree.uBoundRows - 2, true);
  EXPECT_TRUE(w->ModeIsXML);
  Save(w, "document_window_tree.png");
}

TEST_F(ScreenshotTest, DocumentWindowSourceView) {
  // Opens the file straight into the source view. The selection runs five bytes from offset 272.
  Settings::OpenFileInTree = false;
  Write("page.xhtml", kPage);
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  w->sourceField->ChangeSelection(272, 5);
  EXPECT_TRUE(w->ModeIsSource);
  Save(w, "document_window_source.png");
}

TEST_F(ScreenshotTest, DocumentWindowVerdictWithTheBadNodeSelected) {
  // The internal DTD allows only item inside list, so note is the node that validation must
  // select.
  Write("invalid.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE list [<!ELEMENT list (item)*><!ELEMENT item (#PCDATA)>]>\n"
        "<list>\n<item>one</item>\n<item>two</item>\n<note>not allowed "
        "here</note>\n<item>three</item>\n</list>\n");
  Ref<DocumentWindow> w = Open("invalid.xml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  w->Validator().Validate(true);
  w->Validator().Finish();
  Array<NodeRef> selected;
  w->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "note");
  Save(w, "document_window_verdict.png");
}

TEST_F(ScreenshotTest, DocumentContextualMenuOverTheTree) {
  Write("page.xhtml", kPage);
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  w->Show();
  // The menu bar and a target chain holding only w route menu commands to this window. Both are
  // restored near the end.
  MenuDispatch::SetMenuBar(Menu::Instance());
  const auto previousChain =
      MenuDispatch::SetTargetChain([w] { return std::vector<MenuHandlerTarget*>{w.Get()}; });
  DocumentContextMenu::UseForDocumentMenu();
  MainDocumentMenu::Build();
  DocumentTreeView& tree = *w->treeView;
  tree.SetExpanded(tree.uBoundRows, true);
  tree.SetSelected(tree.uBoundRows, true);
  QPixmap shot;
  QStringList captions;
  const auto previous = CaptureMenu(w, shot, captions);
  // Shows the contextual menu over the tree, which the capture presenter records into shot and
  // captions.
  w->CMMTagDown();
  // The same menu over the source view, from a contextual click on the field.
  QPixmap sourceShot;
  QStringList sourceCaptions;
  // The first capture is removed before the second is installed. before then holds the original
  // presenter, which is restored after the source view's menu.
  MenuManager::SetPresenter(previous);
  const auto before = CaptureMenu(w, sourceShot, sourceCaptions);
  w->FlipMode();
  ASSERT_TRUE(w->ModeIsSource);
  w->sourceField->onContextualClick();
  EXPECT_TRUE(sourceCaptions.contains("Paste") || sourceCaptions.contains("Duplicate"));
  MenuManager::SetPresenter(before);
  MenuDispatch::SetTargetChain(previousChain);
  MenuDispatch::SetMenuBar(nullptr);
  // Clears the shared document menu and its factory, so later tests start without it.
  MainDocumentMenu::SetDocumentMenuFactory(nullptr);
  if (MainDocumentMenu::Shared) MainDocumentMenu::Shared->Dispose();
  MainDocumentMenu::Shared = nullptr;
  ASSERT_FALSE(shot.isNull());
  // The tree view's items are there; Open File From Selection is not.
  EXPECT_TRUE(captions.contains("Paste"));
  EXPECT_FALSE(captions.contains("Open File From Selection"));
  SavePixmap(shot, "document_contextual_menu.png");
}

TEST_F(ScreenshotTest, DocumentPathPopup) {
  Write("page.xhtml", kPage);
  Ref<DocumentWindow> w = Open("page.xhtml");
  ASSERT_TRUE(w);
  w->SetBounds(40, 60, 620, 420);
  w->Show();
  QPixmap shot;
  QStringList captions;
  const auto previous = CaptureMenu(w, shot, captions);
  // A mouse down on the path button opens the popup. Its items run from the file name down to "/".
  w->pbPath->Event_MouseDown(1, 1);
  MenuManager::SetPresenter(previous);
  ASSERT_FALSE(shot.isNull());
  ASSERT_FALSE(captions.isEmpty());
  EXPECT_EQ(captions.front(), "page.xhtml");
  EXPECT_EQ(captions.back(), "/");
  SavePixmap(shot, "document_path_popup.png");
}

}  // namespace
}  // namespace doctest
