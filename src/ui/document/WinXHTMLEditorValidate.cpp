// When the document window validates (menus, the tool bar's tick, after changes, under the
// mouse, while typing) and how it shows the verdict: sound, message and the bad node or
// bytes selected, also in another document window when the error lies in its file.
#include "app/AppEditorModuleMedia.h"
#include "app/AppEditorModuleMessages.h"
#include "app/AppEditorModuleSettings.h"
#include "app/AppEditorModuleValues.h"
#include "app/Main.h"
#include "app/MainWindowList.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDModuleEngine.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/FileResourceLocator.h"
#include "text/FolderStuff.h"
#include "ui/common/WinErrors.h"
#include "ui/document/WinXHTMLEditor.h"
#include "ui/toolbar/WinBar.h"
#include "validation/AppEditorValidation.h"
#include "validation/MainDTD.h"

namespace {
// The longest stretch of source selected for an error.
constexpr Integer kMaxErrorSelection = 200;

// While the source text is validated, the validation's look at the cancel keys lets the
// event loop run, so typing goes on, and stops the run once the text has changed.
class StaleRunStopper : public DTDKeyboardHost {
 public:
  StaleRunStopper(const Integer& current, Integer mine)
      : current_(current), mine_(mine), previous_(DTDModule::InstallKeyboardHost(this)) {}
  ~StaleRunStopper() override { DTDModule::InstallKeyboardHost(previous_); }
  StaleRunStopper(const StaleRunStopper&) = delete;
  StaleRunStopper& operator=(const StaleRunStopper&) = delete;
  Boolean CancelKeysHeld() override {
    YieldToBackground();
    return current_ != mine_ || (previous_ && previous_->CancelKeysHeld());
  }

 private:
  const Integer& current_;
  Integer mine_;
  DTDKeyboardHost* previous_;
};

// The parse of the source text before its validation lets the event loop run too.
class YieldingProgress : public XMLCallBack {
 public:
  YieldingProgress() { TicksPerUpdate = 10; }

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel& message) override {
    (void)done, (void)total, (void)message;
    YieldToBackground();
  }
};
}  // namespace

void WinXHTMLEditor::mVerify(Boolean useDTD, Boolean alwaysReport, Boolean singleElements) {
  if (Closed) return;
  XMLParseExceptionRef err;
  if (ModeIsSource) {
    // Asked again from an event handled while a run yields: that run starts over instead.
    if (sourceValidating_) {
      sourceRerun_ = true;
      return;
    }
    const Ref<Window> keep(this);
    sourceValidating_ = true;
    do {
      sourceRerun_ = false;
      const Integer generation = sourceGeneration_;
      XML_ElementRef temporary = New<XML_Element>();
      {
        const StaleRunStopper stopper(sourceGeneration_, generation);
        XMLIntegerArrayRef positions = New<XMLIntegerArray>();
        ParseWithWhiteSetting(temporary, efMain->Text(), err, positions, New<YieldingProgress>());
        if (!err && generation == sourceGeneration_)
          err = AppEditorModule::ValidateRoot(temporary, useDTD, false, MyFile, positions, OriginalFormat_);
      }
      temporary->Dispose();
      if (Closed || !ModeIsSource) break;
      if (generation == sourceGeneration_) {
        sourceValidating_ = false;
        mDealWithError(err, alwaysReport, singleElements, temporary);
        return;
      }
    } while (sourceRerun_);
    sourceValidating_ = false;
    return;
  }
  if (!root) return;
  if (!singleElements) {
    err = AppEditorModule::ValidateRoot(root, useDTD, false, MyFile, nullptr, OriginalFormat_);
    mDealWithError(err, alwaysReport, false, root);
    return;
  }
  // One by one, up to the first verdict; the message names the last element checked.
  XML_ElementRef checked;
  for (const XML_ElementRef& entry : SingleXMLToValidate) {
    if (!entry) continue;
    checked = entry;
    err = AppEditorModule::ValidateRoot(entry, useDTD, true, MyFile, nullptr, OriginalFormat_);
    if (err) break;
  }
  // Nothing that could be validated was chosen: no verdict at all.
  if (!checked) {
    Beep();
    return;
  }
  mDealWithError(err, alwaysReport, true, checked);
}

void WinXHTMLEditor::mMenuVerify() { mVerify(true, true, false); }

void WinXHTMLEditor::mValidateSelection() {
  if (!ModeIsXML) return;
  Array<TreeVarRef> selected;
  lbMain->GetSelected(selected);
  if (selected.Empty()) return;
  SingleXMLToValidate.Clear();
  for (const TreeVarRef& node : selected) SingleXMLToValidate.Append(TryCast<XML_Element>(node));
  mVerify(true, true, true);
}

void WinXHTMLEditor::lbMain_MouseOverRow(Integer row, const TreeVarRef& node) {
  (void)row;
  if (ModeIsSource || !ValidateMouseOver || !node) return;
  const XML_ElementRef element = TryCast<XML_Element>(node);
  if (!element) return;
  SingleXMLToValidate = {element};
  mVerify(true, true, true);
}

void WinXHTMLEditor::SourceValidateAfterChange() {
  // A run under way: the timer stays on and fires again after it.
  if (sourceValidating_) return;
  const Integer generation = sourceGeneration_;
  pValidatedBySourceTimer = true;
  mMenuVerify();
  pValidatedBySourceTimer = false;
  // Text typed during the run restarted the timer for a fresh run.
  if (generation == sourceGeneration_) tmSourceValidate->SetMode(Timer::kModeOff);
}

void WinXHTMLEditor::mDealWithError(const XMLParseExceptionRef& err, Boolean alwaysReport,
                                    Boolean singleElements, const TreeVarRef& node) {
  const Ref<Window> self(this);
  const Boolean report = alwaysReport || WinErrors::ErrorWinOpen;
  // A verdict reached while typing pauses goes to the tips line: a window would take the
  // keyboard from the text.
  if (ModeIsSource && pValidatedBySourceTimer && !(err && err->IsFromEntity)) {
    ShowSourceVerdict(err);
    return;
  }
  if (!err) {
    Show();
    AppEditorModule::PlaySoundFile("wellformed");
    if (!report) return;
    if (!singleElements) {
      AppEditorModule::ShowSucess(self,
                                  "Your XML is a well-formed document and conforms to the DTD perfectly!");
    } else {
      const XML_ElementRef element = TryCast<XML_Element>(node);
      AppEditorModule::ShowSucess(
          self, element ? "The element '" + DTDModule::NameElement(element).ToString() + "' is valid."
                        : String("The element is valid."));
    }
    return;
  }
  if (err->Reason.ToString() == "well-formed") {
    Show();
    AppEditorModule::PlaySoundFile("valid");
    if (report)
      AppEditorModule::ShowSucess(
          self, singleElements ? "The element is valid." : "Your XML is a well-formed document.");
    return;
  }

  Ref<FolderItem> file = TryCast<FolderItem>(err->ResourceLocator);
  if (!file)
    if (Ref<FileResourceLocator> locator = TryCast<FileResourceLocator>(err->ResourceLocator))
      file = locator->file;
  const auto plainError = [&] {
    Show();
    AppEditorModule::PlaySoundFile("bad");
    AppEditorModule::ShowError(self, err->Reason.ToString());
  };
  if (err->IsFromEntity && !TryCast<Window>(err->ResourceLocator)) {
    if (!file) {
      err->AddExtraReason(
          Tessel("The bad XML was came from an external XML file. However, an error occurred in Arbolet and "
                 "the file "
                 "can't be shown."));
      plainError();
      return;
    }
    if (Main* app = App()) app->AttemptOpen(file, false);
    const Ref<WinXHTMLEditor> w = TryCast<WinXHTMLEditor>(MainWindowList::FindWinXHTMLEditorFile(file));
    if (!w || w.Get() == this) {
      err->AddExtraReason(
          Tessel("The bad XML was came from an external file. However, this file could not be "
                 "opened. The file's name is '" +
                 file->Name() + "'."));
      plainError();
      return;
    }
    if (w->AlteredFromFile) {
      err->AddExtraReason(Tessel(
          "The bad XML was came from an external file. However, this error can't be displayed, because an "
          "unsaved version of this file is currently open. Please save or close the window '" +
          w->Title() + "'."));
      plainError();
      return;
    }
    err->ResourceLocator = Ref<RefObject>(w);
    err->ErrCode = 0;
    err->XML = nullptr;
    w->mDealWithError(err, alwaysReport, singleElements, nullptr);
    return;
  }

  Show();
  AppEditorModule::PlaySoundFile("bad");
  if (ModeIsSource) {
    if (err->CharPos >= 0) {
      SelectSourceError(err);
    } else if (err->XML) {
      err->AddExtraReason(
          Tessel("You need to view the XML in Tree View to get the bad element auto selected."));
    }
    AppEditorModule::ShowError(self, err->Reason.ToString());
    return;
  }
  TreeVarRef bad = err->XML;
  if (!bad && err->ProgenyPos >= 0 && root) {
    const TreeVarRef list = root->ListAllProgenyFlat();
    if (err->ProgenyPos + 1 <= list->UboundChild()) bad = list->Child[err->ProgenyPos + 1];
  }
  if (bad) lbMain->ShowXML(bad, !singleElements);
  AppEditorModule::ShowError(self, err->Reason.ToString() + MsgDTDParseError());
}

// Opens the DTD file itself (not the flattened copy the validation keeps); the search
// folders are as they were afterwards.
void WinXHTMLEditor::mOpenDocDTD() {
  if (!root) return;
  Ref<DTDManager> manager = New<DTDManager>();
  Tessel publicId, systemId;
  if (manager->ExtractXMLDTD(root, publicId, systemId)) {
    Beep();
    return;
  }
  const Array<Ref<FolderItem>> before = FolderStuff::DefaultFindFolders();
  if (MyFile)
    if (Ref<FolderItem> folder = MyFile->Parent()) FolderStuff::AddToDefaultFind(folder);
  const Ref<FolderItem> f = MainDTD::GetDTDFile(publicId, systemId, true, false);
  FolderStuff::DefaultFindFolders() = before;
  if (f && f->Exists())
    if (Main* app = App()) app->AttemptOpen(f, true);
}

Boolean WinXHTMLEditor::SelectSourceError(const XMLParseExceptionRef& err) {
  if (!err || err->CharPos < 0) return false;
  const String text = efMain->Text();
  const auto from = static_cast<std::size_t>(err->CharPos);
  if (from > text.size()) return false;
  std::size_t end = text.find_first_of("\r\n", from);
  if (end == String::npos) end = text.size();
  Integer start = err->CharPos;
  Integer length = std::min<Integer>(static_cast<Integer>(end - from), kMaxErrorSelection);
  AppEditorModule::ByteToU8Pos(Tessel(text), start, length);
  efMain->CPFlashSelChange(start, length, 2);
  return true;
}

void WinXHTMLEditor::ShowSourceVerdict(const XMLParseExceptionRef& err) {
  String verdict;
  if (!err)
    verdict = "Your XML is a well-formed document and conforms to the DTD perfectly!";
  else if (err->Reason.ToString() == "well-formed")
    verdict = "Your XML is a well-formed document.";
  else
    verdict = err->Reason.ToString();
  // One line: the verdict's paragraphs joined by spaces.
  for (char& c : verdict)
    if (c == '\r' || c == '\n') c = ' ';
  if (ToolBar::Installed() && ToolBar::Bar()) ToolBar::Bar()->SetTipsString(verdict);
  LastSourceVerdict = verdict;
  const Boolean bad = err && err->Reason.ToString() != "well-formed";
  AppEditorModule::PlaySoundFile(bad ? "bad" : (err ? "valid" : "wellformed"));
  if (!bad) return;
  SelectSourceError(err);
}
