// Quitting, closing, the menus, the preferences and start-up as a person meets them in
// the assembled program.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "ProgramHarness.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/AppWindowRoles.h"
#include "services/AppWindowList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/WindowList.h"
#include "platform/desktop/WindowProxy.h"
#include "text/EncodingServices.h"
#include "widgets/WindowPlacement.h"
#include "widgets/MessageWindow.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "validation/EventSocket.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationJob.h"
#include "editor/DocumentWindow.h"

namespace program {
namespace {

namespace fs = std::filesystem;

const char kDoc[] = "<?xml version=\"1.0\"?>\n<doc><p>one</p></doc>\n";

bool Contains(const String& text, const String& part) { return text.find(part) != String::npos; }

Ref<Window> Bar() { return AppWindowRoles::ToolBarWindow(); }

Integer DocumentWindows() {
  Integer n = 0;
  for (Integer i = 0; i < WindowCount(); ++i)
    if (AppWindowRoles::AsDocumentWindow(WindowAt(i)) && !WindowAt(i)->IsClosed()) ++n;
  return n;
}

// A message through the dialog seam that holds part.
bool Told(const ScriptedDialogs& dialogs, const String& part) {
  const std::vector<String> messages = Messages(dialogs);
  return std::any_of(messages.begin(), messages.end(), [&](const String& m) { return Contains(m, part); });
}

class QuitAndMenusTest : public ProgramTest {
 protected:
  // Starts with one document named on the command line; answers its path.
  fs::path StartWithDocument() {
    const fs::path doc = WriteDoc("quit.xml", kDoc);
    EXPECT_TRUE(Start({doc.string()}));
    return doc;
  }
  // Types into the front document's source view, as a person changes a document.
  void ChangeFrontDocument() {
    ASSERT_TRUE(Choose("ToolsViewMode"));
    Type("x");
  }
};

// ---- Quit -----------------------------------------------------------------------------------

TEST_F(QuitAndMenusTest, QuitClosesEveryWindowWritesThePreferencesOnceAndEndsTheProcess) {
  const fs::path doc = StartWithDocument();
  ASSERT_TRUE(Bar() && Bar()->Visible());
  ASSERT_TRUE(Choose("ViewSettingsHideComments"));  // a setting changed this run
  ASSERT_FALSE(fs::exists(PrefPath()));
  ASSERT_TRUE(Choose("MenuQuit"));
  EXPECT_TRUE(ExitRequested());
  // The tool bar and the hidden property viewer went with the documents.
  EXPECT_EQ(WindowCount(), 0);
  ASSERT_TRUE(fs::exists(PrefPath()));
  const std::string prefs = ReadFile(PrefPath());
  EXPECT_TRUE(Contains(prefs, doc.string())) << "the recent files";
  EXPECT_TRUE(Contains(prefs, "windowpositions"));
  EXPECT_TRUE(Contains(prefs, "DTDMatches"));
  EXPECT_TRUE(Settings::ViewHideComments);
  // One root element around the keys, LF line ends.
  EXPECT_EQ(prefs.find('\r'), std::string::npos);
  EXPECT_EQ(prefs.rfind("<arbolet-preferences>\n", 0), 0u) << prefs;
  const std::string end = "\n</arbolet-preferences>\n";
  EXPECT_EQ(prefs.compare(prefs.size() - std::min(prefs.size(), end.size()), end.size(), end), 0) << prefs;
}

// A preference file written by an older version (keys at the top level, CR line ends) is
// read, and the quit writes it again in the current form.
TEST_F(QuitAndMenusTest, AnOlderPreferenceFileIsReadAndWrittenBackWithOneRoot) {
  WriteFile(PrefPath(), ReadFile(fs::path(ARBOLET_FIXTURES_DIR) / "app" / "defaults.prf") +
                            "\r<hidecomments>true</hidecomments>\r<textsize>17</textsize>");
  StartWithDocument();
  EXPECT_TRUE(Settings::ViewHideComments);
  ASSERT_TRUE(Choose("MenuQuit"));
  ASSERT_TRUE(ExitRequested());
  const std::string prefs = ReadFile(PrefPath());
  EXPECT_EQ(prefs.find('\r'), std::string::npos);
  EXPECT_EQ(prefs.rfind("<arbolet-preferences>\n   <textcolor>\n      <red>", 0), 0u) << prefs;
  EXPECT_TRUE(Contains(prefs, "\n   <hidecomments>true</hidecomments>\n")) << prefs;
  EXPECT_TRUE(Contains(prefs, "\n   <textsize>17</textsize>\n")) << prefs;
}

// A file written by hand with a second root, or with a key before its root: the root's
// settings are read (the first root's), the file is offered for rescue as a damaged one is,
// and the quit writes one root with the settings in it, the old roots nested nowhere and the
// keys outside the root not read.
class HandWrittenPreferencesTest : public QuitAndMenusTest, public testing::WithParamInterface<const char*> {};

TEST_P(HandWrittenPreferencesTest, AreReadFromTheRootAndWrittenWithOne) {
  const std::string root =
      "<arbolet-preferences>\n   <maxundos>7</maxundos>\n   <xmlindent>5</xmlindent>\n"
      "   <hidecomments>true</hidecomments>\n</arbolet-preferences>\n";
  const std::string outside = "<textsize>17</textsize>";
  WriteFile(PrefPath(), std::string(GetParam()) == "after" ? root + "<arbolet-preferences>\n   " + outside +
                                                                 "\n</arbolet-preferences>\n"
                                                           : outside + "\n" + root);
  dialogs.Queue(DialogAnswer::Button(2));  // no copy on the desktop
  StartWithDocument();
  EXPECT_EQ(Messages(dialogs), std::vector<String>{PreferenceStore::CorruptPrefsQuestion()});
  EXPECT_EQ(Settings::MaxXMLUndos, 7);
  EXPECT_EQ(Settings::SourceViewIndent, 5);
  EXPECT_TRUE(Settings::ViewHideComments);
  ASSERT_TRUE(Choose("MenuQuit"));
  ASSERT_TRUE(ExitRequested());
  const std::string prefs = ReadFile(PrefPath());
  EXPECT_EQ(prefs.rfind("<arbolet-preferences>\n   <maxundos>7</maxundos>\n   <xmlindent>5</xmlindent>\n", 0), 0u)
      << prefs;
  EXPECT_EQ(prefs.find("<arbolet-preferences>", 1), std::string::npos) << prefs;
  EXPECT_FALSE(Contains(prefs, outside)) << prefs;
}

// A second root after the first; a key on the line before the root.
INSTANTIATE_TEST_SUITE_P(RootAnd, HandWrittenPreferencesTest, testing::Values("after", "before"));

TEST_F(QuitAndMenusTest, CtrlQWithAChangedDocumentAsksAndACancelKeepsEverything) {
  StartWithDocument();
  ChangeFrontDocument();
  dialogs.Queue(DialogAnswer::Button(2));  // Cancel
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(ExitRequested());
  EXPECT_EQ(DocumentWindows(), 1);
  EXPECT_TRUE(Bar()->Visible());
  EXPECT_FALSE(fs::exists(PrefPath()));
  // The answer of a quit that did not happen is not kept: closing asks again.
  const std::size_t asked = dialogs.requests.size();
  dialogs.Queue(DialogAnswer::Button(2));
  ASSERT_TRUE(Choose("FileClose"));
  EXPECT_EQ(dialogs.requests.size(), asked + 1);
  EXPECT_EQ(DocumentWindows(), 1);

  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(fs::exists(PrefPath()));
}

// ---- The closed document's tree --------------------------------------------------------------

// Where the put-away of a closed document ran, and whether the tree was still whole then.
struct PutAwaySeen {
  std::thread::id thread;
  bool leafInTree = false;
};

// Opens a document, changes it (so that the close asks), and watches the put-away of its tree
// through a leaf the test holds: the tree's teardown cuts the leaf from its parent.
class ClosedTreeTest : public QuitAndMenusTest {
 protected:
  void SetUp() override {
    QuitAndMenusTest::SetUp();
    ValidationJobs::AtPutAway = [this] {
      seen_.thread = std::this_thread::get_id();
      seen_.leafInTree = leaf_ && leaf_->Parent;
    };
  }
  void TearDown() override {
    ValidationJobs::Settle();
    ValidationJobs::AtPutAway = nullptr;
    leaf_ = nullptr;
    QuitAndMenusTest::TearDown();
  }
  void OpenAndChange() {
    StartWithDocument();
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(Front());
    ASSERT_TRUE(w && w->DocumentRoot());
    NodeRef node = w->DocumentRoot();
    while (node->IsParent()) node = node->Children()[node->UboundChild()];
    leaf_ = node;
    ASSERT_TRUE(leaf_->Parent);
    ASSERT_TRUE(Choose("FileTouch"));
  }
  // After the close or the quit: the tree was put away whole on another thread than this one.
  void ExpectPutAwayElsewhere() {
    ValidationJobs::Settle();
    EXPECT_NE(seen_.thread, std::thread::id()) << "no put-away ran";
    EXPECT_NE(seen_.thread, std::this_thread::get_id());
    EXPECT_TRUE(seen_.leafInTree) << "the tree was torn down before its put-away";
    EXPECT_FALSE(leaf_->Parent) << "the tree was not torn down";
    EXPECT_EQ(ValidationJobs::Pending(), 0u);
  }
  NodeRef leaf_;
  PutAwaySeen seen_;
};

TEST_F(ClosedTreeTest, CtrlWDontSavePutsTheTreeAwayOffTheMainThread) {
  OpenAndChange();
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(DocumentWindows(), 0);
  ExpectPutAwayElsewhere();
  Pump();  // the main thread takes its blocks back
  ASSERT_TRUE(Choose("MenuQuit"));
  EXPECT_TRUE(ExitRequested());
}

TEST_F(ClosedTreeTest, QuitDontSavePutsTheTreeAwayOffTheMainThreadAndEnds) {
  OpenAndChange();
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  ExpectPutAwayElsewhere();
}

// ---- The tool bar's close box ------------------------------------------------------------------

TEST_F(QuitAndMenusTest, ClosingTheToolBarQuitsOnceTheDocumentsAgree) {
  StartWithDocument();
  ChangeFrontDocument();
  dialogs.Queue(DialogAnswer::Button(2));  // Cancel: the bar stays, and so does the program
  Bar()->Widget()->close();
  Pump();
  EXPECT_FALSE(ExitRequested());
  EXPECT_TRUE(Bar()->Visible());
  EXPECT_FALSE(Bar()->IsClosed());

  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  Bar()->Widget()->close();
  Pump();
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(fs::exists(PrefPath()));
}

TEST_F(QuitAndMenusTest, ASecondStartShowsTheMenusAndItsDocument) {
  ASSERT_TRUE(Start());
  Bar()->Hide();
  ASSERT_TRUE(Choose("FileCloseAll"));  // the start-up document
  const fs::path doc = WriteDoc("handed.xml", kDoc);
  Ref<AppleEvent> event = New<AppleEvent>();
  event->EventClass = "aevt";
  event->EventID = "odoc";
  event->FileParam = New<FileRef>(doc.string());
  EXPECT_TRUE(ValidationEvents::HandleAppleEvent(event, event->EventClass, event->EventID));
  Pump(50);
  EXPECT_TRUE(Bar()->Visible());
  EXPECT_TRUE(WindowTitled("handed.xml"));
}

// ---- Close All --------------------------------------------------------------------------------

TEST_F(QuitAndMenusTest, CloseAllClosesEveryDocumentAfterTheViewerWasClicked) {
  const fs::path a = WriteDoc("a.xml", kDoc), b = WriteDoc("b.xml", kDoc);
  ASSERT_TRUE(Start({a.string(), b.string()}));
  ASSERT_EQ(DocumentWindows(), 2);
  const Ref<Window> viewer = ViewerLink::PropertyViewer();
  ASSERT_TRUE(viewer && viewer->Visible());
  Activate(viewer);
  ASSERT_TRUE(Choose("FileCloseAll"));
  EXPECT_EQ(DocumentWindows(), 0);
  EXPECT_FALSE(viewer->Visible());
  EXPECT_FALSE(ExitRequested());
  EXPECT_TRUE(Bar()->Visible());  // the menus stay
}

// ---- The DTD match window in front ------------------------------------------------------------

TEST_F(QuitAndMenusTest, WithTheDTDMatchWindowInFrontTheMenusOfTheToolBarOfferNoApplicationCommand) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose("FileDTDMatching"));
  ASSERT_TRUE(WindowTitled("DTD Identifier File Match"));
  Activate(Bar());  // reaching for the menus brings the bar forward
  for (const char* item : {"FileNew", "FileOpen", "FileCloseAll", "MenuQuit"}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(IsEnabled(item));
  }
  const std::size_t windows = VisibleTitles().size();
  EXPECT_FALSE(Choose("FileNew"));
  EXPECT_EQ(VisibleTitles().size(), windows);
}

