/*
 * Builds the six-page preferences window and handles its control events. The constructor creates
 * every control and attaches it to its tab page through the local on helper; the Opening page's
 * two radio groups go into two canvases instead. It then wires the handlers and widens captions
 * that do not fit in the running fonts. Event_Open and SetPrefSettings move values between the
 * settings and the controls. OK hides the window, stores and closes, and closing goes through
 * Event_CancelClose, which hides the window and hands it to Disposal.
 */
#include "ui/preferences/PreferencesWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "services/Disposal.h"
#include "services/MenuDisabling.h"
#include "services/Numbers.h"
#include "services/SettingsTable.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/gui/WindowList.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"
#include "ui/preferences/ColorsWindow.h"

// Two carriage returns separate the warning from the question.
const char* const PreferencesWindow::kNonUTF8Warning =
    "Saving as non UTF-8 is slower, and you will lose characters that don't fit into the destination "
    "encoding.\r\rProceed?";

namespace {

constexpr Integer kLT = Control::kLockLeft | Control::kLockTop;

// Returns the same control, so the styling can be nested inside an Add call.
template <class T>
Ref<T> Styled(const Ref<T>& control, const char* font, Integer size) {
  control->SetTextFont(font);
  control->SetTextSize(size);
  return control;
}

template <class T>
Ref<T> Geneva(const Ref<T>& control) {
  return Styled(control, kSmallUiFont, 10);
}

// align goes straight to SetTextAlign, and CaptionRoom reads 2 as right-aligned.
Ref<StaticText> Label(const String& text, Integer align = 0) {
  Ref<StaticText> label = Geneva(New<StaticText>(text));
  label->SetTextAlign(align);
  return label;
}

Ref<QuietPopup> FixedRows(std::initializer_list<const char*> rows) {
  Ref<QuietPopup> popup = Geneva(New<QuietPopup>());
  for (const char* row : rows) popup->AddRow(row);
  popup->SetListIndex(0);
  return popup;
}

// A pop-up of the numbers of a setting's range, in rising order.
Ref<QuietPopup> NumberRows(const Settings::Range& range) {
  Ref<QuietPopup> popup = Geneva(New<QuietPopup>());
  // The row index equals n minus range.lowest, so a range of 0 to 8 gives nine rows, "0" to "8".
  // Event_Open and SetPrefSettings use the row index as the indent value itself, so the range must
  // start at 0 for row and value to agree.
  for (Integer n = range.lowest; n <= range.highest; ++n) popup->AddRow(Numbers::IntStr(n));
  popup->SetListIndex(0);
  return popup;
}

// The source validation delay moves in steps of 125 ms.
constexpr Integer kSourceValStep = 125;

// Positions run from 0 to maximum, one per arrow step and ten per page step. For the validation
// slider, a highest period of 1500 ms would give 12 positions.
Ref<Slider> MakeSlider(Integer maximum) {
  Ref<Slider> slider = New<Slider>();
  slider->SetMinimum(0);
  slider->SetMaximum(maximum);
  slider->SetLineStep(1);
  slider->SetPageStep(10);
  return slider;
}

// The shortest decimal text that reads back as the value (0.125, 0.5, 1).
String ShortestDecimal(double value) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same double, and 32
  // bytes hold any double; 3 / 8.0, for example, gives "0.375". The buffer has no terminator, so
  // String is built from the range up to result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return String(buffer, result.ptr);
}

}  // namespace

