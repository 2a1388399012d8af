// Saving the document window's document: the questions before and during a save (what
// the document writes is its own, see Document::Save), and the declared encoding
// rewritten in either view.
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "services/AppRequests.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/SourceText.h"
#include "platform/bytes/Utf8.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "platform/runtime/TextConverter.h"
#include "text/DeclaredEncoding.h"
#include "text/FileFastString.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "editor/DocumentWindow.h"
#include "xml/XmlText.h"

namespace {

const char* const kFileType = "Arbolet Document";
const char* const kRenderFailedSave =
    "Unable to save! Error: 'the document could not be written out as text' occurred during save! The file "
    "is as it was.";

}  // namespace

// ---- Saving ---------------------------------------------------------------------------------

Boolean DocumentWindow::_FileSave_Action() {
  if (!document_.File()) {
    mSaveAs();
    return !document_.File() ? false : !document_.Modified();
  }
  return mSaveFile();
}

Boolean DocumentWindow::_FileSaveAs_Action() {
  mSaveAs();
  return true;
}

Boolean DocumentWindow::NiceSave() { return !document_.Modified() || mSaveFile(); }

// The file chosen in the dialog becomes the document's file only when the save
// completes; a save that stops after the dialog leaves the document's file as it was.
void DocumentWindow::mSaveAs() {
  const Ref<FileRef> kept = document_.File();
  document_.SetFile(nullptr);
  saveAsOf_ = kept;
  const Boolean saved = mSaveFile();
  saveAsOf_ = nullptr;
  if (!saved) document_.SetFile(kept);
}

Boolean DocumentWindow::mSaveFile() {
  String unknownName;
  Ref<Encoding> enc = document_.SaveEncoding(unknownName);
  if (!unknownName.empty()) {
    if (!AskDialog::BeepYesNo("The encoding '" + unknownName +
                              "' is not supported by Arbolet. Export as UTF-8 instead?"))
      return false;
    MakeUTF8();
  } else if (enc && !Settings::CanSaveNonUTF8) {
    // Saving only as UTF-8 is a choice made in the preferences; by default a document is
    // saved in the encoding it declares.
    if (!AskDialog::BeepYesNo(
            "Arbolet is set up to only save as UTF-8. Make this file a UTF-8 file instead? You "
            "can turn on saving with other encodings via the 'Saving' panel of the "
            "Preferences."))
      return false;
    MakeUTF8();
    enc = nullptr;
  }
  if (document_.IsEmpty() &&
      !AskDialog::BeepYesNo(
          "Are you sure you want to save an empty file? Empty data can happen if you "
          "intentionally deleted all the data, or if there is an Out-Of-RAM situation. Save "
          "the empty file?"))
    return false;

  const Ref<TextEncoding> out = Document::OutputEncoding(enc);
  if (enc && (!out || !GetTextConverter(Encodings::UTF8(), out))) {
    if (!AskDialog::BeepYesNo(
            "An internal error stopped Arbolet from being able to convert to '" + enc->Name() +
            "'. Would you like to save in UTF-8 instead? UTF-8 is Arbolet's preferred encoding "
            "anyhow."))
      return false;
    MakeUTF8();
    enc = nullptr;
  }

  Document::SaveRequest request;
  request.target = document_.File();
  request.encoding = enc;
  if (!request.target) {
    // The document's own name and folder; a new document's title with the extension.
    const Ref<FileRef> own = saveAsOf_;
    request.target =
        GetSaveFileRef(kFileType, own ? own->Name() : Title() + ".xml", own ? own->Parent() : nullptr);
    if (!request.target) return false;
  }
  firstUntitled = false;

  // The document asks nothing: it answers what it needs to know, having written nothing, and
  // is asked again with the answer.
  for (;;) {
    const Document::SaveOutcome outcome = document_.Save(request);
    using Result = Document::SaveOutcome::Result;
    switch (outcome.result) {
      case Result::kSaved:
        break;
      case Result::kChangedOnDisk:
        if (!AskDialog::BeepYesNo("The file has been altered by another program. Do you want to save Arbolet's "
                                  "version over the new version?"))
          return false;
        request.overwrite = outcome.seen;
        continue;
      case Result::kUnencodable:
        if (!SettleUnencodable(outcome, request)) return false;
        continue;
      case Result::kRenderFailed:
        return RenderFailedSave();
      case Result::kOpenFailed: {
        const String words = FileFastString::FailureMessage(outcome.openError, request.target);
        Files::BeepBox(!words.empty() ? words
                       : request.target->Locked()
                           ? "Can't write to the file, because it is locked."
                           : "Can't write to the file, perhaps it is in use by another Application.");
        return false;
      }
      case Result::kFailed:
        return false;
    }
    break;
  }

  SaveRFData();
  // The view state is kept beside the file: the stamp is the file's as it is now.
  document_.SetStampRead(document_.File()->FileStamp());
  LoadFileName(document_.File()->Name());
  SetMyProxyIcon();
  if (AppRequests* app = CurrentAppRequests()) app->AddRecentFile(document_.File());
  SetAlteredFromFile(false);
  // The save pop-up shows the mark a UTF-16 or UTF-32 file was written with.
  ShowSaveFormat();
  UpdateToolBar();
  return true;
}

