// ColorsWindow: the colour settings window. Twenty colour settings (the source editor's text
// and background, six syntax colours of the source editor, twelve colours of the tree lists)
// each show as a swatch with a button beside it that opens the colour picker for it. The
// swatches are the working copy: a pick changes no setting, OK stores all twenty, Cancel
// stores nothing, and Defaults (after a question) resets the eighteen list and syntax colours
// in the settings at once and reloads the swatches. The six syntax rows are made hidden.
// One window at most, reached through ColorsWindow::Get.
#pragma once

#include <array>

#include "platform/gui/Buttons.h"
#include "platform/gui/Color.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Rectangle.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ColorsWindow : public Window {
 public:
  // One row: the swatch, its button and the setting it edits.
  struct Row {
    const char* swatch;
    const char* button;
    const char* caption;
    Integer column;  // 0 the source group, 1 and 2 the two columns of the list group
    Integer top;
    bool shown;
    Color* setting;
  };
  static constexpr Integer kRows = 20;
  // The rows in the order of the swatch buttons' handlers.
  static const std::array<Row, kRows>& Rows();

  static const char* const kPickPrompt;
  static const char* const kDefaultsQuestion;

  ColorsWindow();

  // The open colour window, or a new one (visible, its swatches loaded).
  static Ref<ColorsWindow> Get();

  Ref<GroupBox> GroupBox1;
  Ref<GroupBox> GroupBox2;
  // Swatches and their buttons, in the order of Rows().
  std::array<Ref<Rectangle>, kRows> Swatches;
  std::array<Ref<PushButton>, kRows> SwatchButtons;
  Ref<PushButton> pbDefaults;
  Ref<PushButton> pbCancel;
  Ref<PushButton> pbOK;

  // The swatch or button of that control name; nil when none.
  Ref<Rectangle> Swatch(const String& name) const;
  Ref<PushButton> SwatchButton(const String& name) const;

  void pbDefaults_Action();
  void pbOK_Action();
  void pbCancel_Action();
  void Event_Moved() override;
  void Event_Open() override;

  // Lets the user pick a new fill for the swatch; a cancelled picker leaves it.
  void SetControlCol(const Ref<Rectangle>& swatch);
  // Copies every setting into its swatch.
  void LoadStuff();
};
