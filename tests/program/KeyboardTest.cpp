// The keyboard as a person uses it on Linux, in the assembled program: Return on a tree row
// moves into the property viewer's name field and Return there renames and comes back;
// Escape closes the tool windows; the Menu key and Shift+F10 open the contextual menu;
// Return searches in the find fields while Shift+Return types a line break; Undo and Redo
// in the source view refresh what a typed change does; the message window goes with its
// document.
#include <QApplication>
#include <algorithm>

#include "ProgramHarness.h"
#include "services/AppShellHost.h"
#include "services/ViewerLink.h"
#include "platform/gui/WindowList.h"
#include "platform/desktop/MenuManager.h"
#include "widgets/MessageWindow.h"
#include "editor/TreeRowsSupport.h"
#include "editor/DocumentWindow.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/utility/ClipBoardWindow.h"

namespace program {
namespace {

using treerows::RowOf;

class KeyboardTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> StartOn(const std::string& name, const std::string& bytes) {
    return TryCast<DocumentWindow>(StartOnDocument(name, bytes));
  }
  // The window that holds the keyboard, or nil.
  static Ref<Window> KeyboardWindow() {
    QWidget* focus = QApplication::focusWidget();
    for (Integer i = 0; focus && i < WindowCount(); ++i)
      if (WindowAt(i)->Widget() == focus->window()) return WindowAt(i);
    return nullptr;
  }
  // The control of the window that holds the keyboard.
  static Control* KeyboardControl() {
    const Ref<Window> w = KeyboardWindow();
    return w ? w->Focus() : nullptr;
  }
  // The visible window that came with the last command: one whose title was not shown before.
  Ref<Window> NewWindowSince(const std::vector<String>& before) const {
    for (Integer i = 0; i < WindowCount(); ++i) {
      const Ref<Window> w = WindowAt(i);
      if (w && w->Visible() && std::find(before.begin(), before.end(), w->Title()) == before.end()) return w;
    }
    return nullptr;
  }
};

const char* const kDoc = "<?xml version=\"1.0\"?>\n<doc><p>one</p><p>two</p></doc>\n";

TEST_F(KeyboardTest, ReturnOnATreeRowRenamesThroughTheViewersNameFieldAndComesBack) {
  Ref<DocumentWindow> w = StartOn("rename.xml", kDoc);
  ASSERT_TRUE(w);
  if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  Activate(w);
  w->treeView->SetFocus();
  Pump();
  ASSERT_EQ(KeyboardControl(), w->treeView.Get());

  // The arrow keys go past the declaration to "doc", open it and go down to the first "p".
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  ASSERT_TRUE(w->treeView->RowSelected(RowOf(w, "doc")));
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  const Integer row = RowOf(w, "p");
  ASSERT_TRUE(w->treeView->RowSelected(row));

  // Return: the keyboard is in the viewer's name field, the name selected.
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  Pump(20);
  EXPECT_EQ(KeyboardWindow(), Ref<Window>(viewer));
  ASSERT_EQ(KeyboardControl(), viewer->efEleName.Get());
  EXPECT_EQ(viewer->efEleName->SelText(), "p");

  // Typing replaces the name (no attribute is added); Return renames and gives the keyboard
  // back to the tree.
  Type("note");
  Key(Qt::Key_Return, Qt::NoModifier, "\r");
  Pump(20);
  EXPECT_EQ(KeyboardWindow(), Ref<Window>(w));
  EXPECT_EQ(KeyboardControl(), w->treeView.Get());
  const NodeRef renamed = w->treeView->NodeOfRow(row);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->Text.ToString(), "note");
  EXPECT_EQ(w->DocumentText().find("Attribute value"), std::string::npos) << w->DocumentText();
  EXPECT_NE(w->DocumentText().find("<note>one</note><p>two</p>"), std::string::npos) << w->DocumentText();
}

