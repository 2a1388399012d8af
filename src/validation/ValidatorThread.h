// ValidatorThread: the batch validator. Each run is a validation job on a worker thread of
// its own: it reads, parses and judges every file of one folder and writes the batch
// validation report about them, as plain text lines or as an XML document, in memory and,
// when a report file is chosen, into that file. The batch validation window makes one, sets
// its folder, report file and options, starts and stops its runs and shows its progress and
// report.
//
// The run never touches the window: its status reaches the window through the main thread
// (at most once a second, when a question comes up and goes, and at the end), and the run's
// end is delivered there. The run's own state (the report in memory, the item in hand, the
// counts) belongs to the worker while Busy; the main thread reads it once the run has ended.
//
// A run is fixed when it starts: it reports on the folder, in the form and to the file
// chosen at that moment, and asks for missing files or not as chosen then. Changes the
// window makes while it runs apply to the next run, except that removing the report file
// stops the writing at once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "validation/ValidationHost.h"
#include "xml/Verdict.h"
#include "xml/MarkupNode.h"

class Encoding;
class BatchValidateWindow;
class ValidationJob;

class ValidatorThread : public RefObject, private QuestionWatcher {
 public:
  explicit ValidatorThread(const Ref<BatchValidateWindow>& window);
  // A run still going is cancelled: it stops, nothing of it is delivered.
  ~ValidatorThread() override;

  // ---- Members the window reads and sets (main thread) ----
  // The report file chosen (nil: the report lives in memory only).
  Ref<FileRef> OutputFile;
  // The folder to validate.
  Ref<FileRef> XMLFolder;
  Boolean FormatInXML = false;
  // Validations never stop to ask for a missing DTD or entity file.
  Boolean DontAskForResources = false;
  Ref<BatchValidateWindow> MyWin;
  // From CallRun until the run's end has been delivered on the main thread.
  Boolean Busy = false;
  // The run stops before its next item: set by Stop and StopNow, and by the run itself when
  // a person declined to give a missing file.
  std::atomic<bool> Cancelled{false};

  // What the window shows of a run: the 1-based number of the folder item in hand, the
  // items counted at the start, the item's name ("" when it is gone), whether its DTD
  // validation has begun (else it is being read), and whether the run waits for a person's
  // answer about a missing file. A copy the run hands to the main thread with each status.
  struct Progress {
    Integer fileNum = 0;
    Integer fileCount = 0;
    String fileName;
    Boolean beforeValidateDTD = false;
    Boolean waitingForAnswer = false;
  };
  // The progress as last handed over (main thread).
  const Progress& Shown() const { return shown_; }

  // ---- The run's own state: the worker's while Busy, the main thread's after ----
  // The report in memory; kept after a run until the next one starts.
  Ref<FastString> result;
  // The line-end byte of the report in memory (13).
  Integer MyLine = 13;
  Integer CurrFileNum = 0;
  Integer FileCount = 0;
  Ref<FileRef> CurrFile;
  Boolean BeforeValidateDTD = false;
  // The run asks its person for a missing file and waits for the answer; the time the
  // question is up is not counted in the seconds the run took.
  Boolean WaitingForAnswer = false;
  // The tick of the last status update of the window.
  Double LastTime = 0;
  // One CR: the line end of the file and of texts of several lines.
  String sMyLine;
  // The report tree of the XML form: document node, root element, entry of the item.
  MarkupNodeRef xRoot, xDoc, xCurrFile;
  // 80 hyphens and a CR: the line that starts each entry.
  String sFileSep;
  // Files read so far in the run.
  Integer ReadCount = 0;
  // The run met an unexpected exception and is ending.
  Boolean GotExep = false;

  // Set before a run; the run calls them on its own thread.
  // The tick counter the run times itself by (1/60 s); Ticks() unless replaced.
  std::function<Integer()> Clock;
  // The date and time written in the report's header; the long date, a space and the
  // long time unless replaced.
  std::function<String()> ReportDate;
  // For tests: runs on the run's thread after each item, with the item's number, the
  // report file brought up to date first.
  std::function<void(Integer item)> AfterItem;

  // The web address named in the report's title and closing words, and the address the
  // failure line asks to write to.
  static String WebAddress;
  static String SupportAddress;

  // ---- The run (main thread) ----
  // Starts a run as a validation job: Busy, not Cancelled, the run's settings fixed.
  // Nothing while a run is still going.
  void CallRun();
  // Stops the run in hand before its next item: the item in hand gets its verdict. Its end
  // is still delivered.
  void Stop();
  // Stops the run in hand at once, inside the reading or validation of the item in hand (the
  // window's close): an item that had not come out valid is reported as not validated. Its
  // end is still delivered.
  void StopNow();
  // Waits for the run in hand to end and delivers its end now (questions it asks meanwhile
  // are answered).
  void Finish();
  // The folder is set, exists and is a folder.
  Boolean HasValidFolder() const;
  // The window's status, when more than 60 ticks have passed since the last one.
  void UpdateIfTime();
  // The item's suffix is "dtd" or "ent", in any letter case.
  static Boolean BadSuffix(const Ref<FileRef>& item);
  // The first failure to write the report file in the last run ("" when none): the
  // message the report holds about it.
  const String& ReportFileFailure() const { return reportFileFailure_; }

