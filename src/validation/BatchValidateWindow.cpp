/*
 * Builds the fixed-size batch window and wires each control to a handler that reads or writes the
 * ValidatorThread Val, which is made on Event_Open and released on close. FirstUpdate and
 * BatchStatusUpdate redraw the bar, the status line and the buttons from Val's progress; a report
 * file that could not be written is announced by a one-shot timer after the status update returns.
 * The folder and the report file reach Val through UseXMLFolder and UseOutPutFile, which refresh
 * the shown paths. The report is shown through the replaceable ShowText hook, whose default opens
 * a read-only ReportViewer.
 */
#include "validation/BatchValidateWindow.h"

#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/EditField.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/Date.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "validation/ProgressFeedBackWindow.h"
#include "validation/WindowControlSetters.h"

namespace {

// Kept holds the single window's handle for the program's life; Get replaces it once the window is
// closed.
Ref<BatchValidateWindow>& Instance() {
  static Kept<BatchValidateWindow> window;
  return window.handle;
}

using WindowControlSetters::SetControlEnabled;
using WindowControlSetters::SetControlText;

// "Name: '<name>'" CR "Path: <path>"; empty for nil.
String FileNameAndPath(const Ref<FileRef>& item) {
  if (!item) return String();
  return "Name: '" + item->Name() + "'\rPath: " + Files::tPathOfFile(item, false);
}

// The plain text viewer used until the program installs its own.
class ReportViewer : public Window {
 public:
  ReportViewer() : Window(Window::kFrameDocument, 476, 288) {
    SetEscapeCloses(true);
    SetMinSize(125, 125);
    EditField1 = Add(New<EditField>(true), "EditField1", 0, 0, 476, 288, Control::kLockAll);
    EditField1->SetReadOnly(true);
  }
  void SetTextAndTitle(const String& text, const String& title) {
    EditField1->SetText(text);
    SetTitle(title);
  }
  Ref<EditField> EditField1;
  // Holds the owning window while the viewer is open; closing the viewer lets it go.
  Ref<Window> MyOwner;

 protected:
  void Event_Close() override { MyOwner = nullptr; }
};

void ShowInReportViewer(const String& text, const String& title, const Ref<Window>& owner) {
  Ref<ReportViewer> viewer = NewWindow<ReportViewer>();
  viewer->SetTextAndTitle(text, title);
  viewer->MyOwner = owner;
  viewer->Show();
}

}  // namespace

namespace BatchValidateWindowHooks {
std::function<void(const String&, const String&, const Ref<Window>&)> ShowText = ShowInReportViewer;
}  // namespace BatchValidateWindowHooks

