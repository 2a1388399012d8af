// The batch validation window: its controls before and after choices made through the
// scripted dialogs, a run started, followed and stopped from its buttons, the report
// viewer, closing, and the alert about a report file that could not be written.
#include <QApplication>
#include <chrono>

#include "BatchTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/runtime/TextFilters.h"

using namespace batch_test;

namespace {

// One application object for the whole binary, made before any test (and before any
// test installs its recording host over the application's).
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "validation_tests";
    static char* argv[] = {name, nullptr};
    (new Application(argc, argv))->AddRef();  // lives until the process ends
  }
};
const bool kRegistered = (::testing::AddGlobalTestEnvironment(new GuiEnvironment), true);

class BatchWindowTest : public BatchTest {
 protected:
  void SetUp() override {
    if (!Application::Current()) GTEST_SKIP() << "no application object";
    BatchTest::SetUp();
    previousViewer_ = BatchValidateWindowHooks::ShowText;
    BatchValidateWindowHooks::ShowText = [this](const String& text, const String& title,
                                             const Ref<Window>& owner) {
      shown_.push_back({text, title, owner});
    };
    w_ = BatchValidateWindow::Get();
    w_->Val->Clock = [this] { return ticks_; };
    w_->Val->ReportDate = [] { return String("today"); };
  }
  void TearDown() override {
    gate_.Open();
    ValidationJobs::Settle();
    if (w_) w_->Close();
    shown_.clear();
    BatchValidateWindowHooks::ShowText = previousViewer_;
    BatchTest::TearDown();
  }
  // Pumps the event loop until done answers true (a minute's bound guards only against a
  // test that would hang); answers done().
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < bound)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }
  String Shows(const Ref<FileRef>& item) const {
    return "Name: '" + item->Name() + "'\rPath: " + item->NativePath();
  }
  bool Enabled(const Ref<Control>& c) const { return c->Enabled(); }

  struct Shown {
    String text, title;
    Ref<Window> owner;
  };
  std::vector<Shown> shown_;
  std::function<void(const String&, const String&, const Ref<Window>&)> previousViewer_;
  Ref<BatchValidateWindow> w_;
  ScriptedDialogs dialogs_;
};

TEST_F(BatchWindowTest, ChoosingTheFolderAndTheReportFile) {
  EXPECT_EQ(w_->Title(), "Batch Validator");
  EXPECT_EQ(w_->stStatus->Text(), "Status: Stand-by");
  EXPECT_EQ(w_->stOutput->Text(), "");
  EXPECT_EQ(w_->stXML->Text(), "You can instead of using the button, drag a folder here to choose it.");
  EXPECT_EQ(w_->ProgressBar1->Maximum(), 1);
  EXPECT_FALSE(Enabled(w_->pbValidate) || Enabled(w_->pbStop) || Enabled(w_->pbViewReport));
  EXPECT_TRUE(w_->pbStop->Cancel());

  // A cancelled choice keeps the folder and still refreshes the texts.
  w_->pbChoose->Push();
  EXPECT_FALSE(w_->Val->XMLFolder);
  EXPECT_EQ(w_->stXML->Text(), "");
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].kind, DialogRequest::Kind::SelectFolder);

  Ref<FileRef> docs = Dir("docs");
  dialogs_.Queue(DialogAnswer::Path(docs->NativePath()));
  w_->pbChoose->Push();
  EXPECT_EQ(w_->stXML->Text(), Shows(docs));
  EXPECT_TRUE(Enabled(w_->pbValidate));

  // A dropped document stands for its folder; a dropped item that is gone changes nothing.
  Ref<FileRef> other = Dir("other");
  Ref<DragItem> drop = New<DragItem>();
  drop->SetFileRef(Write("other/a.xml", "<a/>"));
  w_->grXML_DropObject(drop, 0);
  EXPECT_EQ(w_->Val->XMLFolder->NativePath(), other->NativePath());
  drop = New<DragItem>();
  drop->SetFileRef(New<FileRef>(Path("gone")));
  w_->grXML_DropObject(drop, 0);
  EXPECT_EQ(w_->Val->XMLFolder->NativePath(), other->NativePath());
  // A folder that disappears no longer lets a run start.
  std::filesystem::remove_all(other->NativePath());
  w_->SetControlsEnabled();
  EXPECT_FALSE(Enabled(w_->pbValidate));

  // Make: the save dialog for a text file with a dated name that is a valid file name.
  Ref<FileRef> report = New<FileRef>(Path("report.txt"));
  dialogs_.Queue(DialogAnswer::Path(report->NativePath()));
  w_->pbMake->Push();
  const DialogRequest& save = dialogs_.requests.back();
  EXPECT_EQ(save.kind, DialogRequest::Kind::SaveFile);
  EXPECT_EQ(save.fileTypes, "text");
  EXPECT_EQ(save.text.rfind("XML Validation ", 0), 0u);
  EXPECT_EQ(save.text.find('/'), String::npos) << save.text;
  EXPECT_EQ(ReadAll(report->NativePath()), "Arbolet Batch Validation");
  EXPECT_EQ(w_->stOutput->Text(), Shows(report));
  w_->pbMake->Push();  // cancelled: nothing changes
  EXPECT_EQ(w_->Val->OutputFile.Get() != nullptr, true);
  w_->PushButton1->Push();  // Clear
  EXPECT_FALSE(w_->Val->OutputFile);
  EXPECT_EQ(w_->stOutput->Text(), "");

  w_->ckXMLFormat->SetValue(true);
  w_->ckDontAskRe->SetValue(true);
  EXPECT_TRUE(w_->Val->FormatInXML);
  EXPECT_TRUE(w_->Val->DontAskForResources);
}

