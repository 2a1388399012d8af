/*
 * Drives the DTD To Holder window: a DTD chosen by button or drop is shown and enables Convert.
 * Convert asks for a free holder name, then runs parsing, template making and rendering on a
 * ValidationJob. The job's delivery writes the holder file, rebuilds the custom tag files, opens
 * the holder and reports success. converting_ holds the running job; closing the window or
 * pressing Control-period cancels it, and a cancelled job delivers nothing. Get keeps a single
 * window in gWindow.
 */
#include "holders/DTDToHolderWindow.h"

#include "services/MenuDisabling.h"
#include "services/ControlSetters.h"
#include "services/FileDrops.h"
#include "services/TextRoutines.h"
#include "services/HolderFileNames.h"
#include "services/AppRequests.h"
#include "holders/DTDToHolder.h"
#include "holders/HolderFile.h"
#include "holders/HolderWindows.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Keyboard.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"
#include "xml/Verdict.h"

const char* const DTDToHolderWindow::kInitialHint = "(Click on \"Choose DTD File\".)";
const char* const DTDToHolderWindow::kAskName = "Choose a name for the new Element Holder file";
const char* const DTDToHolderWindow::kExists = "That file exists already. Please choose a different name.";
const char* const DTDToHolderWindow::kSuccess = "Conversion successful.";
const char* const DTDToHolderWindow::kNoFolder = "There is no Holders folder to put the new holder in.";

namespace {
Kept<DTDToHolderWindow> gWindow;
// The largest holder file a conversion writes.
constexpr double kMaxHolderBytes = 64.0 * 1024 * 1024;
Ref<FileRef> DefaultHoldersFolder() { return HolderWindows::HoldersFolder(); }
}  // namespace

// A function pointer so the destination can be swapped; a nil answer or one that is not a folder
// stops Convert with kNoFolder.
Ref<FileRef> (*DTDToHolderWindow::HoldersFolder)() = DefaultHoldersFolder;

Ref<DTDToHolderWindow> DTDToHolderWindow::Get() {
  Ref<DTDToHolderWindow>& window = gWindow.handle;
  if (!window || window->IsClosed()) window = NewWindow<DTDToHolderWindow>();
  return window;
}

DTDToHolderWindow::DTDToHolderWindow() : Window(Window::kFrameDocument, 420, 211) {
  SetEscapeCloses(true);
  SetTitle("DTD To Holder");
  // Equal minimum and maximum sizes, with resizing off, fix the window at 420 by 181.
  SetMinSize(420, 181);
  SetMaxSize(420, 181);
  SetResizable(false);

  constexpr Integer kBottom = Control::kLockLeft | Control::kLockBottom;
  GroupBox1 = Add(New<GroupBox>("DTD File:"), "GroupBox1", 6, 2, 407, 69);
  stDTDFile = Add(New<StaticText>(kInitialHint), "stDTDFile", 13, 20, 394, 45);
  GroupBox2 = Add(New<GroupBox>("Create Children For:"), "GroupBox2", 6, 75, 407, 64);
  ckOneOrMore = Add(New<CheckBox>("One Or More (+)"), "ckOneOrMore", 13, 92, 180, 18);
  ckOne = Add(New<CheckBox>("One"), "ckOne", 204, 92, 200, 18);
  ckZeroOrMore = Add(New<CheckBox>("Zero Or More (*)"), "ckZeroOrMore", 13, 114, 180, 18);
  ckZeroOrOne = Add(New<CheckBox>("Zero Or One (?)"), "ckZeroOrOne", 204, 114, 200, 18);
  ckAttribs = Add(New<CheckBox>("Only add required attributes"), "ckAttribs", 13, 147, 180, 20);
  pbChooseDTDFile = Add(New<PushButton>("Choose DTD File"), "pbChooseDTDFile", 6, 180, 130, 20, kBottom);
  pbConvert = Add(New<PushButton>("Convert"), "pbConvert", 341, 180, 69, 20, kBottom);
  // Convert stays disabled until UpdateText sees a chosen DTD file.
  pbConvert->SetDefault(true);
  pbConvert->SetEnabled(false);
  ckOneOrMore->SetValue(true);
  ckOne->SetValue(true);

  for (const Ref<Control>& c :
       std::initializer_list<Ref<Control>>{GroupBox1, GroupBox2, pbChooseDTDFile, pbConvert}) {
    c->SetTextFont("System");
    c->SetTextSize(12);
  }
  stDTDFile->SetTextFont(kSmallUiFont);
  stDTDFile->SetTextSize(10);
  for (const Ref<Control>& c :
       std::initializer_list<Ref<Control>>{ckOneOrMore, ckOne, ckZeroOrMore, ckZeroOrOne, ckAttribs}) {
    c->SetTextFont(kSmallUiFont);
    c->SetTextSize(9);
  }
  pbConvert->onAction = [this] { pbConvert_Action(); };
  pbChooseDTDFile->onAction = [this] { pbChooseDTDFile_Action(); };
}

