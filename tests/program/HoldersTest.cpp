// Holder palettes and the browser list as a person meets them in the running program: the
// Holders menu, New Holder, DTD To Holder stopped by Quit, Edit Front Holder As XML, the palettes and the browser list kept
// across a quit and the next start (each start is a process of its own, so the kept file of
// one run is the starting file of another), the wheel over a long palette, and Show In
// Browser through the list.
#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "ProgramHarness.h"
#include "holders/DTDToHolderWindow.h"
#include "holders/HeldTemplates.h"
#include "holders/HolderWindow.h"
#include "editor/DocumentWindow.h"
#include "platform/desktop/MenuManager.h"
#include "platform/gui/MenuDispatch.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/toolbar/BrowserOpenerWindow.h"
#include "widgets/CommonWindows.h"
#include "widgets/QuestionWindow.h"

namespace program {
namespace {

namespace fs = std::filesystem;

const char kHolder[] =
    "<?xml version=\"1.0\"?>\n<arboletctagroot CurrGroup=\"A\">"
    "<CustTagRoot name=\"bold\" group=\"A\"><b/></CustTagRoot></arboletctagroot>\n";

class HoldersTest : public ProgramTest {
 protected:
  // Starts the program with the questions, messages and file dialogs answered from the
  // queue of `dialogs` (start-up puts the program's own question windows behind the seam).
  bool Start(const std::vector<std::string>& args = {}) {
    if (!ProgramTest::Start(args)) return false;
    InstallDialogHost(&dialogs);
    return true;
  }
  fs::path Holders() const { return UserDataDir() / "Holders"; }
  void Holder(const std::string& name) { WriteFile(Holders() / name, kHolder); }
  // A preference file as a quit leaves it, with the given elements added.
  void Prefs(const std::string& extra) {
    WriteFile(PrefPath(), ReadFile(fs::path(ARBOLET_FIXTURES_DIR) / "app" / "defaults.prf") + extra);
  }
  // The captions of the Holders menu's holder entries, in menu order.
  std::vector<String> HolderEntries() {
    MenuDispatch::UpdateMenus();
    std::vector<String> captions;
    for (Integer i = 1; Ref<MenuItem> item = Item("CustomTagArray", i); ++i) captions.push_back(item->Text());
    return captions;
  }
  bool ChooseHolder(const String& caption) {
    const std::vector<String> entries = HolderEntries();
    const auto at = std::find(entries.begin(), entries.end(), caption);
    return at != entries.end() && Choose("CustomTagArray", (at - entries.begin()) + 1);
  }
  static long Position(const std::vector<String>& titles, const String& title) {
    const auto at = std::find(titles.begin(), titles.end(), title);
    return at == titles.end() ? -1 : at - titles.begin();
  }
  // A browser that writes the arguments it was started with to a file.
  fs::path FakeBrowser(const fs::path& record) {
    const fs::path script = Root() / "fake-browser";
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + ".part'\nmv '" +
                          record.string() + ".part' '" + record.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  BrowserOpener& Browsers() { return *ToolBar::Bar()->pbViewInBrowser; }
};

TEST_F(HoldersTest, TheHoldersMenuListsOnlyHolderFiles) {
  for (const char* name : {"Tags.ctg", "README.txt", "icon.png", "Notes.CTG", "Old.ctg.bak", "a.ctg.ctg"})
    Holder(name);
  ASSERT_TRUE(Start());
  std::vector<String> entries = HolderEntries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<String>{"Tags", "a"}));
  EXPECT_TRUE(fs::is_directory(Holders() / "HolderPictures"));

  // A file added by hand shows after Rebuild Holders Menu; one removed goes.
  Holder("Later.ctg");
  fs::remove(Holders() / "Tags.ctg");
  ASSERT_TRUE(Choose("HolderToolsRebuildMenu"));
  entries = HolderEntries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<String>{"Later", "a"}));
  ASSERT_TRUE(ChooseHolder("Later"));
  EXPECT_TRUE(WindowTitled("Later"));
}

