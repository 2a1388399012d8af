#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <functional>

#include "GuiTestSupport.h"
#include "platform/gui/EditField.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Window.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = NewWindow<Window>(Window::kFrameDocument, 200, 100);
    field = w->Add(New<EditField>(true), "field", 0, 0, 200, 100);
    w->Show();
    field->SetFocus();
  }
  void TearDown() override { w->Close(); }
  Ref<Window> w;
  Ref<EditField> field;
};

TEST_F(KeyboardTest, ModifiersMapCommandToControlOptionToAltControlToMeta) {
  struct Case {
    Qt::KeyboardModifiers mods;
    bool shift, option, command, control;
  };
  const Case cases[] = {{Qt::ShiftModifier, true, false, false, false},
                        {Qt::AltModifier, false, true, false, false},
                        {Qt::ControlModifier, false, false, true, false},
                        {Qt::MetaModifier, false, false, false, true},
                        {Qt::NoModifier, false, false, false, false}};
  for (const Case& c : cases) {
    bool seen[4] = {};
    field->onKeyDown = [&](const String&) {
      seen[0] = Keyboard::ShiftKey();
      seen[1] = Keyboard::OptionKey();
      seen[2] = Keyboard::CommandKey();
      seen[3] = Keyboard::ControlKey();
      return true;
    };
    guitest::Key(field->Widget(), Qt::Key_K, "k", c.mods);
    EXPECT_EQ(seen[0], c.shift);
    EXPECT_EQ(seen[1], c.option);
    EXPECT_EQ(seen[2], c.command);
    EXPECT_EQ(seen[3], c.control);
  }
}

TEST_F(KeyboardTest, CommandKeysArriveAsTheirLetters) {
  std::vector<String> keys;
  field->onKeyDown = [&](const String& key) {
    keys.push_back(key);
    return true;
  };
  guitest::Key(field->Widget(), Qt::Key_C, "\x03", Qt::ControlModifier);
  guitest::Key(field->Widget(), Qt::Key_Left, QString(), Qt::ControlModifier);
  guitest::Key(field->Widget(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
  guitest::Key(field->Widget(), Qt::Key_Shift, QString(), Qt::ShiftModifier);  // a modifier alone is no key
  EXPECT_EQ(keys, (std::vector<String>{"c", "\x1c", "\x03"}));
}

TEST_F(KeyboardTest, AsyncStateFollowsKeysHeldNow) {
  QWidget* target = field->Widget();
  EXPECT_FALSE(Keyboard::AsyncKeyDown(0x35));
  guitest::KeyDownOnly(target, Qt::Key_Escape);
  EXPECT_TRUE(Keyboard::AsyncKeyDown(0x35));
  guitest::KeyUpOnly(target, Qt::Key_Escape);
  EXPECT_FALSE(Keyboard::AsyncKeyDown(0x35));

  // Control held on the keyboard, then the period key.
  QWindow* window = w->Widget()->windowHandle();
  ASSERT_TRUE(window);
  QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(window, Qt::Key_Period, Qt::ControlModifier);
  EXPECT_TRUE(Keyboard::AsyncKeyDown(0x37));  // Command
  EXPECT_TRUE(Keyboard::AsyncKeyDown(0x2F));  // period
  EXPECT_TRUE(Keyboard::AsyncCommandKey());
  EXPECT_FALSE(Keyboard::AsyncOptionKey());
  QTest::keyRelease(window, Qt::Key_Period, Qt::ControlModifier);
  QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
  EXPECT_FALSE(Keyboard::AsyncKeyDown(0x37));
  EXPECT_FALSE(Keyboard::AsyncKeyDown(0x2F));
}

// The modifiers held are the keyboard's as the display answers now, not the keys the program
// received: a release it never receives (the window manager took Alt+Tab and Alt's release; a
// modal question blocked the window the keys were let go over; another application had the
// keyboard) leaves nothing held once the keyboard holds nothing. Here the pointer's next event
// carries the keyboard's state; no release reaches the program.
TEST_F(KeyboardTest, HeldModifiersAreTheKeyboardsNotTheKeysReceived) {
  QWindow* window = w->Widget()->windowHandle();
  ASSERT_TRUE(window);
  QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyPress(window, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Keyboard::AsyncOptionKey());
  EXPECT_TRUE(Keyboard::AsyncShiftKey());
  EXPECT_FALSE(Keyboard::AsyncCommandKey());
  EXPECT_FALSE(Keyboard::AsyncControlKey());

  QTest::mouseMove(window, QPoint(20, 20));
  EXPECT_FALSE(Keyboard::AsyncOptionKey());
  EXPECT_FALSE(Keyboard::AsyncShiftKey());
  EXPECT_FALSE(Keyboard::AsyncKeyDown(0x3A));  // Option

  // The Control key of the design is the Super key, which the display reports as Meta.
  QTest::keyPress(window, Qt::Key_Super_L, Qt::MetaModifier);
  EXPECT_TRUE(Keyboard::AsyncControlKey());
  EXPECT_FALSE(Keyboard::AsyncCommandKey());
  QTest::keyRelease(window, Qt::Key_Super_L, Qt::NoModifier);
  EXPECT_FALSE(Keyboard::AsyncControlKey());
}

// A key whose release the program never receives (the shortcut opened a modal question, which
// blocks the window the keys were let go over; the person switched to another application)
// must not stay held for every later command.
TEST_F(KeyboardTest, AKeyWhoseReleaseIsLostIsNotHeldAfterAModalWindowOrFocusLoss) {
  struct Case {
    const char* what;
    std::function<void()> loseTheRelease;
  };
  const Case cases[] = {
      {"a modal question opened by Ctrl+Alt+W",
       [this] {
         Ref<Window> question;
         field->onKeyDown = [&](const String& key) {
           if (key == "w") {
             question = NewWindow<Window>(Window::kFrameMovableModal, 200, 80);
             question->Show();
           }
           return true;
         };
         guitest::KeyDownOnly(field->Widget(), Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
         ASSERT_TRUE(question);
         question->Close();
         field->onKeyDown = nullptr;
       }},
      {"the application losing the focus",
       [this] {
         guitest::KeyDownOnly(field->Widget(), Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
         QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
         QApplication::sendEvent(qApp, &inactive);
       }},
  };
  QWidget* target = field->Widget();
  for (const Case& c : cases) {
    guitest::KeyDownOnly(target, Qt::Key_Escape);
    ASSERT_TRUE(Keyboard::AsyncKeyDown(0x35)) << c.what;
    c.loseTheRelease();
    EXPECT_FALSE(Keyboard::AsyncKeyDown(0x35)) << c.what;  // Escape
    EXPECT_FALSE(Keyboard::AsyncKeyDown(0x0D)) << c.what;  // W
    // A key pressed afterwards counts again, until let go.
    guitest::KeyDownOnly(target, Qt::Key_Escape);
    EXPECT_TRUE(Keyboard::AsyncKeyDown(0x35)) << c.what;
    guitest::KeyUpOnly(target, Qt::Key_Escape);
    EXPECT_FALSE(Keyboard::AsyncKeyDown(0x35)) << c.what;
  }
}

}  // namespace
