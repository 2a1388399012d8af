// The application object with documents behind its seam: new untitled windows and the
// window limit, opening files (an open file comes forward, also through a symbolic link;
// names are case-sensitive), the recent list and its menu, the enabling rules by front
// window, the quit that a document can cancel, start-up's choice and the property viewer.
#include <QApplication>
#include <QByteArrayView>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <algorithm>
#include <filesystem>

#include "ShellTestSupport.h"
#include "services/WindowTestSupport.h"
#include "shell/AppStartup.h"
#include "services/DragAndDrop.h"
#include "services/MenuDisabling.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/AppWindowsHost.h"
#include "shell/EditorApp.h"
#include "services/Menu.h"
#include "services/MenuItems.h"
#include "platform/gui/Launch.h"
#include "platform/gui/MenuDispatch.h"
#include "validation/DtdResolver.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A holder palette on a file.
class TestHolder : public PlainWindow {
 public:
  explicit TestHolder(Ref<FileRef> file)
      : PlainWindow(file->Name(), kFrameFloating), file(std::move(file)) {}
  Ref<FileRef> file;
};

// The DTD match window, as the validation windows make it: a document-like window in front.
class TestDTDMatch : public PlainWindow {
 public:
  TestDTDMatch() : PlainWindow("DTD Identifier File Match") {}
};

class TestViewer : public PlainWindow, public PropertyViewerRole {
 public:
  TestViewer() : PlainWindow("Properties", kFrameFloating) {}
  void ClearLoaded() override { log.push_back("clear"), edited = nullptr; }
  void LoadEle(const NodeRef& node, const Ref<Control>&) override { log.push_back("ele"), edited = node; }
  void LoadTextArray(const Array<NodeRef>&, const Ref<Control>&) override { log.push_back("text[]"); }
  void LoadXMLArray(const Array<NodeRef>&, const Ref<Control>&) override { log.push_back("xml[]"); }
  NodeRef EditedPropertyOf() const override { return edited; }
  // Hides itself instead of closing, unless the program quits.
  bool Event_CancelClose(bool quitting) override { return quitting ? false : (Hide(), true); }
  std::vector<String> log;
  NodeRef edited;
};

// Document windows and holder palettes as the document window and the holders will make
// them.
class FakeWindows : public AppWindowsHost {
 public:
  FakeWindows() : previous_(InstallAppWindowsHost(this)) {}
  ~FakeWindows() override { InstallAppWindowsHost(previous_); }

  void NewDoc() override {
    Ref<TestDocument> w = NewWindow<TestDocument>(App()->UntitledTitle());
    w->firstUntitled = !App()->Opened();
    w->Show();
  }
  Boolean OpenWindowFor(const Ref<FileRef>& file, OpenAs how) override {
    const Boolean asHolder = how == OpenAs::kHolder;
    opened.push_back((asHolder ? "holder " : "document ") + file->NativePath());
    if (asHolder)
      NewWindow<TestHolder>(file)->Show();
    else
      NewWindow<TestDocument>(file->Name(), file)->Show();
    return true;
  }
  Ref<Window> MakeWindow(const String& kind) override {
    if (kind == "WinDTDMatch") {
      Ref<Window> w = NewWindow<TestDTDMatch>();
      w->Show();
      return w;
    }
    if (kind != "WinPropertyViewer") return nullptr;
    if (!viewer || viewer->IsClosed()) viewer = NewWindow<TestViewer>();
    return viewer;
  }
  Boolean IsWindowOf(const Ref<Window>& w, const String& kind) override {
    if (kind == "WinDTDMatch") return dynamic_cast<TestDTDMatch*>(w.Get()) != nullptr;
    return kind == "WinCustomTags" && dynamic_cast<TestHolder*>(w.Get());
  }
  Ref<Window> FrontHolder() override {
    for (Integer i = 0; i < WindowCount(); ++i)
      if (IsWindowOf(WindowAt(i), "WinCustomTags")) return WindowAt(i);
    return nullptr;
  }
  Ref<FileRef> HolderFile(const Ref<Window>& w) override {
    auto* holder = dynamic_cast<TestHolder*>(w.Get());
    return holder ? holder->file : nullptr;
  }

  std::vector<String> opened;
  Ref<TestViewer> viewer;

 private:
  AppWindowsHost* previous_;
};

class ApplicationObjectTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    if (!App()) AppStartup::_Startup([] { return Ref<EditorApp>(&TheMain()); });
    // Another suite may have put its own menu bar in place.
    App()->SetMenuBar(Menu::Instance());
    app().NewDocCount = 0;
    EditorApp::RecentFiles.Clear();
    app().CustomTagFiles.Clear();
    // Each test has a data folder of its own: the Holders folder is named afresh.
    app().CustomTagFolder = nullptr;
    app().HolderPictures = nullptr;
    EditorApp::MaxRMenuSize = 10;
  }
  void TearDown() override {
    EditorApp::SelOpenFileCaptionChanged = nullptr;
    EditorApp::RecentFiles.Clear();
    app().CustomTagFiles.Clear();
    CloseAll();
    // The run-time lists of the menu bar are left empty for the next test.
    MenuDispatch::UpdateMenus();
    WindowsTest::TearDown();
  }
  EditorApp& app() { return TheMain(); }
  static void CloseAll() {
    for (int guard = 0; WindowCount() > 0 && guard < 100; ++guard) WindowAt(0)->CloseWindow(true);
  }

  Ref<FileRef> File(const String& name, const String& bytes = "<a/>") {
    WriteBytes(DesktopDir() / name, bytes);
    return New<FileRef>((DesktopDir() / name).string());
  }
  std::vector<String> Titles() const {
    std::vector<String> titles;
    for (Integer i = 0; i < WindowCount(); ++i) titles.push_back(WindowAt(i)->Title());
    return titles;
  }

  FakeWindows fake;
};

TEST_F(ApplicationObjectTest, NewWindowsAreNumberedAndStopAtTheWindowLimit) {
  app().NewDoc();
  app().NewDoc();
  app().NewDoc();
  EXPECT_EQ(Titles(), (std::vector<String>{"untitled 3", "untitled 2", "untitled"}));

  while (WindowCount() < 20) NewWindow<PlainWindow>("filler")->Show();
  app().NewDoc();  // the 21st window is still made
  EXPECT_EQ(WindowCount(), 21);
  EXPECT_TRUE(runtime.messages.empty());
  app().NewDoc();
  EXPECT_EQ(WindowCount(), 21);
  EXPECT_EQ(app().NewDocCount, 4);
  EXPECT_EQ(
      runtime.messages,
      std::vector<String>{"You have too many open windows to open a new window. Close some to continue."});

  // The first NewDocument request of the process is start-up's; later ones make windows.
  CloseAll();
  app().Event_NewDocument();
  app().Event_NewDocument();
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(ApplicationObjectTest, OpeningAnOpenFileBringsItsWindowForward) {
  const Ref<FileRef> lower = File("a.xml");
  const Ref<FileRef> upper = File("A.xml");
  fs::create_symlink(DesktopDir() / "a.xml", DesktopDir() / "link.xml");
  fs::create_directories(DesktopDir() / "sub");
  const Ref<FileRef> viaDots = New<FileRef>((DesktopDir() / "sub" / ".." / "a.xml").string());

  EXPECT_TRUE(app().OpenFileWorked(lower, OpenAs::kDocument));
  EXPECT_TRUE(app().OpenFileWorked(upper, OpenAs::kDocument));  // another file: names are case-sensitive
  EXPECT_EQ(Titles(), (std::vector<String>{"A.xml", "a.xml"}));
  for (const Ref<FileRef>& again : {New<FileRef>((DesktopDir() / "link.xml").string()), viaDots,
                                       New<FileRef>(lower->NativePath())}) {
    SCOPED_TRACE(again->NativePath());
    WindowAt(1)->Show();  // A.xml to the front
    EXPECT_TRUE(app().OpenFileWorked(again, OpenAs::kDocument));
    EXPECT_EQ(Titles(), (std::vector<String>{"a.xml", "A.xml"}));
  }
  EXPECT_EQ(fake.opened.size(), 2u);

  // Nothing, a missing file and a folder open nothing; the folder is said to be unreadable.
  EXPECT_FALSE(app().OpenFileWorked(nullptr, OpenAs::kDocument));
  EXPECT_FALSE(app().OpenFileWorked(New<FileRef>((DesktopDir() / "gone.xml").string()), OpenAs::kDocument));
  EXPECT_TRUE(runtime.messages.empty());
  EXPECT_FALSE(app().OpenFileWorked(New<FileRef>((DesktopDir() / "sub").string()), OpenAs::kDocument));
  EXPECT_EQ(runtime.messages, std::vector<String>{"The file ' sub ' couldn't be read."});
  EXPECT_EQ(fake.opened.size(), 2u);
}

TEST_F(ApplicationObjectTest, HolderFilesOpenAsHoldersOrAsDocuments) {
  const Ref<FileRef> holder = File("tags.ctg", "<holder/>");
  const Ref<FileRef> stray = File("stray.ctg", "<holder/>");
  app().CustomTagFiles = {holder};
  EXPECT_TRUE(app().OpenFileWorked(holder, OpenAs::kHolder));
  EXPECT_TRUE(app().OpenFileWorked(stray, OpenAs::kHolder));  // not in the Holders folder: a document
  EXPECT_EQ(fake.opened,
            (std::vector<String>{"holder " + holder->NativePath(), "document " + stray->NativePath()}));
  // As a document, the holder palette gives way to a document window.
  EXPECT_TRUE(app().OpenFileWorked(holder, OpenAs::kDocument));
  EXPECT_EQ(Titles(), (std::vector<String>{"tags.ctg", "stray.ctg"}));
  EXPECT_TRUE(AppWindowRoles::AsDocumentWindow(WindowAt(0)));
}

TEST_F(ApplicationObjectTest, TheHoldersFolderListsOnlyReadableHolderFiles) {
  // No folder yet: it is made, with HolderPictures inside, and lists nothing.
  app().BuildCustomTagFiles();
  const fs::path holders = UserDataDir() / "Holders";
  EXPECT_TRUE(fs::is_directory(holders / "HolderPictures"));
  EXPECT_EQ(app().CustomTagFiles.Count(), 0);

  for (const char* name : {"Tags.ctg", "Notes.CTG", "Old.ctg.bak", "README.txt", "icon.png", "a.ctg.ctg"})
    WriteBytes(holders / name, "<x/>");
  fs::create_directories(holders / "More.ctg");
  app().BuildCustomTagFiles();
  std::vector<String> names;
  for (const String& n : app().CustomTagNames) names.push_back(n);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{"Tags", "a"}));
  ASSERT_TRUE(app().HolderPictures);
  EXPECT_EQ(app().HolderPictures->Name(), "HolderPictures");
  EXPECT_TRUE(runtime.messages.empty());

  // A file in place of HolderPictures: no pictures, no message.
  fs::remove_all(holders / "HolderPictures");
  WriteBytes(holders / "HolderPictures", "");
  app().BuildCustomTagFiles();
  EXPECT_FALSE(app().HolderPictures);
  EXPECT_TRUE(runtime.messages.empty());

  // A file in place of the folder: the message at every scan, and an empty list.
  fs::remove_all(holders);
  WriteBytes(holders, "not a folder");
  app().BuildCustomTagFiles();
  app().BuildCustomTagFiles();
  const String occupied =
      "Can't create the custom element folder as there is another file occupying it's place. Remove this "
      "file please.";
  EXPECT_EQ(runtime.messages, (std::vector<String>{occupied, occupied}));
  EXPECT_EQ(app().CustomTagFiles.Count(), 0);
}

