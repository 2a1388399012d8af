// The batch validation window in the middle of a run and the DTD progress window, rendered to
// PNG files under the build folder for a person to look at.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPixmap>
#include <QWidget>

#include "BatchTestSupport.h"
#include "platform/gui/Application.h"
#include "validation/ProgressFeedBackWindow.h"

#ifndef ARBOLET_BUILD_DIR
// The default is the current directory when the build does not define ARBOLET_BUILD_DIR.
#define ARBOLET_BUILD_DIR "."
#endif

using namespace batch_test;

namespace {

class ScreenshotTest : public BatchTest {
 protected:
  // The windows need an application object, so the test is skipped without one, before the base
  // SetUp runs.
  void SetUp() override {
    if (!Application::Current()) GTEST_SKIP() << "no application object";
    BatchTest::SetUp();
  }
  // Processes events for ms milliseconds, at most 5 ms per pass, so pending layout and painting
  // finish before a grab.
  static void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Grabs the window's widget into the screenshots folder, creating the folder if needed. It then
  // checks that the image is as wide as the window reports.
  static void Save(Window& w, const char* name) {
    const QPixmap shot = w.Widget()->grab();
    const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/" + name));
    EXPECT_EQ(shot.width(), w.Width());
  }
};

// Each call to Clock advances ticks_ by 61, and the report date is fixed text. gate_ holds the
// validator between items, and the loop releases it until NextItem returns 0 or reaches the fourth
// item.
TEST_F(ScreenshotTest, BatchValidateWindowMidRun) {
  Ref<BatchValidateWindow> w = BatchValidateWindow::Get();
  w->Val->Clock = [this] { return ticks_ += 61; };
  w->Val->ReportDate = [] { return String("today"); };
  w->UseXMLFolder(New<FileRef>(FixtureFolder()));
  w->UseOutPutFile(New<FileRef>(Path("XML Validation report.txt")));
  w->ckDontAskRe->SetValue(true);
  w->Show();
  gate_.Install(*w->Val);
  w->pbValidate->Push();
  // Held after its fourth item while the window is drawn.
  for (Integer item = NextItem(*w->Val); item != 0 && item < 4; item = NextItem(*w->Val)) gate_.Release();
  ASSERT_TRUE(w->Val->Busy);
  Spin(100);
  EXPECT_EQ(w->stStatus->Text(), "Status: Validating file 'dtdless.xml'");
  Save(*w, "batch-validate.png");
  // The run is finished before the window closes, so the validator is not left waiting at the
  // gate.
  RunToEnd(*w->Val);
  w->Close();
}

// The cancel hint must show its whole text inside the window. The progress text above it must fit
// three lines, including the longest line of the message.
TEST_F(ScreenshotTest, TheDTDProgressWindowShowsItsWholeHint) {
  const Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Get();
  w->SetTitle("Parsing DTD 'docbookx.dtd'");
  // "\r" separates the message into three lines, and the first of them is the widest.
  w->Msg("Parsing DTD ELEMENT: gen58527 (#PCDATA|gen9689|gen9\rRule number: 121135\rDTD byte size: 1048576");
  const QWidget* hint = w->cancelHint->Widget();
  const QFontMetrics metrics(hint->font());
  EXPECT_EQ(w->cancelHint->Text(), "(Hold command-period, or escape key to cancel).");
  EXPECT_GE(w->cancelHint->Width(), metrics.horizontalAdvance(QString::fromStdString(w->cancelHint->Text())));
  EXPECT_GE(w->cancelHint->Height(), metrics.height());
  EXPECT_LE(w->cancelHint->Left() + w->cancelHint->Width(), w->Width());
  EXPECT_LE(w->cancelHint->Top() + w->cancelHint->Height(), w->Height());
  // The progress above it: three lines, the longest of a declaration's.
  const QFontMetrics progress(w->StaticText1->Widget()->font());
  EXPECT_GE(w->StaticText1->Height(), 3 * progress.lineSpacing());
  EXPECT_LE(w->StaticText1->Top() + w->StaticText1->Height(), w->cancelHint->Top());
  EXPECT_GE(w->StaticText1->Width(),
            progress.horizontalAdvance("Parsing DTD ELEMENT: gen58527 (#PCDATA|gen9689|gen9"));
  // Events are processed briefly so the window has painted before it is grabbed.
  Spin(50);
  Save(*w, "dtd-progress.png");
  w->Close();
}

}  // namespace