TEST_F(HoldersTest, NewHolderTakesTheNameWithoutPathCharacters) {
  ASSERT_TRUE(Start());
  dialogs.Queue(DialogAnswer::Text("a/b:c"));
  ASSERT_TRUE(Choose("CustomTagsNew"));
  ASSERT_FALSE(dialogs.requests.empty());
  EXPECT_EQ(dialogs.requests.back().message, "What name for the new Element holder?");
  EXPECT_EQ(dialogs.requests.back().text, "New Element holder");
  EXPECT_TRUE(fs::is_regular_file(Holders() / "abc.ctg"));
  EXPECT_TRUE(WindowTitled("abc"));
  EXPECT_EQ(HolderEntries(), std::vector<String>{"abc"});

  // The same name again: the message, and nothing made.
  dialogs.Queue(DialogAnswer::Text("abc.ctg"));
  ASSERT_TRUE(Choose("CustomTagsNew"));
  const std::vector<String> messages = Messages(dialogs);
  EXPECT_EQ(messages.back(),
            "You can't choose that as a name because an Element holder file with that name already exists.");
  EXPECT_EQ(HolderEntries(), std::vector<String>{"abc"});
}

TEST_F(HoldersTest, EditFrontHolderAsXMLAndBackToThePalette) {
  Holder("Tags.ctg");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ChooseHolder("Tags"));
  ASSERT_TRUE(WindowTitled("Tags"));
  ASSERT_TRUE(Choose("MenuEditFrontHolder"));
  EXPECT_FALSE(WindowTitled("Tags"));
  ASSERT_TRUE(WindowTitled("Tags.ctg"));  // the holder file as a document
  Activate(WindowTitled("Tags.ctg"));
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_FALSE(WindowTitled("Tags.ctg"));
  EXPECT_TRUE(WindowTitled("Tags"));  // the palette is back
  EXPECT_EQ(ReadFile(Holders() / "Tags.ctg"), kHolder);
}

// Ctrl+Alt+W closes a changed document with the program's own question: the keys are let go
// while the question blocks the document's window, so their releases never reach the program.
// "Don't Save" answered, the Holders menu still opens the palette, not the file as XML.
TEST_F(HoldersTest, AfterCloseAllAnsweredByKeysAHolderStillOpensAsItsPalette) {
  Holder("Tags.ctg");
  ASSERT_TRUE(StartOnDocument("changed.xml", "<?xml version=\"1.0\"?>\n<doc/>\n"));
  ASSERT_TRUE(Choose("ToolsViewMode"));
  Type("x");
  CommonDialogHost questions;  // the program's own question window, as a person meets it
  InstallDialogHost(&questions);
  bool asked = false;
  QTimer::singleShot(20, [&] {
    if (QuestionWindow* question = QuestionWindow::Asking()) {
      asked = true;
      QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
      QApplication::sendEvent(question->Widget(), &d);
    }
  });
  QTimer::singleShot(3000, [] {  // no test hangs on a question left up
    if (QuestionWindow* question = QuestionWindow::Asking()) question->Hide();
  });
  QWidget* typing = QApplication::focusWidget();
  ASSERT_TRUE(typing);
  const std::pair<int, Qt::KeyboardModifiers> presses[] = {
      {Qt::Key_Control, Qt::ControlModifier},
      {Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier},
      {Qt::Key_W, Qt::ControlModifier | Qt::AltModifier}};
  for (const auto& [key, modifiers] : presses) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString());
    QApplication::sendEvent(typing, &press);
  }
  Pump();
  InstallDialogHost(&dialogs);
  ASSERT_TRUE(asked);
  ASSERT_FALSE(WindowTitled("changed.xml"));
  ASSERT_TRUE(ChooseHolder("Tags"));
  EXPECT_TRUE(WindowTitled("Tags"));
  EXPECT_FALSE(WindowTitled("Tags.ctg"));
}

