// Loading a file into the document window, Revert and Reload.
#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleValues.h"
#include "services/Main.h"
#include "services/MainCore.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/StrComp.h"
#include "text/FolderStuff.h"
#include "widgets/AskDialog.h"
#include "editor/WinXHTMLEditor.h"
#include "validation/WinProgressFeedBack.h"
#include "xml/XMLCallBack.h"

namespace {

// The document text and what the load learnt from the file, read before the window's
// content is touched, so that a load that ends early leaves the window as it was.
struct ReadResult {
  Tessel text;
  Ref<BetterEncoding> encoding;
  Boolean bom = false;
  Boolean repaired = false;
};

// Files from this size on show their progress while they are parsed.
constexpr Int64 kProgressFrom = 2 * 1024 * 1024;

// The progress of a large document's parse, in the progress window, about six times a
// second; the window goes when the load ends.
class LoadProgress : public XMLCallBack {
 public:
  explicit LoadProgress(String name) : name_(std::move(name)) {
    TicksPerUpdate = 10;
    UpdateMsg = Tessel("Loading...");
  }
  ~LoadProgress() override {
    if (shown_)
      if (Ref<WinProgressFeedBack> w = WinProgressFeedBack::Existing()) w->Close();
  }

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel&) override {
    shown_ = true;
    WinProgressFeedBack::Get()->Msg(UpdateMsg.ToString() + " '" + name_ + "' " +
                                    AppEditorModule::IntStr(PercentDone(done, total)) + "%");
  }

 private:
  String name_;
  bool shown_ = false;
};

}  // namespace

Boolean WinXHTMLEditor::LoadFile(const Ref<FolderItem>& file) {
  const auto endEarly = [&]() -> Boolean {
    if (!pLoadedOnceBefore) Close();
    return false;
  };
  try {
    const Integer sizeKB = file ? static_cast<Integer>(file->Length() / 1024) : 0;
    if (!FolderStuff::CanReadFile(file)) {
      FolderStuff::BeepBox("Can't read the file ' " + (file ? file->Name() : String()) +
                           " '. Perhaps it is already in use by another Application.");
      return endEarly();
    }
    if (!MainCore::AskUserFreeMemoryKBProceed(3 * sizeKB, 4 * sizeKB, "load the file")) return endEarly();

    ReadResult read;
    XMLParseExceptionRef err;
    // Taken before the read: a change made while it reads is seen at the next save.
    const FolderItem::Stamp stamp = file->FileStamp();
    read.text = FolderStuff::ReadFileText(file, read.encoding, err);
    read.bom = static_cast<bool>(FolderStuff::HasBOM(file));
    if (err && IsEmpty(read.text) && !read.encoding) {
      // The reader refused the file (not a regular file, too large, gone meanwhile).
      FolderStuff::BeepBox("Can't read the file ' " + file->Name() +
                           " '. Perhaps it is already in use by another Application.");
      return endEarly();
    }
    if (err && read.text.IsNil()) {
      // The bytes do not decode in the encoding their mark or declaration names (UTF-16
      // with an odd number of bytes, a lone surrogate): nothing to repair.
      FolderStuff::BeepBox(err->Reason.ToString());
      return endEarly();
    }
    if (err) {
      const String repaired = AskConvertOrFix(read.text.ToString());
      if (repaired.empty()) return endEarly();
      read.text = Tessel(repaired);
      read.repaired = true;
    }
    pLoadedOnceBefore = true;

    // From here the file's content replaces the window's.
    OriginalFormat_ = read.encoding;
    HasBOM(read.bom);
    if (read.text.IsNil()) read.text = Tessel("");  // an empty file
    const Tessel& source = read.text;
    Integer kind = MainCore::DetectLineType(source);
    if (kind < 0) kind = 1;
    SetSaveLinesKind(kind);

    err = nullptr;
    XML_ElementRef parsed;
    if (ModeIsXML) {
      parsed = New<XML_Element>();
      Ref<LoadProgress> progress =
          file->Length() >= kProgressFrom ? New<LoadProgress>(file->Name()) : nullptr;
      parsed->Parse(source, !AppEditorModule::ViewIgnoreWhiteSpace, nullptr, err, progress);
    }
    if (Main* app = App()) app->AddRecentFile(file);
    MyFile = file;
    FileStampRead = stamp;
    LoadFileName(file->Name());
    SetMyProxyIcon();

    if (err || ModeIsSource || (parsed && parsed->IsTextOnly())) {
      if (parsed) parsed->Dispose();
      if (ModeIsXML) FlipMode();
      ShowSourceText(source);
      efSourceChanged = true;
    } else {
      XML_ElementRef old = root;
      root = parsed;
      lbMain->UseRoot(root);  // tears the old tree down
      if (old && old != root) old->Dispose();
      efSourceChanged = false;
      KeepSource(source);
    }
    read.text = Tessel();
    // The snapshots start from the tree just read, as the text it was read from (an unedited
    // tree is written as that text); a document shown as text has none yet.
    if (ModeIsXML)
      mInitUndoCache(keptSource_);
    else
      mClearXMLUndos();
    // Text repaired from broken UTF-8 is not what the file holds: it counts as an edit.
    SetAlteredFromFile(false);
    if (read.repaired) SetAlteredFromFile(true);

    if (!Visible()) {
      lbMain->VisualUnlock();
      Show();
    }
    if (ModeIsSource) {
      UpdateLblTextSize();
      efMain->CPMakeSelUpdateEvent();
      SetTextEditLblVis(true);
    }
    RestoreRFData();
    UpdateSelCount();
    UpdateToolBar();
    return true;
  } catch (const RuntimeException& e) {
    AppEditorModule::MsgExType(e, "WinArbolet.LoadFile");
    return false;
  }
}

