/*
 * Builds the colour settings window from the Rows table: each of the twenty rows becomes a filled
 * rectangle and a push button, placed in one of two group boxes. The array index ties Rows()[i],
 * Swatches[i] and SwatchButtons[i] together. Event_Open copies each row's setting into its swatch,
 * and a button opens the picker on its own swatch only. OK writes every swatch back through the
 * row's setting pointer and closes, while Defaults changes the settings directly, reloads the
 * swatches and disables Cancel.
 */
#include "ui/preferences/ColorsWindow.h"

#include "services/EditorAppCore.h"
#include "services/Settings.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/WindowList.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"

using namespace Settings;

const char* const ColorsWindow::kPickPrompt = "Chose a new color";
const char* const ColorsWindow::kDefaultsQuestion =
    "This will restore the default colors, and is not cancellable. Do it anyway?";

namespace {

// Locks each control to the window's left and top edges, so each keeps its place.
constexpr Integer kLT = Control::kLockLeft | Control::kLockTop;

struct Column {
  Integer swatchLeft, buttonLeft, buttonWidth;
};
// Each entry holds a swatch left, a button left and a button width. Column 2, for example, puts
// the swatch at x 361 and a 91-wide button at x 409.
constexpr Column kColumns[] = {{25, 75, 79}, {210, 255, 95}, {361, 409, 91}};

}  // namespace

// Built once on the first call and shared after that. Each row's setting points at the Settings
// colour it edits, so the table must stay index-aligned with Swatches and SwatchButtons.
const std::array<ColorsWindow::Row, ColorsWindow::kRows>& ColorsWindow::Rows() {
  static const std::array<Row, kRows> rows = {{
      {"rTextColor", "pbTextColor", "Text", 0, 23, true, &MainTextColor},
      {"rTextAttrib", "pbTextattrib", "Attributes", 0, 71, false, &cTextAttrib},
      {"rtextCdata", "pbTextCData", "CData", 0, 95, false, &cTextCData},
      {"rTextComment", "pbTextComment", "Comment", 0, 119, false, &cTextComment},
      {"rTextExclam", "pbTextExclam", "Exclam", 0, 143, false, &cTextExclam},
      {"rTextPI", "pbTextPI", "PI", 0, 167, false, &cTextPI},
      {"rTextElement", "pbTextEle", "Element", 0, 191, false, &cTextElement},
      {"rBackColor", "pbTextBack", "Back", 0, 47, true, &MainTextBackColor},
      {"rListText", "pbText", "Text", 1, 23, true, &cListBlack},
      {"rListLine1", "pbEven", "Even Lines", 1, 95, true, &cListLightBlue},
      {"rListAttributes", "pbAttrib", "Attributes", 1, 71, true, &cListAttrib},
      {"rListDisSel", "pbSel", "Selected", 2, 95, true, &cListDarkBlue},
      {"rListSep", "pbSep", "Sel Border", 1, 143, true, &cListSelBorder},
      {"rListLine2", "pbOdd", "Odd Lines", 1, 119, true, &cListWhite},
      {"rListDisabledText", "pbDisText", "Selected", 2, 23, true, &cListWhiteText},
      {"rListDisableAttrib", "pbDisAttrib", "Selected", 2, 71, true, &cListSelAttrib},
      {"rDragLine", "pbDragLine", "Drag Line", 2, 119, true, &cDragLine},
      {"rDropLine", "pbDropLine", "Drop Lines", 2, 143, true, &cDropLine},
      {"rListEle", "pbListEle", "Element", 1, 47, true, &cListEle},
      {"rListSelEle", "pbListSelEle", "Selected", 2, 47, true, &cListSelEle},
  }};
  return rows;
}