void DTDToHolderWindow::Event_Close() {
  StopConverting();
  MenuDisabling::DisableMenus();
}

bool DTDToHolderWindow::Event_KeyDown(const String& key) {
  // Control-period stops a conversion under way (Escape closes the window, which stops it too).
  if (key == "." && Keyboard::CommandKey() && Converting()) {
    StopConverting();
    return true;
  }
  return Window::Event_KeyDown(key);
}

void DTDToHolderWindow::Event_Open() {
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  FileDrops::WindowAcceptAllFiles(Ref<Window>(this));
}

void DTDToHolderWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

void DTDToHolderWindow::Event_DropObject(const Ref<DragItem>& item, Integer) {
  if (item) UseInputFile(item->FileRefAvailable() ? item->FileRef() : nullptr);
}

void DTDToHolderWindow::pbChooseDTDFile_Action() { UseInputFile(GetOpenFileRef("any")); }

void DTDToHolderWindow::UseInputFile(const Ref<FileRef>& file) {
  // A folder or a vanished file leaves the previous choice and its text as they were.
  if (!file || file->Directory() || !file->Exists()) return;
  DTDFile = file;
  UpdateText();
}

void DTDToHolderWindow::UpdateText() {
  ControlSetters::SetControlText(stDTDFile, TextRoutines::FileNameAndPath(DTDFile));
  // Convert is enabled exactly when a DTD file is held.
  ControlSetters::SetControlEnabled(pbConvert, static_cast<bool>(DTDFile));
}