// ---- Check For Updates ------------------------------------------------------------------------

TEST_F(QuitAndMenusTest, CheckForUpdatesCanBeChosen) {
  ASSERT_TRUE(Start());
  // The check asks a closed port of this machine: no name look-up, no network.
  PreferenceStore::SetPrefString("updateurl", "http://127.0.0.1:9/arbolet-version.txt");
  EXPECT_TRUE(IsEnabled("FileCheckForUpdates"));
  EXPECT_TRUE(Choose("FileCheckForUpdates"));
}

// ---- New documents and the property viewer ----------------------------------------------------

TEST_F(QuitAndMenusTest, NewTwiceCascadesUnchangedWindowsAndTheViewerStandsBesideTheFirst) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose("FileCloseAll"));  // the start-up document
  ASSERT_TRUE(Choose("FileNew"));
  const Ref<Window> first = Front();
  ASSERT_TRUE(first);
  ASSERT_TRUE(Choose("FileNew"));
  const Ref<Window> second = Front();
  ASSERT_TRUE(second && second != first);
  EXPECT_TRUE(second->Left() != first->Left() || second->Top() != first->Top());
  for (const Ref<Window>& w : {first, second}) EXPECT_FALSE(WindowProxy::IsWindowModified(*w)) << w->Title();
  const Ref<Window> viewer = ViewerLink::PropertyViewer();
  ASSERT_TRUE(viewer && viewer->Visible());
  const bool overlaps = viewer->Left() < first->Left() + first->Width() &&
                        first->Left() < viewer->Left() + viewer->Width() &&
                        viewer->Top() < first->Top() + first->Height() &&
                        first->Top() < viewer->Top() + viewer->Height();
  EXPECT_FALSE(overlaps) << "viewer at " << viewer->Left() << "," << viewer->Top() << ", document at "
                         << first->Left() << "," << first->Top() << " " << first->Width() << "x"
                         << first->Height();
}