TEST_F(BatchWindowTest, ARunFromTheButtonsAndItsReport) {
  w_->UseXMLFolder(New<FileRef>(FixtureFolder()));
  gate_.Install(*w_->Val);
  w_->pbValidate->Push();
  EXPECT_TRUE(w_->Val->Busy);
  ASSERT_EQ(NextItem(*w_->Val), 1);
  EXPECT_EQ(w_->ProgressBar1->Maximum(), 22);
  EXPECT_TRUE(Enabled(w_->pbStop));
  EXPECT_FALSE(Enabled(w_->pbValidate) || Enabled(w_->pbViewReport));
  // View Report does nothing while the report is the run's.
  w_->pbViewReport_Action();
  EXPECT_TRUE(shown_.empty());
  RunToEnd(*w_->Val, [](Integer) {});

  EXPECT_EQ(w_->stStatus->Text(), "Status: Complete");
  EXPECT_EQ(w_->ProgressBar1->Maximum(), 100);
  EXPECT_EQ(w_->ProgressBar1->Value(), 0);
  EXPECT_FALSE(Enabled(w_->pbStop));
  EXPECT_TRUE(Enabled(w_->pbValidate) && Enabled(w_->pbViewReport));

  w_->pbViewReport->Push();
  w_->pbViewReport->Push();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].title, "Batch Validation Report");
  EXPECT_EQ(shown_[0].text, Report(*w_->Val));
  EXPECT_EQ(shown_[0].owner.Get(), w_.Get());

  // The plain viewer used until the program's own is installed.
  BatchValidateWindowHooks::ShowText = previousViewer_;
  w_->pbViewReport->Push();
  Ref<Window> viewer = Application::FrontWindow();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->Title(), "Batch Validation Report");
  viewer->Close();

  // Closed when idle, the next window starts afresh.
  EXPECT_TRUE(w_->Close());
  EXPECT_FALSE(w_->Val);
  Ref<BatchValidateWindow> fresh = BatchValidateWindow::Get();
  EXPECT_NE(fresh.Get(), w_.Get());
  EXPECT_EQ(fresh->stStatus->Text(), "Status: Stand-by");
  EXPECT_FALSE(fresh->Val->XMLFolder || fresh->Val->OutputFile || fresh->ckXMLFormat->Value());
  w_ = fresh;
}

TEST_F(BatchWindowTest, StopAndTheThrottledStatus) {
  Ref<FileRef> folder = Dir("docs");
  for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
    Write(String("docs/") + name, "<?xml version=\"1.0\"?><a/>");
  w_->UseXMLFolder(folder);

  // With the clock standing still the status is not touched during the run.
  gate_.Install(*w_->Val);
  w_->pbValidate->Push();
  RunToEnd(*w_->Val, [&](Integer) { EXPECT_EQ(w_->stStatus->Text(), "Status: Stand-by"); });
  EXPECT_EQ(w_->stStatus->Text(), "Status: Complete");

  // More than a second between two items: the item in hand is shown being parsed. A clock
  // that always runs ahead then shows the validation of each item. Stop: the button stays
  // enabled until the run notices, then the run ends cancelled.
  gate_.Install(*w_->Val);
  w_->pbValidate->Push();
  RunToEnd(*w_->Val, [&](Integer item) {
    if (item == 1) ticks_ += 61;
    if (item == 2) {
      EXPECT_EQ(w_->stStatus->Text(), "Status: Parsing file 'b.xml'");
      EXPECT_EQ(w_->ProgressBar1->Value(), 4);
      w_->Val->Clock = [this] { return ticks_ += 61; };
    }
    if (item == 3) {
      EXPECT_EQ(w_->stStatus->Text(), "Status: Validating file 'c.xml'");
      EXPECT_EQ(w_->ProgressBar1->Value(), 7);
      w_->pbStop->Push();
      EXPECT_TRUE(w_->Val->Cancelled);
      EXPECT_TRUE(Enabled(w_->pbStop));
    }
  });
  EXPECT_EQ(w_->stStatus->Text(), "Status: Cancelled");
  EXPECT_EQ(w_->Val->ReadCount, 3);
  EXPECT_FALSE(Enabled(w_->pbStop));
}

