// The batch validator's run as a validation job: Stop taking effect before the next item
// and inside the validation in hand, a batch beside a document's validation, the items that
// are skipped or cannot be read, and the exceptions that one file or the run itself may meet.
#include <sys/stat.h>

#include <algorithm>

#include "BatchTestSupport.h"
#include "platform/runtime/TextFilters.h"
#include "platform/runtime/RuntimeException.h"
#include "validation/ValidationEvents.h"

using namespace batch_test;

namespace {

const char kDocument[] = "<?xml version=\"1.0\"?>\n<a/>\n";
const char kSupport[] = " occurred. Please report this to <support@arbolet.example.org>";

class BatchThreadTest : public BatchTest {
 protected:
  Ref<FileRef> FolderOf(const String& name, std::initializer_list<const char*> files) {
    Ref<FileRef> folder = Dir(name);
    for (const char* f : files) Write(name + "/" + f, kDocument);
    return folder;
  }
  static size_t Entries(const String& report) {
    size_t n = 0;
    for (size_t at = report.find(String(80, '-') + "\r\r"); at != String::npos;
         at = report.find(String(80, '-') + "\r\r", at + 1))
      ++n;
    return n;
  }
};

TEST_F(BatchThreadTest, StopBeforeTheNextItemAndAFreshRunAfter) {
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = FolderOf("six", {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml", "f.xml"});
  const Ref<FileRef> file = New<FileRef>(Path("six.txt"));
  v->SetOutPutFile(file);
  std::vector<Integer> seen;
  RunToEnd(*v, [&](Integer item) {
    seen.push_back(v->ReadCount);
    EXPECT_EQ(item, v->ReadCount);
    if (item == 1) v->CallRun();  // ignored: the run goes on
    if (item == 2) v->Stop();
  });
  // No item after the stop.
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2}));
  EXPECT_TRUE(v->Cancelled);
  EXPECT_NE(Report(*v).find("\rUser cancelled operation:\r"), String::npos);
  EXPECT_NE(Report(*v).find("\r2 files read, out of a possible 6\r"), String::npos);
  EXPECT_EQ(Entries(Report(*v)), 2u);
  // The report file holds the whole report, the summary of the stopped run included.
  EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(" " + Report(*v), "\n"));

  // A second run starts afresh.
  RunToEnd(*v);
  EXPECT_FALSE(v->Cancelled);
  EXPECT_EQ(Report(*v).find("User cancelled"), String::npos);
  EXPECT_NE(Report(*v).find("\rBatch-Complete:\r"), String::npos);
  EXPECT_NE(Report(*v).find("\rWell formed, DTDless XML: 6\r"), String::npos);
  EXPECT_EQ(Entries(Report(*v)), 6u);
  EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(" " + Report(*v), "\n"));
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
}

// The program's end stops the validation in hand too: a run held in its DTD parse ends at
// once, the file in hand reported as not validated and counted apart, and no file after it.
TEST_F(BatchThreadTest, TheProgramsEndStopsTheDTDParseInHandAndLeavesTheFileNotValidated) {
  Ref<FileRef> folder = Dir("held");
  Write("held/list.dtd", "<!ELEMENT list (item*)>\n<!ELEMENT item (#PCDATA)>\n");
  for (const char* name : {"1.xml", "2.xml", "3.xml"})
    Write(String("held/") + name, "<?xml version=\"1.0\"?>\n<!DOCTYPE list SYSTEM \"list.dtd\">\n<list/>\n");
  HeldDTDParse parse;
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  v->CallRun();
  parse.WaitUntilHeld();
  ValidationJobs::CancelAll();
  EXPECT_EQ(parse.Stopped(), 1);
  const String report = Report(*v);
  EXPECT_EQ(v->ReadCount, 1);
  EXPECT_NE(report.find("\rReading-file: 1  '1.xml'\rValidity-Status: Not validated\r"
                        "Reason: The run was stopped before this file was validated.\r"),
            String::npos)
      << report;
  EXPECT_NE(report.find("\rUser cancelled operation:\r"), String::npos) << report;
  EXPECT_NE(report.find("\r1 files read, out of a possible 4\r"), String::npos) << report;
  EXPECT_NE(report.find("\rUnable to validate due to invalid DTDs: 0\r"), String::npos) << report;
  EXPECT_NE(report.find("\rWell formed, DTD conforming XML: 0\rNot validated, the run was stopped: 1\r"),
            String::npos)
      << report;
}