TEST_F(ApplicationObjectTest, HolderPalettesOpenAtQuitComeBackInTheirOrder) {
  const fs::path holders = UserDataDir() / "Holders";
  for (const char* name : {"Tags.ctg", "lists.ctg", "Renamed.ctg"}) WriteBytes(holders / name, "<x/>");
  app().BuildCustomTagFiles();
  // Stored front-most first: Tags was in front of Lists; Gone matches no file; a child
  // of another name is not a title.
  MarkupNodeRef stored = PreferenceStore::GetPrefXML("openctags");
  for (const char* title : {"Tags", "Gone", "Lists"}) stored->NewElementChild("ctag")->AddText(Tessel(title));
  stored->NewElementChild("other")->AddText(Tessel("Renamed"));
  app().ReOpenCTags();
  EXPECT_EQ(fake.opened, (std::vector<String>{"holder " + (holders / "lists.ctg").string(),
                                              "holder " + (holders / "Tags.ctg").string()}));
  EXPECT_EQ(WindowAt(0)->Title(), "Tags.ctg");  // in front again
  EXPECT_TRUE(runtime.messages.empty());
}

TEST_F(ApplicationObjectTest, TheFirstUntitledDocumentGivesWayToTheFirstFileOpened) {
  Ref<TestDocument> startup = NewWindow<TestDocument>("untitled");
  startup->firstUntitled = true;
  startup->Show();
  Ref<TestDocument> kept = NewWindow<TestDocument>("untitled 2");
  kept->Show();
  EXPECT_TRUE(app().OpenFileWorked(File("a.xml"), OpenAs::kDocument));
  EXPECT_TRUE(startup->IsClosed());
  EXPECT_FALSE(kept->IsClosed());
}