// A holder chosen with Alt held on the keyboard opens as an XML document, else as its palette.
// The window manager's Alt+Tab from one document to another takes Alt's release: the program
// hears the press alone, and the holder chosen afterwards, nothing held, opens as its palette.
TEST_F(HoldersTest, AHolderOpensAsItsFileOnlyWhileTheKeyboardHoldsAlt) {
  Holder("Tags.ctg");
  const std::string doc = "<?xml version=\"1.0\"?>\n<doc/>\n";
  ASSERT_TRUE(Start({WriteDoc("one.xml", doc).string(), WriteDoc("two.xml", doc).string()}));
  const Ref<Window> one = WindowTitled("one.xml"), two = WindowTitled("two.xml");
  ASSERT_TRUE(one && two);
  Activate(two);
  QTest::keyPress(two->Widget()->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
  Activate(one);
  QTest::mouseMove(one->Widget()->windowHandle(), QPoint(40, 40));  // on its way to the menu
  ASSERT_TRUE(ChooseHolder("Tags"));
  const Ref<Window> palette = WindowTitled("Tags");
  ASSERT_TRUE(palette);
  EXPECT_FALSE(WindowTitled("Tags.ctg"));
  palette->Close();
  Pump();

  QTest::keyPress(one->Widget()->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
  ASSERT_TRUE(ChooseHolder("Tags"));
  EXPECT_TRUE(WindowTitled("Tags.ctg"));
  EXPECT_FALSE(WindowTitled("Tags"));
  QTest::keyRelease(one->Widget()->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
}

// A holder whose group holds thousands of items (as DTD To Holder makes from a large DTD): a
// right click in a document builds that group's submenu with as many of its first items as one
// column of the screen holds and an entry for the rest, whatever the group holds, so that every
// line of it, shown where the desktop puts it, is on the screen; that entry brings the palette
// forward on the group. On screens of common sizes, the menu opened near the bottom right.
class LargeGroupOnScreenTest : public HoldersTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(LargeGroupOnScreenTest, ALargeGroupsSubmenuIsWhollyOnTheScreenAndLeadsToThePaletteForTheRest) {
  const QSize size = GetParam();
  const fs::path screens = Root() / "screens.json";
  WriteFile(screens, "{\"screens\": [{\"name\": \"one\", \"x\": 0, \"y\": 0, \"width\": " +
                         std::to_string(size.width()) + ", \"height\": " + std::to_string(size.height()) +
                         ", \"logicalDpi\": 96}]}");
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
  std::string holder = "<?xml version=\"1.0\"?>\n<arboletctagroot CurrGroup=\"Small\">"
                       "<CustTagRoot name=\"b\" group=\"Small\"><b/></CustTagRoot>";
  const int large = 3 * HolderPalette::kMenuItems;
  for (int i = 0; i < large; ++i)
    holder += "<CustTagRoot name=\"e" + std::to_string(i) + "\" group=\"Big\"><e" + std::to_string(i) +
              "/></CustTagRoot>";
  WriteFile(Holders() / "Tags.ctg", holder + "</arboletctagroot>\n");
  const Ref<DocumentWindow> document =
      TryCast<DocumentWindow>(StartOnDocument("doc.xml", "<?xml version=\"1.0\"?>\n<doc/>\n"));
  ASSERT_TRUE(document);
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(QPoint(0, 0), size));
  ASSERT_TRUE(ChooseHolder("Tags"));
  const Ref<HolderWindow> palette = TryCast<HolderWindow>(WindowTitled("Tags"));
  ASSERT_TRUE(palette);
  ASSERT_EQ(palette->TagHolder->CurrentGroupName(), "Small");
  Activate(document);
  document->SetBounds(size.width() - 500, size.height() - 300, 480, 280);
  Pump();
  QWidget* tree = document->treeView->Widget();
  const QPointF at(tree->width() - 10, tree->height() - 10);
  QMouseEvent move(QEvent::MouseMove, at, tree->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tree, &move);

  size_t built = 0;
  std::vector<String> lines, offScreen;
  bool fullColumn = false;
  const MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuManager::MenuPresentation& p) {
    for (const MenuManager::PresentedMenu& menu : p.menus) built += menu.items.size();
    return MenuManager::WithQtMenus(p, [&](QMenu* root, QAction*) -> QAction* {
      root->popup(QPoint(p.left, p.top));
      QAction* entry = nullptr;
      for (QAction* a : root->actions())
        if (a->menu() && !a->menu()->actions().isEmpty() && a->menu()->actions().front()->text() == "e0") entry = a;
      if (!entry) return nullptr;
      root->setActiveAction(entry);  // the pointer rests on the group's entry: its submenu opens
      QMenu* sub = entry->menu();
      const QRect screen = sub->screen()->geometry();
      for (QAction* a : sub->actions()) {
        lines.push_back(a->text().toStdString());
        if (!sub->isVisible() || !screen.contains(sub->actionGeometry(a).translated(sub->geometry().topLeft())))
          offScreen.push_back(lines.back());
      }
      // As many lines as the screen holds: one more would not fit.
      fullColumn = sub->geometry().height() + sub->actionGeometry(sub->actions().front()).height() > screen.height();
      sub->hide();
      root->hide();
      return sub->actions().back();
    });
  });
  document->ContextMenu->Open();  // what a right click in the tree does
  MenuManager::SetPresenter(previous);
  Pump();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_TRUE(offScreen.empty()) << offScreen.size() << " of " << lines.size() << " lines off the screen, "
                                 << offScreen.front() << " first";
  EXPECT_TRUE(fullColumn) << lines.size() << " lines";
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "e" + std::to_string(i));
  EXPECT_EQ(lines.back(), HolderPalette::kMoreInHolder);
  EXPECT_LT(built, lines.size() + 50) << "items built for the menu";
  EXPECT_EQ(palette->TagHolder->CurrentGroupName(), "Big");
  EXPECT_TRUE(palette->Widget()->isActiveWindow());
  EXPECT_EQ(palette->TagHolder->Data[palette->TagHolder->GroupNum("Big")]->Ubound() + 1, large);
}