// Closing the window, or quitting, while a run goes on stops the run and waits for its end:
// the report file holds the whole report of the stopped run, and the window goes.
TEST_F(BatchWindowTest, ClosingWhileARunGoesOnStopsItFirst) {
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting ? "quitting" : "closing");
    w_->UseXMLFolder(New<FileRef>(FixtureFolder()));
    const Ref<FileRef> file = New<FileRef>(Path("closed.txt"));
    w_->UseOutPutFile(file);
    gate_.Install(*w_->Val);
    w_->pbValidate->Push();
    ASSERT_EQ(NextItem(*w_->Val), 1);  // the hidden file, skipped
    gate_.Release();
    ASSERT_EQ(NextItem(*w_->Val), 2);
    const Ref<ValidatorThread> run = w_->Val;
    // The run, held after its second item, is let go by the stop.
    EXPECT_TRUE(w_->CloseWindow(quitting));
    EXPECT_FALSE(run->Busy);
    EXPECT_FALSE(w_->Val);
    EXPECT_EQ(ValidationJobs::Pending(), 0u);
    EXPECT_EQ(run->ReadCount, 1);
    EXPECT_NE(Report(*run).find("\rUser cancelled operation:\r"), String::npos);
    EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(" " + Report(*run), "\n"));
    w_ = BatchValidateWindow::Get();
    w_->Val->Clock = [this] { return ticks_; };
    w_->Val->ReportDate = [] { return String("today"); };
  }
}