TEST_F(ApplicationObjectTest, RecentListKeepsTheNewestAndShowsTheOldestFirst) {
  EditorApp::MaxRMenuSize = 3;
  const Ref<FileRef> a = File("a.xml"), b = File("b.xml"), c = File("c.xml"), d = File("d.xml");
  for (const Ref<FileRef>& f : {a, b, c}) app().AddRecentFile(f);
  app().AddRecentFile(a);  // listed already: stays where it is
  app().AddRecentFile(New<FileRef>(a->NativePath()));
  fs::create_symlink(DesktopDir() / "b.xml", DesktopDir() / "b-link.xml");
  app().AddRecentFile(New<FileRef>((DesktopDir() / "b-link.xml").string()));
  app().AddRecentFile(New<FileRef>((DesktopDir() / "gone.xml").string()));
  ASSERT_EQ(EditorApp::RecentFiles.Count(), 3);
  app().AddRecentFile(d);  // the oldest leaves
  MenuDispatch::UpdateMenus();
  EXPECT_TRUE(FileRecent()->Enabled());
  std::vector<String> shown;
  for (Integer i = 1; MenuRecentArray(i); ++i) shown.push_back(MenuRecentArray(i)->Text());
  EXPECT_EQ(shown, (std::vector<String>{"b.xml", "c.xml", "d.xml"}));

  // A name of spaces only is "Unnamed"; the list empties with a size of 0, and a negative
  // size is taken as 0.
  EXPECT_EQ(EditorApp::RecentMenuTitle(File("   ")), "Unnamed");
  EditorApp::MaxRMenuSize = -2;
  MenuDispatch::UpdateMenus();
  EXPECT_EQ(EditorApp::MaxRMenuSize, 0);
  EXPECT_EQ(EditorApp::RecentFiles.Count(), 0);
  EXPECT_EQ(MenuRecentArray(1), nullptr);
  EXPECT_FALSE(FileRecent()->Enabled());
}

TEST_F(ApplicationObjectTest, RecentPathsThatAreNotUTF8SurviveThePreferenceFile) {
  PreferenceStore::InitXMLPrefs(EditorApp::kPrefFileName);
  EditorApp::ReadPrefFile();
  const Ref<FileRef> latin = File("caf\xE9 & <x>.xml");
  const Ref<FileRef> plain = File("plain.xml");
  const Ref<FileRef> gone = File("gone.xml");
  app().AddRecentFile(latin);
  app().AddRecentFile(plain);
  app().AddRecentFile(gone);
  fs::remove(DesktopDir() / "gone.xml");
  EditorApp::WritePrefs();
  const String written = ReadBytes(PrefPath());
  EXPECT_TRUE(QByteArrayView(written.data(), static_cast<qsizetype>(written.size())).isValidUtf8())
      << written;

  EditorApp::RecentFiles.Clear();
  PreferenceStore::InitXMLPrefs(EditorApp::kPrefFileName);  // read back from the file
  app().BuildRecentFiles();
  ASSERT_EQ(EditorApp::RecentFiles.Count(), 2);  // the file that went away is not written
  EXPECT_EQ(EditorApp::RecentFiles[0]->NativePath(), latin->NativePath());
  EXPECT_EQ(EditorApp::RecentFiles[1]->NativePath(), plain->NativePath());
}