// ---- The message window ----------------------------------------------------------------------

TEST_F(QuitAndMenusTest, WhatIsLoggedForTheMessageWindowShowsThere) {
  ASSERT_TRUE(Start());
  EncodingServices::LogErrWin("The file 'x.xml' is supposed to be in UTF-8.");
  Pump();
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages);
  EXPECT_TRUE(messages->Visible());
  EXPECT_TRUE(Contains(messages->MainMsg->Text(), "supposed to be in UTF-8"));
}

TEST_F(QuitAndMenusTest, CopyAndCloseInTheMessageWindowWorkOnTheMessageWindow) {
  const fs::path doc = StartWithDocument();
  EncodingServices::LogErrWin("An error worth copying.");
  Pump();
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages && messages->Visible());
  Activate(messages);
  messages->MainMsg->SetFocus();
  messages->MainMsg->SelectAll();
  QApplication::clipboard()->clear();
  Key(Qt::Key_C, Qt::ControlModifier);
  const String copied = QApplication::clipboard()->text().toStdString();
  EXPECT_TRUE(Contains(copied, "An error worth copying.")) << copied;
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(messages->Visible() && !messages->IsClosed());
  EXPECT_TRUE(WindowTitled(doc.filename().string())) << "the document behind stays open";
}

// ---- Preferences ---------------------------------------------------------------------------