TEST_F(KeyboardTest, EscapeClosesToolWindows) {
  Ref<DocumentWindow> w = StartOn("escape.xml", kDoc);
  ASSERT_TRUE(w);
  struct Case {
    const char* item;
    bool sourceView;
  };
  // Find / Replace works on the source view, Tree Find on the tree; Check Well-Formedness
  // shows its verdict in the message window.
  const Case cases[] = {{"EditFind", true},
                        {"EditFind", false},
                        {"FileGetInfo", false},
                        {"ToolsBatchValidate", false},
                        {"HoldersDTDToHolder", false},
                        {"ToolsValidateWithoutDTD", false},
                        {"EditShowClipboard", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + std::string(c.sourceView ? " (source view)" : ""));
    Activate(w);
    if (w->ModeIsSource != c.sourceView) ASSERT_TRUE(Choose("ToolsViewMode"));
    const std::vector<String> before = VisibleTitles();
    ASSERT_TRUE(Choose(c.item));
    Pump(20);
    const Ref<Window> tool = NewWindowSince(before);
    ASSERT_TRUE(tool);
    Activate(tool);
    // The clipboard's key goes to its text, as after a click there.
    if (const Ref<ClipBoardWindow> clip = TryCast<ClipBoardWindow>(tool)) {
      clip->ClipMain->SetFocus();
      Pump();
      ASSERT_EQ(KeyboardControl(), clip->ClipMain.Get());
    }
    Key(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(tool->Visible() && !tool->IsClosed()) << tool->Title();
  }
  // The document itself stays.
  EXPECT_TRUE(w->Visible());
}

// The keyboard's way to the contextual menu: the Menu key or Shift+F10 in the tree or the
// source view shows the menu a right click there shows, at the selected row or the caret.
TEST_F(KeyboardTest, TheMenuKeyAndShiftF10OpenTheContextualMenuAtTheSelection) {
  Ref<DocumentWindow> w = StartOn("menu.xml", kDoc);
  ASSERT_TRUE(w);
  std::vector<MenuManager::MenuPresentation> shown;
  const MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuManager::MenuPresentation& p) {
    shown.push_back(p);
    return MenuManager::MenuChoice::None();
  });
  auto texts = [](const MenuManager::MenuPresentation& p) {
    std::vector<String> out;
    if (!p.menus.empty())
      for (const MenuManager::PresentedItem& item : p.menus[0].items) out.push_back(item.text);
    return out;
  };
  struct Case {
    const char* what;
    bool sourceView;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"tree, Menu key", false, Qt::Key_Menu, Qt::NoModifier},
                        {"tree, Shift+F10", false, Qt::Key_F10, Qt::ShiftModifier},
                        {"source, Menu key", true, Qt::Key_Menu, Qt::NoModifier},
                        {"source, Shift+F10", true, Qt::Key_F10, Qt::ShiftModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(w);
    if (w->ModeIsSource != c.sourceView) ASSERT_TRUE(Choose("ToolsViewMode"));
    // The place the menu belongs to, in global coordinates: the selected row, or the line
    // of the caret.
    QRect place;
    if (c.sourceView) {
      w->sourceField->SetFocus();
      w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("two")));
      Pump();
      QWidget* field = QApplication::focusWidget();
      ASSERT_TRUE(field);
      const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
      place = QRect(field->mapToGlobal(QPoint(0, caret.top())), QSize(field->width(), caret.height() + 1));
    } else {
      w->treeView->SetFocus();
      treerows::SelectOnly(w, RowOf(w, "doc"));
      Pump();
      const Integer row = RowOf(w, "doc");
      ASSERT_GE(row, 0);
      const int top = static_cast<int>((row - w->treeView->ScrollPosition) * w->treeView->RowHeight);
      place = QRect(w->treeView->Widget()->mapToGlobal(QPoint(0, top)),
                    QSize(w->treeView->Width(), static_cast<int>(w->treeView->RowHeight) + 2));
    }
    shown.clear();
    w->ContextMenu->Open();  // what a right click there does
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<String> byClick = texts(shown[0]);
    EXPECT_FALSE(byClick.empty());
    shown.clear();
    Key(c.key, c.modifiers);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(texts(shown[0]), byClick);
    EXPECT_TRUE(place.contains(QPoint(static_cast<int>(shown[0].left) - 1, static_cast<int>(shown[0].top))))
        << shown[0].left << "," << shown[0].top << " not in " << place.x() << "," << place.y() << " "
        << place.width() << "x" << place.height();
    // F10 alone and the key released change nothing.
    shown.clear();
    Key(Qt::Key_F10);
    EXPECT_TRUE(shown.empty());
  }
  MenuManager::SetPresenter(previous);
}

