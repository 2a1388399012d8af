// The program against bad files and other programs: a key typed while a modal dialog is up,
// a file replaced under an open document, a very deep document, bytes that are not the
// encoding they claim, a file name that is not UTF-8, a folder renamed under a document and
// the temporary files a killed save leaves. Fixtures are generated here, small except the
// deep document, whose point is its depth.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "xml/SaveFidelityFixtures.h"

namespace program {
namespace {

// The largest resident size the process has had, in KB.
long PeakKB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool HasMessageStartingWith(const ScriptedDialogs& dialogs, const String& start) {
  for (const String& m : Messages(dialogs))
    if (m.rfind(start, 0) == 0) return true;
  return false;
}

// Ctrl+W, Ctrl+O and Ctrl+Q typed while a modal dialog of the document's window is up run
// nothing: the window, its document and the dialog stay; once the dialog is gone, Ctrl+W
// closes the window.
TEST_F(ProgramTest, NoMenuCommandRunsWhileAModalDialogIsUp) {
  const auto doc = WriteDoc("doc.xml", "<doc><p>one</p></doc>");
  ASSERT_TRUE(Start({doc.string()}));
  Ref<Window> w = WindowTitled("doc.xml");
  ASSERT_TRUE(w);
  Activate(w);
  const std::size_t windows = VisibleTitles().size();
  for (int kind = 0; kind < 2; ++kind) {
    QDialog* dialog = nullptr;
    if (kind == 0) {
      auto* open = new QFileDialog(w->Widget(), "Open");
      open->setOption(QFileDialog::DontUseNativeDialog);
      dialog = open;
    } else {
      dialog = new QMessageBox(QMessageBox::Question, "Arbolet", "Save?", QMessageBox::Yes | QMessageBox::No,
                               w->Widget());
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    Pump(20);
    ASSERT_EQ(QApplication::activeModalWidget(), dialog);
    Key(Qt::Key_W, Qt::ControlModifier);
    Key(Qt::Key_O, Qt::ControlModifier);
    Key(Qt::Key_N, Qt::ControlModifier);
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->IsClosed()) << kind;
    EXPECT_FALSE(ExitRequested()) << kind;
    EXPECT_EQ(VisibleTitles().size(), windows) << kind;
    EXPECT_TRUE(dialogs.requests.empty()) << kind;
    EXPECT_TRUE(dialog->isVisible()) << kind;
    delete dialog;
    Pump(10);
  }
  Activate(w);
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(w->IsClosed());
}

// A file put back with an older time (cp -p), or changed within the same second, is not the
// one read: Save asks before writing over it.
TEST_F(ProgramTest, SaveAsksWhenTheFileWasReplacedByAnOlderCopy) {
  const auto doc = WriteDoc("doc.xml", "<doc>mine</doc>");
  ASSERT_TRUE(Start({doc.string()}));
  ASSERT_TRUE(WindowTitled("doc.xml"));
  ASSERT_TRUE(Choose("FileTouch"));  // a change to save
  WriteFile(doc, "<doc>back</doc>");
  const struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, doc.c_str(), old, 0), 0);
  dialogs.Queue(DialogAnswer::Button(2));  // No
  Choose("FileSave");
  EXPECT_TRUE(HasMessageStartingWith(dialogs, "The file has been altered by another program."));
  EXPECT_EQ(ReadFile(doc), "<doc>back</doc>");
}

// Another program changes the file while a question of the save is up: the change is found
// right before the new file takes the old one's place, and the question about it comes. No
// keeps the other program's bytes; Yes writes over them. A change made while that question
// itself is up is found too.
TEST_F(ProgramTest, AChangeMadeWhileTheSaveAsksIsFoundBeforeTheFileIsReplaced) {
  const std::string mine = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<doc a=\"1\">x</doc>\n";
  const String kEncoding = "The encoding 'ISO Latin1 (ISO-8859-1)' cannot hold 1 character";
  const String kAltered = "The file has been altered by another program.";
  struct Case {
    const char* why;
    bool changedBeforeSave;    // the file changed before Save was chosen
    const char* changeDuring;  // the question during which another program writes
    Integer secondAnswer;      // to the question about the change found before the replacement
    bool overwritten;
  } cases[] = {
      {"during the encoding question, No", false, "The encoding", 2, false},
      {"during the encoding question, Yes", false, "The encoding", 1, true},
      {"during the altered question, No", true, "The file has been altered", 2, false},
  };
  ASSERT_TRUE(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto doc = WriteDoc("enc.xml", mine);
    dialogs.Queue(DialogAnswer::Path(doc.string()));
    ASSERT_TRUE(Choose("FileOpen"));
    Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("enc.xml"));
    ASSERT_TRUE(w && w->Doc().Root());
    MarkupNode* e = savefidelity::FindElement(w->Doc().Root(), "doc");
    ASSERT_NE(e, nullptr);
    e->AttribAlter(Tessel("a"), Tessel("\xE2\x82\xAC"));  // the euro sign: not in ISO-8859-1
    w->SetAlteredFromFile(true);
    if (c.changedBeforeSave) WriteFile(doc, "<doc>before</doc>");
    std::string theirs;
    dialogs.requests.clear();
    dialogs.whileShown = [&](const DialogRequest& request) {
      if (!theirs.empty() || request.message.rfind(c.changeDuring, 0) != 0) return;
      theirs = "<doc>theirs, written while the question was up</doc>";
      WriteFile(doc, theirs);
    };
    if (c.changedBeforeSave) dialogs.Queue(DialogAnswer::Button(1));  // Yes: over "before"
    dialogs.Queue(DialogAnswer::Button(3));                           // Use References
    dialogs.Queue(DialogAnswer::Button(c.secondAnswer));
    Choose("FileSave");
    dialogs.whileShown = nullptr;
    const std::vector<String> asked = Messages(dialogs);
    ASSERT_FALSE(theirs.empty());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().rfind(kAltered, 0), 0u) << asked.back();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const String& m) { return m.rfind(kEncoding, 0) == 0; }),
              1)
        << ::testing::PrintToString(asked);
    if (c.overwritten) {
      EXPECT_NE(ReadFile(doc).find("a=\"&#x20AC;\""), std::string::npos) << ReadFile(doc);
    } else {
      EXPECT_EQ(ReadFile(doc), theirs);
    }
    EXPECT_EQ(w->Doc().Modified(), !c.overwritten);
    w->SetAlteredFromFile(false);
    Activate(Ref<Window>(w));
    Key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(w->IsClosed());
  }
}

