// The batch validation report of ValidatorThread: choosing and preparing the report file,
// the lines of the text form, the tree of the XML form, the header, one entry per folder
// item, the outcome of each file, the summary and the end of the report.
//
// Text form: each line is CR followed by the line, appended to result and, when there is
// a report file, gathered for the file and appended to it after each item. XML form:
// elements of a report tree, rendered into result and written to the file whole when the
// report ends.
//
// The report is written on the run's thread; choosing the report file is the main thread's.
#include <algorithm>

#include "platform/runtime/Date.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/SafeFileWriter.h"
#include "platform/runtime/TextFilters.h"
#include "text/EncodingServices.h"
#include "platform/bytes/Utf8.h"
#include "text/Files.h"
#include "validation/TextOf.h"
#include "validation/ValidatorThread.h"
#include "xml/Diagnostics.h"

namespace {

const char kReportFileType[] = "text";
const char kDocumentFileType[] = "Arbolet Document";

String Number(Integer n) { return std::to_string(n); }

// Text as the XML form can hold it: bytes that are not UTF-8 and control characters that
// XML does not allow (all below 32 but TAB, LF and CR) become U+FFFD, so that a file name
// or a message can never make the report unreadable.
String XMLSafe(const String& text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  String out;
  out.reserve(text.size());
  while (p < end) {
    std::uint32_t cp = 0;
    const int n = utf8::Decode(p, end, &cp);
    if (n == 0 || (cp < 32 && cp != 9 && cp != 10 && cp != 13) || cp == 0xFFFE || cp == 0xFFFF) {
      out += kReplacement;
      p += n == 0 ? 1 : n;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p), static_cast<String::size_type>(n));
    p += n;
  }
  return out;
}

}  // namespace

String ValidatorThread::WebAddress = "https://arbolet.example.org/";
String ValidatorThread::SupportAddress = "support@arbolet.example.org";

// ---- Lines and the report file ----------------------------------------------------------

void ValidatorThread::AddReportLine(const String& text) {
  Diagnostics::Assert(static_cast<bool>(result), "ValidatorThread.AddReportLine");
  if (!result) return;
  if (reportInXML_) {
    if (!text.empty() && xRoot) xRoot->NewElementChild("msg")->AddSafeText(Tessel(XMLSafe(text)));
    return;
  }
  result->AppendByte(MyLine);
  result->AppendData(text);
  DropReportFileWhenRemoved();
  if (reportFile_) {
    unwritten_ += sMyLine;
    unwritten_ += text;
  }
}

void ValidatorThread::DropReportFileWhenRemoved() {
  if (!reportFile_ || !reportFileRemoved_.load()) return;
  reportFile_ = nullptr;
  unwritten_.clear();
}

String ValidatorThread::ForFile(const String& text) const { return ReplaceLineEndings(text, runLineEnd_); }

void ValidatorThread::FlushReportFile() {
  DropReportFileWhenRemoved();
  if (unwritten_.empty()) return;
  const String text = ForFile(unwritten_);
  unwritten_.clear();
  if (reportFile_ && !Files::WriteFileAppend(reportFile_, text, kReportFileType))
    ReportFileFailed("during validation");
}

void ValidatorThread::ReportFileFailed(const char* when) {
  const String message =
      "The output file '" + reportFile_->Name() + "' was unable to be written to " + when + ".";
  result->AppendByte(13);
  result->AppendByte(13);
  result->AppendData(message);
  if (reportFileFailure_.empty()) reportFileFailure_ = message;
  // The window's choice of that file goes too (on the main thread, whose choice it is).
  auto forget = [failed = reportFile_](ValidatorThread& v) {
    if (v.OutputFile && Files::FilesAreSame(v.OutputFile, failed)) v.OutputFile = nullptr;
    if (v.runFile_ && Files::FilesAreSame(v.runFile_, failed)) v.runFile_ = nullptr;
  };
  if (MainThread::IsMain() && !Busy)
    forget(*this);
  else
    OnMain(forget);
  reportFile_ = nullptr;
}

