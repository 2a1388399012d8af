// Loading a file into the document window, Revert and Reload.
#include "services/AppRequests.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/TextRoutines.h"
#include "services/EditorAppCore.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/StrComp.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "editor/DocumentWindow.h"
#include "validation/ProgressFeedBackWindow.h"
#include "xml/ParseObserver.h"

namespace {

// Files from this size on show their progress while they are parsed.
constexpr Int64 kProgressFrom = 2 * 1024 * 1024;

// The progress of a large document's parse, in the progress window, about six times a
// second; the window goes when the load ends.
class LoadProgress : public ParseObserver {
 public:
  explicit LoadProgress(String name) : name_(std::move(name)) {
    TicksPerUpdate = 10;
    UpdateMsg = Tessel("Loading...");
  }
  ~LoadProgress() override {
    if (shown_)
      if (Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing()) w->Close();
  }

 protected:
  void ParseProgress(Integer done, Integer total, const Tessel&) override {
    shown_ = true;
    ProgressFeedBackWindow::Get()->Msg(UpdateMsg.ToString() + " '" + name_ + "' " +
                                    Numbers::IntStr(PercentDone(done, total)) + "%");
  }

 private:
  String name_;
  bool shown_ = false;
};

}  // namespace

Boolean DocumentWindow::LoadFile(const Ref<FileRef>& file) {
  const auto endEarly = [&]() -> Boolean {
    if (!pLoadedOnceBefore) Close();
    return false;
  };
  try {
    const Integer sizeKB = file ? static_cast<Integer>(file->Length() / 1024) : 0;
    if (!Files::CanReadFile(file)) {
      Files::BeepBox("Can't read the file ' " + (file ? file->Name() : String()) +
                           " '. Perhaps it is already in use by another Application.");
      return endEarly();
    }
    if (!EditorAppCore::AskUserFreeMemoryKBProceed(3 * sizeKB, 4 * sizeKB, "load the file")) return endEarly();

    // Read before the document is touched, so that a load that ends early leaves it as it was.
    Document::Reading read = Document::Read(file);
    VerdictRef err = read.error;
    Boolean repaired = false;
    if (err && IsEmpty(read.text) && !read.encoding) {
      // The reader refused the file (not a regular file, too large, gone meanwhile).
      Files::BeepBox("Can't read the file ' " + file->Name() +
                           " '. Perhaps it is already in use by another Application.");
      return endEarly();
    }
    if (err && read.text.IsNil()) {
      // The bytes do not decode in the encoding their mark or declaration names (UTF-16
      // with an odd number of bytes, a lone surrogate): nothing to repair.
      Files::BeepBox(err->Reason.ToString());
      return endEarly();
    }
    if (err && err->ErrCode == Files::kNotUTF8ReadInDefault) {
      // The text is whole, read in the default encoding: nothing is removed.
      if (!AskDialog::BeepYesNo(ReadInDefaultQuestion(read.encoding->Name()))) return endEarly();
      repaired = true;
    } else if (err) {
      const String fixed =
          AskConvertOrFix(read.text.ToString(), read.encoding ? read.encoding->NetName() : String("UTF-8"));
      if (fixed.empty()) return endEarly();
      read.text = Tessel(fixed);
      repaired = true;
    }
    pLoadedOnceBefore = true;

    // From here the file's content replaces the window's.
    if (read.text.IsNil()) read.text = Tessel("");  // an empty file
    document_.Load(file, read);
    ShowSaveFormat();
    const Tessel& source = read.text;

    err = nullptr;
    MarkupNodeRef parsed;
    if (ModeIsXML) {
      parsed = New<MarkupNode>();
      Ref<LoadProgress> progress =
          file->Length() >= kProgressFrom ? New<LoadProgress>(file->Name()) : nullptr;
      Document::Parse(parsed, source, err, nullptr, progress);
    }
    if (AppRequests* app = CurrentAppRequests()) app->AddRecentFile(file);
    LoadFileName(file->Name());
    SetMyProxyIcon();

    if (err || ModeIsSource || (parsed && parsed->IsTextOnly())) {
      if (parsed) parsed->Dispose();
      if (ModeIsXML) FlipMode();
      ShowSourceText(source);
      document_.SetSourceEdited(true);
    } else {
      const MarkupNodeRef old = document_.SetRoot(parsed);
      treeView->UseRoot(parsed);  // tears the old tree down
      if (old) old->Dispose();
      document_.SetSourceEdited(false);
      document_.KeepSource(source, true);
    }
    read.text = Tessel();
    // The snapshots start from the tree just read, as the text it was read from (an unedited
    // tree is written as that text); a document shown as text has none yet.
    if (ModeIsXML)
      mInitUndoCache(document_.KeptSource());
    else
      document_.ClearHistory();
    // Text repaired from broken UTF-8 is not what the file holds: it counts as an edit.
    SetAlteredFromFile(false);
    if (repaired) SetAlteredFromFile(true);

    if (!Visible()) {
      treeView->VisualUnlock();
      Show();
    }
    if (ModeIsSource) {
      UpdateLblTextSize();
      sourceField->CPMakeSelUpdateEvent();
      SetTextEditLblVis(true);
    }
    RestoreRFData();
    UpdateSelCount();
    UpdateToolBar();
    return true;
  } catch (const RuntimeException& e) {
    Messages::MsgExType(e, "WinArbolet.LoadFile");
    return false;
  }
}