TEST_F(KeyboardTest, ReturnSearchesInFindFieldsAndShiftReturnTypesALineBreak) {
  Ref<DocumentWindow> w = StartOn("find.xml", kDoc);
  ASSERT_TRUE(w);
  // Tree Find on the tree lists the hits; Find / Replace on the source view selects the next.
  struct Case {
    bool sourceView;
    const char* title;
    const char* field;
    const char* typed;
    const char* titleAfter;
    const char* selectedAfter;
  };
  const Case cases[] = {{false, "Tree Find", "efValue", "p", "Tree Find: 2 found", ""},
                        {true, "Find / Replace", "efFind", "two", "Find / Replace", "two"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Activate(w);
    if (w->ModeIsSource != c.sourceView) ASSERT_TRUE(Choose("ToolsViewMode"));
    w->sourceField->SetSelStart(0);
    ASSERT_TRUE(Choose("EditFind"));
    Ref<Window> find = WindowTitled(c.title);
    ASSERT_TRUE(find);
    Activate(find);
    Ref<TextField> field = TryCast<TextField>(find->ControlNamed(c.field));
    ASSERT_TRUE(field);
    field->SetFocus();
    Type(c.typed);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(field->Text(), c.typed);
    EXPECT_EQ(find->Title(), c.titleAfter);
    EXPECT_EQ(w->sourceField->SelText(), c.selectedAfter);
    Activate(find);
    field->SetFocus();
    Key(Qt::Key_Return, Qt::ShiftModifier, "\r");
    EXPECT_EQ(field->Text(), c.typed + std::string("\r"));
    find->Close();
  }
}

TEST_F(KeyboardTest, TabGoesThroughFindReplaceInReadingOrder) {
  Ref<DocumentWindow> w = StartOn("tab.xml", kDoc);
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(Choose("EditFind"));
  Ref<Window> find = WindowTitled("Find / Replace");
  ASSERT_TRUE(find);
  Activate(find);
  find->ControlNamed("efFind")->SetFocus();
  std::vector<String> order;
  for (int i = 0; i < 9; ++i) {
    order.push_back(KeyboardControl() ? KeyboardControl()->Name() : String("(none)"));
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
  }
  const std::vector<String> expected = {"efFind",        "efReplace",    "pbFind",
                                        "pbFindReplace", "pbReplaceAll", "cbSensitive",
                                        "clStartAtTop",  "ckWholeWords", "ckWrap"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(KeyboardControl(), find->ControlNamed("efFind").Get());
}

TEST_F(KeyboardTest, UndoAndRedoInTheSourceViewRefreshLabelsButtonsAndMenus) {
  Ref<DocumentWindow> w = StartOn("undo.xml", kDoc);
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  const String bytes = w->lblBytes->Text(), lines = w->lblLines->Text();
  ASSERT_NE(bytes, "Bytes: 0");

  ASSERT_TRUE(Choose("EditSelectAll"));
  ASSERT_TRUE(Choose("EditClear"));
  ASSERT_EQ(w->lblBytes->Text(), "Bytes: 0");
  ASSERT_FALSE(bar->pbClean->Enabled());

  // Each step of the history is a change of the text like a typed one.
  struct Step {
    const char* item;
    bool hasText;
  };
  for (const Step& s : {Step{"EditUndo", true}, Step{"EditRedo", false}, Step{"EditUndo", true}}) {
    SCOPED_TRACE(s.item);
    ASSERT_TRUE(Choose(s.item));
    EXPECT_EQ(w->lblBytes->Text() == bytes, s.hasText) << w->lblBytes->Text();
    EXPECT_EQ(w->lblLines->Text() == lines, s.hasText) << w->lblLines->Text();
    for (const Ref<PictureButton>& b : {bar->pbTick, bar->pbClean, bar->pbDelete, bar->pbDuplicate})
      EXPECT_EQ(b->Enabled(), s.hasText);
    EXPECT_EQ(IsEnabled("ToolsValidateWithoutDTD"), s.hasText);
    EXPECT_EQ(IsEnabled("ToolsCleanXML"), s.hasText);
  }
}

TEST_F(KeyboardTest, TheMessageWindowGoesWithItsDocumentAndCloseNeedsAWindow) {
  const auto first = WriteDoc("first.xml", kDoc), second = WriteDoc("second.xml", kDoc);
  ASSERT_TRUE(Start({first.string(), second.string()}));
  const Ref<Window> a = WindowTitled("first.xml"), b = WindowTitled("second.xml");
  ASSERT_TRUE(a && b);

  // A message about the second document stays while the first closes, and goes with its own.
  Activate(b);
  ASSERT_TRUE(Choose("ToolsValidateWithoutDTD"));
  const Ref<MessageWindow> message = MessageWindow::Existing();
  ASSERT_TRUE(message && message->Visible());
  Activate(a);
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_TRUE(message->Visible() && !message->IsClosed());
  Activate(b);
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_TRUE(message->IsClosed() || !message->Visible());

  // No window in sight: nothing to close.
  EXPECT_FALSE(IsEnabled("FileClose"));
  EXPECT_FALSE(IsEnabled("FileCloseAll"));
}

}  // namespace
}  // namespace program
