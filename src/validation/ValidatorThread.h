// ValidatorThread: the batch validator. A cooperative thread that reads, parses and
// judges every file of one folder and writes the batch validation report about them, as
// plain text lines or as an XML document, in memory and, when a report file is chosen,
// into that file. The batch validation window makes one, sets its folder, report file and
// options, starts and stops its runs and shows its progress and report.
//
// A run is fixed when it starts: it reports on the folder, in the form and to the file
// chosen at that moment. Changes the window makes while it runs apply to the next run,
// except that removing the report file stops the writing at once.
#pragma once

#include <functional>

#include "platform/gui/Thread.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "validation/ValidationHost.h"
#include "xml/Verdict.h"
#include "xml/MarkupNode.h"

class Encoding;
class BatchValidateWindow;

class ValidatorThread : public Thread, private QuestionWatcher {
 public:
  explicit ValidatorThread(const Ref<BatchValidateWindow>& window);
  ~ValidatorThread() override;

  // ---- Members the window reads and sets ----
  // The report file chosen (nil: the report lives in memory only).
  Ref<FileRef> OutputFile;
  // The folder to validate.
  Ref<FileRef> XMLFolder;
  // The report in memory; kept after a run until the next one starts.
  Ref<FastString> result;
  Boolean Cancelled = false;
  Boolean Busy = false;
  Ref<BatchValidateWindow> MyWin;
  // The line-end byte of the report in memory (13).
  Integer MyLine = 13;
  // The 1-based number of the folder item in hand, the items counted at the start, the
  // item itself, and whether its DTD validation has begun (else it is being read).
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
  Boolean FormatInXML = false;
  // The report tree of the XML form: document node, root element, entry of the item.
  MarkupNodeRef xRoot, xDoc, xCurrFile;
  // 80 hyphens and a CR: the line that starts each entry.
  String sFileSep;
  // Files read so far in the run.
  Integer ReadCount = 0;
  // The run met an unexpected exception and is ending.
  Boolean GotExep = false;
  // Validations never stop to ask for a missing DTD or entity file.
  Boolean DontAskForResources = false;
  // Milliseconds of work between two yields of a run: the items that fit in one slice
  // are judged in one turn. 0 yields after every item.
  Integer SliceMs = 8;

  // The tick counter the run times itself by (1/60 s); Ticks() unless replaced.
  std::function<Integer()> Clock;
  // The date and time written in the report's header; the long date, a space and the
  // long time unless replaced.
  std::function<String()> ReportDate;

  // The web address named in the report's title and closing words, and the address the
  // failure line asks to write to.
  static String WebAddress;
  static String SupportAddress;

  // ---- The run ----
  // Starts a run: Busy, not Cancelled, the thread started. Nothing while a run is still
  // going (the thread has not finished yet).
  void CallRun();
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
  // written with a message), or with nil removes it.
  void SetOutPutFile(const Ref<FileRef>& item);
  // The item's name with each CR made a space, between apostrophes.
  static String QuoteSafeFileName(const Ref<FileRef>& item);
  // Starts a report: fixes the run's folder, form and file, empties the report and the
  // report file (which then holds one space).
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
  void AddReportSummary(Double elapsed, Integer invalidDtdCount, Integer badOrFragmentCount,
                        Integer conflictCount, Integer dtdLessCount, Integer conformingCount);
  // The item's name with each CR made a space; "" for nil.
  static String SafeFileName(const Ref<FileRef>& item);

  // The report line of an unexpected exception met at place.
  static String FailureLine(const std::exception& exception, const String& place);

 protected:
  void Event_Run() override;
  // The verdict on one parsed document (the validation service's, by default).
  virtual VerdictRef Judge(const MarkupNodeRef& document, const Ref<Encoding>& encoding);

 private:
  struct Counts {
    Integer invalidDtd = 0, badOrFragment = 0, conflict = 0, dtdLess = 0, conforming = 0;
  };
  void RunBatch();
  void ValidateItem(Counts& counts);
  void SortVerdict(const String& verdict, Counts& counts);
  void EndRun();
  void EndAfterFailure(const std::exception& failure);
  Integer Now() const;
  // A question asked on this thread's own stack: the status says that the run waits.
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
  // dropped for the rest of the run.
  void ReportFileFailed(const char* when);
  // Appends the text lines not yet written to the report file. Called before every yield,
  // so the file is up to date whenever anything else may run.
  void FlushReportFile();
  // The slice of work in hand is used up (or slices are off): time to yield.
  Boolean SliceUsedUp();
  // Yields, the report file brought up to date first; starts the next slice.
  void YieldBetweenItems();

  // What the running report is about and where it goes, fixed by ClearOutPut.
  Ref<FileRef> reportFolder_;
  Ref<FileRef> reportFile_;
  Boolean reportInXML_ = false;
  String reportFileFailure_;
  // Report text lines waiting to be appended to the report file.
  String unwritten_;
  // When the slice of work in hand began (steady clock, milliseconds).
  Int64 sliceStart_ = 0;
  // Questions up (nested ones counted), when the outermost came, the ticks spent waiting.
  Integer questionsUp_ = 0;
  Integer questionSince_ = 0;
  Integer waited_ = 0;
};