void WinXHTMLEditor::ShowSourceText(const Tessel& text) { efMain->OpenWithText(text); }

String WinXHTMLEditor::AskConvertOrFix(const String& text) {
  if (!AskDialog::BeepYesNo(
          "This XML UTF-8 file is corrupted. Would you like to have the bad data removed (the "
          "good data is saved.)? The file cannot be loaded otherwise."))
    return String();
  return Tessel(text).Cleanse(128).ToString();
}

void WinXHTMLEditor::ParseWithWhiteSetting(const XML_ElementRef& node, const Tessel& text,
                                           XMLParseExceptionRef& err, const XMLIntegerArrayRef& positions,
                                           const XMLCallBackRef& progress) {
  node->Parse(text, !AppEditorModule::ViewIgnoreWhiteSpace, positions, err, progress);
}

String WinXHTMLEditor::MsgDTDParseError() const {
  if (!MyFile) return String();
  const String suffix = AppEditorModule::GetSuffix(Tessel(MyFile->Name()));
  if (StrComp(suffix, "dtd", 1) == 0)
    return "\r\rYour source is most likely a DTD. DTD files may only be used to verify XML.";
  if (StrComp(suffix, "asc", 1) == 0 &&
      !FolderStuff::FilesAreSame(MyFile->Parent(), MainCore::EntitiesFolder))
    return "\r\rYour source is possibly an Arbolet entities file, because it has a .asc suffix.";
  return String();
}

Boolean WinXHTMLEditor::XMLIsEmpty(const String& text) const {
  if (!ModeIsSource) return !root || root->UboundChild() < 0;
  return text.empty();
}

Boolean WinXHTMLEditor::FileChangedOnDisk() const {
  if (!MyFile || FileStampRead == FolderItem::Stamp()) return false;
  const FolderItem::Stamp now = MyFile->FileStamp();
  return now != FolderItem::Stamp() && now != FileStampRead;
}

// The reload reads into fresh buffers: LoadFile replaces the tree or the text only once
// the file has been read and accepted, so a reload that ends early keeps the document.
void WinXHTMLEditor::mReloadFile() {
  try {
    ClearFocus();
    if (LoadFile(MyFile) && ModeIsXML) NowIsAfterChange();
  } catch (const RuntimeException& e) {
    AppEditorModule::MsgExType(e, "WinArbolet.mReloadFile");
  }
}

Boolean WinXHTMLEditor::_FileRevert_Action() {
  if (!AlteredFromFile || !MyFile) return true;
  if (!AskDialog::AskNoYes("Do you want to revert changes to this file?")) return true;
  if (!FolderStuff::CanReadFile(MyFile)) {
    FolderStuff::BeepBox("Can't read the previous version of the file!");
    return true;
  }
  mReloadFile();
  return true;
}

Boolean WinXHTMLEditor::_FileReload_Action() {
  try {
    if (!FolderStuff::CanReadFile(MyFile)) {
      FolderStuff::BeepBox("Can't read the new version of the file.");
      return true;
    }
    if (!AskDialog::AskYesNo("Are you sure you want to reload this file?")) return true;
    mReloadFile();
  } catch (const RuntimeException& e) {
    AppEditorModule::MsgExType(e, "WinArbolet.Menu(FileReload)");
  }
  return true;
}
