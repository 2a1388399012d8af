#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <functional>
#include <stop_token>

#include "CommonTestSupport.h"
#include "services/AppShellHost.h"
#include "platform/gui/Clipboard.h"
#include "widgets/AskDialog.h"
#include "widgets/CommonWindows.h"
#include "widgets/QuestionWindow.h"
#include "widgets/EditLargeTextWindow.h"

namespace {

// Runs action on the question window once it is asked modally; a window still asking after
// three seconds is hidden (another modal dialog closed), so that no test can hang on it.
void WhenAsked(std::function<void(QuestionWindow&)> action) {
  QTimer::singleShot(20, [action] {
    if (QuestionWindow* w = QuestionWindow::Asking()) action(*w);
  });
  QTimer::singleShot(3000, [] {
    if (QuestionWindow* w = QuestionWindow::Asking())
      w->Hide();
    else if (QWidget* other = QApplication::activeModalWidget())
      other->close();
  });
}

void PressKey(QuestionWindow& w, int key, const QString& text) { guitest::Key(w.Widget(), key, text); }

// The question window behind the dialog seam, as the program has it.
class AskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = InstallDialogHost(&host); }
  void TearDown() override { InstallDialogHost(previous); }
  CommonDialogHost host;
  DialogHost* previous = nullptr;
  RecordingHost runtime;
};

TEST_F(AskDialogTest, SaveQuestionKeys) {
  struct Case {
    int key;
    const char* text;
    const char* answer;
  };
  const Case cases[] = {{Qt::Key_Return, "\r", "Save"},
                        {Qt::Key_Escape, "\x1b", "Cancel"},
                        {Qt::Key_D, "d", "Don't Save"},
                        {Qt::Key_Period, "", "Cancel"}};  // Command-period is Escape
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WhenAsked([&](QuestionWindow& w) {
      guitest::Key(w.Widget(), c.key, c.text, c.key == Qt::Key_Period ? Qt::ControlModifier : Qt::NoModifier);
    });
    EXPECT_EQ(AskDialog::AskSaveDialog("Save changes to \xE2\x80\x9C"
                                       "doc.xml\xE2\x80\x9D?"),
              c.answer);
  }
}

// Ctrl+C is a command, not the first letter of Cancel: it copies the question and the
// question goes on.
TEST_F(AskDialogTest, CtrlCCopiesTheQuestionAndPushesNoButton) {
  String shown;
  WhenAsked([&](QuestionWindow& w) {
    shown = w.messageText->Text();
    guitest::Key(w.Widget(), Qt::Key_C, "\x03", Qt::ControlModifier);
    PressKey(w, Qt::Key_D, "d");
  });
  EXPECT_EQ(AskDialog::AskSaveDialog("Save changes to doc.xml?"), "Don't Save");
  EXPECT_NE(shown.find("doc.xml"), String::npos) << shown;
  EXPECT_EQ(New<Clipboard>()->Text(), shown);
}

// An information box is the question window with OK: Ctrl+C copies its text, a drag
// selects it, and Return closes it.
TEST_F(AskDialogTest, AnInformationBoxsTextIsCopiedAndSelectedAsAQuestionsIs) {
  String shown, selected;
  WhenAsked([&](QuestionWindow& w) {
    shown = w.messageText->Text();
    guitest::Key(w.Widget(), Qt::Key_C, "\x03", Qt::ControlModifier);
    QWidget* label = w.messageText->Widget();
    const int y = 6;
    guitest::Mouse(label, QEvent::MouseButtonPress, QPoint(1, y));
    guitest::Mouse(label, QEvent::MouseMove, QPoint(label->width() - 1, y));
    guitest::Mouse(label, QEvent::MouseButtonRelease, QPoint(label->width() - 1, y));
    if (auto* l = qobject_cast<QLabel*>(label)) selected = l->selectedText().toStdString();
    PressKey(w, Qt::Key_Return, "\r");
  });
  ShowMessage("Conversion successful.");
  EXPECT_EQ(shown, "Conversion successful.");
  EXPECT_EQ(New<Clipboard>()->Text(), shown);
  EXPECT_EQ(selected, shown);
  EXPECT_EQ(QuestionWindow::Asking(), nullptr);
}