void DTDToHolderWindow::pbConvert_Action() {
  if (Converting()) return;  // one conversion at a time
  // When the file can't be read, a message with its name appears only if a file was chosen.
  if (!Files::CanReadFile(DTDFile)) {
    if (DTDFile)
      Files::BeepBox("Can't read the file '" + DTDFile->Name() +
                           "' . Perhaps it is being used by another program?");
    return;
  }
  // The new holder's file, asked for until its name is free.
  Ref<FileRef> holders = HoldersFolder ? HoldersFolder() : nullptr;
  if (!holders || !holders->Directory()) {
    Files::BeepBox(kNoFolder);
    return;
  }
  Ref<FileRef> target;
  // Loops until the name is free. An empty or cancel answer ends Convert, while an existing file
  // beeps kExists and asks again, prefilled with the DTD's name without its suffix.
  for (;;) {
    const String answer = AskDialog::AskString(kAskName, Files::TrimSuffix(DTDFile->Name()));
    if (answer.empty() || AskDialog::IsCancelAnswer(answer)) return;
    // Child refuses names that would leave the folder ("/", "..", a zero byte).
    target = holders->Child(answer + HolderFileNames::kSuffix);
    // A name that Child refuses ends Convert without a message.
    if (!target) return;
    if (!target->Exists()) break;
    Files::BeepBox(kExists);
  }

  // The parse and the templates are a job's, on a thread of its own, like a validation's: the
  // DTD's progress window shows, and the cancel keys in this window (Escape closes it) or its
  // close stop the job. The new holder is written and opened on its delivery.
  struct Choices {
    Boolean one, oneOrMore, zeroOrMore, zeroOrOne, onlyRequired;
  };
  // The checkbox values are copied now, so the job reads no controls from its own thread.
  const Choices choices{ckOne->Value(), ckOneOrMore->Value(), ckZeroOrMore->Value(), ckZeroOrOne->Value(),
                        ckAttribs->Value()};
  const Ref<FileRef> dtd = DTDFile;
  converting_ = ValidationJob::Start(
      [dtd, target, choices](std::stop_token stop) -> ValidationJob::Delivery {
        Ref<DTDToHolder> conv = NewDTDManager<DTDToHolder>();
        conv->FileName = dtd->Name();
        Ref<FileRef> folder = dtd->Parent();
        // The DTD's folder is in the default find list only while the DTD is read and parsed, and
        // is removed before the error check.
        if (folder) Files::AddToDefaultFind(folder);
        VerdictRef error;
        const String text = Files::ReadFileUTF8(dtd, error);
        if (!error) error = conv->ParseDTD(Tessel(text), false);
        if (folder) Files::RemoveFromDefaultFind(folder);
        // A read or parse error delivers a message box with its reason instead of a holder.
        if (error) return [reason = error->Reason.ToString()] { Files::BetterMsg_Box(reason); };
        conv->MakeOne = choices.one;
        conv->MakeOneOrMore = choices.oneOrMore;
        conv->MakeZeroOrMore = choices.zeroOrMore;
        conv->MakeZeroOrOne = choices.zeroOrOne;
        conv->MakeOnlyRequired = choices.onlyRequired;
        Array<MarkupNodeRef> dummies;
        conv->CreateDummyElements(dummies);
        // A stop during CreateDummyElements leaves dummies empty; returning nil delivers nothing.
        if (stop.stop_requested()) return nullptr;

        auto sources = New<NamedList>();
        auto names = New<NamedList>();
        // The holder stays within what a holder can hold: an item too deep to keep is left out,
        // and the items stop, as when memory runs short, once the file would grow too large.
        double total = 0;
        bool full = false;
        for (Integer i = 0; i <= dummies.Ubound(); ++i) {
          // A stop ends the rendering too: the rest of the templates go unrendered.
          if (stop.stop_requested()) full = true;
          // Once full, rendering is skipped, but every template is still disposed.
          const Tessel source = full ? Tessel() : HolderFile::RenderItem(dummies[i]);
          // The total includes the item that crosses the limit. With items of 40 and 30 MiB, the
          // first is kept, while the second pushes the total to 70 MiB, sets full and is left out,
          // as is everything after it.
          if (!source.IsNil()) total += static_cast<double>(source.Length());
          if (!full && total > kMaxHolderBytes) full = true;
          // An item that renders nil is left out without ending the list.
          if (!full && !source.IsNil()) {
            sources->Append(source);
            names->Append(dummies[i]->Name());
          }
          dummies[i]->Dispose();
        }
        if (stop.stop_requested()) return nullptr;
        return [target, sources, names, full] {
          // A holder that was cut short is still written, after a low-memory warning.
          if (full) Files::BeepBox(DTDToHolder::kLowMemory);
          Array<NamedListRef> groupSources, groupNames;
          groupSources.Append(sources);
          groupNames.Append(names);
          // All items go into one group; a failed write returns before the tag rebuild, the
          // opening and the success message.
          if (!HolderFile::WriteCTagHolderFile(target, groupSources, groupNames, Tessel(""))) return;
          if (AppRequests* app = CurrentAppRequests()) app->BuildCustomTagFiles();
          HolderWindows::OpenHolder(target);
          Files::BetterMsg_Box(kSuccess);
        };
      },
      Title());
}

// True from Start until the job reports Done, so a finished job still held in converting_ does not
// block a new Convert.
Boolean DTDToHolderWindow::Converting() const { return converting_ && !converting_->Done(); }

void DTDToHolderWindow::StopConverting() {
  if (converting_) converting_->Cancel();
  converting_ = nullptr;
}
