// Editing a document in the assembled program with a new user's preferences: what is typed
// in the source view, the keyboard after a switch of views, Undo of a source edit in the
// tree, new windows and the start-up preference, the Redo key and the menus' mnemonics.
#include <QApplication>
#include <QMenu>
#include <algorithm>

#include "ProgramHarness.h"
#include "platform/gui/WindowList.h"
#include "platform/desktop/WindowProxy.h"
#include "editor/DocumentWindow.h"

namespace program {
namespace {

class EditingTest : public ProgramTest {
 protected:
  // Starts the program on one document and answers its window.
  Ref<DocumentWindow> StartOn(const std::string& name, const std::string& bytes) {
    path = DocsDir() / name;
    return TryCast<DocumentWindow>(StartOnDocument(name, bytes));
  }
  // The window that holds the keyboard, or nil.
  static Window* KeyboardWindow() {
    QWidget* focus = QApplication::focusWidget();
    for (Integer i = 0; focus && i < WindowCount(); ++i)
      if (WindowAt(i)->Widget() == focus->window()) return WindowAt(i).Get();
    return nullptr;
  }
  std::filesystem::path path;
};

const char* const kDoc = "<?xml version=\"1.0\"?>\n<doc><p>one</p></doc>\n";

TEST_F(EditingTest, MarkupTypedInTheSourceViewIsTypedAndCtrlSAfterTheSwitchSavesIt) {
  Ref<DocumentWindow> w = StartOn("typed.xml", kDoc);
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(KeyboardWindow(), w.Get());
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</p>")));
  Type(" <b>x</b> & y");
  ASSERT_NE(w->sourceField->Text().find("one <b>x</b> & y</p>"), String::npos) << w->sourceField->Text();
  // A bare "&" is not XML: the person writes the reference out, as typed.
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Backspace);
  Type("&amp; y");
  ASSERT_NE(w->sourceField->Text().find("one <b>x</b> &amp; y</p>"), String::npos) << w->sourceField->Text();

  // Back in the tree the keyboard stays with the document: Ctrl+S saves it.
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsXML) << w->sourceField->Text();
  EXPECT_EQ(KeyboardWindow(), w.Get());
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_NE(ReadFile(path).find("<b>x</b> &amp; y"), std::string::npos) << ReadFile(path);
}

TEST_F(EditingTest, UndoInTheTreeTakesBackTheWholeSourceEditAndCtrlYRedoesIt) {
  Ref<DocumentWindow> w = StartOn("undo.xml", kDoc);
  ASSERT_TRUE(w);
  const std::string before = w->Doc().Text();
  ASSERT_TRUE(Choose("ToolsViewMode"));
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</doc>")));
  Type("<q/>");
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsXML);
  const std::string edited = w->Doc().Text();
  ASSERT_NE(edited.find("<q/>"), std::string::npos);

  ASSERT_TRUE(IsEnabled("EditUndo"));
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_EQ(w->Doc().Text(), before);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w->Doc().Text(), edited);
  EXPECT_TRUE(w->Doc().Modified());
}

TEST_F(EditingTest, TheStartUpDocumentAndANewWindowAreNotModified) {
  ASSERT_TRUE(Start());
  // A new user ("On Startup: Do nothing") still gets the untitled document start-up makes
  // when none is open.
  Ref<DocumentWindow> first = TryCast<DocumentWindow>(Front());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->Doc().Modified());
  EXPECT_FALSE(WindowProxy::IsWindowModified(*first));
  ASSERT_TRUE(Choose("FileNew"));
  ASSERT_TRUE(Choose("FileNew"));
  Ref<DocumentWindow> w = TryCast<DocumentWindow>(Front());
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Doc().Modified());
  EXPECT_FALSE(WindowProxy::IsWindowModified(*w));
  // Closing it asks nothing.
  dialogs.requests.clear();
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(EditingTest, AltWithAMenusLetterOpensThatMenu) {
  Ref<DocumentWindow> w = StartOn("alt.xml", kDoc);
  ASSERT_TRUE(w);
  Key(Qt::Key_F, Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                          [](QAction* a) { return a->text().startsWith("Save As"); }));
  menu->close();
  Pump();
}

}  // namespace
}  // namespace program