// What the application enables, by the kind of the front window and whether a text field
// has just retitled "Open File From Selection" for its selection.
TEST_F(ApplicationObjectTest, EnablingFollowsTheFrontWindow) {
  enum Front { kNothing, kDocument, kHolder, kDTDMatch };
  struct Row {
    Front front;
    bool fieldNamedAFile;
    const char* item;
    bool enabled;
  };
  const Row rows[] = {
      {kNothing, false, "FileNew", true},
      {kNothing, false, "FileOpen", true},
      {kNothing, false, "MenuQuit", true},
      {kNothing, false, "FileClose", false},
      {kNothing, false, "FileCloseAll", false},
      {kNothing, false, "EditShowClipboard", true},
      {kNothing, false, "MenuEditFrontHolder", false},
      {kNothing, false, "HoldersEdit", false},
      {kNothing, false, "MenuClearDTDCache", false},
      {kNothing, false, "MenuSelOpenFile", false},
      {kDocument, false, "FileClose", true},
      {kDocument, false, "FileCloseAll", true},
      {kDocument, false, "FileNew", true},
      {kDocument, true, "MenuEditFrontHolder", false},
      {kDocument, true, "MenuSelOpenFile", false},
      {kHolder, false, "FileClose", false},
      {kHolder, false, "MenuEditFrontHolder", true},
      {kHolder, false, "HoldersEdit", true},
      {kHolder, false, "FileNew", true},
      {kDTDMatch, false, "FileNew", false},
      {kDTDMatch, false, "MenuQuit", false},
      {kDTDMatch, false, "FileClose", false},
      {kDTDMatch, false, "EditShowClipboard", false},
  };
  bool fieldFlag = false;
  Boolean* const installed = EditorApp::SelOpenFileCaptionChanged;
  EditorApp::SelOpenFileCaptionChanged = &fieldFlag;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    SCOPED_TRACE(static_cast<int>(row.front));
    CloseAll();
    if (row.front == kDocument) NewWindow<TestDocument>("doc")->Show();
    if (row.front == kHolder) NewWindow<TestHolder>(File("h.ctg"))->Show();
    if (row.front == kDTDMatch) {
      EXPECT_TRUE(app()._FileDTDMatching_Action());
    }
    MenuSelOpenFile()->SetText("Open file 'a.xml'");
    fieldFlag = row.fieldNamedAFile;
    MenuDispatch::UpdateMenus();
    EXPECT_EQ(Menu::Instance()->Lookup(row.item)->Enabled(), row.enabled);
    if (row.front != kDTDMatch) {
      EXPECT_EQ(MenuSelOpenFile()->Text(),
                row.fieldNamedAFile ? "Open file 'a.xml'" : "Open File From Selection");
      EXPECT_FALSE(fieldFlag);
    }
  }
  // The flag lives on this test's stack: later tests must not write to it.
  EditorApp::SelOpenFileCaptionChanged = installed;
}

TEST_F(ApplicationObjectTest, ADocumentKeptOpenCancelsTheQuitBeforeAnythingCloses) {
  fs::remove(PrefPath());
  EditorApp::PrefsRead = true;
  Ref<TestDocument> back = NewWindow<TestDocument>("back");
  back->Show();
  Ref<TestDocument> front = NewWindow<TestDocument>("front");
  front->Show();
  Ref<Window> palette = NewWindow<PlainWindow>("palette", Window::kFrameFloating);
  palette->Show();
  back->keepOpen = true;
  bool newEnabledWhileAsking = true;
  back->onAsked = [&] {
    MenuDispatch::UpdateMenus();
    newEnabledWhileAsking = FileNew()->Enabled();
  };

  app().TryQuit();
  EXPECT_FALSE(newEnabledWhileAsking);  // nothing is enabled while the program quits
  EXPECT_FALSE(back->IsClosed());
  EXPECT_FALSE(front->IsClosed());
  EXPECT_FALSE(palette->IsClosed());
  EXPECT_FALSE(fs::exists(PrefPath()));
  EXPECT_FALSE(app().IsQuitting());
  MenuDispatch::UpdateMenus();
  EXPECT_TRUE(FileNew()->Enabled());
  back->keepOpen = false;
}

