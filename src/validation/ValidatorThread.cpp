// The run of the batch validator: a validation job over one folder level, item by item,
// its stop looked at before each item (and by the validation inside), the window's status
// handed to the main thread at most once a second, and the report written as it goes.
#include "validation/ValidatorThread.h"

#include <strings.h>
#include <sys/stat.h>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Encoding.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/TextOf.h"
#include "validation/BatchValidateWindow.h"
#include "validation/ValidationJob.h"
#include "xml/Diagnostics.h"
#include "xml/XmlText.h"

namespace {

const char kRunPlace[] = "ValidatorThread.run";

Boolean StartsWith(const String& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Tears a parsed document down when its item is done, whatever happened.
class DocumentInHand {
 public:
  ~DocumentInHand() {
    if (document) document->Dispose();
  }
  MarkupNodeRef document;
};

}  // namespace

ValidatorThread::ValidatorThread(const Ref<BatchValidateWindow>& window)
    : MyWin(window),
      result(New<FastString>(0)),
      sMyLine("\r"),
      sFileSep(String(80, '-') + "\r"),
      link_(std::make_shared<Link>()) {
  link_->owner = this;
}

ValidatorThread::~ValidatorThread() {
  link_->owner = nullptr;
  if (job_) job_->Cancel();
  job_ = nullptr;
  RemoveQuestionWatcher(this);
  if (xDoc) xDoc->Dispose();
}

String ValidatorThread::FailureLine(const std::exception& exception, const String& place) {
  return Diagnostics::GetExType(exception, place) + " occurred. Please report this to <" + SupportAddress +
         ">";
}

void ValidatorThread::CallRun() {
  if (Busy) return;
  Busy = true;
  Cancelled = false;
  FixRun();
  shown_ = Progress();
  // The run works on this object's run state alone and hands the rest to the main thread;
  // the object outlives it (its destructor cancels the run).
  job_ = ValidationJob::Start([this](std::stop_token) -> ValidationJob::Delivery {
    Event_Run();
    return [link = link_] {
      if (ValidatorThread* owner = link->owner) {
        const Ref<ValidatorThread> keep(owner);
        owner->RunEnded();
      }
    };
  });
}

void ValidatorThread::Stop() { Cancelled = true; }

void ValidatorThread::StopNow() {
  Cancelled = true;
  if (job_) job_->RequestStop();
}

void ValidatorThread::Finish() {
  // Held here: the delivery lets go of job_.
  if (const std::shared_ptr<ValidationJob> job = job_) job->Finish();
}

void ValidatorThread::RunEnded() {
  job_ = nullptr;
  Busy = false;
  runFile_ = nullptr;
  if (MyWin) {
    MyWin->BatchStatusUpdate();
    MyWin->SetControlsEnabled();
  }
}

Boolean ValidatorThread::HasValidFolder() const {
  return XMLFolder && XMLFolder->Exists() && XMLFolder->Directory();
}

Integer ValidatorThread::Now() const { return Clock ? Clock() : Ticks(); }

void ValidatorThread::OnMain(std::function<void(ValidatorThread&)> action) {
  MainThread::Post([link = link_, action = std::move(action)] {
    if (ValidatorThread* owner = link->owner) {
      const Ref<ValidatorThread> keep(owner);
      action(*owner);
    }
  });
}

void ValidatorThread::PostStatus(Boolean first) {
  Progress progress;
  progress.fileNum = CurrFileNum;
  progress.fileCount = FileCount;
  progress.fileName = CurrFile && CurrFile->Exists() ? CurrFile->Name() : String();
  progress.beforeValidateDTD = BeforeValidateDTD;
  progress.waitingForAnswer = WaitingForAnswer;
  OnMain([progress = std::move(progress), first](ValidatorThread& v) {
    v.shown_ = progress;
    if (!v.MyWin) return;
    if (first)
      v.MyWin->FirstUpdate();
    else
      v.MyWin->BatchStatusUpdate();
  });
}

void ValidatorThread::UpdateIfTime() {
  const Integer now = Now();
  if (LastTime + 60.0 < now) {
    PostStatus();
    LastTime = now;
  }
}

Boolean ValidatorThread::BadSuffix(const Ref<FileRef>& item) {
  if (!item) return false;
  const String name = item->Name();
  const String::size_type dot = name.rfind('.');
  if (dot == String::npos) return false;
  const String suffix = name.substr(dot + 1);
  return ::strcasecmp(suffix.c_str(), "dtd") == 0 || ::strcasecmp(suffix.c_str(), "ent") == 0;
}

VerdictRef ValidatorThread::Judge(const MarkupNodeRef& document, const Ref<Encoding>& encoding) {
  return DocumentValidation::ValidateRoot(document, true, false, CurrFile, nullptr, runDontAsk_, encoding);
}

// ---- The run ---------------------------------------------------------------------------

void ValidatorThread::Event_Run() {
  try {
    RunBatch();
  } catch (const std::exception& failure) {
    EndAfterFailure(failure);
  }
}

void ValidatorThread::QuestionAsked() {
  if (questionsUp_++ > 0) return;
  // The report file is up to date while the run waits.
  FlushReportFile();
  questionSince_ = Now();
  WaitingForAnswer = true;
  PostStatus();
}

void ValidatorThread::QuestionAnswered() {
  if (questionsUp_ == 0 || --questionsUp_ > 0) return;
  waited_ += Now() - questionSince_;
  WaitingForAnswer = false;
  PostStatus();
}

void ValidatorThread::RunBatch() {
  // Questions this run asks on its thread are watched while it runs, whichever way it ends.
  struct Watching {
    QuestionWatcher* watcher;
    ~Watching() { RemoveQuestionWatcher(watcher); }
  } watching{this};
  AddQuestionWatcher(this);
  questionsUp_ = 0;
  waited_ = 0;
  WaitingForAnswer = false;
  BeforeValidateDTD = false;
  CurrFile = nullptr;
  EmptyReport();
  FileCount = reportFolder_ ? reportFolder_->Count() : 0;
  LastTime = Now();
  CurrFileNum = 1;
  ReadCount = 0;
  GotExep = false;
  Counts counts;
  PostStatus(true);
  const Integer start = Now();
  AddStartReport();
  const std::stop_token stop = ValidationJobs::Token();
  while (CurrFileNum <= FileCount && !Cancelled) {
    // A stop that did not come through Stop (the program quits) ends the run the same way.
    if (stop.stop_requested()) {
      Cancelled = true;
      break;
    }
    ValidateItem(counts);
    CurrFileNum += 1;
    // The text form's lines reach the file item by item.
    FlushReportFile();
    if (AfterItem) AfterItem(CurrFileNum - 1);
  }
  AddReportSummary(Now() - start - waited_, counts.invalidDtd, counts.badOrFragment, counts.conflict,
                   counts.dtdLess, counts.conforming, counts.stopped);
  EndRun();
}

void ValidatorThread::ValidateItem(Counts& counts) {
  CurrFile = reportFolder_ ? reportFolder_->Item(CurrFileNum) : nullptr;
  BeforeValidateDTD = false;
  UpdateIfTime();
  // A document, the usual item, is opened at once, and only once: the stream that shows it
  // can be read is the one it is read from. OpenReadable opens regular files only (a named
  // pipe may wait for ever, a device never end). An item that does not open is looked at
  // to tell why: missing, skipped, or one that cannot be opened.
  const Boolean document = CurrFile && CurrFile->Visible() && !BadSuffix(CurrFile);
  Ref<BinaryStream> stream = document ? Files::OpenReadable(CurrFile) : nullptr;
  if (!stream) {
    struct stat st {};
    const Boolean exists = CurrFile && Sys().Stat(CurrFile->NativePath().c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || !document)) return;
    AddReportSep();
    if (exists)
      AddReportCantOpen();
    else
      AddReportNotExists();
    return;
  }
  AddReportSep();
  ReadCount += 1;
  AddReportReadingFile();