void ValidatorThread::SetOutPutFile(const Ref<FileRef>& item) {
  if (!item) {
    OutputFile = nullptr;
    // A running report stops writing at once: the run sees the removal before its next
    // line and its next write.
    if (Busy) {
      runFile_ = nullptr;
      reportFileRemoved_.store(true);
    } else {
      reportFile_ = nullptr;
      unwritten_.clear();
    }
    return;
  }
  if (item->Exists() && item->Directory()) {
    Beep();
    return;
  }
  // The file a running report is being written to is known to be writable, and writing
  // the short text into it now would cut that report short.
  if (Busy && runFile_ && Files::FilesAreSame(item, runFile_)) {
    OutputFile = item;
    return;
  }
  if (Files::WriteFile(item, "Arbolet Batch Validation", kDocumentFileType)) {
    OutputFile = item;
    return;
  }
  Files::BeepBox("Can't write to the file '" + item->Name() +
                       "'. It could be locked, on a locked volume, or already in use by another program.");
}

String ValidatorThread::SafeFileName(const Ref<FileRef>& item) {
  if (!item) return String();
  String name = item->Name();
  std::replace(name.begin(), name.end(), '\r', ' ');
  return name;
}

String ValidatorThread::QuoteSafeFileName(const Ref<FileRef>& item) {
  return "'" + SafeFileName(item) + "'";
}

void ValidatorThread::ClearOutPut() {
  FixRun();
  EmptyReport();
}

void ValidatorThread::FixRun() {
  reportFolder_ = XMLFolder;
  reportFile_ = OutputFile;
  reportInXML_ = FormatInXML;
  runDontAsk_ = DontAskForResources;
  runFile_ = OutputFile;
  runLineEnd_ = EncodingServices::PrefSaveLinesText();
  reportFileRemoved_.store(false);
}

void ValidatorThread::EmptyReport() {
  if (xDoc) xDoc->Dispose();
  xDoc = New<MarkupNode>();
  xDoc->NewElementChild("?xml")->AttribAdd("version", "1.0");
  xRoot = xDoc->NewElementChild("arbolet-report");
  xRoot->AttribAdd("kind", "Batch Validation");
  xCurrFile = nullptr;
  result->SetLength(0);
  result->Compact();

  reportFileFailure_.clear();
  unwritten_.clear();
  DropReportFileWhenRemoved();
  // Text lines are appended to what the file holds, so a file that could not be emptied
  // would end up with an old report in front of the new one. The XML form replaces the
  // whole file at the end and reports its own failure then. The space only starts the
  // report to come: the run does not wait for the disk to hold it.
  if (!reportFile_) return;
  SafeFileWriter emptying;
  emptying.durable = false;
  if (!(emptying.Open(reportFile_, kDocumentFileType) && emptying.Write(" ") && emptying.Commit()) &&
      !reportInXML_)
    ReportFileFailed("during validation");
}

void ValidatorThread::FinishReport() {
  if (!reportInXML_) return;
  result->SetLength(0);
  // A report that could not be rendered (the render has said why) is not written over the file.
  bool rendered = true;
  if (xDoc) {
    const Tessel text = xDoc->RenderWhiteLoose();
    rendered = !text.IsNil();
    result->AppendData(text);
    xDoc->Dispose();
  }
  xCurrFile = nullptr;
  xDoc = nullptr;
  xRoot = nullptr;
  DropReportFileWhenRemoved();
  if (reportFile_ &&
      (!rendered || !Files::WriteFile(reportFile_, ForFile(String(result->View())), kReportFileType)))
    ReportFileFailed("after validation");
}

// ---- The header ------------------------------------------------------------------------

void ValidatorThread::AddReportDate() {
  const String date = ReportDate ? ReportDate() : [] {
    const Date now;
    return now.LongDate() + " " + now.LongTime();
  }();
  if (reportInXML_)
    xRoot->NewElementChild("date")->AddSafeText(Tessel(XMLSafe(date)));
  else
    AddReportLine(date);
}

void ValidatorThread::AddReportFolderInfo() {
  const Integer count = reportFolder_ ? reportFolder_->Count() : 0;
  if (reportInXML_) {
    MarkupNodeRef info = xRoot->NewElementChild("folderinfo");
    info->AttribSafeAdd("name", XMLSafe(SafeFileName(reportFolder_)));
    info->AttribSafeAdd("filecount", Number(count));
  } else {
    AddReportLine("Reading folder: " + QuoteSafeFileName(reportFolder_));
    AddReportLine("Possible number of files: " + Number(count));
  }
}