TEST_F(ApplicationObjectTest, StartUpClampsItsChoiceAndOpensAHandedOverFile) {
  struct Case {
    Integer stored, kept;
    Integer windows;
  };
  for (const Case& c : {Case{7, 2, 1}, Case{-1, 0, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.stored);
    CloseAll();
    EditorApp::OnStartUp = c.stored;
    app().StartUp();
    EXPECT_EQ(EditorApp::OnStartUp, c.kept);
    EXPECT_EQ(WindowCount(), c.windows);
  }
  // A file handed over while starting opens instead of what the setting asks.
  CloseAll();
  EditorApp::OnStartUp = 2;
  app().OpenedDocOnStartup = File("handed.xml");
  app().StartUp();
  EXPECT_EQ(Titles(), std::vector<String>{"handed.xml"});
  EXPECT_EQ(app().OpenedDocOnStartup, nullptr);
  EditorApp::OnStartUp = 0;
}

TEST_F(ApplicationObjectTest, SupportMessageGoesToTheConfiguredAddress) {
  std::vector<String> opened;
  SetShowURLHook([&](const String& url) { return opened.push_back(url), true; });
  EXPECT_TRUE(app()._AppleSupport_Action());
  Settings::SupportAddress = "help@example.org";
  EXPECT_TRUE(app()._AppleSupport_Action());
  Settings::SupportAddress = Settings::kDefaultSupportAddress;
  SetShowURLHook(nullptr);
  EXPECT_EQ(opened, (std::vector<String>{"mailto:support@arbolet.example.org", "mailto:help@example.org"}));
  EXPECT_DOUBLE_EQ(EditorApp::Version(), 2.41);
}

TEST_F(ApplicationObjectTest, PropertyViewerWorksOnlyWhileVisible) {
  using V = ViewerLink;
  Ref<TestDocument> doc = NewWindow<TestDocument>("doc");
  doc->Show();
  const Ref<Window> viewerWindow = V::PropertyViewer();
  ASSERT_TRUE(fake.viewer);
  EXPECT_FALSE(V::PropertyViewerOpen());
  NodeRef element = New<MarkupNode>();
  V::EditPropertyFor(element, nullptr);
  EXPECT_TRUE(fake.viewer->log.empty());
  EXPECT_EQ(V::EditedPropertyOf(), nullptr);

  V::EditPropertySetIsOpen(true);  // shown empty
  V::EditPropertyFor(element, nullptr);
  V::EditPropertySetIsOpen(true);  // already open: keeps its node
  EXPECT_EQ(V::EditedPropertyOf(), element);
  V::EditPropertyMulti({New<TextNode>(), element}, nullptr);
  V::EditPropertyMulti({element, New<TextNode>()}, nullptr);
  EXPECT_EQ(fake.viewer->log, (std::vector<String>{"clear", "ele", "text[]", "xml[]"}));

  // With two documents, closing one empties the viewer; closing the last hides it too.
  Ref<TestDocument> other = NewWindow<TestDocument>("other");
  other->Show();
  V::TryClosePropertyViewer();
  EXPECT_TRUE(V::PropertyViewerOpen());
  other->Close();
  V::TryClosePropertyViewer();
  EXPECT_FALSE(V::PropertyViewerOpen());
  EXPECT_FALSE(viewerWindow->IsClosed());
  EXPECT_EQ(fake.viewer->log.back(), "clear");
}

// A document window that enables Save unless the windows are held off.
class SavingDocument : public TestDocument {
 public:
  SavingDocument() : TestDocument("doc") {}
  void EnableMenuItems() override {
    if (!MenuDisabling::Active) FileSave()->Enable();
  }
};

TEST_F(ApplicationObjectTest, DisableMenusHoldsTheDocumentWindowsOff) {
  NewWindow<SavingDocument>()->Show();
  DragAndDrop::DragFrom = New<Control>();
  MenuDisabling::DisableMenus();
  EXPECT_FALSE(FileSave()->Enabled());
  EXPECT_TRUE(FileNew()->Enabled());  // the application's own rules still apply
  EXPECT_EQ(DragAndDrop::DragFrom, nullptr);
  EXPECT_FALSE(MenuDisabling::Active);
  MenuDispatch::UpdateMenus();
  EXPECT_TRUE(FileSave()->Enabled());
}

// The Windows menu with four documents open (the front one checked) and a floating
// palette, which is not listed. The screenshot suite's tests are plain tests, so the
// fixture is set up by hand.
class WindowsMenuScene : public ApplicationObjectTest {
 public:
  void TestBody() override {}
  void Show() {
    SetUp();
    NewWindow<PlainWindow>("palette", Window::kFrameFloating)->Show();
    for (const char* name : {"catalog.xml", "index.xhtml", "notes.xml"})
      EXPECT_TRUE(app().OpenFileWorked(File(name), OpenAs::kDocument));
    app().NewDoc();
    app().OpenMenuVises();  // as start-up leaves the templates
    MenuDispatch::UpdateMenus();
  }
  void Close() { TearDown(); }
};

TEST(ScreenshotTest, WindowsMenuWithDocuments) {
  WindowsMenuScene scene;
  scene.Show();
  QMenu* menu = Menu::Instance()->Lookup("UntitledMenu0")->QtMenu();
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  menu->popup(QPoint(20, 20));
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  std::vector<String> listed;
  for (Integer i = 1; WindowsMenu(i); ++i) listed.push_back(WindowsMenu(i)->Text());
  EXPECT_EQ(listed, (std::vector<String>{"untitled", "notes.xml", "index.xhtml", "catalog.xml"}));
  EXPECT_TRUE(WindowsMenu(1)->Checked());
  const QPixmap shot = menu->grab();
  menu->hide();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/windows-menu.png"));
  scene.Close();
}

}  // namespace
}  // namespace apptest
