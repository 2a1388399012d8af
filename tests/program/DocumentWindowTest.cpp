// The document window with the property viewer, the tool bar and the diagnostics window,
// in the assembled program: viewer edits undone by Edit > Undo, the source view's labels
// and their click areas, the tool bar's check button and map-typing switch, Full Expand,
// the View Settings redisplay, the contextual menu's Open File From Selection, the
// tree view's self-check reached through Windows > Object Counts, and the bar once the last
// document has closed.
#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QWidget>
#include <utility>
#include <vector>

#include "ProgramHarness.h"
#include "services/Settings.h"
#include "services/AppShellHost.h"
#include "services/MainDocumentMenu.h"
#include "services/ViewerLink.h"
#include "services/AppWindowList.h"
#include "find/TreeFindWindow.h"
#include "platform/gui/WindowList.h"
#include "widgets/DocumentContextMenu.h"
#include "editor/TreeRowsSupport.h"
#include "editor/DocumentWindow.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace program {
namespace {

using treerows::RowOf;
using treerows::SelectOnly;

class DocumentWindowTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> Document() const { return TryCast<DocumentWindow>(Front()); }
  // <doc><img src="value"/></doc> opened with its top row open, the property viewer shown.
  void OpenPicture(const std::string& value, std::filesystem::path& path, Ref<DocumentWindow>& w) {
    path = WriteDoc("pic.xml", "<doc><img src=\"" + value + "\"/></doc>");
    ASSERT_TRUE(Start({path.string()}));
    w = Document();
    ASSERT_TRUE(w);
    if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
    w->treeView->SetExpanded(RowOf(w, "doc"), true);
  }
  // A press and release on the control, as a click does.
  void Click(const Ref<Control>& control, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* widget = control->Widget();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(type, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, buttons, mods);
      QApplication::sendEvent(widget, &e);
    }
    Pump();
  }
};