// A batch and a document's validation at the same time: the batch's files get their own
// verdicts, whether the document's job is stopped or let go on, and the document's job
// gets its own.
TEST_F(BatchThreadTest, ABatchBesideADocumentValidationKeepsItsOwnVerdicts) {
  Ref<FileRef> folder = Dir("beside");
  Write("beside/list.dtd", "<!ELEMENT list (item*)>\n<!ELEMENT item (#PCDATA)>\n");
  for (const char* name : {"1.xml", "2.xml", "4.xml", "5.xml"})
    Write(String("beside/") + name,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE list SYSTEM \"list.dtd\">\n<list><item>x</item></list>\n");
  Write("beside/3.xml", kDocument);
  Write("doc/note.dtd", "<!ELEMENT note (#PCDATA)>\n");
  const Ref<FileRef> document = Write("doc/note.xml",
                                      "<?xml version=\"1.0\"?>\n<!DOCTYPE note SYSTEM \"note.dtd\">\n<note>n</note>\n");
  for (const bool stopDocument : {false, true}) {
    SCOPED_TRACE(stopDocument ? "the document's job stopped" : "the document's job let go on");
    DocumentValidation::SetDTDCache(nullptr);
    // Only the document's parse is held: the first to start.
    HeldDTDParse parse(1);
    String documentVerdict = "<none>";
    const std::shared_ptr<ValidationJob> job = ValidationJob::Start([&](std::stop_token) {
      Ref<Encoding> encoding;
      VerdictRef error;
      const Tessel text = Files::ReadDocumentText(document, encoding, error);
      const VerdictRef verdict = ValidationEvents::SourceVerdict(text, document, encoding, true);
      const String reason = verdict ? TextOf(verdict->Reason) : String();
      return ValidationJob::Delivery([&documentVerdict, reason] { documentVerdict = reason; });
    });
    MainThread::RunPostedUntil([&] { return parse.Entered() > 0; });
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = folder;
    v->DontAskForResources = true;
    v->CallRun();
    if (stopDocument) job->RequestStop();
    parse.Release();
    ValidationJobs::Settle();
    EXPECT_FALSE(parse.TimedOut());
    const String report = Report(*v);
    EXPECT_EQ(report.find("cancelled"), String::npos) << report;
    EXPECT_NE(report.find("\rWell formed, DTD conforming XML: 4\r"), String::npos) << report;
    EXPECT_NE(report.find("\rWell formed, DTDless XML: 1\r"), String::npos) << report;
    if (stopDocument)
      EXPECT_NE(documentVerdict.find("cancelled"), String::npos) << documentVerdict;
    else
      EXPECT_EQ(documentVerdict, "");
  }
}