void DocumentWindow::ShowSourceText(const Tessel& text) { sourceField->OpenWithText(text); }

String DocumentWindow::ReadInDefaultQuestion(const String& encodingName) {
  return "This XML file names no encoding and is not UTF-8. Would you like to have it read as " + encodingName +
         ", the Default Encoding in Preferences (a save then writes it in UTF-8)? The file cannot be loaded "
         "otherwise.";
}

String DocumentWindow::AskConvertOrFix(const String& text, const String& encodingName) {
  if (!AskDialog::BeepYesNo("This XML " + encodingName +
                            " file is corrupted. Would you like to have the bad data removed (the "
                            "good data is saved.)? The file cannot be loaded otherwise."))
    return String();
  // Text read in another encoding comes with its bad bytes already left out.
  return Tessel(text).Cleanse(128).ToString();
}

String DocumentWindow::MsgDTDParseError() const {
  const Ref<FileRef>& file = document_.File();
  if (!file) return String();
  const String suffix = TextRoutines::GetSuffix(Tessel(file->Name()));
  if (StrComp(suffix, "dtd", 1) == 0)
    return "\r\rYour source is most likely a DTD. DTD files may only be used to verify XML.";
  if (StrComp(suffix, "asc", 1) == 0 &&
      !Files::FilesAreSame(file->Parent(), EditorAppCore::EntitiesFolder))
    return "\r\rYour source is possibly an Arbolet entities file, because it has a .asc suffix.";
  return String();
}

// The reload reads into fresh buffers: LoadFile replaces the tree or the text only once
// the file has been read and accepted, so a reload that ends early keeps the document.
void DocumentWindow::mReloadFile() {
  try {
    ClearFocus();
    if (LoadFile(document_.File()) && ModeIsXML) NowIsAfterChange();
  } catch (const RuntimeException& e) {
    Messages::MsgExType(e, "WinArbolet.mReloadFile");
  }
}

Boolean DocumentWindow::_FileRevert_Action() {
  if (!document_.Modified() || !document_.File()) return true;
  if (!AskDialog::AskNoYes("Do you want to revert changes to this file?")) return true;
  if (!Files::CanReadFile(document_.File())) {
    Files::BeepBox("Can't read the previous version of the file!");
    return true;
  }
  mReloadFile();
  return true;
}

Boolean DocumentWindow::_FileReload_Action() {
  try {
    if (!Files::CanReadFile(document_.File())) {
      Files::BeepBox("Can't read the new version of the file.");
      return true;
    }
    if (!AskDialog::AskYesNo("Are you sure you want to reload this file?")) return true;
    mReloadFile();
  } catch (const RuntimeException& e) {
    Messages::MsgExType(e, "WinArbolet.Menu(FileReload)");
  }
  return true;
}