TEST_F(DocumentWindowTest, ARenameInThePropertyViewerIsUndoneByEditUndo) {
  const std::string original = "<?xml version=\"1.0\"?>\n<doc><p>one</p><p>two</p></doc>\n";
  const auto path = WriteDoc("r.xml", original);
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
  w->treeView->SetExpanded(RowOf(w, "doc"), true);
  SelectOnly(w, RowOf(w, "p"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  ASSERT_FALSE(IsEnabled("EditUndo"));
  // What Save As writes of the document as read, before any edit.
  const auto before = DocsDir() / "before.xml";
  dialogs.Queue(DialogAnswer::Path(before.string()));
  ASSERT_TRUE(Choose("FileSaveAs"));
  ASSERT_FALSE(ReadFile(before).empty());

  viewer->efEleName->SetFocus();
  viewer->efEleName->SetText("q");
  viewer->ClearFocus();
  Pump();
  ASSERT_GE(RowOf(w, "q"), 0);
  EXPECT_TRUE(IsEnabled("FileSave"));
  ASSERT_TRUE(IsEnabled("EditUndo"));

  // Duplicate after the rename: each Undo takes back one of them.
  Activate(w);
  SelectOnly(w, RowOf(w, "q"));
  ASSERT_TRUE(Choose("ToolsDuplicate"));
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_GE(RowOf(w, "q"), 0);
  ASSERT_TRUE(Choose("EditUndo"));
  EXPECT_LT(RowOf(w, "q"), 0);
  EXPECT_FALSE(IsEnabled("FileSave"));

  // What Save As writes now is what it wrote before the edits.
  const auto copy = DocsDir() / "copy.xml";
  dialogs.Queue(DialogAnswer::Path(copy.string()));
  ASSERT_TRUE(Choose("FileSaveAs"));
  EXPECT_EQ(ReadFile(copy), ReadFile(before));
}

// The Tree Find window searches its own document: it closes with it (Ctrl+W), and its
// manager, should anything still hold it, no longer reaches the closed window.
TEST_F(DocumentWindowTest, TheTreeFindWindowClosesWithItsDocument) {
  const auto path = WriteDoc("f.xml", "<doc><p>one</p></doc>");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  Key(Qt::Key_F, Qt::ControlModifier);
  const Ref<TreeFindWindow> find = TryCast<TreeFindWindow>(WindowTitled(TreeFindWindow::kTitle));
  ASSERT_TRUE(find);
  const Ref<XMLObjFindManager> manager = find->MyFindManager;
  ASSERT_TRUE(manager && manager->CanFind() && manager->Root());
  Activate(Ref<Window>(w));
  Key(Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(w->IsClosed());
  w = nullptr;
  Pump(10);
  EXPECT_TRUE(find->IsClosed());
  EXPECT_FALSE(WindowTitled(TreeFindWindow::kTitle));
  EXPECT_FALSE(manager->CanFind());
  EXPECT_FALSE(manager->Root());
  find->efValue->SetText("p");
  find->pbfind->Push();  // finds nothing, reaches nothing
  EXPECT_EQ(find->lbResults->uBoundRows, -1);
}

// An attribute holding megabytes (a picture carried as a data: URL) is shown cut in the
// viewer's attribute list, which then lays out only what it shows; the list keeps the whole
// value.
TEST_F(DocumentWindowTest, TheViewerListsALongAttributeValueCut) {
  const std::string value = "data:image/svg+xml," + std::string(5 * 1024 * 1024, 'a');
  std::filesystem::path path;
  Ref<DocumentWindow> w;
  ASSERT_NO_FATAL_FAILURE(OpenPicture(value, path, w));
  SelectOnly(w, RowOf(w, "img"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  ASSERT_EQ(viewer->lbAttribAlter->ListCount(), 1);
  EXPECT_EQ(viewer->lbAttribAlter->Cell(0, 0), "src=\"" + value + "\"");
  auto* list = dynamic_cast<QTreeWidget*>(viewer->lbAttribAlter->Widget());
  ASSERT_TRUE(list && list->topLevelItem(0));
  const QString shown = list->topLevelItem(0)->text(0);
  EXPECT_TRUE(shown.startsWith("src=\"data:image/svg+xml,aaaa"));
  EXPECT_LT(shown.size(), 10000);
}

// The viewer's fields hold such a value whole: an edit of the attribute's name or of its value
// keeps every byte of it, to the saved file.
TEST_F(DocumentWindowTest, AnAttributeOfMegabytesSurvivesAnEditInTheViewer) {
  std::string body;
  while (body.size() < 3 * 1024 * 1024) body += "%3Cpath d='M0 0'/%3E \xc3\xa9\xe2\x82\xac";
  const std::string value = "data:image/svg+xml," + body + "end";
  struct Case {
    std::string name, value, saved;
  };
  const Case cases[] = {
      {"href", value, "href=\"" + value + "\""},
      {"src", value + "Z", "src=\"" + value + "Z\""},
  };
  std::filesystem::path path;
  Ref<DocumentWindow> w;
  ASSERT_NO_FATAL_FAILURE(OpenPicture(value, path, w));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  std::string shown = value;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.substr(0, 4));
    SelectOnly(w, RowOf(w, "doc"));
    SelectOnly(w, RowOf(w, "img"));
    viewer->lbAttribAlter->SetListIndex(0);
    ASSERT_EQ(viewer->efAttribVal->Text(), shown);
    viewer->efAttribName->SetFocus();
    viewer->efAttribName->SetText(c.name);
    viewer->efAttribVal->SetFocus();
    viewer->efAttribVal->SetText(c.value);
    viewer->ClearFocus();
    Pump();
    EXPECT_EQ(viewer->lbAttribAlter->Cell(0, 0), c.saved);
    ASSERT_TRUE(Choose("FileSave"));
    EXPECT_EQ(ReadFile(path), "<doc><img " + c.saved + "/></doc>");
    shown = c.value;
  }
}

TEST_F(DocumentWindowTest, TheSourceViewsLabelsHoldTheTextsNumbersAndTheBarsLabelsAreClickable) {
  // Text that does not parse opens in the source view.
  const auto path = WriteDoc("s.xml", "<a>\n<b>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsSource);
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 8");
  EXPECT_EQ(w->lblLines->Text(), "Lines: 3");
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  EXPECT_TRUE(bar->lblSelByte->Visible());
  EXPECT_TRUE(bar->lblSelLine->Visible());

  dialogs.Queue(DialogAnswer::Text("2"));
  Click(bar->btlblSel);
  EXPECT_EQ(Messages(dialogs).back(), "Go to line number...");
  dialogs.Queue(DialogAnswer::Text("4"));
  Click(bar->btLblSelByte);
  EXPECT_EQ(Messages(dialogs).back(), "Go to byte number...");
  EXPECT_EQ(w->sourceField->SelStart(), 3);
  EXPECT_EQ(bar->lblSelByte->Text(), "Byte: 4, for 1");

  // Emptied text: Check and Clean go off with it.
  ASSERT_TRUE(Choose("EditSelectAll"));
  w->sourceField->SetSelText("");
  Pump();
  EXPECT_EQ(w->lblBytes->Text(), "Bytes: 0");
  EXPECT_FALSE(IsEnabled("ToolsValidateWithoutDTD"));
  EXPECT_FALSE(IsEnabled("ToolsCleanXML"));
  EXPECT_FALSE(bar->pbTick->Enabled());
}

// At every offered text size the tool bar's selection labels hold their texts side by
// side, and the viewer's "Attributes:" label ends before its arrow buttons.
TEST_F(DocumentWindowTest, LabelsHoldTheirTextsAtEveryTextSize) {
  const auto path = WriteDoc("s.xml", "<?xml version=\"1.0\"?>\n<doc a=\"1\"><p>one</p></doc>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  if (!ViewerLink::PropertyViewerOpen()) ASSERT_TRUE(Choose("WindowsTogglePropertyEditor"));
  const Ref<PropertyViewerWindow> viewer = TryCast<PropertyViewerWindow>(ViewerLink::PropertyViewer());
  ASSERT_TRUE(viewer);
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  const Integer saved = Settings::MainTextSize;
  for (const Integer size : {9, 12, 14, 18, 20}) {
    SCOPED_TRACE(size);
    Settings::MainTextSize = size;
    AppWindowList::UpdateAllWindows();
    bar->UpdateLblSel(12345, 6789, 1234, 567);
    for (const Ref<HelpLabel>& label : {bar->lblSelLine, bar->lblSelByte, bar->stToolTips}) {
      EXPECT_GE(label->Width(), label->TextWidthOf(label->Text())) << label->Text();
      EXPECT_GE(label->Height(), label->LineHeight()) << label->Text();
      EXPECT_LE(label->Top() + label->Height(), ToolBarWindow::kStripHeight);
    }
    EXPECT_LE(bar->lblSelLine->Left() + bar->lblSelLine->Width(), bar->lblSelByte->Left());
    EXPECT_GE(viewer->stAttributes->Width(), viewer->stAttributes->TextWidthOf("Attributes:"));
    EXPECT_LE(viewer->stAttributes->Left() + viewer->stAttributes->Width(), viewer->pbUp->Left());
    EXPECT_GE(viewer->stAttributes->Height(), viewer->stAttributes->LineHeight());
  }
  Settings::MainTextSize = saved;
  AppWindowList::UpdateAllWindows();
}

TEST_F(DocumentWindowTest, FullExpandWithNothingSelectedOpensEveryRow) {
  const auto path = WriteDoc("e.xml", "<doc><a><b><c/></b></a><d><e/></d></doc>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  SelectOnly(w, -1);
  ASSERT_TRUE(Choose("ToolsExpandAll"));
  for (const char* name : {"doc", "a", "b", "c", "d", "e"}) EXPECT_GE(RowOf(w, name), 0) << name;
}

TEST_F(DocumentWindowTest, OptionClickOnTheCheckButtonTestsWellFormednessOnly) {
  const auto path = WriteDoc("v.xml",
                             "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a EMPTY>]>\n<a><undeclared/></a>\n");
  ASSERT_TRUE(Start({path.string()}));
  ASSERT_TRUE(Document());
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  ASSERT_TRUE(bar->pbTick->Enabled());
  Click(bar->pbTick, Qt::AltModifier);
  EXPECT_EQ(CurrentAppShellHost().MessageWindowText(), "Your XML is a well-formed document.");
  Click(bar->pbTick);
  EXPECT_NE(CurrentAppShellHost().MessageWindowText(), "Your XML is a well-formed document.");
}

TEST_F(DocumentWindowTest, TheMapTypingButtonSetsTheDefaultOfTheNextDocument) {
  const auto path = WriteDoc("m.xml", "<a/>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  const Boolean before = w->MapTyping;
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  ASSERT_TRUE(bar->pbMapTyping->Enabled());
  Click(bar->pbMapTyping);
  EXPECT_NE(w->MapTyping, before);
  ASSERT_TRUE(Choose("FileNew"));
  Ref<DocumentWindow> fresh = Document();
  ASSERT_TRUE(fresh);
  ASSERT_NE(fresh.Get(), w.Get());
  EXPECT_EQ(fresh->MapTyping, w->MapTyping);
}

TEST_F(DocumentWindowTest, HideCommentsKeepsTheOpenAndSelectedRows) {
  const auto path = WriteDoc("h.xml", "<doc><!--note--><a><b/></a><c/></doc>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  w->treeView->SetExpanded(RowOf(w, "doc"), true);
  w->treeView->SetExpanded(RowOf(w, "a"), true);
  SelectOnly(w, RowOf(w, "c"));
  ASSERT_TRUE(Choose("ViewSettingsHideComments"));
  EXPECT_GE(RowOf(w, "b"), 0);
  Array<NodeRef> selected;
  w->treeView->GetSelected(selected);
  ASSERT_EQ(selected.Count(), 1);
  EXPECT_EQ(selected[0]->Text.ToString(), "c");
  ASSERT_TRUE(Choose("ViewSettingsHideComments"));
  EXPECT_GE(RowOf(w, "b"), 0);
}

TEST_F(DocumentWindowTest, TheContextualMenuOffersTheFileNamedByTheSourceSelection) {
  WriteDoc("other.xml", "<o/>\n");
  const auto path = WriteDoc("c.xml", "<a href=\"other.xml\"/>\n");
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document();
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  const Integer at = static_cast<Integer>(w->sourceField->Text().find("other.xml"));
  ASSERT_GE(at, 0);
  w->sourceField->SetFocus();
  w->sourceField->ChangeSelection(at, 9);
  Pump();
  const Ref<DocumentContextMenu> shared = TryCast<DocumentContextMenu>(MainDocumentMenu::Shared);
  ASSERT_TRUE(shared);
  shared->Build(*w->ContextMenu);
  const Ref<MenuItem> open = Item("MenuSelOpenFile");
  ASSERT_TRUE(open);
  Ref<MenuTreeItem> entry;
  for (const Ref<MenuTreeItem>& item : shared->MenuTreeItemsFlat)
    if (item->UserData.Get() == open.Get()) entry = item;
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Text, "Open file 'other.xml'");
  EXPECT_TRUE(entry->Visible);
}

TEST_F(DocumentWindowTest, ObjectCountsMakeTheTreeViewsSelfCheckReachable) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose("FileNew"));
  Ref<DocumentWindow> before = Document();
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->cbDebug->Visible());
  ASSERT_TRUE(Choose("WindowsObjectCounts"));
  EXPECT_TRUE(WindowTitled("Runtime Object Info"));
  ASSERT_TRUE(Choose("FileNew"));
  Ref<DocumentWindow> w;
  for (Integer i = 0; i < WindowCount() && !w; ++i)
    if (Ref<DocumentWindow> doc = TryCast<DocumentWindow>(WindowAt(i)); doc && doc != before) w = doc;
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->cbDebug->Visible());
  EXPECT_TRUE(w->cbDebug->Value());
  EXPECT_TRUE(w->treeView->UseDebugTreeStructure);
  ASSERT_TRUE(w->pbDebug->Visible());
  Click(w->pbDebug);
  EXPECT_EQ(Messages(dialogs).back(), "All internal Arbolet data structures appear to be in perfect shape!");
}

// Closing the last document with Ctrl+W leaves the bar with nothing to act on: every document
// button off, the selection count and labels hidden; closing one of two leaves the other's.
TEST_F(DocumentWindowTest, TheToolBarOffersNoDocumentCommandOnceTheLastDocumentIsClosed) {
  const auto tree = WriteDoc("t.xml", "<doc><a/><!--c--></doc>\n");
  const auto source = WriteDoc("s.xml", "<a>\n<b>\n");  // does not parse: opens as text
  ASSERT_TRUE(Start({tree.string(), source.string()}));
  const Ref<ToolBarWindow> bar = ToolBar::Bar();
  const std::vector<std::pair<const char*, Ref<Control>>> buttons = {
      {"pbNewElement", bar->pbNewElement}, {"pbNewEmpty", bar->pbNewEmpty},   {"pbNewPI", bar->pbNewPI},
      {"pbNewDTD", bar->pbNewDTD},         {"pbNewCData", bar->pbNewCData},   {"pbNewComment", bar->pbNewComment},
      {"pbNewText", bar->pbNewText},       {"pbViewObj", bar->pbViewObj},     {"pbViewText", bar->pbViewText},
      {"pbTick", bar->pbTick},             {"pbClean", bar->pbClean},         {"pbQuickMap", bar->pbQuickMap},
      {"pbRenderView", bar->pbRenderView}, {"pbDelete", bar->pbDelete},       {"pbDuplicate", bar->pbDuplicate},
      {"pbMapTyping", bar->pbMapTyping}};
  const Ref<Window> t = WindowTitled("t.xml"), s = WindowTitled("s.xml");
  ASSERT_TRUE(t && s);

  // The text goes first: the tree document left in front is the bar's.
  Activate(s);
  ASSERT_TRUE(bar->lblSelLine->Visible());
  Key(Qt::Key_W, Qt::ControlModifier);
  ASSERT_FALSE(WindowTitled("s.xml"));
  EXPECT_TRUE(bar->pbTick->Enabled());
  EXPECT_TRUE(bar->pbNewElement->Enabled());
  EXPECT_TRUE(bar->stXMLSelCount->Visible());

  Activate(t);
  Key(Qt::Key_W, Qt::ControlModifier);
  ASSERT_FALSE(WindowTitled("t.xml"));
  for (const auto& [name, button] : buttons) EXPECT_FALSE(button->Enabled()) << name;
  EXPECT_FALSE(bar->stXMLSelCount->Visible());
  EXPECT_FALSE(bar->lblSelLine->Visible());
  EXPECT_FALSE(bar->lblSelByte->Visible());
}

}  // namespace
}  // namespace program