// The guard goes to the jobs in the order they came: a document's job that comes while a batch
// holds it for its first file gets it before the batch's second file, however many files follow.
TEST_F(BatchThreadTest, ADocumentsJobBesideALongBatchGetsTheGuardBetweenTwoFiles) {
  Ref<FileRef> folder = Dir("many");
  Write("many/list.dtd", "<!ELEMENT list (item*)>\n<!ELEMENT item (#PCDATA)>\n");
  // Each file's own internal subset: no file reuses the DTD the one before it parsed.
  for (int i = 1; i <= 40; ++i)
    Write("many/" + std::to_string(i) + ".xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE list SYSTEM \"list.dtd\" [<!-- " + std::to_string(i) +
              " -->]>\n<list/>\n");
  Write("doc/note.dtd", "<!ELEMENT note (#PCDATA)>\n");
  const Ref<FileRef> document =
      Write("doc/note.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE note SYSTEM \"note.dtd\">\n<note>n</note>\n");
  // Which job parses, in order; the first parse (the batch's first file) is held.
  struct Parses {
    std::mutex lock;
    std::condition_variable_any released;
    std::vector<ValidationJob*> order;
    bool go = false;
  };
  auto parses = std::make_shared<Parses>();
  const auto previous = ValidationJobs::AtDTDParse;
  ValidationJobs::AtDTDParse = [parses](std::stop_token stop) {
    std::unique_lock<std::mutex> hold(parses->lock);
    parses->order.push_back(ValidationJobs::Current());
    MainThread::Wake();
    if (parses->order.size() == 1) parses->released.wait(hold, stop, [&] { return parses->go; });
  };
  const auto parsed = [&] {
    std::lock_guard<std::mutex> hold(parses->lock);
    return parses->order;
  };
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  v->DontAskForResources = true;
  v->CallRun();
  MainThread::RunPostedUntil([&] { return !parsed().empty(); });
  bool documentValid = false;
  const std::shared_ptr<ValidationJob> job = ValidationJob::Start([&](std::stop_token) {
    Ref<Encoding> encoding;
    VerdictRef error;
    const Tessel text = Files::ReadDocumentText(document, encoding, error);
    const bool valid = !ValidationEvents::SourceVerdict(text, document, encoding, true);
    return ValidationJob::Delivery([&documentValid, valid] { documentValid = valid; });
  });
  MainThread::RunPostedUntil([] { return ValidationGuard::Waiting() == 1; });
  {
    std::lock_guard<std::mutex> hold(parses->lock);
    parses->go = true;
    parses->released.notify_all();
  }
  ValidationJobs::Settle();
  ValidationJobs::AtDTDParse = previous;
  EXPECT_TRUE(documentValid);
  EXPECT_NE(Report(*v).find("\rWell formed, DTD conforming XML: 40\r"), String::npos) << Report(*v);
  // The batch's parses, then the document's, then the batch's again.
  std::vector<ValidationJob*> runs = parsed();
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  ASSERT_GE(runs.size(), 3u);
  EXPECT_NE(runs[0], job.get());
  EXPECT_EQ(runs[1], job.get());
  EXPECT_EQ(std::count(runs.begin(), runs.end(), job.get()), 1);
}

