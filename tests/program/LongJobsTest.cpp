// What a person does while a long validation works: the window's close from the window
// manager, Quit, the tool bar's close, the cancel keys. The validation and its DTD parse run on
// a worker thread of their own; here the parse is held at its start (no slow DTD is needed),
// the person acts, and the program must answer as usual, with nothing of the job left.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "platform/gui/WindowList.h"
#include "services/AppWindowRoles.h"
#include "validation/HeldDTDParse.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationJob.h"
#include "validation/BatchValidateWindow.h"
#include "validation/EventSocket.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidatorThread.h"
#include "widgets/MessageWindow.h"

namespace program {
namespace {

namespace fs = std::filesystem;

const char kDTD[] = "<!ELEMENT doc (p)*>\n<!ELEMENT p (#PCDATA)>\n";
const char kDoc[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>one</p><p>two</p></doc>\n";

bool Asked(const ScriptedDialogs& dialogs, const String& part) {
  return std::any_of(dialogs.requests.begin(), dialogs.requests.end(),
                     [&](const DialogRequest& r) { return r.message.find(part) != String::npos; });
}

class LongJobsTest : public ProgramTest {
 protected:
  // Starts on the document beside its DTD, in the tree view or the source view, touched (so
  // that closing it asks), and has it validated with its DTD parse held.
  Ref<DocumentWindow> StartValidatingHeld(HeldDTDParse& held, bool source) {
    WriteDoc("doc.dtd", kDTD);
    doc_ = WriteDoc("doc.xml", kDoc);
    if (!Start({doc_.string()})) return nullptr;
    Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("doc.xml"));
    if (!w) return nullptr;
    Activate(Ref<Window>(w));
    if (source) Choose("ToolsViewMode");
    Choose("FileTouch");
    SettleJobs(false);
    Key(Qt::Key_R, Qt::ControlModifier);  // Validate
    held.WaitUntilHeld();
    return w;
  }
  fs::path doc_;
};

TEST_F(LongJobsTest, AWindowClosedWhileItsDTDParsesAsksToSaveAndCloses) {
  HeldDTDParse held;
  const Ref<DocumentWindow> w = StartValidatingHeld(held, false);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Validator().Validating());
  dialogs.Queue(DialogAnswer::Button(3));  // Save
  w->Widget()->close();                    // the window manager's close
  Pump();
  EXPECT_TRUE(Asked(dialogs, "Do you want to save the Document 'doc.xml' before closing?"));
  EXPECT_TRUE(w->IsClosed());
  EXPECT_EQ(held.Stopped(), 1);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  EXPECT_EQ(ReadFile(doc_), kDoc);  // saved as it was
  EXPECT_TRUE(Choose("MenuQuit"));
  EXPECT_TRUE(ExitRequested());
}

TEST_F(LongJobsTest, QuitWhileTheSourceViewsDTDParsesAsksAndEndsTheProgram) {
  HeldDTDParse held;
  const Ref<DocumentWindow> w = StartValidatingHeld(held, true);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->ModeIsSource);
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(Asked(dialogs, "Do you want to save the Document 'doc.xml' before closing?"));
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  EXPECT_TRUE(fs::exists(PrefPath()));
}

TEST_F(LongJobsTest, TheToolBarClosedWhileTheTreesDTDParsesQuitsOnceTheDocumentAgrees) {
  HeldDTDParse held;
  const Ref<DocumentWindow> w = StartValidatingHeld(held, false);
  ASSERT_TRUE(w);
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  AppWindowRoles::ToolBarWindow()->Widget()->close();
  Pump();
  EXPECT_TRUE(Asked(dialogs, "Do you want to save the Document 'doc.xml' before closing?"));
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  EXPECT_EQ(held.Stopped(), 1);
}

// The window manager closes the tool bar while the document's DTD parse is held and a
// client's validation over the socket waits its turn behind it: the quit stops both jobs (the
// client's, waiting or held in its own parse once the document's has stopped), the
// event loop is asked to end, and the client, told the program closed the connection, answers
// by itself.
TEST_F(LongJobsTest, TheToolBarClosedWhileADocumentsAndAClientsJobsWaitStopsBothAndQuits) {
  HeldDTDParse held;
  const Ref<DocumentWindow> w = StartValidatingHeld(held, false);
  ASSERT_TRUE(w);
  std::ostringstream out, err;
  std::istringstream in;
  std::atomic<bool> answered = false;
  std::thread client([&, doc = doc_.string()] {
    ValidationCommandLine::Run({"--validate", doc}, in, out, err, EventSocket::SocketPath());
    answered = true;
  });
  for (int i = 0; i < 2400 && ValidationJobs::Pending() < 2; ++i) Pump(25);
  EXPECT_EQ(ValidationJobs::Pending(), 2u);
  dialogs.Queue(DialogAnswer::Button(1));  // Don't Save
  AppWindowRoles::ToolBarWindow()->Widget()->close();
  EXPECT_TRUE(ExitRequested());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  // The client's job may be stopped before its parse begins: every parse that began was stopped.
  EXPECT_GE(held.Stopped(), 1);
  EXPECT_EQ(held.Stopped(), held.Entered());
  EXPECT_FALSE(held.TimedOut());
  client.join();
  EXPECT_TRUE(answered);
}

