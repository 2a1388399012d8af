// The batch validator's run: one item per turn of the cooperative threads, Stop taking
// effect before the next item, the items that are skipped or cannot be read, and the
// exceptions that one file or the run itself may meet.
#include <sys/stat.h>

#include "BatchTestSupport.h"
#include "platform/runtime/TextFilters.h"
#include "platform/runtime/RuntimeException.h"
#include "validation/GuiValidationHost.h"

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

TEST_F(BatchThreadTest, OneItemPerTurnAndStopBeforeTheNext) {
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = FolderOf("six", {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml", "f.xml"});
  std::vector<Integer> seen;
  RunToEnd(*v, [&](int turn) {
    seen.push_back(v->ReadCount);
    if (turn == 1) v->CallRun();  // ignored: the run goes on
    if (turn == 2) v->Cancelled = true;
  });
  // The main thread ran between the items: one file per turn, none after the stop.
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2, 2}));
  EXPECT_NE(Report(*v).find("\rUser cancelled operation:\r"), String::npos);
  EXPECT_NE(Report(*v).find("\r2 files read, out of a possible 6\r"), String::npos);
  EXPECT_EQ(Entries(Report(*v)), 2u);

  // A second run starts afresh.
  seen.clear();
  RunToEnd(*v, [&](int) { seen.push_back(v->ReadCount); });
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2, 3, 4, 5, 6, 6}));
  EXPECT_EQ(Report(*v).find("User cancelled"), String::npos);
  EXPECT_NE(Report(*v).find("\rBatch-Complete:\r"), String::npos);
  EXPECT_NE(Report(*v).find("\rWell formed, DTDless XML: 6\r"), String::npos);
  EXPECT_EQ(Entries(Report(*v)), 6u);
}

TEST_F(BatchThreadTest, ASliceHoldsAsManyItemsAsFitInIt) {
  // A slice that never runs out: the whole folder in one turn, the report file written
  // before the run yields.
  Ref<ValidatorThread> v = NewValidator();
  v->SliceMs = 1000000000;
  v->XMLFolder = FolderOf("five", {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"});
  const Ref<FileRef> file = New<FileRef>(Path("five.txt"));
  v->SetOutPutFile(file);
  v->CallRun();
  Thread::YieldNow();
  EXPECT_FALSE(v->Busy);
  EXPECT_EQ(v->ReadCount, 5);
  EXPECT_NE(Report(*v).find("\rWell formed, DTDless XML: 5\r"), String::npos);
  EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(" " + Report(*v), "\n"));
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
  RunToEnd(*v, [&](int turn) {
    if (turn == 1) std::filesystem::remove(at + "zz-gone.xml");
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
  v->SliceMs = 0;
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
    DocumentValidation::DTDCache = nullptr;
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = folder;
    v->DontAskForResources = dontAsk;
    RunToEnd(*v);
    const String report = Report(*v);
    EXPECT_NE(report.find("Unable to locate a necessary file."), String::npos) << report;
    EXPECT_EQ(v->Cancelled, !dontAsk);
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

TEST_F(BatchThreadTest, TheBatchWaitsForAValidationInHand) {
  // A validation started from a document window holds the shared DTD state: the batch's
  // own validation waits for it instead of running beside it.
  Ref<FileRef> folder = Dir("waits");
  Write("waits/list.dtd", "<!ELEMENT list (item*)>\n<!ELEMENT item (#PCDATA)>\n");
  Write("waits/a.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE list SYSTEM \"list.dtd\">\n<list/>\n");
  GuiValidationHost host;
  ValidationHost* previous = InstallValidationHost(&host);
  // The program's yield: the other cooperative threads get their turn.
  struct YieldingHost : RecordingHost {
    void Yield() override { Thread::YieldNow(); }
  } yielding;
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  auto held = std::make_unique<ValidationGuard::Hold>();
  ASSERT_TRUE(held->Acquired());
  v->CallRun();
  for (int turn = 0; turn < 5; ++turn) Thread::YieldNow();
  EXPECT_TRUE(v->Busy);
  EXPECT_TRUE(v->BeforeValidateDTD);
  EXPECT_EQ(Report(*v).find("Validity-Status"), String::npos);
  held.reset();
  RunToEnd(*v);
  InstallValidationHost(previous);
  EXPECT_NE(Report(*v).find("\rReason: File is well-formed, and conforms to it's DTD perfectly.\r"),
            String::npos)
      << Report(*v);
}

}  // namespace