TEST_F(BatchThreadTest, SkippedMissingAndUnreadableItems) {
  Ref<FileRef> folder =
      FolderOf("mixed", {"doc.xml", ".hidden", "x.dtd", "y.ent", "Z.DTD", "zz-gone.xml"});
  Dir("mixed/sub");
  const String at = Path("mixed/");
  ASSERT_EQ(::symlink("loop", (at + "loop").c_str()), 0);
  ASSERT_EQ(::symlink("..", (at + "up").c_str()), 0);
  ASSERT_EQ(::symlink("nothing-here", (at + "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((at + "pipe").c_str(), 0644), 0);

  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  RunToEnd(*v, [&](Integer item) {
    if (item == 1) std::filesystem::remove(at + "zz-gone.xml");
  });
  const String report = Report(*v);
  // Items in name order: .hidden Z.DTD dangling doc.xml loop pipe sub up x.dtd y.ent zz-gone.xml
  const String missing = "File-Error: A file that was expected to exist, didn't exist. File number ";
  EXPECT_NE(report.find("\rPossible number of files: 11\r"), String::npos);
  EXPECT_NE(report.find(missing + "3 out of 11 files."), String::npos) << report;
  EXPECT_NE(report.find("\rReading-file: 1  'doc.xml'\rValidity-Status: OK\r"), String::npos);
  EXPECT_NE(report.find(missing + "5 out of 11 files."), String::npos);
  EXPECT_NE(report.find("\rFile-Error: Can't open the file 'pipe'\r"), String::npos);
  EXPECT_NE(report.find(missing + "11 out of 11 files."), String::npos);
  EXPECT_EQ(Entries(report), 5u);
  EXPECT_NE(report.find("\r1 files read, out of a possible 11\r"), String::npos);
  for (const char* skipped : {"hidden", "Z.DTD", "sub", "'up'", "x.dtd", "y.ent"})
    EXPECT_EQ(report.find(skipped), String::npos) << skipped;
}

// A file that exists but will not open is not read; one that opens but whose bytes cannot
// be read is read and found badly formed.
class UnreadableCalls : public FileSystemCalls {
 public:
  String refusedOpen, failedRead;
  int Open(const char* path, int flags, mode_t mode) override {
    if (String(path) == refusedOpen) {
      errno = EACCES;
      return -1;
    }
    const int fd = FileSystemCalls::Open(path, flags, mode);
    if (String(path) == failedRead) failedFd_ = fd;
    return fd;
  }
  ssize_t Read(int fd, void* buffer, std::size_t count) override {
    if (fd >= 0 && fd == failedFd_) {
      errno = EIO;
      return -1;
    }
    return FileSystemCalls::Read(fd, buffer, count);
  }
  int Close(int fd) override {
    if (fd == failedFd_) failedFd_ = -1;
    return FileSystemCalls::Close(fd);
  }

 private:
  int failedFd_ = -1;
};

TEST_F(BatchThreadTest, AFileThatWillNotOpenIsNotReadAndOneThatWillNotReadIsBadlyFormed) {
  Ref<FileRef> folder = FolderOf("locked", {"a.xml", "broken.xml", "locked.xml", "z.xml"});
  UnreadableCalls calls;
  calls.refusedOpen = Path("locked/locked.xml");
  calls.failedRead = Path("locked/broken.xml");
  ScopedFileSystemCalls scope(&calls);
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  RunToEnd(*v);
  const String report = Report(*v);
  const String sep = String(80, '-') + "\r\r";
  for (const String& entry :
       {sep + "Reading-file: 1  'a.xml'\rValidity-Status: OK\r",
        sep + "Reading-file: 2  'broken.xml'\rValidity-Status: Invalid XML\rReason: Badly-formed XML source: "
              "Can't read the file 'broken.xml': Input/output error\rAt byte pos: -1\r",
        sep + "File-Error: Can't open the file 'locked.xml'\r" + sep + "Reading-file: 3  'z.xml'\r",
        String("\r3 files read, out of a possible 4\r"), String("\rBadly formed, or fragment XML: 1\r")})
    EXPECT_NE(report.find(entry), String::npos) << entry << "\n" << report;
}

// Throws where the test says instead of judging.
class FailingValidator : public ValidatorThread {
 public:
  FailingValidator() : ValidatorThread(nullptr) {}
  String failOn;

 protected:
  VerdictRef Judge(const MarkupNodeRef& document, const Ref<Encoding>& encoding) override {
    if (CurrFile->Name() == failOn) throw NilObjectException();
    return ValidatorThread::Judge(document, encoding);
  }
};

TEST_F(BatchThreadTest, AnExceptionInOneFileIsThatFilesProblem) {
  Ref<FailingValidator> v = New<FailingValidator>();
  v->Clock = [this] { return ticks_; };
  v->XMLFolder = FolderOf("three", {"a.xml", "b.xml", "c.xml"});
  v->failOn = "b.xml";
  RunToEnd(*v);
  const String report = Report(*v);
  EXPECT_NE(
      report.find("\rReading-file: 2  'b.xml'\rValidity-Status: Invalid DTD\rReason: The DTD itself was "
                  "invalid.\rError-Message:\r" +
                  String(DocumentValidation::kDTDProblem) + "nilobject exception in: ValidatorThread.run" +
                  kSupport + "\r"),
      String::npos)
      << report;
  EXPECT_NE(report.find("\rReading-file: 3  'c.xml'\rValidity-Status: OK\r"), String::npos);
  EXPECT_NE(report.find("\rUnable to validate due to invalid DTDs: 1\r"), String::npos);
  EXPECT_NE(report.find("\rWell formed, DTDless XML: 2\r"), String::npos);
}

TEST_F(BatchThreadTest, AFailureOfTheRunItselfEndsTheReportWithoutASummary) {
  const String failure = String("nilobject exception in: ValidatorThread.run") + kSupport;
  for (const bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "XML form" : "text form");
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = FolderOf("failing", {"a.xml"});
    v->FormatInXML = xml;
    v->ReportDate = []() -> String { throw NilObjectException(); };
    Ref<FileRef> file = Write(xml ? "report.xml" : "report.txt", "");
    v->SetOutPutFile(file);
    RunToEnd(*v);
    const String report = Report(*v);
    EXPECT_TRUE(v->GotExep);
    EXPECT_EQ(report.find("ummary"), String::npos);
    const String escaped = String(
        "nilobject exception in: ValidatorThread.run occurred. Please report this "
        "to &lt;support@arbolet.example.org&gt;");
    const String end = xml ? "\r   <msg>" + escaped + "</msg>\r   <msg>\r</msg>\r</arbolet-report>"
                           : "\r" + failure + "\r\r";
    ASSERT_GE(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(xml ? report : " " + report, "\n"));
    if (xml) ExpectWellFormed(file);
  }
}

TEST_F(BatchThreadTest, ADeclinedFileStopsTheBatchOnlyWhenAskingIsAllowed) {
  // A DTD whose external entity cannot be found.
  Ref<FileRef> folder = Dir("entity");
  Write("entity/e.dtd", "<!ENTITY % more SYSTEM \"missing.ent\">\n%more;\n<!ELEMENT a EMPTY>\n");
  for (const char* name : {"1.xml", "2.xml"})
    Write(String("entity/") + name, "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"e.dtd\">\n<a/>\n");
  validation_test::ScriptedHost host;  // asked, it declines
  for (const bool dontAsk : {false, true}) {
    SCOPED_TRACE(dontAsk ? "don't ask" : "ask");
    DocumentValidation::SetDTDCache(nullptr);
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = folder;
    v->DontAskForResources = dontAsk;
    RunToEnd(*v);
    const String report = Report(*v);
    EXPECT_NE(report.find("Unable to locate a necessary file."), String::npos) << report;
    EXPECT_EQ(v->Cancelled.load(), !dontAsk);
    EXPECT_EQ(v->ReadCount, dontAsk ? 2 : 1);
    EXPECT_EQ(host.questions.empty(), dontAsk);
    host.questions.clear();
  }
}

TEST_F(BatchThreadTest, DontAskHoldsFromTheFirstFile) {
  // The first item of the folder names a DTD that is nowhere: with "Don't ask to find
  // files" nobody is asked and the file gets the DTD-problem outcome.
  Ref<FileRef> folder = Dir("first");
  Write("first/1.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE list PUBLIC \"-//Arbolet tests//DTD none//EN\" "
        "\"none.dtd\">\n<list/>\n");
  Write("first/2.xml", kDocument);
  validation_test::ScriptedHost host;
  for (const bool dontAsk : {true, false}) {
    SCOPED_TRACE(dontAsk ? "don't ask" : "ask");
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = folder;
    v->DontAskForResources = dontAsk;
    RunToEnd(*v);
    const String report = Report(*v);
    EXPECT_EQ(host.questions.size(), dontAsk ? 0u : 1u);
    EXPECT_NE(report.find("\rReading-file: 1  '1.xml'\rValidity-Status: Invalid DTD\rReason: The DTD itself "
                          "was invalid.\rError-Message:\r" +
                          String(DocumentValidation::kDTDProblem)),
              String::npos)
        << report;
    EXPECT_NE(report.find("\rUnable to validate due to invalid DTDs: 1\r"), String::npos);
    host.questions.clear();
  }
}

}  // namespace