TEST_F(QuitAndMenusTest, TheCorruptPreferencesQuestionNamesWhereTheCopyGoes) {
  WriteFile(PrefPath(), "<textcolor>\r<red>1</red>\r</textcolor>\r<broken>");
  fs::remove_all(DesktopDir());  // no desktop folder: the copy goes to the home folder
  dialogs.Queue(DialogAnswer::Button(1));
  ASSERT_TRUE(Start());
  ASSERT_FALSE(dialogs.requests.empty());
  const String question = dialogs.requests[0].message;
  EXPECT_TRUE(Contains(question, HomeDir().string())) << question;
  EXPECT_FALSE(Contains(question, "Desktop")) << question;
  EXPECT_TRUE(fs::exists(HomeDir() / "Arbolet prefs (corrupt)"));
}

// ---- The tool bar's commands -------------------------------------------------------------------

TEST_F(QuitAndMenusTest, ToggleToolBarNeverHidesTheBarThatCarriesTheMenus) {
  ASSERT_TRUE(Start());
  const Integer height = Bar()->Height();
  ASSERT_TRUE(Choose("WindowsToggleToolBar"));
  EXPECT_TRUE(Bar()->Visible());
  EXPECT_LT(Bar()->Height(), height) << "the tools fold away";
  EXPECT_TRUE(IsEnabled("WindowsToggleToolBar"));
  ASSERT_TRUE(Choose("WindowsToggleToolBar"));
  EXPECT_TRUE(Bar()->Visible());
  EXPECT_EQ(Bar()->Height(), height);
}

