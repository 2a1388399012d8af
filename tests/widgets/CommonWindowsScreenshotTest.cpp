// The question window, the message window and the text viewer in typical states, saved as PNGs
// under the build folder for a person to look at.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QPixmap>
#include <QTimer>

#include "CommonTestSupport.h"
#include "services/Messages.h"
#include "widgets/AskDialog.h"
#include "widgets/CommonWindows.h"
#include "widgets/QuestionWindow.h"
#include "widgets/MessageWindow.h"
#include "widgets/RenderViewWindow.h"
#include "xml/XmlText.h"

#ifndef ARBOLET_BUILD_DIR
#define ARBOLET_BUILD_DIR "."
#endif

namespace {

bool Save(Window& w, const char* name) {
  guitest::Spin(100);
  const QPixmap shot = w.Widget()->grab();
  const QString dir = QString(ARBOLET_BUILD_DIR) + "/screenshots";
  QDir().mkpath(dir);
  return !shot.isNull() && shot.save(dir + "/" + name + ".png");
}

// Runs action on the question window at the first turn of its modal loop, however long the
// window took to come up.
void WhenAsked(std::function<void(QuestionWindow&)> action) {
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, [poll, action = std::move(action)] {
    QuestionWindow* w = QuestionWindow::Asking();
    if (!w) return;
    poll->stop();
    poll->deleteLater();
    action(*w);
  });
  poll->start();
}

// The settings of a new preference file and the program's windows behind the seams.
struct Scene {
  Scene() {
    commontest::FreshPrefs();
    InstallCommonWindows();
  }
  RecordingHost runtime;
};

TEST(ScreenshotTest, QuestionWindow) {
  Scene scene;
  bool saved = false;
  WhenAsked([&](QuestionWindow& w) {
    saved = Save(w, "question_window");
    w.Buttons[2]->Push();
  });
  EXPECT_EQ(AskDialog::AskSaveDialog("Do you want to save the changes you made to the document "
                                     "\xE2\x80\x9C"
                                     "catalogue.xml\xE2\x80\x9D?"),
            "Save");
  EXPECT_TRUE(saved);
}

TEST(ScreenshotTest, TextQuestionWindow) {
  Scene scene;
  bool saved = false;
  WhenAsked([&](QuestionWindow& w) {
    saved = Save(w, "text_question_window");
    w.Buttons[0]->Push();
  });
  EXPECT_EQ(AskDialog::AskString("Name of the new element:", "section"), "section");
  EXPECT_TRUE(saved);
}

TEST(ScreenshotTest, MessageWindow) {
  Scene scene;
  Messages::ShowError(nullptr,
                      "Line 12, byte 318: the end tag \xE2\x80\x9C</item>\xE2\x80\x9D does not match the "
                      "start tag \xE2\x80\x9C<entry>\xE2\x80\x9D opened on line 9.");
  Ref<MessageWindow> w = MessageWindow::Existing();
  ASSERT_TRUE(w);
  EXPECT_TRUE(Save(*w, "message_window"));
  w->Close();
}

TEST(ScreenshotTest, TextViewer) {
  Scene scene;
  MarkupNodeRef doc;
  ASSERT_TRUE(XmlText::ParseXMLSource(
      "<catalogue lang=\"fr\"><entry id=\"e1\"><title>Caf\xC3\xA9 cr\xC3\xA8me</title><price "
      "currency=\"EUR\">3.20</price></entry><entry id=\"e2\"><title>Th\xC3\xA9</title><!-- seasonal "
      "--><price "
      "currency=\"EUR\">2.50</price></entry></catalogue>",
      doc));
  Ref<RenderViewWindow> v = NewWindow<RenderViewWindow>();
  v->ShowEle(nullptr, doc->Child[0]);
  EXPECT_TRUE(Save(*v, "text_viewer"));
  v->Close();
  doc->Dispose();
}

}  // namespace