  // ---- The report ----
  void AddReportLine(const String& text);
  // Chooses the report file (refusing a folder with a beep and a file that cannot be
  // written with a message), or with nil removes it. Main thread.
  void SetOutPutFile(const Ref<FileRef>& item);
  // The item's name with each CR made a space, between apostrophes.
  static String QuoteSafeFileName(const Ref<FileRef>& item);
  // Starts a report: fixes the run's folder, form, file and questions, empties the report
  // and the report file (which then holds one space).
  void ClearOutPut();
  // Ends a report: the XML form is rendered into result and written to the file whole.
  void FinishReport();
  void AddReportDate();
  void AddReportFolderInfo();
  void AddStartReport();
  void AddReportSep();
  void AddReportNotExists();
  void AddReportCantOpen();
  void AddReportReadingFile();
  void AddReportBadSourceForm(const VerdictRef& error);
  void AddReportValidDTDLess();
  void AddReportValidDTDFull();
  void AddReportBadlyFormed(const String& verdict);
  void AddReportInvalidDTDItself(const String& verdict);
  void AddReportInvalidFragment(const String& verdict);
  void AddReportInvalidDTDConflict(const String& verdict);
  // The run was stopped at once while the file was read or validated: it has no verdict.
  void AddReportNotValidated();
  // stoppedCount, the files the stop cut short, has a line (an attribute) only when there are any.
  void AddReportSummary(Double elapsed, Integer invalidDtdCount, Integer badOrFragmentCount,
                        Integer conflictCount, Integer dtdLessCount, Integer conformingCount,
                        Integer stoppedCount = 0);
  // The item's name with each CR made a space; "" for nil.
  static String SafeFileName(const Ref<FileRef>& item);

  // The report line of an unexpected exception met at place.
  static String FailureLine(const std::exception& exception, const String& place);

 protected:
  // The verdict on one parsed document (the validation service's, by default). On the
  // run's thread.
  virtual VerdictRef Judge(const MarkupNodeRef& document, const Ref<Encoding>& encoding);
  // Whether the run in hand asks for missing files (fixed when it started).
  Boolean DontAsk() const { return runDontAsk_; }

 private:
  struct Counts {
    Integer invalidDtd = 0, badOrFragment = 0, conflict = 0, dtdLess = 0, conforming = 0, stopped = 0;
  };
  // The main thread's end of the object, which the run's posts reach it through; cut when
  // the object goes.
  struct Link {
    ValidatorThread* owner = nullptr;
  };
  // The run, on the worker thread.
  void Event_Run();
  void RunBatch();
  void ValidateItem(Counts& counts);
  void SortVerdict(const String& verdict, Counts& counts);
  // The run was stopped at once (StopNow, a quit): the item in hand, cut short, is counted
  // and reported as not validated. False while the run goes on.
  Boolean CutShort(Counts& counts);
  void EndRun();
  void EndAfterFailure(const std::exception& failure);
  // On the main thread once the run has ended: Busy cleared, the window told.
  void RunEnded();
  Integer Now() const;
  // Fixes the run's folder, form, report file, questions and the report file's line ends
  // from the window's choices and the preferences.
  void FixRun();
  // Report text as the report file holds it: the line ends fixed for the run.
  String ForFile(const String& text) const;
  // Empties the report in memory and the report file.
  void EmptyReport();
  // Hands the run's progress to the main thread, where the window shows it (first: the
  // run's start, which sets the window's scale).
  void PostStatus(Boolean first = false);
  // Runs action on the main thread with this object, unless the object has gone by then.
  void OnMain(std::function<void(ValidatorThread&)> action);
  // A question asked on the run's thread: the status says that the run waits.
  void QuestionAsked() override;
  void QuestionAnswered() override;
  // Adds one attribute to the item's entry (XML form).
  void EntryAttribute(const char* name, const String& value);
  // The "error" child of the item's entry (XML form), of class "file" and the type given.
  MarkupNodeRef AddFileError(const char* type);
  // A file found valid, with the reason of each form.
  void AddReportOK(const char* textReason, const char* xmlReason);
  // An outcome that carries the verdict as its error message.
  void AddOutcomeWithMessage(const char* status, const char* textReason, const char* xmlReason,
                             const String& verdict);
  // The report file could not be written: the message goes into the report, the file is
  // dropped for the rest of the run (and as the window's choice).
  void ReportFileFailed(const char* when);
  // The window removed the report file while the run goes on: the run writes no more.
  void DropReportFileWhenRemoved();
  // Appends the text lines not yet written to the report file. Called after each item,
  // before a question and at the end.
  void FlushReportFile();

  // What the running report is about and where it goes, fixed when it starts.
  Ref<FileRef> reportFolder_;
  Ref<FileRef> reportFile_;
  Boolean reportInXML_ = false;
  Boolean runDontAsk_ = false;
  String reportFileFailure_;
  // Report text lines waiting to be appended to the report file.
  String unwritten_;
  // The report file of the run in hand as the main thread knows it (nil once removed or
  // failed), and the window's removing it, for the run to see.
  Ref<FileRef> runFile_;
  // The line ends of the report file: the save-lines preference when the run started.
  String runLineEnd_ = "\n";
  std::atomic<bool> reportFileRemoved_{false};
  // Questions up (nested ones counted), when the outermost came, the ticks spent waiting.
  Integer questionsUp_ = 0;
  Integer questionSince_ = 0;
  Integer waited_ = 0;
  Progress shown_;
  std::shared_ptr<Link> link_;
  std::shared_ptr<ValidationJob> job_;
};
