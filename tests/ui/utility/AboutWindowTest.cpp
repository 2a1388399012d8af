// The About box: the product, the credit line with the program's version appended once, one
// box at a time, and a click that closes it.
#include "UtilityTestSupport.h"
#include "ui/utility/AboutWindow.h"

using namespace utilitytest;

namespace {

class AboutTest : public UtilityTest {};

TEST_F(AboutTest, ShowsTheProductAndTheProgramsVersionOnce) {
  const String expected = String(AboutWindow::kLayoutText) + " -  Arbolet v" + ARBOLET_PROJECT_VERSION;
  EXPECT_EQ(AboutWindow::VersionText(), ARBOLET_PROJECT_VERSION);
  Ref<AboutWindow> w = AboutWindow::Get();
  EXPECT_EQ(w->Title(), "Tessel Arbolet");
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->StaticText3->Text(), expected);
  // A second command brings the same box forward; the version is not appended again.
  EXPECT_EQ(AboutWindow::Get(), w);
  EXPECT_EQ(w->StaticText3->Text(), expected);
  w->Close();
  Ref<AboutWindow> again = AboutWindow::Get();
  EXPECT_NE(again, w);
  EXPECT_EQ(again->StaticText3->Text(), expected);
}

TEST_F(AboutTest, AClickInTheMarginClosesIt) {
  Ref<AboutWindow> w = AboutWindow::Get();
  guitest::Spin(20);
  QWidget* content = w->ContentWidget();
  guitest::Mouse(content, QEvent::MouseButtonPress, QPoint(3, 100));
  guitest::Spin(5);
  EXPECT_FALSE(w->IsClosed());
  guitest::Mouse(content, QEvent::MouseButtonRelease, QPoint(3, 100));
  guitest::Spin(5);
  EXPECT_TRUE(w->IsClosed());
}

}  // namespace