PreferencesWindow::PreferencesWindow() : Window(kFrameMovableModal, 497, 210) {
  SetCloseButton(false);
  SetMaximizeButton(false);
  SetMinimizeButton(false);
  SetTitle("Preferences");
  SetPlacement(kPlacementMainScreen);
  SetResizable(false);

  TabPanel1 = Styled(Add(New<TabPanel>(), "TabPanel1", 8, 5, 480, 165, kLT), "System", 10);
  for (const char* page : {"Source Mode", "TreeMode", "General", "Validation", "Saving", "Opening"})
    TabPanel1->Append(page);
  TabPanel1->SetValue(kSourceMode);
  // Puts a control on one page of TabPanel1 and returns it unchanged, keeping its own Ref type.
  auto on = [this](auto control, Page page) {
    control->SetParent(TabPanel1.Get(), page);
    return control;
  };

  // "Source Mode"
  StaticText1 = on(Add(Label("Font:"), "StaticText1", 21, 45, 70, 16, kLT), kSourceMode);
  pmFont = on(Add(Geneva(New<FontChooser>()), "pmFont", 92, 41, 121, 19, kLT), kSourceMode);
  textSizeLabel = on(Add(Label("Text Size:"), "StaticText2", 21, 68, 70, 16, kLT), kSourceMode);
  pmTextSize = on(Add(FixedRows({"9", "10", "11", "12", "13", "14", "16", "18", "20"}), "pmTextSize", 92, 64,
                      121, 19, kLT),
                  kSourceMode);
  StaticText5 = on(Add(Label("XML Indent:"), "StaticText5", 21, 91, 70, 16, kLT), kSourceMode);
  pmXMLIndent =
      on(Add(NumberRows(Settings::RangeOf("xmlindent")), "pmXMLIndent", 92, 87, 121, 18, kLT), kSourceMode);
  ckColorSource =
      on(Add(Geneva(New<CheckBox>("Color Syntax")), "ckColorSource", 244, 41, 153, 19, kLT), kSourceMode);
  // Hidden and disabled, yet Event_Open still sets it and SetPrefSettings still stores its value.
  ckColorSource->SetVisible(false);
  ckColorSource->SetEnabled(false);
  ckIgnoreWhite =
      on(Add(Geneva(New<CheckBox>("Ignore unnecessary white space")), "ckIgnoreWhite", 244, 63, 190, 20, kLT),
         kSourceMode);
  const char* const tabCaptions[] = {"Tabs", "Spaces"};
  for (Integer i = 0; i < 2; ++i) {
    // Both buttons share the name rbTabs and take their index as the last Add argument; they sit
    // at x 244 and 348. Index 1 is Spaces, which rbTabs_Action ties to ckTabTrick.
    rbTabs[i] =
        on(Add(Geneva(New<rbTabsMember>(i, tabCaptions[i])), "rbTabs", 244 + 104 * i, 90, 85, 16, kLT, i),
           kSourceMode);
    rbTabs[i]->onAction = [this] { rbTabs_Action(); };
  }
  ckTabTrick =
      on(Add(Geneva(New<CheckBox>("Display indent as spaces, but save to file as 1 tab per indent.")),
             "ckTabTrick", 17, 113, 400, 20, kLT),
         kSourceMode);
  ckTabTrick->SetVisible(false);
  StaticText11 =
      on(Add(Label("Source Validation Delay:", 2), "StaticText11", 15, 140, 125, 16, kLT), kSourceMode);
  stSourceValTime = on(Add(Label("0", 1), "stSourceValTime", 145, 141, 48, 16, kLT), kSourceMode);
  // Each position is one 125 ms step, so the maximum is the setting's highest period divided by
  // that step.
  slSourceVal = on(Add(MakeSlider(Settings::RangeOf("sourceValPeriod").highest / kSourceValStep),
                       "slSourceVal", 202, 141, 200, 16, kLT),
                   kSourceMode);
  slSourceVal->onValueChanged = [this] { slSourceVal_ValueChanged(); };

  // "TreeMode"
  StaticText4 = on(Add(Label("Undo Tree View:", 2), "StaticText4", 18, 46, 105, 16, kLT), kTreeMode);
  // The last row stands for no limit: SetPrefSettings stores it as -1, and Event_Open picks it for
  // any negative setting.
  pmUndos = on(Add(FixedRows({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "20", "50", "100",
                              "Limited by free RAM"}),
                   "pmUndos", 133, 46, 80, 19, kLT),
               kTreeMode);
  StaticText13 =
      on(Add(Label("Levels of undo available."), "StaticText13", 219, 46, 150, 16, kLT), kTreeMode);

  // "General"
  StaticText3 = on(Add(Label("Recent Menu Size:", 2), "StaticText3", 15, 42, 105, 16, kLT), kGeneral);
  // Positions are the recent-menu sizes themselves, from 0 to the setting's highest.
  Slider1 =
      on(Add(MakeSlider(Settings::RangeOf("rmenusize").highest), "Slider1", 132, 43, 200, 16, kLT), kGeneral);
  Slider1->onValueChanged = [this] { Slider1_ValueChanged(); };
  stRMenuSize = on(Add(Label("0", 1), "stRMenuSize", 337, 41, 48, 16, kLT), kGeneral);
  StaticText12 = on(Add(Label("Colors:", 2), "StaticText12", 15, 69, 105, 16, kLT), kGeneral);
  StaticText12->SetVisible(false);
  pbColors = on(Add(Geneva(New<PushButton>("Edit...")), "pbColors", 132, 67, 70, 18, kLT), kGeneral);
  pbColors->SetVisible(false);
  pbColors->onAction = [this] { pbColors_Action(); };
  ckFlipKeepSel = on(Add(Styled(New<CheckBox>("Keep selection on Flip Mode"), "System", 10), "ckFlipKeepSel",
                         130, 120, 195, 20, kLT),
                     kGeneral);
  ckToolTips =
      on(Add(Styled(New<CheckBox>("Tool Tips On"), "System", 10), "ckToolTips", 130, 143, 100, 20, kLT),
         kGeneral);
  ckRepos =
      on(Add(Styled(New<CheckBox>("Reposition Windows"), "System", 10), "ckRepos", 305, 143, 135, 20, kLT),
         kGeneral);

  // "Validation"
  ckFastDTD =
      on(Add(Styled(New<CheckBox>("Fast DTD Entity Parsing (Removes the rarely needed bottle-neck, of "
                                  "entity re-mapping.)"),
                    "System", 10),
             "ckFastDTD", 28, 41, 400, 30, kLT),
         kValidation);
  ckSkipUTF8Val = on(Add(Styled(New<CheckBox>("Skip UTF-8 Validation"), "System", 10), "ckSkipUTF8Val", 28,
                         77, 160, 20, kLT),
                     kValidation);

  // "Saving"
  StaticText6 = on(Add(Label("Save lines as:", 2), "StaticText6", 18, 46, 80, 16, kLT), kSaving);
  const char* const lineCaptions[] = {"CR", "LF", "CRLF"};
  const Integer lineLefts[] = {110, 172, 239}, lineWidths[] = {50, 50, 60};
  // These are radio buttons, in the order CR, LF, CRLF. Index i is the value PrefSaveLines returns
  // and SetPrefSaveLines takes.
  for (Integer i = 0; i < 3; ++i)
    ckSaveLinesAs[i] = on(Add(Geneva(New<ckSaveLinesAsMember>(i, lineCaptions[i])), "ckSaveLinesAs",
                              lineLefts[i], 46, lineWidths[i], 16, kLT, i),
                          kSaving);
  ckAllowNonUTF_8 = on(Add(Styled(New<CheckBox>("Allow saving as non UTF-8 encodings"), "System", 10),
                           "ckAllowNonUTF_8", 31, 73, 295, 20, kLT),
                       kSaving);
  ckAllowNonUTF_8->onAction = [this] { ckAllowNonUTF_8_Action(); };

  // "Opening": each radio group lies in a canvas of its own, which keeps the two apart.
  Canvas2 = on(Add(New<Canvas>(), "Canvas2", 17, 40, 425, 28, kLT), kOpening);
  // Added without on, because the label and buttons belong to the canvas and the canvas belongs to
  // the Opening page.
  StaticText7 = Add(Label("On Startup:", 2), "StaticText7", 29, 46, 70, 16, kLT);
  StaticText7->SetParent(Canvas2.Get());
  const char* const startCaptions[] = {"Do nothing", "Open file", "New file"};
  const Integer startLefts[] = {109, 213, 311}, startWidths[] = {101, 92, 109};
  for (Integer i = 0; i < 3; ++i) {
    rbOnstartup[i] = Add(Geneva(New<rbOnstartupMember>(i, startCaptions[i])), "rbOnstartup", startLefts[i],
                         46, startWidths[i], 16, kLT, i);
    rbOnstartup[i]->SetParent(Canvas2.Get());
  }
  // Canvas2 spans y 40 to 68 and Canvas1 starts at 68, so the two groups stack without
  // overlapping.
  Canvas1 = on(Add(New<Canvas>(), "Canvas1", 17, 68, 425, 26, kLT), kOpening);
  StaticText9 = Add(Label("On Open File:", 2), "StaticText9", 24, 74, 76, 16, kLT);
  StaticText9->SetParent(Canvas1.Get());
  const char* const openCaptions[] = {"Source Mode", "Tree Mode"};
  for (Integer i = 0; i < 2; ++i) {
    rbOpenFile[i] = Add(Geneva(New<rbOpenFileMember>(i, openCaptions[i])), "rbOpenFile", 109 + 104 * i, 73,
                        100, 16, kLT, i);
    rbOpenFile[i]->SetParent(Canvas1.Get());
  }
  // Reaches further left than its neighbours: this desktop's fonts are wider than the text
  // the label was measured for, and the right edge has to stay by the pop-up.
  StaticText8 = on(Add(Label("Default Encoding:", 2), "StaticText8", 5, 100, 95, 18, kLT), kOpening);
  pmEncodings =
      on(Add(Styled(New<QuietPopup>(), "System", 12), "pmEncodings", 111, 99, 228, 20, kLT), kOpening);
  pmEncodings->onOpen = [this] { pmEncodings_Open(); };

  pbOK = Styled(Add(New<PushButton>("OK"), "pbOK", 8, 179, 69, 20, kLT), "System", 12);
  pbOK->SetDefault(true);
  pbOK->onAction = [this] { pbOK_Action(); };
  pbCancel = Styled(Add(New<PushButton>("Cancel"), "pbCancel", 92, 179, 69, 20, kLT), "System", 12);
  pbCancel->SetCancel(true);
  pbCancel->onAction = [this] { pbCancel_Action(); };
  // Runs last, so every control already exists with its final caption and font.
  FitCaptions();
}