void ValidatorThread::AddStartReport() {
  AddReportLine(String());
  AddReportLine("An Arbolet Batch Validation report file. " + WebAddress);
  AddReportDate();
  AddReportFolderInfo();
  AddReportLine("Let's start.");
  AddReportLine(sMyLine);
}

// ---- Entries ---------------------------------------------------------------------------

void ValidatorThread::EntryAttribute(const char* name, const String& value) {
  if (xCurrFile) xCurrFile->AttribSafeAdd(name, XMLSafe(value));
}

void ValidatorThread::AddReportSep() {
  if (reportInXML_)
    xCurrFile = xRoot->NewElementChild("filevalidation");
  else
    AddReportLine(sFileSep);
}

MarkupNodeRef ValidatorThread::AddFileError(const char* type) {
  MarkupNodeRef error = xCurrFile->NewElementChild("error");
  error->AttribSafeAdd("class", "file");
  error->AttribSafeAdd("type", type);
  return error;
}

void ValidatorThread::AddReportNotExists() {
  if (reportInXML_) {
    MarkupNodeRef error = AddFileError("file doesn't exist.");
    error->AttribSafeAdd("filenumber", Number(CurrFileNum));
    error->AttribSafeAdd("outof", Number(FileCount));
  } else {
    AddReportLine("File-Error: A file that was expected to exist, didn't exist. File number " +
                  Number(CurrFileNum) + " out of " + Number(FileCount) + " files.");
  }
}

void ValidatorThread::AddReportCantOpen() {
  if (reportInXML_) {
    AddFileError("can't open.")->AttribSafeAdd("name", XMLSafe(SafeFileName(CurrFile)));
  } else {
    AddReportLine("File-Error: Can't open the file " + QuoteSafeFileName(CurrFile));
  }
}

void ValidatorThread::AddReportReadingFile() {
  if (reportInXML_) {
    EntryAttribute("name", SafeFileName(CurrFile));
    EntryAttribute("num", Number(ReadCount));
  } else {
    AddReportLine("Reading-file: " + Number(ReadCount) + "  " + QuoteSafeFileName(CurrFile));
  }
}

// ---- Outcomes --------------------------------------------------------------------------

void ValidatorThread::AddReportBadSourceForm(const VerdictRef& error) {
  const String reason = error ? TextOf(error->Reason) : String();
  const Integer position = error ? error->CharPos : -1;
  if (reportInXML_) {
    EntryAttribute("validity", "Invalid XML");
    EntryAttribute("reason", "Badly-formed XML source");
    EntryAttribute("bytepos", Number(position));
    if (error && error->Line > 0) {
      EntryAttribute("line", Number(error->Line));
      EntryAttribute("column", Number(error->Column));
    }
    if (xCurrFile) xCurrFile->AddSafeText(Tessel(XMLSafe(reason)));
  } else {
    AddReportLine("Validity-Status: Invalid XML");
    const String where = error ? error->LineAndColumn() : String();
    AddReportLine("Reason: Badly-formed XML source: " + reason + "\rAt byte pos: " + Number(position) +
                  (where.empty() ? String() : ", " + where));
  }
}

void ValidatorThread::AddReportOK(const char* textReason, const char* xmlReason) {
  if (reportInXML_) {
    EntryAttribute("validity", "OK");
    EntryAttribute("reason", xmlReason);
  } else {
    AddReportLine("Validity-Status: OK");
    AddReportLine(String("Reason: ") + textReason);
  }
}

void ValidatorThread::AddReportValidDTDLess() { AddReportOK("File is well-formed.", "File is well-formed."); }

void ValidatorThread::AddReportValidDTDFull() {
  AddReportOK("File is well-formed, and conforms to it's DTD perfectly.",
              "File is well-formed, and conforms to it's DTD perfectly");
}

void ValidatorThread::AddReportBadlyFormed(const String& verdict) {
  if (reportInXML_) {
    EntryAttribute("validity", "Invalid XML");
    if (xCurrFile) xCurrFile->AddSafeText(Tessel(XMLSafe(verdict)));
  } else {
    AddReportLine("Validity-Status: Invalid XML");
    AddReportLine("Reason: Badly-formed XML structure: " + verdict);
  }
}