BatchValidateWindow::BatchValidateWindow() : Window(Window::kFrameDocument, 420, 247) {
  SetEscapeCloses(true);
  SetMaximizeButton(false);
  SetTitle("Batch Validator");
  SetResizable(false);
  SetMinSize(420, 247);
  SetMaxSize(420, 247);

  auto systemFont = [](const Ref<Control>& c) {
    c->SetTextFont("System");
    c->SetTextSize(12);
  };
  auto smallFont = [](const Ref<Control>& c) {
    c->SetTextFont(kSmallUiFont);
    c->SetTextSize(10);
  };

  grOutPut = Add(New<GroupBox>("Save Report to file:"), "grOutPut", 10, 6, 300, 66);
  stOutput = Add(New<StaticText>(), "stOutput", 20, 26, 280, 40);
  stOutput->SetMultiLine(true);
  stOutput->SetParent(grOutPut.Get());
  pbMake = Add(New<PushButton>("Make"), "pbMake", 320, 20, 90, 20);
  PushButton1 = Add(New<PushButton>("Clear"), "PushButton1", 320, 46, 90, 20);
  grXML = Add(New<GroupBox>("Folder containing XML to validate:"), "grXML", 10, 78, 300, 66);
  stXML = Add(New<StaticText>("You can instead of using the button, drag a folder here to choose it."),
              "stXML", 20, 98, 280, 40);
  stXML->SetMultiLine(true);
  stXML->SetParent(grXML.Get());
  pbChoose = Add(New<PushButton>("Choose"), "pbChoose", 320, 100, 90, 20);
  stStatus = Add(New<StaticText>("Status: Stand-by"), "stStatus", 10, 150, 400, 16);
  ProgressBar1 = Add(New<ProgressBar>(), "ProgressBar1", 10, 170, 400, 12);
  // A maximum of 1 and a value of 0 show an empty bar until FirstUpdate sets the real scale.
  ProgressBar1->SetMaximum(1);
  ProgressBar1->SetValue(0);
  ckXMLFormat = Add(New<CheckBox>("Create report in XML format"), "ckXMLFormat", 10, 190, 200, 20);
  ckDontAskRe = Add(New<CheckBox>("Don't ask to find files"), "ckDontAskRe", 220, 190, 190, 20);
  pbViewReport = Add(New<PushButton>("View Report"), "pbViewReport", 10, 219, 100, 20);
  pbViewReport->SetEnabled(false);
  pbStop = Add(New<PushButton>("Stop"), "pbStop", 200, 219, 90, 20);
  pbStop->SetEnabled(false);
  // Stop is the window's cancel button, so the cancel key stops a run once Stop is enabled.
  pbStop->SetCancel(true);
  pbValidate = Add(New<PushButton>("Batch Validate"), "pbValidate", 300, 219, 110, 20);
  // Batch Validate stays off until SetControlsEnabled finds a usable folder.
  pbValidate->SetEnabled(false);

  for (const Ref<Control>& c :
       std::initializer_list<Ref<Control>>{grOutPut, pbMake, PushButton1, grXML, pbChoose, ckXMLFormat,
                                           ckDontAskRe, pbViewReport, pbStop, pbValidate})
    systemFont(c);
  for (const Ref<Control>& c : std::initializer_list<Ref<Control>>{stOutput, stXML, stStatus}) smallFont(c);

  grXML->onOpen = [this] { grXML_Open(); };
  pbMake->onAction = [this] { pbMake_Action(); };
  PushButton1->onAction = [this] { PushButton1_Action(); };
  pbChoose->onAction = [this] { pbChoose_Action(); };
  ckXMLFormat->onAction = [this] { ckXMLFormat_Action(); };
  ckDontAskRe->onAction = [this] { ckDontAskRe_Action(); };
  pbViewReport->onAction = [this] { pbViewReport_Action(); };
  pbStop->onAction = [this] { pbStop_Action(); };
  pbValidate->onAction = [this] { pbValidate_Action(); };

  reportFailureNotice_ = New<Timer>();
  // Period 0 fires as soon as the event loop runs; BatchStatusUpdate arms it in single mode, and
  // the handler checks Val, which closing the window sets to nil.
  reportFailureNotice_->SetPeriod(0);
  reportFailureNotice_->onAction = [this] {
    if (Val && !Val->ReportFileFailure().empty()) Files::BeepBox(Val->ReportFileFailure());
  };
}

Ref<BatchValidateWindow> BatchValidateWindow::Get() {
  Ref<BatchValidateWindow>& w = Instance();
  // A closed window is never reused: a new one is made, and its Event_Open makes a new Val.
  if (!w || w->IsClosed()) w = NewWindow<BatchValidateWindow>();
  return w;
}

bool BatchValidateWindow::ToolsBatchValidate_Action() {
  Get()->Show();
  return true;
}

// ---- Window events ---------------------------------------------------------------------

void BatchValidateWindow::Event_Open() {
  // The placement hook, when installed, positions the window before the validator is made.
  if (ProgressFeedBackWindowPlacement::PlaceWindow) ProgressFeedBackWindowPlacement::PlaceWindow(*this);
  // Val gets a reference to the window; Event_CancelClose clears Val->MyWin to break that link.
  Val = New<ValidatorThread>(Ref<BatchValidateWindow>(this));
}

void BatchValidateWindow::Event_Moved() {
  if (ProgressFeedBackWindowPlacement::PlaceWindowAsOld) ProgressFeedBackWindowPlacement::PlaceWindowAsOld(*this);
}

bool BatchValidateWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  // A run under way stops at once, and its end (the report's summary, written to its file
  // too) is in before the window goes.
  if (Val && Val->Busy) {
    Val->StopNow();
    Val->Finish();
  }
  // The timer is switched off so that a pending failure notice does not fire after Val is gone.
  reportFailureNotice_->SetMode(Timer::kModeOff);
  if (Val) Val->MyWin = nullptr;
  Val = nullptr;
  Hide();
  return false;
}

void BatchValidateWindow::Event_Close() { MenuDispatch::UpdateMenus(); }

void BatchValidateWindow::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  grXML_DropObject(item, action);
}

// ---- Control events --------------------------------------------------------------------

void BatchValidateWindow::grXML_Open() {
  // Documents are accepted too, since UseXMLFolder turns a document into its folder.
  for (const char* type : {"any", "text", "Arbolet Holder", "Arbolet Document", "pref"}) AcceptFileDrop(type);
}

void BatchValidateWindow::grXML_DropObject(const Ref<DragItem>& item, Integer action) {
  (void)action;
  if (item && item->FileRefAvailable()) UseXMLFolder(item->FileRef());
}

// A cancelled dialog gives nil, which leaves the folder unchanged.
void BatchValidateWindow::pbChoose_Action() { UseXMLFolder(SelectFolder()); }

void BatchValidateWindow::pbMake_Action() {
  // The short date may hold "/", which cannot stand in a file name here.
  String name = "XML Validation " + Date().ShortDate();
  std::replace(name.begin(), name.end(), '/', '-');
  // A cancelled save dialog gives nil, which UseOutPutFile ignores.
  UseOutPutFile(GetSaveFileRef("text", name));
}

void BatchValidateWindow::PushButton1_Action() {
  Val->SetOutPutFile(nullptr);
  UpdatePath();
}

// The checkboxes write straight into Val; the window keeps no copy of their values.
void BatchValidateWindow::ckXMLFormat_Action() { Val->FormatInXML = ckXMLFormat->Value(); }

void BatchValidateWindow::ckDontAskRe_Action() { Val->DontAskForResources = ckDontAskRe->Value(); }

void BatchValidateWindow::pbValidate_Action() { Val->CallRun(); }

void BatchValidateWindow::pbStop_Action() {
  // The buttons are refreshed at once; BatchStatusUpdate refreshes them again as the run reports.
  Val->Stop();
  SetControlsEnabled();
}

void BatchValidateWindow::pbViewReport_Action() {
  // The report is the run's until its end is delivered.
  if (Val->Busy) return;
  Tessel report = Val->result->ViewBuffer();
  report.SetUTF(8);
  BatchValidateWindowHooks::ShowText(report.ToString(), "Batch Validation Report", Ref<Window>(this));
}

// ---- Operations ------------------------------------------------------------------------

void BatchValidateWindow::UseXMLFolder(const Ref<FileRef>& item) {
  Ref<FileRef> folder = item;
  // Traced: an existing document becomes its parent folder; a missing item, or nil, leaves
  // Val->XMLFolder as it was, yet the buttons and paths are still refreshed.
  if (folder && folder->Exists() && !folder->Directory()) folder = folder->Parent();
  if (folder && folder->Exists()) Val->XMLFolder = folder;
  SetControlsEnabled();
  UpdatePath();
}

void BatchValidateWindow::UseOutPutFile(const Ref<FileRef>& item) {
  if (!item) return;
  Val->SetOutPutFile(item);
  UpdatePath();
}

void BatchValidateWindow::UpdatePath() {
  SetControlText(*stOutput, FileNameAndPath(Val->OutputFile));
  SetControlText(*stXML, FileNameAndPath(Val->XMLFolder));
}

void BatchValidateWindow::SetControlsEnabled() {
  // With no Val, every button ends disabled, as busy is false and the other two tests need Val.
  const bool busy = Val && Val->Busy;
  SetControlEnabled(*pbStop, busy);
  SetControlEnabled(*pbValidate, Val && !busy && Val->HasValidFolder());
  SetControlEnabled(*pbViewReport, Val && !busy && Val->result->Length() > 0);
}

void BatchValidateWindow::FirstUpdate() {
  // Two steps per file, parsing and DTD validation: 10 files give a bar of 20.
  ProgressBar1->SetMaximum(Val->Shown().fileCount * 2);
  SetControlsEnabled();
}

void BatchValidateWindow::BatchStatusUpdate() {
  String text;
  // Once the run has ended, the bar resets to 0 of 100, and a report write failure arms the
  // one-shot notice.
  if (!Val->Busy) {
    text = Val->Cancelled ? "Status: Cancelled" : "Status: Complete";
    ProgressBar1->SetMaximum(100);
    ProgressBar1->SetValue(0);
    if (!Val->ReportFileFailure().empty()) reportFailureNotice_->SetMode(Timer::kModeSingle);
  } else {
    const ValidatorThread::Progress& progress = Val->Shown();
    // Each file fills two steps: fileNum 3 at its DTD step gives 3*2+1 = 7; a wait for an answer
    // takes priority in the text but not in the value.
    Integer value = progress.fileNum * 2;
    const String& name = progress.fileName;
    if (progress.beforeValidateDTD) value += 1;
    if (progress.waitingForAnswer)
      text = "Status: Waiting for an answer about file '" + name + "'";
    else if (!progress.beforeValidateDTD)
      text = "Status: Parsing file '" + name + "'";
    else
      text = "Status: Validating file '" + name + "'";
    ProgressBar1->SetValue(value);
  }
  SetControlText(*stStatus, text);
  // The buttons follow Busy, so the end of a run re-enables Batch Validate and View Report.
  SetControlsEnabled();
}
