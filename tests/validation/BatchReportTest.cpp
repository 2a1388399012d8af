// The batch validation report: both forms against golden text for a folder of documents
// with every outcome, the wording of names and numbers, and what happens to the report
// file when it cannot be written.
#include "BatchTestSupport.h"
#include "platform/runtime/TextFilters.h"
#include "text/EncodingServices.h"

using namespace batch_test;

namespace {

class BatchReportTest : public BatchTest {};

TEST_F(BatchReportTest, GoldenReportsOfTheFixtureFolder) {
  // Each form, with the run held after every item while the main thread runs, and not.
  for (const auto& [xml, held] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
    SCOPED_TRACE(String(xml ? "XML form" : "text form") + (held ? ", held after each item" : ""));
    DocumentValidation::SetDTDCache(nullptr);
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = New<FileRef>(FixtureFolder());
    v->FormatInXML = xml;
    const Ref<FileRef> file = New<FileRef>(Path(xml ? "report.xml" : "report.txt"));
    v->SetOutPutFile(file);
    // While the run is held, the save-lines preference changes: the file keeps the line
    // ends the run started with.
    const Integer saveLines = EncodingServices::PrefSaveLines();
    RunToEnd(*v, held ? [](Integer) { EncodingServices::lPrefSaveLines = 2; } : std::function<void(Integer)>());
    EncodingServices::lPrefSaveLines = saveLines;
    const String report = Report(*v);
    ExpectGolden(xml ? "batch-report.xml" : "batch-report.txt", Lines(report));
    // The file holds the report with LF line ends; in the text form after the space it
    // was emptied to.
    EXPECT_EQ(ReadAll(file->NativePath()), ReplaceLineEndings(xml ? report : " " + report, "\n"));
    EXPECT_TRUE(v->ReportFileFailure().empty());
    if (xml) ExpectWellFormed(file);
  }
}

}  // namespace