INSTANTIATE_TEST_SUITE_P(Screens, LargeGroupOnScreenTest, ::testing::Values(QSize(1600, 1000), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// Each group of a holder, read from a file that marks none of its groups, is offered in a
// document's contextual menu under a caption that names the group. A large group's "More Items
// in the Holder..." chosen while its palette is minimized brings the palette back, on that group.
TEST_F(HoldersTest, EachGroupsSubmenuNamesItsGroupAndItsEntryForTheRestBringsBackAMinimizedPalette) {
  std::string holder = "<?xml version=\"1.0\"?>\n<arboletctagroot CurrGroup=\"Small\">"
                       "<CustTagRoot name=\"b\" group=\"Small\"><b/></CustTagRoot>";
  for (int i = 0; i < 2 * HolderPalette::kMenuItems; ++i)
    holder += "<CustTagRoot name=\"e" + std::to_string(i) + "\" group=\"Big\"><e/></CustTagRoot>";
  WriteFile(Holders() / "Tags.ctg", holder + "</arboletctagroot>\n");
  const Ref<DocumentWindow> document =
      TryCast<DocumentWindow>(StartOnDocument("doc.xml", "<?xml version=\"1.0\"?>\n<doc/>\n"));
  ASSERT_TRUE(document);
  ASSERT_TRUE(ChooseHolder("Tags"));
  const Ref<HolderWindow> palette = TryCast<HolderWindow>(WindowTitled("Tags"));
  ASSERT_TRUE(palette);
  palette->Widget()->showMinimized();
  Activate(document);
  Pump();
  ASSERT_TRUE(palette->Widget()->windowState() & Qt::WindowMinimized);

  std::vector<String> captions;
  const MenuManager::Presenter previous = MenuManager::SetPresenter([&](const MenuManager::MenuPresentation& p) {
    for (const MenuManager::PresentedItem& item : p.menus.front().items)
      if (item.submenuID && item.text.rfind("Insert Tags", 0) == 0) captions.push_back(item.text);
    for (const MenuManager::PresentedMenu& menu : p.menus)
      if (!menu.items.empty() && menu.items.front().text == "e0")
        return MenuManager::MenuChoice::Item(menu.menuID, static_cast<Integer>(menu.items.size()));
    return MenuManager::MenuChoice::None();
  });
  document->ContextMenu->Open();
  MenuManager::SetPresenter(previous);
  Pump();
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<String>{"Insert Tags : Big", "Insert Tags : Small"}));
  EXPECT_FALSE(palette->Widget()->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(palette->Widget()->isActiveWindow());
  EXPECT_EQ(palette->TagHolder->CurrentGroupName(), "Big");
}

// A holder file with items the palette does not show: one nested 100,000 levels deep (too
// large to show indented), one without a name, one without content. Picking another group
// and closing writes nothing; a save after an edit keeps those items in the file.
TEST_F(HoldersTest, ItemsThePaletteCannotShowStayInTheFile) {
  std::string deep;
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i < kDepth; ++i) deep += "</a>";
  const std::string kept[] = {
      "<CustTagRoot name=\"deep\" group=\"A\">" + deep + "</CustTagRoot>",
      "<CustTagRoot group=\"A\"><i>no name</i></CustTagRoot>",
      "<CustTagRoot name=\"empty\" group=\"B\"/>",
  };
  std::string file =
      "<arboletctagroot CurrGroup=\"A\"><CustTagRoot name=\"bold\" group=\"A\"><b/></CustTagRoot>";
  for (const std::string& item : kept) file += item;
  file += "<!-- a note --></arboletctagroot>";
  WriteFile(Holders() / "Tags.ctg", file);
  ASSERT_TRUE(Start());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(ChooseHolder("Tags"));
    const Ref<HolderWindow> w = TryCast<HolderWindow>(WindowTitled("Tags"));
    ASSERT_TRUE(w);
    HolderPalette& palette = *w->TagHolder;
    EXPECT_EQ(palette.GetItem("A", "bold"), "<b/>");
    EXPECT_EQ(palette.GetItem("A", "deep"), "");
    palette.ChooseGroup("B");
    if (round == 1) {
      palette.ChooseGroup("A");
      palette.Selected = 0;
      palette.DeleteSelected(true);  // "bold"
      w->pbSave->Event_Action();
    }
    w->Close();
    Pump();
    ASSERT_FALSE(WindowTitled("Tags"));
    EXPECT_TRUE(dialogs.requests.empty()) << ::testing::PrintToString(Messages(dialogs));
    if (round == 0) {
      EXPECT_EQ(ReadFile(Holders() / "Tags.ctg"), file);
    }
  }
  const std::string saved = ReadFile(Holders() / "Tags.ctg");
  EXPECT_EQ(saved.find("bold"), std::string::npos);
  EXPECT_NE(saved.find(deep), std::string::npos);
  EXPECT_NE(saved.find("<i>no name</i>"), std::string::npos);
  EXPECT_NE(saved.find("name=\"empty\" group=\"B\"/>"), std::string::npos);
  // Read again, the file shows the same items and keeps the others at the next save.
  ASSERT_TRUE(ChooseHolder("Tags"));
  const Ref<HolderWindow> again = TryCast<HolderWindow>(WindowTitled("Tags"));
  ASSERT_TRUE(again);
  again->TagHolder->CreateGroup("C");
  again->pbSave->Event_Action();
  EXPECT_NE(ReadFile(Holders() / "Tags.ctg").find(deep), std::string::npos);
  ASSERT_TRUE(Choose("MenuQuit"));
  EXPECT_TRUE(ExitRequested());
}

