// The run of the batch validator: one folder level, item by item, a yield after each slice
// of a few milliseconds of work, the window's status at most once a second, and the report
// written as it goes.
#include "validation/ValidatorThread.h"

#include <strings.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/runtime/BinaryStream.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Encoding.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/TextOf.h"
#include "validation/BatchValidateWindow.h"
#include "xml/Diagnostics.h"
#include "xml/XmlText.h"

namespace {

const char kRunPlace[] = "ValidatorThread.run";

Int64 SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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
    : result(New<FastString>(0)), MyWin(window), sMyLine("\r"), sFileSep(String(80, '-') + "\r") {}

ValidatorThread::~ValidatorThread() {
  RemoveQuestionWatcher(this);
  if (xDoc) xDoc->Dispose();
}

String ValidatorThread::FailureLine(const std::exception& exception, const String& place) {
  return Diagnostics::GetExType(exception, place) + " occurred. Please report this to <" + SupportAddress +
         ">";
}

void ValidatorThread::CallRun() {
  if (State() != kNotRunning) return;
  Busy = true;
  Cancelled = false;
  Run();
}

Boolean ValidatorThread::HasValidFolder() const {
  return XMLFolder && XMLFolder->Exists() && XMLFolder->Directory();
}

Integer ValidatorThread::Now() const { return Clock ? Clock() : Ticks(); }

void ValidatorThread::UpdateIfTime() {
  const Integer now = Now();
  if (LastTime + 60.0 < now) {
    if (MyWin) MyWin->BatchStatusUpdate();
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

VerdictRef ValidatorThread::Judge(const MarkupNodeRef& document,
                                            const Ref<Encoding>& encoding) {
  return DocumentValidation::ValidateRoot(document, true, false, CurrFile, nullptr, DontAskForResources,
                                          encoding);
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
  if (Thread::Current() != this || questionsUp_++ > 0) return;
  FlushReportFile();  // the question turns the event loop
  questionSince_ = Now();
  WaitingForAnswer = true;
  if (MyWin) MyWin->BatchStatusUpdate();
}

void ValidatorThread::QuestionAnswered() {
  if (Thread::Current() != this || questionsUp_ == 0 || --questionsUp_ > 0) return;
  waited_ += Now() - questionSince_;
  WaitingForAnswer = false;
  if (MyWin) MyWin->BatchStatusUpdate();
}

void ValidatorThread::RunBatch() {
  // Questions this run asks are watched while it runs, whichever way it ends.
  struct Watching {
    QuestionWatcher* watcher;
    ~Watching() { RemoveQuestionWatcher(watcher); }
  } watching{this};
  AddQuestionWatcher(this);
  questionsUp_ = 0;
  waited_ = 0;
  WaitingForAnswer = false;
  ClearOutPut();
  FileCount = reportFolder_ ? reportFolder_->Count() : 0;
  LastTime = Now();
  CurrFileNum = 1;
  ReadCount = 0;
  GotExep = false;
  Counts counts;
  if (MyWin) MyWin->FirstUpdate();
  const Integer start = Now();
  AddStartReport();
  sliceStart_ = SteadyMs();
  while (CurrFileNum <= FileCount && !Cancelled) {
    ValidateItem(counts);
    CurrFileNum += 1;
    if (SliceUsedUp()) YieldBetweenItems();
  }
  AddReportSummary(Now() - start - waited_, counts.invalidDtd, counts.badOrFragment, counts.conflict,
                   counts.dtdLess, counts.conforming);
  EndRun();
}

Boolean ValidatorThread::SliceUsedUp() { return SliceMs <= 0 || SteadyMs() - sliceStart_ >= SliceMs; }

void ValidatorThread::YieldBetweenItems() {
  FlushReportFile();
  // The batch's own thread gives way between files: the main event loop takes every input
  // meanwhile (the batch window's Stop among it) and hands the thread its next turn.
  Thread::YieldNow();
  sliceStart_ = SteadyMs();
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
  SortVerdict(verdict, counts);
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
    if (!Cancelled && !DontAskForResources)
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
  Busy = false;
  result->Compact();
  if (MyWin) {
    MyWin->BatchStatusUpdate();
    MyWin->SetControlsEnabled();
  }
}

void ValidatorThread::EndAfterFailure(const std::exception& failure) {
  try {
    AddReportLine(FailureLine(failure, kRunPlace));
    GotExep = true;
    Busy = false;
    if (MyWin) MyWin->SetControlsEnabled();
    EndRun();
    return;
  } catch (const std::exception& again) {
    // The end of the report failed too: note it if possible, and never leave the window
    // believing the run goes on.
    try {
      AddReportLine(FailureLine(again, kRunPlace));
    } catch (const std::exception&) {
    }
  }
  Busy = false;
  if (MyWin) {
    try {
      MyWin->BatchStatusUpdate();
      MyWin->SetControlsEnabled();
    } catch (const std::exception&) {
    }
  }
}
