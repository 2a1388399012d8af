// Puts the utility windows on screen in a typical state and saves what they look like: the
// About box, the clipboard viewer holding XML, the complexity counts of a small document and
// the file information of a fixture file.
#include <QDir>
#include <QPixmap>

#include "UtilityTestSupport.h"
#include "services/AppFileTypes.h"
#include "platform/gui/Clipboard.h"
#include "platform/runtime/FileType.h"
#include "ui/utility/AboutWindow.h"
#include "ui/utility/ClipBoardWindow.h"
#include "ui/utility/ComplexityWindow.h"
#include "ui/utility/GetInfoWindow.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

using namespace utilitytest;

namespace {

bool Save(const Ref<Window>& w, const char* name) {
  guitest::Spin(100);
  const QPixmap shot = w->Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  return !shot.isNull() && shot.save(dir + "/" + name);
}

class ScreenshotTest : public UtilityTest {};

TEST_F(ScreenshotTest, AboutBox) {
  Ref<AboutWindow> w = AboutWindow::Get();
  EXPECT_TRUE(Save(w, "about_box.png"));
}

TEST_F(ScreenshotTest, ClipboardViewer) {
  Clipboard clipboard;
  clipboard.SetText(
      "<recipe lang=\"en\">\r  <title>Bread</title>\r  <step n=\"1\">Mix the flour &amp; water.</step>\r"
      "  <!-- rest an hour -->\r  <step n=\"2\">Bake.</step>\r</recipe>");
  Ref<ClipBoardWindow> w = ClipBoardWindow::Get();
  EXPECT_TRUE(Save(w, "clipboard_viewer.png"));
}

TEST_F(ScreenshotTest, ComplexityWindow) {
  Ref<FakeDocumentWindow> doc = OpenDocument(
      "<?xml version=\"1.0\"?><!DOCTYPE html SYSTEM \"x.dtd\"><html lang=\"en\"><head><title>T</title></head>"
      "<body class=\"a\" id=\"b\"><!-- c --><p>one</p><p>two<![CDATA[x<y]]></p><?php echo 1; "
      "?></body></html>");
  Ref<ComplexityWindow> w = ComplexityWindow::Get();
  w->Show();
  EXPECT_TRUE(Save(w, "complexity_window.png"));
}

TEST_F(ScreenshotTest, FileInformationWindow) {
  AppFileTypes::RegisterFileTypes();
  Ref<GetInfoWindow> w = GetInfoWindow::Get();
  w->UseFile(New<FileRef>(String(ARBOLET_FIXTURES_DIR) + "/utility/info.xml"));
  EXPECT_TRUE(Save(w, "file_information.png"));
  FileTypeRegistry::Clear();
}

}  // namespace
