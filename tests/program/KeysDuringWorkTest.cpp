// Keys that arrive while the program is in the middle of something: a bar menu being shown
// (its enabling pass), an error of the source view flashing, a verdict reached after a
// typing pause. None of them runs the event loop where the keys could go astray: every key
// reaches the text, and only the commands that ask for it move the caret.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "ProgramHarness.h"
#include "editor/DocumentWindow.h"
#include "platform/desktop/WindowProxy.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeHost.h"
#include "services/AppWindowRoles.h"
#include "services/Settings.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "widgets/MessageWindow.h"

namespace program {
namespace {

const char kBad[] = "<?xml version=\"1.0\"?>\n<doc>\n<p>one</p>\n<p>two\n</doc>\n";
// Validate After Change needs a DOCTYPE.
const char kGood[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [<!ELEMENT doc (p)*><!ELEMENT p (#PCDATA)>]>\n<doc>\n<p>one</p>\n</doc>\n";

class KeysDuringWorkTest : public ProgramTest {
 protected:
  Ref<DocumentWindow> Document(const String& title) { return TryCast<DocumentWindow>(WindowTitled(title)); }
  // Hands a key press and its release to the widget at once, through the application's key
  // filter, without a turn of the event loop after it: what comes next is the next key.
  static void Send(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
  }
  static void SendText(QWidget* to, const QString& text) {
    for (const QChar c : text) Send(to, c.toUpper().unicode(), Qt::NoModifier, c);
  }
  // Runs the event loop until done answers true (at most about 20 s).
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) Pump(10);
  }
  // The text of the field as a save writes it (LF line ends).
  static std::string Saved(const Ref<DocumentWindow>& w) {
    std::string text = w->sourceField->Text();
    for (char& c : text)
      if (c == '\r') c = '\n';
    return text;
  }
};

TEST_F(KeysDuringWorkTest, TheEnablingPassOfEveryBarMenuRunsNoEventLoopWhateverWindowIsInFront) {
  // A bar menu's enabling pass runs inside the toolkit's aboutToShow: an event loop there
  // handles the keys already typed (Escape, a move to the next menu) under a menu half shown.
  const auto tree = WriteDoc("tree.xml", kGood);
  const auto source = WriteDoc("source.xml", kBad);
  ASSERT_TRUE(Start({tree.string(), source.string()}));
  ASSERT_TRUE(Choose("ToolsVerify"));  // the message window
  for (const char* window : {"EditShowClipboard", "EditFind", "MenuComplexity"}) {
    Activate(WindowTitled("tree.xml"));
    EXPECT_TRUE(Choose(window)) << window;
  }
  const Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  ASSERT_TRUE(bar);
  const Integer refused = NoNestedLoop::Refused();
  std::vector<String> fronts;
  for (Integer i = 0; i < WindowCount(); ++i) {
    const Ref<Window> front = WindowAt(i);
    if (!front || !front->Visible()) continue;
    fronts.push_back(front->Title());
    Activate(front);
    for (Integer m = 0; m < bar->Count(); ++m)
      if (QMenu* menu = bar->Item(m)->QtMenu()) emit menu->aboutToShow();
  }
  EXPECT_GE(fronts.size(), 6u);
  EXPECT_EQ(NoNestedLoop::Refused(), refused) << ::testing::PrintToString(fronts);
}

TEST_F(KeysDuringWorkTest, KeysTypedWhileAnErrorFlashesAreRecordedAndSaved) {
  // Validate (Ctrl+R) and, with Validate After Change on, the Enter key select the error and
  // flash it. The keys a person types at once are typing like any other: the document is
  // modified, a save writes them.
  const auto path = WriteDoc("bad.xml", kGood);
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document("bad.xml");
  ASSERT_TRUE(w);
  Activate(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(Choose("ToolsValidateAfterChange"));
  w->sourceField->SetSelStart(static_cast<Integer>(w->sourceField->Text().find("</p>") + 4));
  Type(" <i>");
  ASSERT_TRUE(Choose("FileSave"));
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  } triggers[] = {
      {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, QString()},
      {"Enter", Qt::Key_Enter, Qt::KeypadModifier, QString("\r")},
  };
  for (const auto& t : triggers) {
    SCOPED_TRACE(t.name);
    Activate(w);
    ASSERT_FALSE(w->Doc().Modified());
    w->sourceField->SetSelStart(0);
    QWidget* field = w->sourceField->Widget();
    Send(field, t.key, t.modifiers, t.text);
    Pump();  // the verdict comes from the validation's own thread
    ASSERT_TRUE(w->sourceField->Flashing());
    ASSERT_GT(w->sourceField->SelLength(), 0);
    const Integer at = w->sourceField->SelStart();
    SendText(field, "xy");
    // The keys replaced the error, as they would after the flash, and ended the flash there.
    EXPECT_FALSE(w->sourceField->Flashing());
    EXPECT_EQ(w->sourceField->Mid(at, 2), "xy");
    EXPECT_EQ(w->sourceField->SelStart(), at + 2);
    EXPECT_TRUE(w->Doc().Modified());
    Pump();
    EXPECT_TRUE(WindowProxy::IsWindowModified(*w));
    const std::string shown = Saved(w);
    ASSERT_TRUE(Choose("FileSave"));
    EXPECT_FALSE(w->Doc().Modified());
    EXPECT_EQ(ReadFile(path), shown);
  }
}

TEST_F(KeysDuringWorkTest, EscapeInTheDocumentClosesTheVerdictWindowAndOnlyIt) {
  // Validate shows the verdict in the message window beside the document, which keeps the
  // keyboard on a desktop (the X session test sees that; this platform activates every window
  // it shows). Escape typed in the document, tree or source, closes the message window, and
  // nothing else.
  const auto path = WriteDoc("good.xml", kGood);
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document("good.xml");
  ASSERT_TRUE(w);
  for (const bool source : {false, true}) {
    SCOPED_TRACE(source ? "source" : "tree");
    Activate(w);
    if (source) {
      ASSERT_TRUE(Choose("ToolsViewMode"));
      ASSERT_TRUE(w->ModeIsSource);
    }
    ASSERT_EQ(w->ModeIsSource, source);
    Key(Qt::Key_R, Qt::ControlModifier);
    Pump();
    const Ref<MessageWindow> messages = MessageWindow::Existing();
    ASSERT_TRUE(messages && messages->Visible());
    Activate(w);
    (source ? static_cast<Control*>(w->sourceField.Get()) : static_cast<Control*>(w->treeView.Get()))->SetFocus();
    Key(Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(messages->Visible() && !messages->IsClosed());
    EXPECT_FALSE(w->IsClosed());
    EXPECT_TRUE(w->Visible());
  }
  // With no message shown, Escape in the document does nothing at all.
  Key(Qt::Key_Escape);
  Pump();
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->Doc().Modified());
}

TEST_F(KeysDuringWorkTest, AVerdictAfterATypingPauseLeavesTheCaretWhereTheTypingLeftIt) {
  // Validate After Change on: the verdict after a pause plays the error sound and shows on
  // the tips line; the next word lands where the caret was. Validate still selects the error.
  const auto path = WriteDoc("pause.xml", kGood);
  ASSERT_TRUE(Start({path.string()}));
  Ref<DocumentWindow> w = Document("pause.xml");
  ASSERT_TRUE(w);
  Activate(w);
  ASSERT_TRUE(Choose("ToolsViewMode"));
  ASSERT_TRUE(w->ModeIsSource);
  ASSERT_TRUE(Choose("ToolsValidateAfterChange"));
  ASSERT_TRUE(w->Validator().AfterChange());
  Settings::SourceValPeriod = 50;  // a short pause, as the preferences allow
  const Integer lineEnd = static_cast<Integer>(w->sourceField->Text().find("</p>") + 4);
  w->sourceField->SetSelStart(lineEnd);
  Type(" <i>");
  PumpUntil([&] { return !w->LastSourceVerdict.empty(); });
  ASSERT_NE(w->LastSourceVerdict.find("'doc'"), String::npos) << w->LastSourceVerdict;
  EXPECT_EQ(ToolBar::Bar()->stToolTips->Text(), w->LastSourceVerdict);
  EXPECT_FALSE(w->sourceField->Flashing());
  EXPECT_EQ(w->sourceField->SelStart(), lineEnd + 4);
  EXPECT_EQ(w->sourceField->SelLength(), 0);
  Type("more");
  std::string typed = kGood;
  typed.insert(typed.find("</p>") + 4, " <i>more");
  EXPECT_EQ(Saved(w), typed);

  // The tips line takes the next verdict; the caret still stays.
  PumpUntil([&] { return w->Validator().TypingTimer().Mode() == Timer::kModeOff; });
  EXPECT_EQ(w->sourceField->SelStart(), lineEnd + 8);
  EXPECT_EQ(w->sourceField->SelLength(), 0);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(path), typed);

  // Validate selects the bad text, as it always did.
  ASSERT_TRUE(Choose("ToolsVerify"));
  EXPECT_GT(w->sourceField->SelLength(), 0);
  EXPECT_NE(w->sourceField->SelStart(), lineEnd + 8);
}

}  // namespace
}  // namespace program