// DTD To Holder's job is making its templates when the person quits: the job stops before
// another template is begun, no holder is written, and the program ends.
TEST_F(HoldersTest, QuitWhileDTDToHolderMakesItsTemplatesStopsItAndWritesNothing) {
  ASSERT_TRUE(Start());
  std::string dtd;
  for (int i = 0; i < 500; ++i)
    dtd += "<!ELEMENT e" + std::to_string(i) + " (e0?)>\n<!ATTLIST e" + std::to_string(i) + " n CDATA #IMPLIED>\n";
  const fs::path file = Root() / "long.dtd";
  WriteFile(file, dtd);
  ASSERT_TRUE(Choose("HoldersDTDToHolder"));
  const Ref<DTDToHolderWindow> converter = TryCast<DTDToHolderWindow>(WindowTitled("DTD To Holder"));
  ASSERT_TRUE(converter);
  converter->UseInputFile(New<FileRef>(file.string()));
  HeldTemplates held;
  dialogs.Queue(DialogAnswer::Text("long"));
  converter->pbConvert_Action();
  MainThread::RunPostedUntil([&] { return held.Begun() > 0; });
  ASSERT_TRUE(converter->Converting());
  ASSERT_TRUE(Choose("MenuQuit"));
  EXPECT_TRUE(ExitRequested());
  EXPECT_TRUE(held.Stopped());
  EXPECT_EQ(held.Begun(), 1);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  EXPECT_FALSE(fs::exists(Holders() / "long.ctg"));
}