void ValidatorThread::AddOutcomeWithMessage(const char* status, const char* textReason, const char* xmlReason,
                                            const String& verdict) {
  if (reportInXML_) {
    EntryAttribute("validity", status);
    EntryAttribute("reason", xmlReason);
    if (xCurrFile) xCurrFile->AddSafeText(Tessel(XMLSafe(verdict)));
  } else {
    AddReportLine(String("Validity-Status: ") + status);
    AddReportLine(String("Reason: ") + textReason);
    AddReportLine("Error-Message:");
    AddReportLine(verdict);
  }
}

void ValidatorThread::AddReportInvalidDTDItself(const String& verdict) {
  AddOutcomeWithMessage("Invalid DTD", "The DTD itself was invalid.", "The DTD itself was invalid", verdict);
}

void ValidatorThread::AddReportInvalidFragment(const String& verdict) {
  const char reason[] =
      "The XML was not valid as a complete document, only as part of a document ( a fragment ).";
  AddOutcomeWithMessage("Invalid XML", reason, reason, verdict);
}

void ValidatorThread::AddReportInvalidDTDConflict(const String& verdict) {
  AddOutcomeWithMessage("Invalid XML", "The XML conflicts the DTD.", "The XML conflicts the DTD", verdict);
}

void ValidatorThread::AddReportNotValidated() {
  if (reportInXML_) {
    EntryAttribute("validity", "Not validated");
    EntryAttribute("reason", "The run was stopped before this file was validated");
  } else {
    AddReportLine("Validity-Status: Not validated");
    AddReportLine("Reason: The run was stopped before this file was validated.");
  }
}

// ---- The summary -----------------------------------------------------------------------

void ValidatorThread::AddReportSummary(Double elapsed, Integer invalidDtdCount, Integer badOrFragmentCount,
                                       Integer conflictCount, Integer dtdLessCount, Integer conformingCount,
                                       Integer stoppedCount) {
  const String seconds = Format(elapsed / 60.0, "#.0000");
  if (reportInXML_) {
    MarkupNodeRef summary = xRoot->NewElementChild("summary");
    if (Cancelled) summary->AttribSafeAdd("cancelled", "true");
    summary->NewElementChild("secondselapsed")->AddText(Tessel(seconds));
    MarkupNodeRef read = summary->NewElementChild("filesread");
    read->AttribSafeAdd("read", Number(ReadCount));
    read->AttribSafeAdd("outof", Number(FileCount));
    MarkupNodeRef totals = summary->NewElementChild("over-all-results");
    totals->AttribSafeAdd("dtd-itself-invalid", Number(invalidDtdCount));
    totals->AttribSafeAdd("badly-formed-xml", Number(badOrFragmentCount));
    totals->AttribSafeAdd("xml-invalid-by-dtd", Number(conflictCount));
    totals->AttribSafeAdd("well-formed-dtdless", Number(dtdLessCount));
    totals->AttribSafeAdd("well-formed-dtd-conforming", Number(conformingCount));
    if (stoppedCount > 0) totals->AttribSafeAdd("not-validated-stopped", Number(stoppedCount));
    AddReportLine("\r{ This file was generated by Arbolet.\rArbolet. Powering XML for the Macintosh. '" +
                  WebAddress + "' }");
    return;
  }
  AddReportLine(sFileSep + "Summary:");
  AddReportLine(Cancelled ? "User cancelled operation:" : "Batch-Complete:");
  AddReportLine("Seconds-Elapsed: " + seconds);
  AddReportLine(Number(ReadCount) + " files read, out of a possible " + Number(FileCount));
  AddReportLine(String());
  AddReportLine("Over-All-Results:");
  AddReportLine("Unable to validate due to invalid DTDs: " + Number(invalidDtdCount));
  AddReportLine("Badly formed, or fragment XML: " + Number(badOrFragmentCount));
  AddReportLine("Well formed XML, but conflicts the DTD: " + Number(conflictCount));
  AddReportLine("Well formed, DTDless XML: " + Number(dtdLessCount));
  AddReportLine("Well formed, DTD conforming XML: " + Number(conformingCount));
  if (stoppedCount > 0) AddReportLine("Not validated, the run was stopped: " + Number(stoppedCount));
  AddReportLine("\r{ This file was generated by Arbolet.\rArbolet. Powering XML for the Macintosh. <" +
                WebAddress + "> }");
}
