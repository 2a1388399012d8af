// PreferencesWindow: the preferences window. Six tabbed pages of pop-ups, check boxes, radio-button
// groups and sliders show the program's settings; OK stores them back (in memory: the
// preference file is written at quit) and has every open window take the new fonts, Cancel
// stores nothing. The controls are the working copy: Event_Open fills them once, when the
// window is made, and a second request to show the preferences brings the same window, with
// the user's changes, to the front. One window at most, reached through PreferencesWindow::Get.
#pragma once

#include <array>

#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Slider.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "widgets/QuietPopup.h"
#include "widgets/FontChooser.h"

class PreferencesWindow : public Window {
 public:
  // The control classes of the four radio-button groups; a member knows its index from
  // its construction. Each group selects apart from the others.
  class rbTabsMember : public RadioButton {
   public:
    rbTabsMember(Integer index, const String& caption) : RadioButton(caption), Member(index) {}
    const Integer Member;
  };
  class ckSaveLinesAsMember : public RadioButton {
   public:
    ckSaveLinesAsMember(Integer index, const String& caption) : RadioButton(caption), Member(index) {}
    const Integer Member;
  };
  class rbOpenFileMember : public RadioButton {
   public:
    rbOpenFileMember(Integer index, const String& caption) : RadioButton(caption), Member(index) {}
    const Integer Member;
  };
  class rbOnstartupMember : public RadioButton {
   public:
    rbOnstartupMember(Integer index, const String& caption) : RadioButton(caption), Member(index) {}
    const Integer Member;
  };

  // The pages of TabPanel1, in order.
  enum Page : Integer { kSourceMode = 0, kTreeMode, kGeneral, kValidation, kSaving, kOpening };

  // The question asked when saving in other encodings is allowed.
  static const char* const kNonUTF8Warning;

  PreferencesWindow();

  // The open preferences window, or a new one (filled from the settings, not shown yet).
  static Ref<PreferencesWindow> Get();
  // Whether the window is the preferences window.
  static bool IsPreferencesWindow(const Ref<Window>& window);

  // Steps of the validation-delay slider per second (8 once the window has opened).
  Integer pSVScale = 0;
  // True while Event_Open fills the controls.
  Boolean Opening = false;

  Ref<TabPanel> TabPanel1;
  Ref<PushButton> pbOK;
  Ref<PushButton> pbCancel;
  // "Source Mode"
  Ref<StaticText> StaticText1;
  Ref<FontChooser> pmFont;
  Ref<StaticText> textSizeLabel;
  Ref<QuietPopup> pmTextSize;
  Ref<StaticText> StaticText5;
  Ref<QuietPopup> pmXMLIndent;
  Ref<CheckBox> ckColorSource;
  Ref<CheckBox> ckIgnoreWhite;
  std::array<Ref<rbTabsMember>, 2> rbTabs;
  Ref<CheckBox> ckTabTrick;
  Ref<StaticText> StaticText11;
  Ref<StaticText> stSourceValTime;
  Ref<Slider> slSourceVal;
  // "TreeMode"
  Ref<StaticText> StaticText4;
  Ref<QuietPopup> pmUndos;
  Ref<StaticText> StaticText13;
  // "General"
  Ref<StaticText> StaticText3;
  Ref<Slider> Slider1;
  Ref<StaticText> stRMenuSize;
  Ref<StaticText> StaticText12;
  Ref<PushButton> pbColors;
  Ref<CheckBox> ckFlipKeepSel;
  Ref<CheckBox> ckToolTips;
  Ref<CheckBox> ckRepos;
  // "Validation"
  Ref<CheckBox> ckFastDTD;
  Ref<CheckBox> ckSkipUTF8Val;
  // "Saving"
  Ref<StaticText> StaticText6;
  std::array<Ref<ckSaveLinesAsMember>, 3> ckSaveLinesAs;
  Ref<CheckBox> ckAllowNonUTF_8;
  // "Opening"
  Ref<Canvas> Canvas2;
  Ref<StaticText> StaticText7;
  std::array<Ref<rbOnstartupMember>, 3> rbOnstartup;
  Ref<Canvas> Canvas1;
  Ref<StaticText> StaticText9;
  std::array<Ref<rbOpenFileMember>, 2> rbOpenFile;
  Ref<StaticText> StaticText8;
  Ref<QuietPopup> pmEncodings;

  // Control events.
  void pbOK_Action();
  void rbTabs_Action();
  void pbColors_Action();
  void slSourceVal_ValueChanged();
  void Slider1_ValueChanged();
  void pmEncodings_Open();
  void ckAllowNonUTF_8_Action();
  void pbCancel_Action();

  // Window events. Event_Open fills every control from its setting.
  void Event_Moved() override;
  void Event_Close() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Open() override;

  // Stores every control into its setting and has all windows take the new fonts.
  void SetPrefSettings();

 private:
  // Puts the window clear of the tool bar, keeping the two groups of the "Opening" page in
  // their canvases.
  void PlaceKeepingGroups();
  // Widens the labels, check boxes and radio buttons whose one-line caption does not fit.
  void FitCaptions();

 public:
  // The width of text in the control's font; CaptionRoom answers what the control needs
  // beside its caption (-1: a control without one) and gives the caption.
  static Integer CaptionWidth(const Control& control, const String& text);
  static Integer CaptionRoom(const Ref<Control>& c, String& text, bool& rightAligned);
};
