/*
 * Tests InputHold, which holds back one window's keyboard input while it is active. Keys and
 * composed text typed there queue up instead of reaching the field and come back in order on
 * Release, while other windows type as usual. Each test opens two windows, each filled by one edit
 * field, and sends them key and input-method events directly. Escape or Control-period in the held
 * window calls the cancel callback and drops what waited.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>

#include "GuiTestSupport.h"
#include "platform/gui/EditField.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/Window.h"

namespace {

class FieldWindow : public Window {
 public:
  FieldWindow() : Window(kFrameDocument, 300, 200) {
    // The field fills the whole window, so every key goes to this one field.
    field = Add(New<EditField>(true), "field", 0, 0, 300, 200, Control::kLockAll);
  }
  Ref<EditField> field;
};

class InputHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Ref<FieldWindow>* w : {&a, &b}) {
      *w = NewWindow<FieldWindow>();
      (*w)->Show();
    }
  }
  void TearDown() override {
    a->Close();
    b->Close();
  }
  static void Type(const Ref<FieldWindow>& w, const QString& text) {
    // Sends each character with its upper-case code as the key and the character itself as the
    // text.
    for (const QChar c : text) guitest::Key(w->field->Widget(), c.toUpper().unicode(), QString(c));
  }
  // Text an input method (or a dead key) composed, committed into w's field.
  static void Compose(const Ref<FieldWindow>& w, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w->field->Widget(), &commit);
  }
  Ref<FieldWindow> a, b;
};

TEST_F(InputHoldTest, OnlyItsWindowWaitsAndItsKeysComeBackInOrder) {
  int cancels = 0;
  InputHold hold(*a, [&] { ++cancels; }, [](int key, bool control) { return control && key == Qt::Key_W; });
  EXPECT_TRUE(a->InputHeld());
  EXPECT_FALSE(b->InputHeld());
  Type(a, "xy");
  Type(b, "z");
  // a's keys are held, so its field stays empty.
  EXPECT_EQ(a->field->Text(), "");
  EXPECT_EQ(b->field->Text(), "z");  // the other window types as usual
  // Escape typed in the other window stops nothing.
  guitest::Key(b->field->Widget(), Qt::Key_Escape);
  EXPECT_EQ(cancels, 0);
  // Release replays the held keys into the field in the order they were typed.
  hold.Release();
  EXPECT_FALSE(a->InputHeld());
  EXPECT_EQ(a->field->Text(), "xy");
  Type(a, "v");  // after them
  EXPECT_EQ(a->field->Text(), "xyv");
}

TEST_F(InputHoldTest, TheCancelKeysInItsWindowStopAndForgetWhatWaited) {
  // Runs the same check for Escape and for Control-period.
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Control-period");
    a->field->SetText("");
    int cancels = 0;
    InputHold hold(*a, [&] { ++cancels; }, nullptr);
    Type(a, "xy");
    if (escape)
      guitest::Key(a->field->Widget(), Qt::Key_Escape);
    else
      guitest::Key(a->field->Widget(), Qt::Key_Period, QString(), Qt::ControlModifier);
    EXPECT_EQ(cancels, 1);
    hold.Release();
    // After a cancel, Release has nothing to replay.
    EXPECT_EQ(a->field->Text(), "");
  }
}

TEST_F(InputHoldTest, ComposedTextWaitsInItsPlaceAmongTheKeys) {
  InputHold hold(*a, nullptr, nullptr);
  Type(a, "x");
  Compose(a, QString::fromUtf8("é"));
  // Composed text is held like keys, so the field is still empty.
  EXPECT_EQ(a->field->Text(), "");
  Type(a, "y");
  hold.Release();
  EXPECT_EQ(a->field->Text(), "xéy");
  // Composed text alone counts as typed.
  InputHold again(*a, nullptr, nullptr);
  Compose(a, QString::fromUtf8("ü"));
  // Waiting reports that held input is queued, even when it is only composed text.
  EXPECT_TRUE(again.Waiting());
  again.Release();
  EXPECT_EQ(a->field->Text(), "xéyü");
}

}  // namespace