namespace {

// Runs the report operations for one read file, as the run calls them.
void ReportOneFile(ValidatorThread& v, const Ref<FileRef>& file, const VerdictRef& error) {
  v.ClearOutPut();
  v.FileCount = 1;
  v.AddStartReport();
  v.CurrFileNum = 1;
  v.CurrFile = file;
  v.ReadCount = 1;
  v.AddReportSep();
  v.AddReportReadingFile();
  v.AddReportBadSourceForm(error);
  v.AddReportSummary(90, 0, 1, 0, 0, 0);
  v.AddReportLine(v.sMyLine);
  v.FinishReport();
}

TEST_F(BatchReportTest, NamesPositionsAndSecondsInBothForms) {
  Ref<FileRef> folder = Dir("two\rlines");
  Ref<FileRef> file = Write("two\rlines/it's <odd>\r.xml", "x");
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  // An error without a position.
  const VerdictRef error = New<Verdict>(String("No <source> & nothing"));

  ReportOneFile(*v, file, error);
  const String text = Report(*v);
  EXPECT_NE(text.find("\rReading folder: 'two lines'\rPossible number of files: 1\r"), String::npos) << text;
  EXPECT_NE(text.find("\rReading-file: 1  'it's <odd> .xml'\r"), String::npos) << text;
  EXPECT_NE(text.find("\rReason: Badly-formed XML source: No <source> & nothing\rAt byte pos: -1\r"),
            String::npos)
      << text;
  EXPECT_NE(text.find("\rSeconds-Elapsed: 1.5000\r"), String::npos) << text;

  v->FormatInXML = true;
  ReportOneFile(*v, file, error);
  const String xml = Report(*v);
  EXPECT_NE(xml.find("<folderinfo name=\"two lines\" filecount=\"1\"/>"), String::npos) << xml;
  EXPECT_NE(
      xml.find("<filevalidation name=\"it&#39;s &#60;odd&#62; .xml\" num=\"1\" validity=\"Invalid XML\" "
               "reason=\"Badly-formed XML source\" bytepos=\"-1\">No &lt;source&gt; &amp; nothing<"),
      String::npos)
      << xml;
  EXPECT_NE(xml.find("<secondselapsed>1.5000</secondselapsed>"), String::npos) << xml;
  // The rendered report reads back as XML.
  MarkupNodeRef parsed;
  VerdictRef parseError;
  EXPECT_TRUE(XmlText::ParseXMLSource(Tessel(xml), parsed, parseError))
      << (parseError ? TextOf(parseError->Reason) : String());
  if (parsed) parsed->Dispose();
  ExpectWellFormed(Write("names.xml", xml));

  // Seconds: four decimals, no zero before the point.
  v->FormatInXML = false;
  for (const auto& [ticks, shown] : {std::pair{30.0, ".5000"}, {0.0, ".0000"}, {7261.0, "121.0167"}}) {
    v->ClearOutPut();
    v->AddReportSummary(ticks, 0, 0, 0, 0, 0);
    EXPECT_NE(Report(*v).find(String("\rSeconds-Elapsed: ") + shown + "\r"), String::npos) << shown;
  }
}

// XML form, a report tree that cannot be rendered: the render says why, the file keeps
// what it held when the run began, and the report says it was not written.
TEST_F(BatchReportTest, AReportThatCannotBeRenderedIsNotWritten) {
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = Dir("broken");
  v->FormatInXML = true;
  Ref<FileRef> file = Write("report.xml", "the last report");
  v->SetOutPutFile(file);
  v->ClearOutPut();
  const String atStart = ReadAll(file->NativePath());
  v->AddStartReport();
  MarkupNodeRef broken = v->xRoot->NewElementChild("broken");
  broken->AttribAdd(Tessel("a"), Tessel("1"));
  broken->AttribVals()[0] = Tessel();  // a nil value: the writer meets a run-time error
  recording_.messages.clear();
  v->FinishReport();
  EXPECT_EQ(ReadAll(file->NativePath()), atStart);
  ASSERT_FALSE(recording_.messages.empty());
  EXPECT_NE(recording_.messages[0].find("XML_Element.Render"), String::npos) << recording_.messages[0];
  EXPECT_EQ(Report(*v), "\r\rThe output file 'report.xml' was unable to be written to after validation.");
  EXPECT_FALSE(v->ReportFileFailure().empty());
}

TEST_F(BatchReportTest, AnEmptyFolderGivesAHeaderAndZeroCounts) {
  for (const bool xml : {false, true}) {
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = Dir("empty");
    v->FormatInXML = xml;
    RunToEnd(*v);
    const String report = Report(*v);
    if (xml) {
      EXPECT_NE(report.find("<folderinfo name=\"empty\" filecount=\"0\"/>"), String::npos) << report;
      EXPECT_EQ(report.find("<filevalidation"), String::npos);
      EXPECT_NE(
          report.find("<filesread read=\"0\" outof=\"0\"/>\r      <over-all-results dtd-itself-invalid=\"0\" "
                      "badly-formed-xml=\"0\" xml-invalid-by-dtd=\"0\" well-formed-dtdless=\"0\" "
                      "well-formed-dtd-conforming=\"0\"/>"),
          String::npos)
          << report;
    } else {
      EXPECT_EQ(report.find("Reading-file"), String::npos);
      EXPECT_NE(report.find("\rBatch-Complete:\rSeconds-Elapsed: .0000\r0 files read, out of a possible 0\r\r"
                            "Over-All-Results:\rUnable to validate due to invalid DTDs: 0\r"),
                String::npos)
          << report;
    }
  }
}

TEST_F(BatchReportTest, ChoosingTheReportFile) {
  Ref<ValidatorThread> v = NewValidator();
  v->SetOutPutFile(Dir("a folder"));  // refused with a beep
  EXPECT_FALSE(v->OutputFile);
  EXPECT_EQ(recording_.beeps, 1);

  Ref<FileRef> locked = Write("locked.txt", "kept");
  {
    RefusingCalls refuse;
    refuse.prefix = Path("locked");
    ScopedFileSystemCalls scope(&refuse);
    v->SetOutPutFile(locked);
  }
  EXPECT_FALSE(v->OutputFile);
  ASSERT_EQ(recording_.messages.size(), 1u);
  EXPECT_EQ(
      recording_.messages[0],
      "Can't write to the file 'locked.txt'. It could be locked, on a locked volume, or already in use by "
      "another program.");
  EXPECT_EQ(ReadAll(locked->NativePath()), "kept");

  Ref<FileRef> report = Write("report.txt", "an old report");
  v->SetOutPutFile(report);
  EXPECT_EQ(v->OutputFile.Get(), report.Get());
  EXPECT_EQ(ReadAll(report->NativePath()), "Arbolet Batch Validation");
  v->SetOutPutFile(nullptr);
  EXPECT_FALSE(v->OutputFile);
}

TEST_F(BatchReportTest, AReportFileThatFailsIsNeverLeftLookingComplete) {
  const String during = "\r\rThe output file 'report.txt' was unable to be written to during validation.";
  const String after = "\r\rThe output file 'report.xml' was unable to be written to after validation.";
  RefusingCalls refuse;
  refuse.prefix = Path("report");

  // Text form, the file refuses appends from the third item on: it keeps the lines
  // written so far; the report goes on in memory with the message where it failed.
  {
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = New<FileRef>(FixtureFolder());
    Ref<FileRef> file = Write("report.txt", "");
    v->SetOutPutFile(file);
    refuse.refuseWholeWrites = false;
    std::unique_ptr<ScopedFileSystemCalls> scope;
    String writtenBefore;
    RunToEnd(*v, [&](Integer item) {
      if (item == 2) {
        writtenBefore = ReadAll(file->NativePath());
        scope = std::make_unique<ScopedFileSystemCalls>(&refuse);
      }
    });
    scope.reset();
    const String report = Report(*v);
    const String::size_type failed = report.find(during);
    ASSERT_NE(failed, String::npos) << report;
    EXPECT_EQ(report.find(during, failed + 1), String::npos);
    EXPECT_NE(report.find("Summary:", failed), String::npos);
    EXPECT_EQ(ReadAll(file->NativePath()), writtenBefore);
    EXPECT_EQ(writtenBefore, ReplaceLineEndings(" " + report.substr(0, writtenBefore.size() - 1), "\n"));
    EXPECT_FALSE(v->OutputFile);
    EXPECT_EQ(v->ReportFileFailure(), during.substr(2));
  }
  // Text form, the file cannot be emptied at the start (its folder takes no new files)
  // but would take appends: the new report must not follow the old one in it.
  {
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = Dir("empty");
    Ref<FileRef> file = Write("report.txt", "");
    v->SetOutPutFile(file);
    Write("report.txt", "the last report");
    refuse.prefix = Path("report.txt.arbolet-save-");
    refuse.refuseAppends = false;
    refuse.refuseWholeWrites = true;
    ScopedFileSystemCalls scope(&refuse);
    RunToEnd(*v);
    EXPECT_EQ(ReadAll(file->NativePath()), "the last report");
    EXPECT_EQ(Report(*v).rfind(during, 0), 0u) << Report(*v);
    EXPECT_FALSE(v->ReportFileFailure().empty());
  }
  // XML form, the whole report cannot be written at the end: the file keeps what it had,
  // the message follows the XML.
  {
    Ref<ValidatorThread> v = NewValidator();
    v->XMLFolder = New<FileRef>(FixtureFolder());
    v->FormatInXML = true;
    Ref<FileRef> file = Write("report.xml", "");
    v->SetOutPutFile(file);
    refuse.prefix = Path("report.xml");
    refuse.refuseAppends = true;
    std::unique_ptr<ScopedFileSystemCalls> scope;
    RunToEnd(*v, [&](Integer item) {
      if (item == 1) scope = std::make_unique<ScopedFileSystemCalls>(&refuse);
    });
    scope.reset();
    const String report = Report(*v);
    EXPECT_EQ(ReadAll(file->NativePath()), " ");
    ASSERT_GE(report.size(), after.size());
    EXPECT_EQ(report.substr(report.size() - after.size()), after);
    EXPECT_EQ(report.find("</arbolet-report>" + after), report.size() - after.size() - 17);
  }
}

TEST_F(BatchReportTest, ChangesDuringARunApplyToTheNextRun) {
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = New<FileRef>(FixtureFolder());
  Ref<FileRef> first = Write("first.txt", "");
  Ref<FileRef> second = Write("second.xml", "");
  v->SetOutPutFile(first);
  RunToEnd(*v, [&](Integer item) {
    if (item != 1) return;
    v->FormatInXML = true;
    v->XMLFolder = Dir("empty");
    v->SetOutPutFile(second);
    v->SetOutPutFile(first);  // the running report's own file is not cut short
    v->SetOutPutFile(second);
  });
  const String report = Report(*v);
  EXPECT_EQ(report.rfind("\r\rAn Arbolet Batch Validation report file.", 0), 0u);
  EXPECT_NE(report.find("Reading-file: 7  'missing-dtd.xml'"), String::npos);
  EXPECT_EQ(report.find("<filevalidation"), String::npos);
  EXPECT_EQ(ReadAll(first->NativePath()), ReplaceLineEndings(" " + report, "\n"));
  EXPECT_EQ(ReadAll(second->NativePath()), "Arbolet Batch Validation");
  EXPECT_EQ(v->OutputFile.Get(), second.Get());

  // Removing the report file stops the writing at once.
  v->XMLFolder = New<FileRef>(FixtureFolder());
  RunToEnd(*v, [&](Integer item) {
    if (item == 1) v->SetOutPutFile(nullptr);
  });
  EXPECT_EQ(Report(*v).rfind("<?xml version=\"1.0\"?>\r<arbolet-report", 0), 0u);
  EXPECT_EQ(ReadAll(second->NativePath()), " ");
}

TEST_F(BatchReportTest, TheXMLFormHoldsAnyNameAndMessage) {
  // Names with bytes that are not UTF-8 and with control characters, and a message with
  // markup: the report stays readable XML.
  Ref<FileRef> folder = Dir("odd\x01names");
  Write("odd\x01names/caf\xE9 & <co>.xml", "<?xml version=\"1.0\"?>\n<a>&oops;</a>\n");
  Write("odd\x01names/ok\x02.xml", "<?xml version=\"1.0\"?>\n<a/>\n");
  Ref<ValidatorThread> v = NewValidator();
  v->XMLFolder = folder;
  v->FormatInXML = true;
  v->ReportDate = [] { return String("1 < 2 & \x07"); };
  Ref<FileRef> file = Write("odd.xml", "");
  v->SetOutPutFile(file);
  RunToEnd(*v);
  const String report = Report(*v);
  EXPECT_NE(report.find("<date>1 &lt; 2 &amp; \xEF\xBF\xBD</date>"), String::npos) << report;
  EXPECT_NE(report.find("<folderinfo name=\"odd\xEF\xBF\xBDnames\" filecount=\"2\"/>"), String::npos)
      << report;
  EXPECT_NE(report.find("name=\"caf\xEF\xBF\xBD &amp; &#60;co&#62;.xml\""), String::npos) << report;
  EXPECT_NE(report.find("name=\"ok\xEF\xBF\xBD.xml\""), String::npos) << report;
  ExpectWellFormed(file);
  // The text form keeps the names as they are.
  v->FormatInXML = false;
  RunToEnd(*v);
  EXPECT_NE(Report(*v).find("\rReading-file: 2  'ok\x02.xml'\r"), String::npos);
}

}  // namespace