Boolean DocumentWindow::RenderFailedSave() {
  Files::BeepBox(kRenderFailedSave);
  return false;
}

Boolean DocumentWindow::SettleUnencodable(const Document::SaveOutcome& outcome, Document::SaveRequest& request) {
  const Integer missingCount = outcome.missingCount;
  const String cannotHold = "The encoding '" + request.encoding->Name() + "' cannot hold " +
                            Numbers::IntStr(missingCount) + (missingCount == 1 ? " character" : " characters") +
                            " of this document: " + outcome.missing + (missingCount > 10 ? " ..." : "");
  // A reference in a comment, a processing instruction, a CDATA section or a name is not read
  // as the character: the text would change, so only UTF-8 keeps it.
  const String answer =
      outcome.inPlaceWithoutReferences
          ? AskDialog::AskButtonsAlert(cannotHold +
                                           "\r\rSome of them stand in a comment, a processing instruction, a "
                                           "CDATA section or a name, where a character reference is not read as "
                                           "the character. Save the document as UTF-8?",
                                       "Save as UTF-8~Cancel", 1, 2)
          : AskDialog::AskButtonsAlert(
                cannotHold +
                    "\r\rSave the document as UTF-8, or write those characters as character references?",
                "Save as UTF-8~Cancel~Use References", 3, 2);
  if (StrComp(answer, "Save as UTF-8", 1) == 0) {
    MakeUTF8();
    request.encoding = nullptr;
    return true;
  }
  if (outcome.inPlaceWithoutReferences || StrComp(answer, "Use References", 1) != 0) return false;
  request.references = true;
  return true;
}

// ---- The declared encoding ------------------------------------------------------------------

// The person chose UTF-8 at a save's question: the declaration says so, and the document is
// written in it even when the file was read in another encoding.
void DocumentWindow::MakeUTF8() {
  ReplaceEnc("UTF-8");
  document_.ChooseUTF8();
}

void DocumentWindow::ReplaceEnc(const String& name) {
  if (ModeIsSource)
    ReplaceEncSource(name);
  else
    ReplaceEncXML(name);
}

void DocumentWindow::ReplaceEncSource(const String& name) {
  Integer start = 0, length = 0;
  // Without a declaration nothing names an encoding: there is nothing to rewrite.
  const MarkupNodeRef decl = document_.Declaration(start, length);
  if (!decl) return;
  Document::SetDeclaredEncoding(decl, name);
  // The declaration's place in characters, as the field counts them.
  const String text = sourceField->Text();
  const std::size_t from = std::min(text.size(), static_cast<std::size_t>(start - 1));
  const auto charStart = static_cast<Integer>(utf8::CountLeads(text.data(), from));
  const auto charLength = static_cast<Integer>(
      utf8::CountLeads(text.data() + from, std::min(text.size() - from, static_cast<std::size_t>(length))));
  // An undo step of its own: undoing the typing next to it keeps it.
  sourceField->Flush();
  sourceField->SetSelStart(charStart);
  sourceField->SetSelLength(charLength);
  sourceField->SetSelText(decl->Render().ToString());
  sourceField->Flush();
}

void DocumentWindow::ReplaceEncXML(const String& name) {
  const MarkupNodeRef decl = document_.Declaration();
  if (!decl) return;
  const String before = decl->RenderStart().ToString();
  Document::SetDeclaredEncoding(decl, name);
  treeView->UpdateElement(NodeRef(decl));
  // The rewritten declaration is a change of the document, as it is in the source view, and
  // a step of its history: an Undo of a later edit keeps it.
  if (decl->RenderStart().ToString() == before) return;
  SetAlteredFromFile(true);
  if (!mAppendXMLUndoCache()) mInitUndoCache();
}
