/*
 * Builds and runs the Tree Find window. The constructor lays out the search text, the attribute
 * fields, six kind boxes, the results list lbResults with its scroll bar, and the option controls.
 * Each option control writes its value into the matching lbResults flag as soon as it changes. The
 * texts and kind boxes are read only when mFind runs, which passes them to lbResults->Find and
 * shows the count in the title. SetEnableds keeps the attribute controls enabled only when an
 * element kind is ticked and separate search is on. Closing tells the manager FindClosed and
 * disposes the tooltips and the window.
 */
#include "find/TreeFindWindow.h"

#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/Numbers.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/WindowPlacement.h"

const char* const TreeFindWindow::kTitle = "Tree Find";

namespace {

// Every kind box starts ticked on the same line, and each change recomputes SetEnableds.
Ref<CheckBox> Kind(TreeFindWindow& w, const char* caption, const char* name, Integer left, Integer width) {
  auto box = w.Add(New<CheckBox>(caption), name, left, 145, width, 20);
  box->SetTextFont(kSmallUiFont);
  box->SetTextSize(10);
  box->SetValue(true);
  box->onAction = [&w] { w.SetEnableds(); };
  return box;
}

// Option boxes are locked to the left and bottom edges, so they stay along the bottom when the
// window is resized.
Ref<CheckBox> Option(TreeFindWindow& w, const char* caption, const char* name, Integer left, Integer top,
                     Integer width) {
  auto box =
      w.Add(New<CheckBox>(caption), name, left, top, width, 18, Control::kLockLeft | Control::kLockBottom);
  box->SetTextFont(kSmallUiFont);
  box->SetTextSize(10);
  return box;
}

}  // namespace