TEST_F(QuitAndMenusTest, ADetachedToolBarStaysOnTheScreensAvailableArea) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose("WindowsDetatchToolbar"));
  Pump();
  const Ref<DisplayScreen> screen = WindowPlacement::MainScreen();
  ASSERT_TRUE(screen);
  const Integer menus = Bar()->MenuBarWidget() ? Bar()->MenuBarWidget()->sizeHint().height() : 0;
  // Room for a title bar above the menus, and the whole bar on the screen.
  EXPECT_GE(Bar()->Top() - menus - ToolBarWindow::kTitleBarAllowance, screen->AvailableTop());
  EXPECT_GE(Bar()->Left(), screen->AvailableLeft());
  EXPECT_LE(Bar()->Top() + Bar()->Height(), screen->AvailableTop() + screen->AvailableHeight());
  EXPECT_EQ(Bar()->Title(), "Arbolet Toolbar");
}

// ---- A key that closes a window ---------------------------------------------------------------

// A window with a default button that counts its pushes, or hides its window (an alert).
class ButtonWindow : public Window {
 public:
  explicit ButtonWindow(bool closes) : Window(kFrameDocument, 200, 80), closes_(closes) {
    button = Add(New<PushButton>(), "pbOK", 10, 10, 80, 20);
    button->SetDefault(true);
    button->onAction = [this] {
      ++pushes;
      if (closes_) Close();
    };
  }
  Ref<PushButton> button;
  int pushes = 0;

