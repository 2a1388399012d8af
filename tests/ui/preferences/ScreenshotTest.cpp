// The preferences window on two of its pages and the colour settings window, rendered to PNG
// files under the build folder for a person to look at.
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "PrefsTestSupport.h"
#include "ui/preferences/ColorsWindow.h"
#include "ui/preferences/PreferencesWindow.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

using namespace prefstest;

namespace {

class ScreenshotTest : public PrefsTest {
 protected:
  static void Save(Window& w, const char* name) {
    guitest::Spin(100);
    const QPixmap shot = w.Widget()->grab();
    const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/" + name));
    EXPECT_EQ(shot.width(), w.Width());
  }
};

TEST_F(ScreenshotTest, PreferencesWindow) {
  Ref<PreferencesWindow> w = PreferencesWindow::Get();
  w->Show();
  Save(*w, "preferences-source-mode.png");
  w->TabPanel1->SetValue(PreferencesWindow::kOpening);
  Save(*w, "preferences-opening.png");
  w->TabPanel1->SetValue(PreferencesWindow::kGeneral);
  Save(*w, "preferences-general.png");
  w->pbCancel->Push();
}

TEST_F(ScreenshotTest, ColorsWindow) {
  Settings::AutoRePosWindows = true;  // as a new preference file has it: the window is placed
  Ref<ColorsWindow> w = ColorsWindow::Get();
  w->Show();
  Save(*w, "preferences-colors.png");
  w->pbCancel->Push();
}

}  // namespace