TreeFindWindow::TreeFindWindow() : Window(kFrameDocument, 426, 445) {
  SetEscapeCloses(true);
  SetTitle(kTitle);
  SetMinSize(418, 300);
  SetMaxSize(32000, 32000);
  SetResizable(true);
  SetPlacement(2);

  efValue = Add(New<TextField>(true), "efValue", 79, 4, 343, 62,
                Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  efValue->SetBorder(true);
  efValue->SetLimitText(16000);
  // Return and Enter find; Shift+Return types a line break into the search text.
  efValue->onEnterKey = [this] {
    mFind();
    return true;
  };
  efValue->onReturnKey = [this] {
    if (Keyboard::ShiftKey())
      efValue->SetSelText("\r");
    else
      mFind();
    return true;
  };
  stSearch = Add(New<StaticText>("Name / Value"), "stSearch", 6, 7, 69, 42);
  stSearch->SetMultiLine(true);
  stSearch->SetTextFont(kSmallUiFont);
  stSearch->SetTextSize(10);
  GroupBox1 = Add(New<GroupBox>("Attributes"), "GroupBox1", 6, 66, 413, 77,
                  Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  GroupBox1->SetTextSize(10);
  ckSearchAttsSeparately = Add(New<CheckBox>("Search separately"), "ckSearchAttsSeparately", 13, 85, 127, 20);
  ckSearchAttsSeparately->SetTextFont(kSmallUiFont);
  ckSearchAttsSeparately->SetTextSize(10);
  // The list gets the flag at once, then the enabled state of the attribute fields is recomputed.
  ckSearchAttsSeparately->onAction = [this] {
    lbResults->SearchAttsSeparately = ckSearchAttsSeparately->Value();
    SetEnableds();
  };
  efAttribName = Add(New<TextField>(false), "efAttribName", 13, 110, 162, 23);
  efAttribName->SetBorder(true);
  efAttribName->SetEnabled(false);
  StaticText1 = Add(New<StaticText>("="), "StaticText1", 177, 112, 16, 20);
  efAttribValue = Add(New<TextField>(false), "efAttribValue", 190, 110, 223, 23,
                      Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  efAttribValue->SetBorder(true);
  efAttribValue->SetEnabled(false);
  for (const Ref<TextField>& field : {efAttribName, efAttribValue}) {
    field->onResizeHeightForFont = [] { return true; };
    // Any return key in either attribute field starts a find.
    field->onAnyReturnKey = [this] {
      mFind();
      return true;
    };
  }
  cbPI = Kind(*this, "<?", "cbPI", 9, 45);
  cbExclam = Kind(*this, "<!", "cbExclam", 55, 40);
  cbNormal = Kind(*this, "Element", "cbNormal", 98, 60);
  cbText = Kind(*this, "Text", "cbText", 166, 42);
  cbComment = Kind(*this, "Comment", "cbComment", 218, 70);
  cbCdata = Kind(*this, "CData", "cbCdata", 294, 55);
  ScrollBar1 = Add(New<TreeListScrollBar>(), "ScrollBar1", 406, 169, 16, 232,
                   Control::kLockTop | Control::kLockRight | Control::kLockBottom);
  lbResults = Add(New<TreeFindList>(), "lbResults", 4, 169, 402, 232, Control::kLockAll);
  // The list takes ScrollBar1 as its scroll bar and draws its border.
  lbResults->onMyScrollBar = [this] {
    lbResults->drawborder = true;
    return ScrollBar1;
  };
  cbSensitive = Option(*this, "Match Case", "cbSensitive", 3, 404, 94);
  cbSensitive->onAction = [this] { lbResults->CaseSensitive = cbSensitive->Value(); };
  cbAddToResults = Option(*this, "Add To Results", "cbAddToResults", 160, 404, 141);
  cbAddToResults->onAction = [this] { lbResults->AddToResults = cbAddToResults->Value(); };
  pmMatchType =
      Add(New<PopupMenu>(), "pmMatchType", 5, 424, 142, 18, Control::kLockLeft | Control::kLockBottom);
  pmMatchType->SetTextSize(9);
  pmMatchType->AddRow("Exact Match");
  pmMatchType->AddRow("Contains");
  // Row 1, "Contains", turns on substring matching; row 0 asks for an exact match.
  pmMatchType->onChange = [this] { lbResults->ContainsIsOK = pmMatchType->ListIndex() == 1; };
  // Contains is the row selected when the popup opens.
  pmMatchType->onOpen = [this] { pmMatchType->SetListIndex(1); };
  cbSR = Option(*this, "Search Within Results", "cbSR", 160, 424, 141);
  cbSR->onAction = [this] { lbResults->SearchInResults = cbSR->Value(); };
  pbfind =
      Add(New<PushButton>("Find"), "pbfind", 310, 412, 95, 20, Control::kLockRight | Control::kLockBottom);
  pbfind->SetDefault(true);
  pbfind->onAction = [this] { mFind(); };
  ToolTipManager1 = New<ToolTipManager>();
  ToolTipManager1->onOpen = [this] { ToolTipManager1_Open(); };
}

void TreeFindWindow::ToolTipManager1_Open() {
  ToolTipManager1->ChangeTip(efValue, "Search string. Enter '****' to match any name / value.");
  ToolTipManager1->ChangeTip(efAttribName, "Leave blank to match any attribute name.");
  ToolTipManager1->ChangeTip(efAttribValue,
                             "Attribute value to be matched. Enter '****' to match any value.");
  ToolTipManager1->ChangeTip(lbResults, "The list of find results.");
}

void TreeFindWindow::mFind() {
  // With no manager, or one that cannot find, the window beeps and the list is left as it was.
  if (!MyFindManager || !MyFindManager->CanFind()) {
    Beep();
    return;
  }
  lbResults->Find(efValue->Text(), cbPI->Value(), cbExclam->Value(), cbNormal->Value(), cbText->Value(),
                  cbComment->Value(), cbCdata->Value(), efAttribName->Text(), efAttribValue->Text());
  // The count is uBoundRows + 1. For example, uBoundRows 4 gives "Tree Find: 5 found".
  SetTitle(String("Tree Find: ") + Numbers::IntStr(lbResults->uBoundRows + 1) + " found");
}

void TreeFindWindow::SetEnableds() {
  const Boolean elementKinds = cbPI->Value() || cbExclam->Value() || cbNormal->Value();
  ControlSetters::SetControlEnabled(ckSearchAttsSeparately, elementKinds);
  // Unticking every element kind also turns off separate attribute search in the list, so an
  // attribute filter cannot stay active behind disabled fields.
  if (!elementKinds && ckSearchAttsSeparately->Value()) {
    ckSearchAttsSeparately->SetValue(false);
    lbResults->SearchAttsSeparately = false;
  }
  const Boolean attribs = elementKinds && ckSearchAttsSeparately->Value();
  ControlSetters::SetControlEnabled(efAttribName, attribs);
  ControlSetters::SetControlEnabled(efAttribValue, attribs);
}

void TreeFindWindow::Event_Open() {
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  // Starts the tooltips, then calls VisualUnlock until the results list's LockUpdate count reaches
  // 0.
  ToolTipManager1->Init();
  while (lbResults->LockUpdate > 0) lbResults->VisualUnlock();
}

bool TreeFindWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  // MyFindManager is cleared before FindClosed runs, so the window no longer refers to the manager
  // during that call.
  if (MyFindManager) {
    Ref<XMLObjFindManager> manager = MyFindManager;
    MyFindManager = nullptr;
    manager->FindClosed();
  }
  if (ToolTipManager1) ToolTipManager1->Dispose();
  Disposal::DisposeWindow(Ref<Window>(this));
  // Answers false so the close goes ahead after disposal.
  return false;
}

// Tooltips are active only while this window is the active one.
void TreeFindWindow::Event_Activate() { ToolTipManager1->Activated = true; }
void TreeFindWindow::Event_Deactivate() { ToolTipManager1->Activated = false; }
void TreeFindWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }
