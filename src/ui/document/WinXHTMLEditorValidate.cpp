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
#include "validation/ValidationEvents.h"
#include "xml/XMLIntegerArray.h"
#include "xml/XMLText.h"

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
// Text with every line end (CR LF, CR or LF) written as lineEnd, as a save writes it.
String WithLineEnds(const String& text, const String& lineEnd) {
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out.push_back(c);
      continue;
    }
    out += lineEnd;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// The position in shown of byte pos of judged, the same text with other line ends: the
// same column of the same line.
Integer ShownPosition(const String& judged, const String& shown, Integer pos) {
  if (judged.size() == shown.size()) return pos;
  Integer line = 0;
  std::size_t lineStart = 0;
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(pos), judged.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (judged[i] != '\r' && judged[i] != '\n') continue;
    if (judged[i] == '\r' && i + 1 < judged.size() && judged[i + 1] == '\n') ++i;
    ++line;
    lineStart = i + 1;
  }
  const std::size_t column = end - std::min(end, lineStart);
  std::size_t at = 0;
  for (Integer l = 0; l < line && at < shown.size(); ++at) {
    if (shown[at] != '\r' && shown[at] != '\n') continue;
    if (shown[at] == '\r' && at + 1 < shown.size() && shown[at + 1] == '\n') ++at;
    ++l;
  }
  return static_cast<Integer>(std::min(shown.size(), at + column));
}

// Children that a tree parsed without white space may lack: texts of white space alone.
bool Skipped(const TreeVarRef& node) {
  const Ref<XMLText> text = TryCast<XMLText>(node);
  return text && !text->IsExComment() && text->IsWhiteSpace();
}

// The node of to that stands where node stands in from (counting no white-space texts);
// the nearest ancestor's counterpart when the trees part, nil when there is none.
TreeVarRef Counterpart(const TreeVarRef& node, const TreeVarRef& from, const TreeVarRef& to) {
  std::vector<Integer> path;
  for (TreeVarRef n = node; n && n.Get() != from.Get(); n = n->Parent) {
    const TreeVarRef parent = n->Parent;
    if (!parent) return nullptr;
    Integer index = 0;
    for (Integer i = 0; i <= parent->UboundChild() && parent->Child[i].Get() != n.Get(); ++i)
      if (!Skipped(parent->Child[i])) ++index;
    path.push_back(index);
  }
  TreeVarRef at = to;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    TreeVarRef next;
    Integer index = *it;
    for (Integer i = 0; i <= at->UboundChild() && !next; ++i)
      if (!Skipped(at->Child[i]) && index-- == 0) next = at->Child[i];
    if (!next) break;
    at = next;
  }
  return at.Get() == to.Get() ? nullptr : at;
}

// The node of the parsed tree the verdict names, or the one whose source holds its byte.
TreeVarRef VerdictNode(const XMLParseExceptionRef& err, const XML_ElementRef& parsed,
                       const XMLIntegerArrayRef& positions) {
  if (err->XML && err->XML->Root().Get() == parsed.Get()) return err->XML;
  if (err->CharPos < 0 || !positions || positions->Data.Count() == 0) return nullptr;
  const Array<Integer>& starts = positions->Data;
  Integer k = -1;
  for (Integer i = 0; i < starts.Count() && starts[i] - 1 <= err->CharPos; ++i) k = i;
  if (k < 0) return nullptr;
  const TreeVarRef list = parsed->ListAllProgenyFlat();
  const TreeVarRef node = k + 1 <= list->UboundChild() ? list->Child[k + 1] : nullptr;
  list->UnReference();
  return node;
}

}  // namespace

XMLParseExceptionRef WinXHTMLEditor::DocumentVerdict(Boolean useDTD, String& judged, XML_ElementRef& parsed,
                                                     const XMLIntegerArrayRef& positions,
                                                     const XMLCallBackRef& progress) {
  // While nothing is edited, the bytes read; else the text a save would write.
  Ref<BetterEncoding> encoding;
  judged.clear();
  if (!AlteredFromFile && MyFile && MyFile->Exists() && !FileChangedOnDisk()) {
    XMLParseExceptionRef error;
    const Tessel text = FolderStuff::ReadDocumentText(MyFile, encoding, error);
    if (error) return error;
    judged = Exists(text) ? text.ToString() : String();
  } else {
    String unknownName;
    encoding = DeclEnc(unknownName);
    judged = WithLineEnds(DocumentText(), SaveLinesAs());
  }
  return ValidationEvents::SourceVerdict(Tessel(judged), MyFile, encoding, false, &parsed, positions,
                                         progress, useDTD);
}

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
      XML_ElementRef parsed;
      String judged;
      {
        const StaleRunStopper stopper(sourceGeneration_, generation);
        XMLIntegerArrayRef positions = New<XMLIntegerArray>();
        err = DocumentVerdict(useDTD, judged, parsed, positions, New<YieldingProgress>());
      }
      if (parsed) parsed->Dispose();
      if (Closed || !ModeIsSource) break;
      if (generation == sourceGeneration_) {
        sourceValidating_ = false;
        if (err && err->CharPos >= 0) err->CharPos = ShownPosition(judged, efMain->Text(), err->CharPos);
        if (err) err->XML = nullptr;
        mDealWithError(err, alwaysReport, singleElements, nullptr);
        return;
      }
    } while (sourceRerun_);
    sourceValidating_ = false;
    return;
  }
  if (!root) return;
  if (!singleElements) {
    XML_ElementRef parsed;
    String judged;
    const XMLIntegerArrayRef positions = New<XMLIntegerArray>();
    err = DocumentVerdict(useDTD, judged, parsed, positions, nullptr);
    if (err && parsed) {
      // The bad node of the window's own tree, found where it stands in the tree judged.
      const TreeVarRef bad = VerdictNode(err, parsed, positions);
      err->XML = bad ? Counterpart(bad, parsed, root) : nullptr;
      err->ProgenyPos = -1;
    }
    if (parsed) parsed->Dispose();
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
    // A parse error says where it is; a break the parse let pass says it in its message.
    if (err->Line > 0 && err->Reason.View().find(" At byte ") == std::string_view::npos)
      err->Reason = Tessel(err->Reason.ToString() + " At byte " + std::to_string(err->CharPos) + ", " +
                           err->LineAndColumn() + ".");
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
  const Ref<FolderItem> f =
      MainDTD::GetDTDFile(publicId, systemId, true, false, MyFile ? MyFile->NativePath() : String());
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