 private:
  bool closes_;
};

TEST_F(QuitAndMenusTest, TheKeyThatClosesAnAlertNeverReachesTheWindowBehind) {
  ASSERT_TRUE(Start());
  const Ref<ButtonWindow> behind = NewWindow<ButtonWindow>(false);
  Activate(behind);
  const Ref<ButtonWindow> alert = NewWindow<ButtonWindow>(true);
  Activate(alert);
  auto send = [](QWidget* to, QEvent::Type type, bool repeat) {
    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
    QApplication::sendEvent(to, &e);
  };
  send(alert->button->Widget(), QEvent::KeyPress, false);
  EXPECT_EQ(alert->pushes, 1);
  EXPECT_TRUE(alert->IsClosed());
  Activate(behind);
  // The key is still held: its repeats go to the window that came to the front.
  send(behind->button->Widget(), QEvent::KeyPress, true);
  send(behind->button->Widget(), QEvent::KeyPress, true);
  send(behind->button->Widget(), QEvent::KeyRelease, false);
  EXPECT_EQ(behind->pushes, 0);
  // A new press is the person's next command.
  send(behind->button->Widget(), QEvent::KeyPress, false);
  send(behind->button->Widget(), QEvent::KeyRelease, false);
  EXPECT_EQ(behind->pushes, 1);
}

// ---- Nothing to open with --------------------------------------------------------------------

// PATH holds only what the test puts there for the length of a test.
class ScopedPath {
 public:
  explicit ScopedPath(const fs::path& folder) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    fs::create_directories(folder);
    setenv("PATH", folder.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST_F(QuitAndMenusTest, WithNoProgramToOpenThingsAMessageSaysWhatCouldNotBeOpenedAndWhy) {
  StartWithDocument();
  {
    const ScopedPath path(Root() / "empty-bin");
    for (const char* item : {"ToolsShowInBrowser", "AppleSupport", "FileShowDTDFolder", "TagsShowTagFolder"}) {
      SCOPED_TRACE(item);
      dialogs.requests.clear();
      ASSERT_TRUE(Choose(item));
      EXPECT_TRUE(Told(dialogs, "could not open")) << (Messages(dialogs).empty() ? "" : Messages(dialogs)[0]);
      EXPECT_TRUE(Told(dialogs, "xdg-open"));
    }
  }
  // An opener that finds no application: said when it ends.
  const fs::path bin = Root() / "bin";
  WriteFile(bin / "xdg-open", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const ScopedPath path(bin);
  dialogs.requests.clear();
  ASSERT_TRUE(Choose("AppleSupport"));
  for (int i = 0; i < 1200 && dialogs.requests.empty(); ++i) Pump(50);
  EXPECT_TRUE(Told(dialogs, "no method available")) << (Messages(dialogs).empty() ? "" : Messages(dialogs)[0]);
}

// ---- arbolet --validate while the program runs ---------------------------------------------

TEST_F(QuitAndMenusTest, TheCommandLineSaysSoWhileTheProgramAsksItsUser) {
  ASSERT_TRUE(Start());
  const fs::path doc = WriteDoc("missing-dtd.xml",
                                "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"nowhere.dtd\">\n<doc/>\n");
  std::ostringstream out, err;
  std::istringstream in;
  std::atomic<bool> done = false;
  std::thread terminal([&] {
    ValidationCommandLine::Run({"--validate", doc.string()}, in, out, err, EventSocket::SocketPath());
    done = true;
  });
  for (int i = 0; i < 2400 && !done; ++i) Pump(25);
  terminal.join();
  EXPECT_FALSE(dialogs.requests.empty()) << "the program asked its user";
  EXPECT_TRUE(Contains(err.str(), ValidationCommandLine::kWaitingLine)) << err.str();
}

}  // namespace
}  // namespace program