ColorsWindow::ColorsWindow() : Window(kFrameMovableModal, 517, 226) {
  SetCloseButton(false);
  SetMaximizeButton(false);
  SetTitle("Colors");
  SetResizable(false);
  SetMinSize(64, 64);
  SetMaxSize(32000, 32000);

  GroupBox1 = Add(New<GroupBox>("Source Editor Color"), "GroupBox1", 7, 4, 176, 215, kLT);
  GroupBox2 = Add(New<GroupBox>("XML List Viewer Colors"), "GroupBox2", 196, 4, 316, 167, kLT);
  for (const Ref<GroupBox>& box : {GroupBox1, GroupBox2}) {
    box->SetTextFont(kSmallUiFont);
    box->SetTextSize(10);
  }
  for (Integer i = 0; i < kRows; ++i) {
    const Row& row = Rows()[i];
    const Column& column = kColumns[row.column];
    // Column 0 rows go into the source group box, and columns 1 and 2 both go into the list group
    // box.
    Control* box = row.column == 0 ? static_cast<Control*>(GroupBox1.Get()) : GroupBox2.Get();
    // Every swatch is 34 by 20, at its column's swatch left and the row's top; rListDisSel, for
    // example, lands at 361, 95.
    Swatches[i] = Add(New<Rectangle>(), row.swatch, column.swatchLeft, row.top, 34, 20, kLT);
    Swatches[i]->SetParent(box);
    // The hidden rows' buttons sit one pixel below their swatches.
    const Integer buttonTop = row.top + (row.shown ? 0 : 1);
    SwatchButtons[i] = Add(New<PushButton>(row.caption), row.button, column.buttonLeft, buttonTop,
                           column.buttonWidth, 18, kLT);
    SwatchButtons[i]->SetParent(box);
    SwatchButtons[i]->SetTextFont(kSmallUiFont);
    SwatchButtons[i]->SetTextSize(9);
    Swatches[i]->SetVisible(row.shown);
    SwatchButtons[i]->SetVisible(row.shown);
    Ref<Rectangle> swatch = Swatches[i];
    // The swatch Ref is captured by value, so each handler keeps its own rectangle instead of
    // depending on the loop index.
    SwatchButtons[i]->onAction = [this, swatch] { SetControlCol(swatch); };
  }
  pbDefaults = Add(New<PushButton>("Defaults"), "pbDefaults", 254, 193, 91, 20, kLT);
  pbDefaults->onAction = [this] { pbDefaults_Action(); };
  pbCancel = Add(New<PushButton>("Cancel"), "pbCancel", 353, 193, 69, 20, kLT);
  pbCancel->SetCancel(true);
  pbCancel->onAction = [this] { pbCancel_Action(); };
  pbOK = Add(New<PushButton>("OK"), "pbOK", 436, 192, 69, 20, kLT);
  pbOK->SetDefault(true);
  pbOK->onAction = [this] { pbOK_Action(); };
  for (const Ref<PushButton>& b : {pbDefaults, pbCancel, pbOK}) {
    b->SetTextFont("System");
    b->SetTextSize(12);
  }
  SetVisible(true);
}

// Returns the first ColorsWindow in the window list, so repeated requests reach one window; a new
// window is made only when none is found.
Ref<ColorsWindow> ColorsWindow::Get() {
  for (Integer i = 0; i < WindowCount(); ++i)
    if (Ref<ColorsWindow> open = TryCast<ColorsWindow>(WindowAt(i))) return open;
  return NewWindow<ColorsWindow>();
}

Ref<Rectangle> ColorsWindow::Swatch(const String& name) const { return TryCast<Rectangle>(ControlNamed(name)); }

Ref<PushButton> ColorsWindow::SwatchButton(const String& name) const {
  return TryCast<PushButton>(ControlNamed(name));
}

void ColorsWindow::SetControlCol(const Ref<Rectangle>& swatch) {
  // The picker starts from the swatch's present fill. color is changed in place and applied only
  // when SelectColor returns true, and no setting is touched here.
  Color color = swatch->FillColor();
  if (SelectColor(color, kPickPrompt)) swatch->SetFillColor(color);
}

void ColorsWindow::LoadStuff() {
  // Reads through each row's setting pointer, including the hidden rows.
  for (Integer i = 0; i < kRows; ++i) Swatches[i]->SetFillColor(*Rows()[i].setting);
}

void ColorsWindow::pbOK_Action() {
  // Every swatch, hidden ones too, is written back, so a hidden row stores the value it was loaded
  // with.
  for (Integer i = 0; i < kRows; ++i) *Rows()[i].setting = Swatches[i]->FillColor();
  Close();
}

void ColorsWindow::pbCancel_Action() { Close(); }

void ColorsWindow::pbDefaults_Action() {
  if (!AskDialog::BeepYesNo(kDefaultsQuestion)) return;
  // Changes the settings themselves, not the swatches; LoadStuff then copies the new values in.
  EditorAppCore::DefaultColors();
  LoadStuff();
  // The settings have already been replaced, so closing without storing could not bring the old
  // colours back. Disabling Cancel leaves OK, which writes the reloaded swatches back.
  pbCancel->SetEnabled(false);
}

void ColorsWindow::Event_Open() {
  WindowPlacement::PlaceWindow(this);
  // Loading after placement makes the swatches show the settings as they stand when the window
  // opens.
  LoadStuff();
}

void ColorsWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(this); }