TEST_F(LongJobsTest, TheTreeTakesNoEditWhileItIsJudgedAndTheCancelKeysStopTheJudging) {
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    const int key = modifiers == Qt::NoModifier ? Qt::Key_Escape : Qt::Key_Period;
    SCOPED_TRACE(key);
    if (!Started()) {
      HeldDTDParse held;
      const Ref<DocumentWindow> w = StartValidatingHeld(held, false);
      ASSERT_TRUE(w);
      const String before = w->Doc().Text();
      w->treeView->SetExpanded(w->treeView->uBoundRows, true);  // the root: its p rows show
      w->treeView->SetSelected(w->treeView->uBoundRows, true);
      Key(Qt::Key_Backspace);  // would delete the selected row once the judging has ended
      EXPECT_EQ(w->Doc().Text(), before);
      Key(key, modifiers);
      SettleJobs(true);
      Pump();
      EXPECT_EQ(held.Stopped(), 1);
      EXPECT_FALSE(w->Validator().Validating());
      EXPECT_EQ(w->Doc().Text(), before);  // stopping the judging forgot the key typed for after it
      continue;
    }
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("doc.xml"));
    ASSERT_TRUE(w);
    HeldDTDParse held;
    Activate(Ref<Window>(w));  // the verdict's message window may have the keyboard
    SettleJobs(false);
    Key(Qt::Key_R, Qt::ControlModifier);
    held.WaitUntilHeld();
    Key(key, modifiers);
    SettleJobs(true);
    Pump();
    EXPECT_EQ(held.Stopped(), 1);
    EXPECT_FALSE(w->Validator().Validating());
  }
}

}  // namespace
}  // namespace program

namespace program {
namespace {

TEST_F(LongJobsTest, ValidateSelectionBesideAHeldBatchWaitsItsTurnThenGivesTheElementsVerdict) {
  // A batch holds the validations' shared state in its DTD parse. Validate Selection neither
  // fails as a problem with the DTD nor waits for the whole batch: its job waits its turn and
  // gives the element's verdict once the batch's file is done.
  WriteDoc("doc.dtd", kDTD);
  WriteDoc("batch/doc.dtd", kDTD);
  for (const char* name : {"batch/1.xml", "batch/2.xml", "batch/3.xml"}) WriteDoc(name, kDoc);
  doc_ = WriteDoc("doc.xml", kDoc);
  ASSERT_TRUE(Start({doc_.string()}));
  const Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowTitled("doc.xml"));
  ASSERT_TRUE(w);
  Activate(Ref<Window>(w));
  SettleJobs(false);
  HeldDTDParse held(1);
  const Ref<ValidatorThread> batch = New<ValidatorThread>(nullptr);
  batch->XMLFolder = New<FileRef>((DocsDir() / "batch").string());
  batch->DontAskForResources = true;
  batch->CallRun();
  held.WaitUntilHeld();
  w->treeView->SetSelected(w->treeView->uBoundRows, true);  // the root element's row
  ASSERT_TRUE(Choose("ToolsValidateSelection"));
  ASSERT_TRUE(w->Validator().Validating());
  MainThread::RunPostedUntil([] { return ValidationGuard::Waiting() == 1; });
  const Ref<MessageWindow> early = MessageWindow::Existing();
  EXPECT_FALSE(early && early->Visible()) << early->MainMsg->Text();
  held.Release();
  SettleJobs(true);
  Pump();
  EXPECT_FALSE(w->Validator().Validating());
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  ASSERT_TRUE(messages);
  const String verdict = messages->MainMsg->Text();
  EXPECT_EQ(verdict.rfind("The element 'Element 'doc' (", 0), 0u) << verdict;
  EXPECT_EQ(verdict.substr(verdict.size() - 9), "is valid.") << verdict;
  EXPECT_FALSE(batch->Busy);
}

}  // namespace
}  // namespace program