Integer PreferencesWindow::CaptionWidth(const Control& control, const String& text) {
  // A 1-by-1 picture serves only to get a Graphics object to measure with; without one the width
  // is 0.
  Ref<Picture> p = New<Picture>(1, 1);
  Ref<::Graphics> g = p ? p->Graphics() : nullptr;
  if (!g) return 0;
  g->SetTextFont(control.TextFont());
  g->SetTextSize(control.TextSize());
  // Fractional widths round up, so 97.2 pixels count as 98.
  return static_cast<Integer>(std::ceil(g->StringWidth(text)));
}

// The room is the space a control needs beside its text: 4 for a label, 26 for a check box or
// radio button. Other controls, such as pop-ups, sliders and canvases, give -1 and are skipped by
// FitCaptions.
Integer PreferencesWindow::CaptionRoom(const Ref<Control>& c, String& text, bool& rightAligned) {
  rightAligned = false;
  if (const Ref<StaticText> t = TryCast<StaticText>(c)) {
    text = t->Text();
    rightAligned = t->TextAlign() == 2;
    return 4;
  }
  if (const Ref<CheckBox> b = TryCast<CheckBox>(c))
    text = b->Caption();
  else if (const Ref<RadioButton> r = TryCast<RadioButton>(c))
    text = r->Caption();
  else
    return -1;
  return 26;  // the box or circle and the gap before the text
}