// The wheel over a long palette scrolls it as its scroll bar does, three items a notch,
// and stops at either end.
TEST_F(HoldersTest, TheWheelScrollsALongPalette) {
  std::string file = "<?xml version=\"1.0\"?>\n<arboletctagroot CurrGroup=\"A\">";
  for (int i = 0; i < 77; ++i)
    file += "<CustTagRoot name=\"item" + std::to_string(i) + "\" group=\"A\"><b/></CustTagRoot>";
  WriteFile(Holders() / "Long.ctg", file + "</arboletctagroot>\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ChooseHolder("Long"));
  const Ref<HolderWindow> w = TryCast<HolderWindow>(WindowTitled("Long"));
  ASSERT_TRUE(w);
  Pump();
  QWidget* palette = w->TagHolder->Widget();
  const Integer last = w->ScrollBar1->Maximum();
  ASSERT_GT(last, 20);
  auto wheel = [&](int notches) {
    const QPointF at(20, 20);
    QWheelEvent e(at, palette->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(palette, &e);
    Pump();
  };
  // The first cell shown is the item a press there selects (the presses far apart in time:
  // none inserts).
  Integer ticks = 0;
  const auto clock = HolderPalette::Clock;
  HolderPalette::Clock = [&ticks] { return ticks += 1000; };
  auto firstShown = [&] {
    const QPointF at(20, w->TagHolder->CellTop[0] + 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, palette->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(palette, &e);
    }
    Pump();
    return w->TagHolder->Selected;
  };
  EXPECT_EQ(firstShown(), 0);
  wheel(1);
  EXPECT_EQ(w->ScrollBar1->Value(), 3);
  EXPECT_EQ(firstShown(), 3);
  wheel(-5);
  EXPECT_EQ(w->ScrollBar1->Value(), 0);
  EXPECT_EQ(firstShown(), 0);
  wheel(40);
  EXPECT_EQ(w->ScrollBar1->Value(), last);
  EXPECT_EQ(firstShown(), last);
  HolderPalette::Clock = clock;
}

TEST_F(HoldersTest, PalettesOpenAtQuitAreKeptFrontMostFirst) {
  Holder("Tags.ctg");
  Holder("Lists.ctg");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ChooseHolder("Lists"));
  ASSERT_TRUE(ChooseHolder("Tags"));
  ASSERT_TRUE(Choose("MenuQuit"));
  ASSERT_TRUE(ExitRequested()) << ::testing::PrintToString(Messages(dialogs))
                               << ::testing::PrintToString(VisibleTitles());
  const std::string prefs = ReadFile(PrefPath());
  const auto tags = prefs.find("<ctag>Tags</ctag>");
  const auto lists = prefs.find("<ctag>Lists</ctag>");
  ASSERT_NE(tags, std::string::npos) << prefs;
  ASSERT_NE(lists, std::string::npos) << prefs;
  EXPECT_LT(tags, lists);
}

TEST_F(HoldersTest, PalettesKeptAtQuitOpenAgainAtTheNextStart) {
  Holder("tags.ctg");  // a title matches whatever the letter case
  Holder("Lists.ctg");
  Prefs("<openctags><ctag>Tags</ctag><ctag>Gone</ctag><ctag>Lists</ctag></openctags>");
  ASSERT_TRUE(Start());
  const std::vector<String> titles = VisibleTitles();
  ASSERT_GE(Position(titles, "tags"), 0);
  ASSERT_GE(Position(titles, "Lists"), 0);
  EXPECT_LT(Position(titles, "tags"), Position(titles, "Lists"));  // in front again
  EXPECT_TRUE(Messages(dialogs).empty());
}

TEST_F(HoldersTest, TheBrowserListEditedInItsWindowIsKeptAtQuit) {
  const fs::path browser = FakeBrowser(Root() / "args.txt");
  ASSERT_TRUE(Start());
  EXPECT_EQ(Browsers().Paths, std::vector<String>{"xdg-open"});
  // "Edit Browser List..." is the popup's last item.
  Browsers().MenuRoot->SelectedItem = static_cast<Integer>(Browsers().MenuRoot->Items.size()) - 1;
  Browsers().Event_MenuChosen(Browsers().MenuRoot);
  Ref<Window> window = WindowTitled("Open In Browser Setting");
  auto* list = dynamic_cast<BrowserOpenerWindow*>(window.Get());
  ASSERT_TRUE(list);
  dialogs.Queue(DialogAnswer::Path(browser.string()));
  list->pbAddBrowser->Push();
  list->ListBox1->SetListIndex(1);
  list->pbDefault->Push();
  EXPECT_EQ(Browsers().Paths, (std::vector<String>{browser.string(), "xdg-open"}));
  EXPECT_EQ(Browsers().MenuRoot->Items.front()->Text, "fake-browser");
  ASSERT_TRUE(Choose("MenuQuit"));
  const std::string prefs = ReadFile(PrefPath());
  const auto stored = prefs.find("<browseropener2>");
  ASSERT_NE(stored, std::string::npos) << prefs;
  EXPECT_EQ(prefs.find(browser.string(), stored), stored + 16) << prefs;
  EXPECT_NE(prefs.find("xdg-open</browseropener2>", stored), std::string::npos) << prefs;
}

TEST_F(HoldersTest, ShowInBrowserOpensTheFileInTheFirstBrowserOfTheKeptList) {
  const fs::path record = Root() / "args.txt";
  const fs::path browser = FakeBrowser(record);
  Prefs("<browseropener2>" + browser.string() + "\rxdg-open</browseropener2>");
  const fs::path doc = WriteDoc("page.xml", "<?xml version=\"1.0\"?>\n<page/>\n");
  ASSERT_TRUE(Start({doc.string()}));
  EXPECT_EQ(Browsers().Paths, (std::vector<String>{browser.string(), "xdg-open"}));
  ASSERT_TRUE(WindowTitled("page.xml"));
  Activate(WindowTitled("page.xml"));
  ASSERT_TRUE(Choose("ToolsShowInBrowser"));
  for (int i = 0; i < 1200 && !fs::exists(record); ++i) Pump(50);
  EXPECT_EQ(ReadFile(record), doc.string() + "\n");
}

}  // namespace
}  // namespace program