TEST_F(AskDialogTest, YesNoDefaultsAndLetters) {
  WhenAsked([](QuestionWindow& w) { PressKey(w, Qt::Key_Return, "\r"); });
  EXPECT_TRUE(AskDialog::AskYesNo("Go on?"));
  WhenAsked([](QuestionWindow& w) { PressKey(w, Qt::Key_Return, "\r"); });
  EXPECT_FALSE(AskDialog::AskNoYes("Go on?"));  // No is the default
  WhenAsked([](QuestionWindow& w) { PressKey(w, Qt::Key_Escape, "\x1b"); });
  EXPECT_FALSE(AskDialog::AskYesNo("Go on?"));
  WhenAsked([](QuestionWindow& w) { PressKey(w, Qt::Key_Y, "Y"); });  // letters ignore case
  EXPECT_TRUE(AskDialog::AskNoYes("Go on?"));
}

TEST_F(AskDialogTest, AJobsQuestionDropsTheKeysOfItsFirstMomentsAndGoesWhenItsJobStops) {
  // A "y" typed for the document the person works in, as the question comes up, answers
  // nothing; the job's stop takes the question down unanswered. A "y" typed once the person
  // could read the question answers it. The question is titled with the job's window.
  guitest::JobQuestionClock clock;
  for (const auto& c : guitest::kEarlyKeyCases) {
    SCOPED_TRACE(c.name);
    clock.now = 100;
    std::stop_source stop;
    String title;
    bool upAfterKey = false;
    WhenAsked([&](QuestionWindow& w) {
      title = w.Title();
      clock.now = c.typedAt;
      PressKey(w, Qt::Key_Y, "y");
      upAfterKey = w.Visible();
      stop.request_stop();
    });
    bool yes;
    {
      const JobQuestions questions(stop.get_token(), "doc.xml");
      yes = AskDialog::BeepYesNo("Can't find the DTD file. Do you want to find it yourself?");
    }
    EXPECT_EQ(yes, c.answers);
    EXPECT_EQ(title, "doc.xml");
    EXPECT_EQ(upAfterKey, !c.answers);
  }
}

TEST_F(AskDialogTest, StringQuestionAnswersTextOrTheCancelMarker) {
  WhenAsked([](QuestionWindow& w) {
    EXPECT_EQ(w.askef->SelText(), "default");  // shown selected
    PressKey(w, Qt::Key_Escape, "\x1b");
  });
  const String cancelled = AskDialog::AskString("Element name", "default");
  EXPECT_EQ(cancelled, "\x08");
  EXPECT_TRUE(AskDialog::IsCancelAnswer(cancelled));
  EXPECT_TRUE(AskDialog::IsCancelAnswer("\x7f"));

  WhenAsked([](QuestionWindow& w) { w.Buttons[0]->Push(); });  // "OK" with an empty field
  const String empty = AskDialog::AskString("Element name", "");
  EXPECT_EQ(empty, "");
  EXPECT_FALSE(AskDialog::IsCancelAnswer(empty));

  WhenAsked([](QuestionWindow& w) {
    w.askef->SetText("t\xC3\xAAte");
    PressKey(w, Qt::Key_Return, "\r");
  });
  EXPECT_EQ(AskDialog::AskString("Element name", "x"), "t\xC3\xAAte");
}

TEST_F(AskDialogTest, AQuestionEndedWithoutAPushMeansCancel) {
  ScriptedDialogs scripted;  // nothing queued: the wait ends without a press
  EXPECT_EQ(AskDialog::AskSaveDialog("Save?"), "Cancel");
  EXPECT_EQ(AskDialog::AskButtons("Pick", "A~B", 1, 2), "");
  EXPECT_FALSE(AskDialog::AskYesNo("Go on?"));
  scripted.Queue(DialogAnswer::Button(1));
  EXPECT_EQ(AskDialog::AskSaveDialog("Save?"), "Don't Save");
  ASSERT_EQ(scripted.requests.size(), 4u);
  const DialogRequest& r = scripted.requests.back();
  EXPECT_EQ(r.buttons, (std::vector<String>{"Don't Save", "Cancel", "Save"}));
  EXPECT_EQ(r.defaultButton, 3);
  EXPECT_EQ(r.cancelButton, 2);
  EXPECT_EQ(r.icon, DialogRequest::kCaution);
}