void PreferencesWindow::FitCaptions() {
  // The captions were measured for another desktop's fonts: a one-line caption that does
  // not fit is widened, a right-aligned label toward the left so it stays by its control.
  for (Integer i = 0; i < ControlCount(); ++i) {
    const Ref<Control> c = ControlAt(i);
    String text;
    bool right = false;
    const Integer room = CaptionRoom(c, text, right);
    // Taller controls, such as ckFastDTD at height 30, are treated as multi-line and keep their
    // size. Controls with no caption are skipped as well.
    if (room < 0 || text.empty() || c->Height() > 24) continue;
    const Integer need = CaptionWidth(*c, text) + room;
    if (need <= c->Width()) continue;
    if (right) {
      // A right-aligned label grows leftward but never past x 2. For StaticText3 at left 15 and
      // width 105, a need of 130 gives grow = min(25, 13) = 13. The label ends at left 2 and width
      // 118, and its right edge stays at 120.
      const Integer grow = std::min<Integer>(need - c->Width(), c->Left() - 2);
      c->SetLeft(c->Left() - grow);
      c->SetWidth(c->Width() + grow);
    } else {
      // Other controls keep their left edge and grow to the right.
      c->SetWidth(need);
    }
  }
}

// Returns the first PreferencesWindow in the window list, so repeated requests reach one window.
Ref<PreferencesWindow> PreferencesWindow::Get() {
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<PreferencesWindow> open = TryCast<PreferencesWindow>(WindowAt(i))) return open;
  return NewWindow<PreferencesWindow>();
}

