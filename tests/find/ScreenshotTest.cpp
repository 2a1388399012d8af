// The find windows and the sort window as a person sees them: the Find / Replace window
// over a document, the Tree Find window with results, and the Sort XML dialog.
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "FindTestSupport.h"
#include "find/FindReplaceWindow.h"
#include "find/SortWindow.h"
#include "find/TreeFindWindow.h"

#ifndef ARBOLET_BUILD_DIR
// Screenshots go under this directory, which is the working directory unless the build defines
// one.
#define ARBOLET_BUILD_DIR "."
#endif

using namespace findtest;

namespace {

class ScreenshotTest : public FindTest {
 protected:
  // Spins the event loop so the window is laid out and painted, grabs its widget, and fails the
  // test if the PNG cannot be written to the screenshots folder.
  void Save(const Ref<Window>& window, const char* name) {
    guitest::Spin(80);
    const QPixmap shot = window->Widget()->grab();
    const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/" + name + ".png"));
  }
};

// A small page with elements, attributes, a comment and the word "note" several times, so every
// window has hits and keys to show.
const char* const kPage =
    "<html><head><title>Field notes</title><meta name=\"keywords\" content=\"birds, notes\"/></head>"
    "<body><h1 id=\"top\">Field notes</h1><p class=\"note\">A wren at the hedge.</p>"
    "<!-- a note for later --><p class=\"note\">Two herons by the river.</p>"
    "<ul><li id=\"n1\">note one</li><li id=\"n2\">note two</li></ul></body></html>";

}  // namespace

TEST_F(ScreenshotTest, FindReplaceWindow) {
  auto doc = OpenDocument(kPage, false);
  auto find = FindReplaceWindow::Instance();
  find->efFind->SetText("note");
  find->efReplace->SetText("entry");
  find->ckWrap->SetValue(true);
  find->ckWholeWords->SetValue(true);
  Save(find, "find_replace");
  find->Close();
}

TEST_F(ScreenshotTest, TreeFindWindowWithResults) {
  auto doc = OpenDocument(kPage, true);
  doc->FindXMLObject->OpenFind();
  // OpenFind on the document's find manager creates the Tree Find window, which is then reached
  // through TreeFind.
  Ref<TreeFindWindow> win = doc->FindXMLObject->TreeFind;
  win->efValue->SetText("note");
  win->mFind();
  // Selects the second result row so the shot shows a selection.
  win->lbResults->SetSelected(1, true);
  Save(win, "tree_find");
}

TEST_F(ScreenshotTest, SortWindow) {
  auto doc = OpenDocument(kPage, true);
  auto sort = SortWindow::Instance();
  sort->rbAttrib->SetValue(true);
  sort->efAttribs->SetText("id, class");
  sort->ckSortChildren->SetValue(true);
  sort->SortMe(doc);
  Save(sort, "sort_xml");
  sort->Close();
}