TEST_F(AskDialogTest, LayoutOfButtonsAndInput) {
  // "Yes~No", default 1, cancel 2: Yes at the left is the default, No 7 pixels further on.
  WhenAsked([](QuestionWindow& w) {
    EXPECT_EQ(w.NumButtons, 2);
    EXPECT_EQ(w.Buttons[0]->Left(), 8);
    EXPECT_TRUE(w.Buttons[0]->Default());
    EXPECT_TRUE(w.Buttons[1]->Cancel());
    EXPECT_EQ(w.Buttons[1]->Left(), 8 + w.Buttons[0]->Width() + 20 + 7);
    EXPECT_EQ(w.Width(), 350);
    EXPECT_EQ(w.Height(), w.Buttons[0]->Top() + 30);
    EXPECT_FALSE(w.askef->Visible());
    w.Buttons[1]->Push();
  });
  EXPECT_EQ(AskDialog::AskButtons("A short question.", "Yes~No", 1, 2), "No");
  // A default last button sits at the right edge; more captions than buttons show three.
  WhenAsked([](QuestionWindow& w) {
    EXPECT_EQ(w.NumButtons, 3);
    const Ref<PushButton>& last = w.Buttons[2];
    EXPECT_TRUE(last->Default());
    EXPECT_EQ(last->Caption(), "Three");
    EXPECT_GE(last->Left() + last->Width(), 337);
    EXPECT_EQ(w.Width(), std::max<Integer>(last->Left() + last->Width() + 10, 350));
    EXPECT_TRUE(last->Cancel());
    PressKey(w, Qt::Key_Escape, "\x1b");
  });
  EXPECT_EQ(AskDialog::AskButtons("Pick one", "One~Two~Three~Four~Five", 5, 9), "Three");
  // Input mode: OK at 4, 34; 62 high; at least 400 wide.
  WhenAsked([](QuestionWindow& w) {
    EXPECT_EQ(w.Buttons[0]->Left(), 4);
    EXPECT_EQ(w.Buttons[0]->Top(), 34);
    EXPECT_EQ(w.Height(), 62);
    EXPECT_EQ(w.Width(), 400);
    EXPECT_EQ(w.Title(), "Name");
    EXPECT_FALSE(w.messageText->Visible());
    w.Buttons[1]->Push();
  });
  AskDialog::AskString("Name", "");
}

TEST_F(AskDialogTest, LargeStringKeepsTheResultWhenCancelled) {
  auto press = [](bool ok) {
    QTimer::singleShot(20, [ok] {
      Ref<EditLargeTextWindow> w = EditLargeTextWindow::Get();
      w->sourceField->SetText("edited");
      (ok ? w->pbOK : w->pbCancel)->Push();
    });
  };
  String result = "before";
  press(false);
  EXPECT_FALSE(AskDialog::AskLargeString("Value", "text", result));
  EXPECT_EQ(result, "before");
  press(true);
  EXPECT_TRUE(AskDialog::AskLargeString("Value", "text", result));
  EXPECT_EQ(result, "edited");
}

TEST(FindTextHeightTest, GrowsWithWrappedLines) {
  const Integer one = AskDialog::FindTextHeight("word", 200, "System", 12);
  const Integer many =
      AskDialog::FindTextHeight(String(40, 'w') + " " + String(40, 'w') + "\r\rmore", 200, "System", 12);
  EXPECT_GT(one, 16);
  EXPECT_GE(many, 16 + 4 * (one - 16));
}

}  // namespace

namespace {

TEST(CommonShellHostTest, TheShellsQuestionsReachTheDialogFunctions) {
  InstallCommonWindows();
  RecordingHost runtime;
  ScriptedDialogs scripted;
  scripted.Queue(DialogAnswer::Button(1));
  EXPECT_TRUE(CurrentAppShellHost().BeepYesNo("Rescue the damaged preferences?"));
  EXPECT_EQ(runtime.beeps, 1);
  EXPECT_EQ(CurrentAppShellHost().Ask2ButtonsAlert("Quit?", "Quit", "Stay"), "Stay");  // dismissed
  scripted.Queue(DialogAnswer::Button(1));
  EXPECT_EQ(CurrentAppShellHost().Ask2ButtonsAlert("Quit?", "Quit", "Stay"), "Quit");
  ASSERT_EQ(scripted.requests.size(), 3u);
  EXPECT_EQ(scripted.requests[0].buttons, (std::vector<String>{"Yes", "No"}));
  EXPECT_EQ(scripted.requests[2].icon, DialogRequest::kCaution);
}

}  // namespace