bool PreferencesWindow::IsPreferencesWindow(const Ref<Window>& window) { return static_cast<bool>(TryCast<PreferencesWindow>(window)); }

// ---- Control events ------------------------------------------------------------------------

void PreferencesWindow::pbOK_Action() {
  // The window is hidden first, then the values are stored (SetPrefSettings also updates every
  // open window), then it closes.
  Hide();
  SetPrefSettings();
  Close();
}

void PreferencesWindow::pbCancel_Action() { Close(); }

// The tab trick is offered only with spaces, and SetPrefSettings also clears it whenever tabs are
// chosen.
void PreferencesWindow::rbTabs_Action() { ckTabTrick->SetEnabled(rbTabs[1]->Value()); }

// Reuses an open colour window or makes a new one, then shows it.
void PreferencesWindow::pbColors_Action() { ColorsWindow::Get()->Show(); }

void PreferencesWindow::slSourceVal_ValueChanged() {
  // Before the window has opened there is no scale yet: the label shows whole seconds.
  const double scale = pSVScale > 0 ? pSVScale : 1;
  // With pSVScale 8, position 3 shows 3 / 8 = 0.375 as "0.375s" and position 8 shows "1s". Before
  // Event_Open, position 3 would show "3s".
  stSourceValTime->SetText(ShortestDecimal(slSourceVal->Value() / scale) + "s");
}

void PreferencesWindow::Slider1_ValueChanged() { stRMenuSize->SetText(Numbers::IntStr(Slider1->Value())); }

void PreferencesWindow::pmEncodings_Open() {
  // Each item from 0 to Count becomes a row, and a null item becomes a separator. The item's
  // Encoding, or null, becomes that row's tag, so SetPrefSettings can read the chosen Encoding
  // back from the selected row.
  const Integer last = EncodingCatalog::Count();
  for (Integer i = 0; i <= last; ++i) {
    Ref<Encoding> entry = EncodingCatalog::Item(i);
    if (entry)
      pmEncodings->AddRow(entry->Name());
    else
      pmEncodings->AddSeparator();
    pmEncodings->SetRowTag(pmEncodings->ListCount() - 1, entry);
  }
  // Selects the row named like the present assumed encoding; when none matches, the first row is
  // selected instead.
  if (EncodingStuff::AssumedUTFIn) pmEncodings->SelItem(EncodingStuff::AssumedUTFIn->Name());
  if (pmEncodings->ListIndex() < 0 && pmEncodings->ListCount() > 0) pmEncodings->SetListIndex(0);
}

void PreferencesWindow::ckAllowNonUTF_8_Action() {
  // Nothing is asked while Event_Open sets the box or when the box is cleared, so only a user's
  // tick asks. Declining clears the box again, and that second action returns at once because the
  // value is false.
  if (Opening || !ckAllowNonUTF_8->Value()) return;
  if (!AskDialog::BeepYesNo(kNonUTF8Warning)) ckAllowNonUTF_8->SetValue(false);
}

// ---- Window events ---------------------------------------------------------------------------

void PreferencesWindow::PlaceKeepingGroups() {
  // Placement comes first, then the canvas children are put back; only controls that have left
  // their canvas are re-parented.
  WindowPlacement::PlaceWindowAsOld(this);
  // The placement takes controls out of containers other than tab panels; the controls of
  // the two canvases would then show on every page and their radio buttons would form one
  // group, so a choice in one group would clear the other.
  for (const Ref<Control>& c : {Ref<Control>(StaticText7), Ref<Control>(rbOnstartup[0]),
                                Ref<Control>(rbOnstartup[1]), Ref<Control>(rbOnstartup[2])})
    if (c->Parent() != Canvas2.Get()) c->SetParent(Canvas2.Get());
  for (const Ref<Control>& c :
       {Ref<Control>(StaticText9), Ref<Control>(rbOpenFile[0]), Ref<Control>(rbOpenFile[1])})
    if (c->Parent() != Canvas1.Get()) c->SetParent(Canvas1.Get());
}

void PreferencesWindow::Event_Moved() { PlaceKeepingGroups(); }

// quitting is ignored: the window is hidden and passed to Disposal either way, and false is
// returned.
bool PreferencesWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  Hide();
  Disposal::DisposeWindow(this);
  return false;
}

void PreferencesWindow::Event_Close() { MenuDisabling::DisableMenus(); }