// A well-formed document a million elements deep opens in a window that answers, and the
// process never grows by gigabytes on the way.
TEST_F(ProgramTest, AMillionDeepDocumentOpensInBoundedMemory) {
  constexpr int kDepth = 1000000;
  std::string text;
  text.reserve(kDepth * 7 + 16);
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  const auto deep = WriteDoc("deep.xml", text);
  text.clear();
  text.shrink_to_fit();
  ASSERT_TRUE(Start());
  const long before = PeakKB();
  dialogs.Queue(DialogAnswer::Path(deep.string()));
  Choose("FileOpen");
  Pump(20);
  ASSERT_TRUE(WindowTitled("deep.xml")) << (Messages(dialogs).empty() ? "" : Messages(dialogs).back());
  EXPECT_LT(PeakKB() - before, 1024L * 1024) << "KB grown";
  // The program still answers: a new window opens from the menu.
  ASSERT_TRUE(Choose("FileNew"));
  EXPECT_NE(Front()->Title(), "deep.xml");
}

// Bytes that are not the UTF-16 their byte-order mark says: refused with a message about the
// encoding, no window, no run-time error.
TEST_F(ProgramTest, AFileThatIsNotTheUTF16ItClaimsIsRefused) {
  const auto odd = WriteDoc("odd.xml", std::string("\xFF\xFE<\0a\0/\0>\0x", 11));
  ASSERT_TRUE(Start());
  dialogs.Queue(DialogAnswer::Path(odd.string()));
  Choose("FileOpen");
  EXPECT_FALSE(WindowTitled("odd.xml"));
  const std::vector<String> said = Messages(dialogs);
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("UTF-16"), String::npos) << said.back();
  for (const String& m : said) EXPECT_EQ(m.find("exception"), String::npos) << m;
}

// A name that is not UTF-8, given on the command line, opens; the title shows it with the
// bad bytes replaced.
TEST_F(ProgramTest, AFileNamedInBytesThatAreNotUTF8Opens) {
  const auto bad = WriteDoc("bad\xFF\xFEname.xml", "<doc/>");
  ASSERT_TRUE(Start({bad.string()}));
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs).front();
  Ref<Window> w = Front();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Widget()->windowTitle().remove("[*]"), QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBDname.xml"));
}

// The temporary file a killed save left beside a document goes at its next save, and the
// document is whole.
TEST_F(ProgramTest, SaveClearsTheLeftoversOfAKilledSave) {
  std::filesystem::create_directories(DocsDir() / "old");
  const auto doc = DocsDir() / "old" / "doc.xml";
  WriteFile(doc, "<doc>v1</doc>");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const auto leftover = DocsDir() / "old" / ("doc.xml.arbolet-save-" + std::to_string(child) + "-7.tmp");
  WriteFile(leftover, "<doc>v");
  ASSERT_TRUE(Start({doc.string()}));
  ASSERT_TRUE(WindowTitled("doc.xml"));

  ASSERT_TRUE(Choose("FileTouch"));
  Choose("FileSave");
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs).front();
  EXPECT_FALSE(std::filesystem::exists(leftover));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(DocsDir() / "old")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"doc.xml"});
}

// A document whose name is as long as a name may be (255 bytes) saves like any other.
TEST_F(ProgramTest, ADocumentWithTheLongestNameSaves) {
  const std::string name = std::string(251, 'n') + ".xml";
  const auto doc = WriteDoc(name, "<doc>v1</doc>");
  ASSERT_TRUE(Start({doc.string()}));
  const Ref<Window> w = Front();
  ASSERT_TRUE(w);
  ASSERT_TRUE(Choose("FileTouch"));
  EXPECT_TRUE(w->Widget()->isWindowModified());
  ASSERT_TRUE(Choose("FileSave"));
  EXPECT_TRUE(Messages(dialogs).empty()) << Messages(dialogs).front();
  EXPECT_FALSE(w->Widget()->isWindowModified());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(DocsDir())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(ReadFile(doc).find("<doc>v1</doc>"), 0u) << ReadFile(doc);
}

}  // namespace
}  // namespace program