// Stop lets the file in hand, held in its DTD parse, come to its own verdict and ends the run
// before the next file. Closing the window or quitting stops the run at once: the file cut
// short is reported as not validated and counted apart, in either form, never as invalid.
TEST_F(BatchWindowTest, StopLetsTheFileInHandEndAndACloseLeavesItNotValidated) {
  Ref<FileRef> folder = Dir("held");
  Write("held/list.dtd", "<!ELEMENT list (item*)>\n<!ELEMENT item (#PCDATA)>\n");
  for (const char* name : {"1.xml", "2.xml", "3.xml"})
    Write(String("held/") + name,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE list SYSTEM \"list.dtd\">\n<list><item>x</item></list>\n");
  enum class How { kStop, kClose, kQuit };
  struct Case {
    How how;
    bool xml;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {How::kStop,
       false,
       {"\rReading-file: 1  '1.xml'\rValidity-Status: OK\r", "\rUser cancelled operation:\r",
        "\r1 files read, out of a possible 4\r", "\rWell formed, DTD conforming XML: 1\r\r{"}},
      {How::kClose,
       false,
       {"\rReading-file: 1  '1.xml'\rValidity-Status: Not validated\r"
        "Reason: The run was stopped before this file was validated.\r---",
        "\rUser cancelled operation:\r", "\r1 files read, out of a possible 4\r",
        "\rUnable to validate due to invalid DTDs: 0\r", "\rWell formed XML, but conflicts the DTD: 0\r",
        "\rWell formed, DTD conforming XML: 0\rNot validated, the run was stopped: 1\r"}},
      {How::kQuit,
       true,
       {"name=\"1.xml\" num=\"1\" validity=\"Not validated\" "
        "reason=\"The run was stopped before this file was validated\"/>",
        "cancelled=\"true\"", "dtd-itself-invalid=\"0\" badly-formed-xml=\"0\" xml-invalid-by-dtd=\"0\"",
        "well-formed-dtd-conforming=\"0\" not-validated-stopped=\"1\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how == How::kStop ? "Stop" : c.how == How::kClose ? "closed" : "quit");
    // The DTD is parsed anew, not taken from the cache the stopped run filled.
    DocumentValidation::SetDTDCache(nullptr);
    HeldDTDParse parse;
    w_->UseXMLFolder(folder);
    w_->Val->FormatInXML = c.xml;
    w_->pbValidate->Push();
    parse.WaitUntilHeld();
    const Ref<ValidatorThread> run = w_->Val;
    if (c.how == How::kStop) {
      w_->pbStop->Push();
      // The parse in hand goes on.
      EXPECT_TRUE(run->Busy);
      EXPECT_EQ(parse.Stopped(), 0);
      parse.Release();
      ASSERT_TRUE(PumpUntil([&] { return !run->Busy; }));
    } else {
      EXPECT_TRUE(w_->CloseWindow(c.how == How::kQuit));
      EXPECT_FALSE(run->Busy);
      EXPECT_EQ(parse.Stopped(), 1);
      w_ = BatchValidateWindow::Get();
      w_->Val->Clock = [this] { return ticks_; };
      w_->Val->ReportDate = [] { return String("today"); };
    }
    EXPECT_FALSE(parse.TimedOut());
    EXPECT_EQ(run->ReadCount, 1);
    const String report = Report(*run);
    for (const char* piece : c.expected)
      EXPECT_NE(report.find(piece), String::npos) << piece << "\n" << report;
    EXPECT_EQ(report.find("Invalid"), String::npos) << report;
  }
}

// While the question about a missing DTD is up the status says that the run waits for an
// answer, and the seconds the run took leave the wait out.
TEST_F(BatchWindowTest, TheQuestionAboutAMissingDTDIsAWaitNotWork) {
  Ref<FileRef> folder = Dir("ask");
  Write("ask/1.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE list PUBLIC \"-//Arbolet tests//DTD none//EN\" "
        "\"none.dtd\">\n<list/>\n");
  w_->UseXMLFolder(folder);
  validation_test::ScriptedHost host;  // asked, it declines
  String whileAsked;
  host.onQuestion = [&] {
    whileAsked = w_->stStatus->Text();
    ticks_ += 600;  // ten seconds with the question up
  };
  w_->pbValidate->Push();
  ValidationJobs::Settle();
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(whileAsked, "Status: Waiting for an answer about file '1.xml'");
  EXPECT_FALSE(w_->Val->WaitingForAnswer);
  const String report = Report(*w_->Val);
  EXPECT_NE(report.find("\rSeconds-Elapsed: .0000\r"), String::npos) << report;
}

TEST_F(BatchWindowTest, AReportFileThatCouldNotBeWrittenIsToldAfterTheRun) {
  w_->UseXMLFolder(New<FileRef>(FixtureFolder()));
  w_->ckXMLFormat->SetValue(true);
  dialogs_.Queue(DialogAnswer::Path(Path("report.xml")));
  w_->pbMake->Push();
  RefusingCalls refuse;
  refuse.prefix = Path("report.xml");
  std::unique_ptr<ScopedFileSystemCalls> scope;
  gate_.Install(*w_->Val);
  w_->pbValidate->Push();
  RunToEnd(*w_->Val, [&](Integer item) {
    if (item == 1) scope = std::make_unique<ScopedFileSystemCalls>(&refuse);
  });
  scope.reset();
  EXPECT_EQ(w_->stStatus->Text(), "Status: Complete");
  const String message = "The output file 'report.xml' was unable to be written to after validation.";
  EXPECT_TRUE(recording_.messages.empty());  // never from inside the run's end
  EXPECT_TRUE(PumpUntil([&] { return !recording_.messages.empty(); }));
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(recording_.messages[0], message);
}

TEST_F(BatchWindowTest, ALargeFolderFollowsAndStops) {
  // Ten thousand files: the status and the bar follow the run, and Stop ends it after
  // the item in hand.
  Ref<FileRef> folder = Dir("large");
  for (int i = 0; i < 10000; ++i)
    std::ofstream(Path("large/" + std::to_string(100000 + i) + ".xml"), std::ios::binary)
        << "<?xml version=\"1.0\"?><a/>";
  w_->UseXMLFolder(folder);
  w_->Val->Clock = [this] { return ticks_ += 61; };  // every check finds a second gone by
  Integer readAtStop = 0;
  gate_.Install(*w_->Val);
  w_->pbValidate->Push();
  RunToEnd(*w_->Val, [&](Integer item) {
    if (item != 20) return;
    EXPECT_EQ(w_->ProgressBar1->Maximum(), 20000);
    EXPECT_EQ(w_->ProgressBar1->Value(), 41);
    EXPECT_EQ(w_->stStatus->Text(), "Status: Validating file '100019.xml'");
    w_->pbStop->Push();
    readAtStop = w_->Val->ReadCount;
  });
  EXPECT_EQ(w_->Val->ReadCount, readAtStop);  // no item after the stop
  EXPECT_EQ(w_->stStatus->Text(), "Status: Cancelled");
  EXPECT_NE(Report(*w_->Val).find("\rUser cancelled operation:\r"), String::npos);
  EXPECT_NE(Report(*w_->Val).find("out of a possible 10000\r"), String::npos);
}

}  // namespace