  DocumentInHand parsed;
  Ref<Encoding> encoding;
  VerdictRef error;
  try {
    const Tessel text = Files::ReadDocumentText(CurrFile, *stream, encoding, error);
    if (!error) XmlText::ParseXMLSource(text, parsed.document, error);
  } catch (const std::exception& failure) {
    error = New<Verdict>(-1, FailureLine(failure, kRunPlace));
  }
  if (error || !parsed.document) {
    if (CutShort(counts)) return;
    counts.badOrFragment += 1;
    AddReportBadSourceForm(error);
    return;
  }

  BeforeValidateDTD = true;
  UpdateIfTime();
  String verdict;
  try {
    VerdictRef judged = Judge(parsed.document, encoding);
    verdict = judged ? TextOf(judged->Reason) : String();
  } catch (const std::exception& failure) {
    // A validation that broke off has not shown the document valid.
    verdict = String(DocumentValidation::kDTDProblem) + FailureLine(failure, kRunPlace);
  }
  // A file found valid was judged whole; any other answer may be where the stop left it.
  const Boolean valid =
      verdict.empty() || ::strcasecmp(verdict.c_str(), DocumentValidation::kWellFormed) == 0;
  if (!valid && CutShort(counts)) return;
  SortVerdict(verdict, counts);
}

Boolean ValidatorThread::CutShort(Counts& counts) {
  if (!ValidationJobs::Token().stop_requested()) return false;
  Cancelled = true;
  counts.stopped += 1;
  AddReportNotValidated();
  return true;
}

void ValidatorThread::SortVerdict(const String& verdict, Counts& counts) {
  if (::strcasecmp(verdict.c_str(), DocumentValidation::kWellFormed) == 0) {
    counts.dtdLess += 1;
    AddReportValidDTDLess();
  } else if (verdict.empty()) {
    counts.conforming += 1;
    AddReportValidDTDFull();
  } else if (StartsWith(verdict, "Badly-Formed: ")) {
    counts.badOrFragment += 1;
    AddReportBadlyFormed(verdict);
  } else if (StartsWith(verdict, DocumentValidation::kDTDProblem)) {
    counts.invalidDtd += 1;
    AddReportInvalidDTDItself(verdict);
    // The person asked for a file declined to give it: the files after this one would
    // ask again, so the batch stops here.
    if (!Cancelled && !runDontAsk_)
      Cancelled = verdict.find(DocumentValidation::kMissingEntityFile) != String::npos;
  } else if (StartsWith(verdict, "Only-An-XML-Fragment: ")) {
    counts.badOrFragment += 1;
    AddReportInvalidFragment(verdict);
  } else {
    counts.conflict += 1;
    AddReportInvalidDTDConflict(verdict);
  }
}

void ValidatorThread::EndRun() {
  AddReportLine(sMyLine);
  FlushReportFile();
  FinishReport();
  result->Compact();
}

void ValidatorThread::EndAfterFailure(const std::exception& failure) {
  try {
    AddReportLine(FailureLine(failure, kRunPlace));
    GotExep = true;
    EndRun();
  } catch (const std::exception& again) {
    // The end of the report failed too: note it if possible; the window still hears that
    // the run has ended.
    try {
      AddReportLine(FailureLine(again, kRunPlace));
    } catch (const std::exception&) {
    }
  }
}
