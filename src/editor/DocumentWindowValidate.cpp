// The document window's side of validation: Validate Selection, which asks its
// DocumentValidator for a run, the text a run of the source view judges, and the window as the
// validator's owner: its look at the window, the run's own look, and the one show call of a
// verdict (sound, message and the bad node or bytes selected as the show allows, also in
// another document window when the error lies in its file).
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "services/AppRequests.h"
#include "services/AppShellHost.h"
#include "services/Media.h"
#include "services/Messages.h"
#include "services/SourceText.h"
#include "services/AppWindowList.h"
#include "services/AppWindowRoles.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDManager.h"
#include "dtd/DtdEngine.h"
#include "platform/bytes/Utf8.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/DeclaredEncoding.h"
#include "text/FileResourceLocator.h"
#include "text/Files.h"
#include "widgets/TextRope.h"
#include "widgets/MessageWindow.h"
#include "editor/DocumentWindow.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "validation/DocumentValidation.h"
#include "validation/DtdResolver.h"
#include "validation/ValidationEvents.h"
#include "validation/ValidationHost.h"

namespace {
// The longest stretch of source selected for an error.
constexpr Integer kMaxErrorSelection = 200;

// The field's text (whose line ends are CRs) with every line end written as lineEnd, as a
// save writes it, made a slice at a time, with a look at the stop request between slices. Nil
// when the look says stop.
Tessel SourceWithLineEnds(const TextRope& text, const String& lineEnd) {
  constexpr std::size_t kSlice = std::size_t{1} << 16;
  bool stop = false;
  // Calls f with the text's bytes no more than a slice at a time (a piece may hold most of the
  // text), looking at the stop request after each slice.
  const auto eachSlice = [&](auto&& f) {
    std::size_t since = 0;
    text.EachPiece([&](std::string_view v) {
      for (std::size_t from = 0; from < v.size() && !stop;) {
        const std::string_view part = v.substr(from, kSlice - since);
        f(part);
        from += part.size();
        since += part.size();
        if (since < kSlice) continue;
        since = 0;
        stop = Dtd::CancelKeysHeld();
      }
    });
  };
  std::size_t lineEnds = 0;
  if (lineEnd != "\r")
    eachSlice([&](std::string_view v) {
      lineEnds += static_cast<std::size_t>(std::count(v.begin(), v.end(), '\r'));
    });
  if (stop) return Tessel();
  const std::size_t size = static_cast<std::size_t>(text.Bytes()) + lineEnds * (lineEnd.size() - 1);
  char* out = nullptr;
  Tessel result = Tessel::FromRep(TesselRep::Uninitialised(size, &out));
  eachSlice([&](std::string_view v) {
    if (lineEnd == "\r") {
      std::memcpy(out, v.data(), v.size());
      out += v.size();
      return;
    }
    for (std::size_t from = 0; from < v.size();) {
      std::size_t cr = v.find('\r', from);
      if (cr == std::string_view::npos) cr = v.size();
      std::memcpy(out, v.data() + from, cr - from);
      out += cr - from;
      if (cr < v.size()) {
        std::memcpy(out, lineEnd.data(), lineEnd.size());
        out += lineEnd.size();
      }
      from = cr + 1;
    }
  });
  return stop ? Tessel() : result;
}

}  // namespace

std::function<Tessel()> DocumentWindow::SourceFieldText::TextWithLineEnds(const String& lineEnd) {
  // The typing pause's snapshot is the text, unless typing came after it. The pieces are
  // shared, never changed: the copy is the text as it is now, whatever comes after.
  TextRope text;
  if (!field_.NewestText(text)) text.Reset(Tessel(field_.Text()));
  // A text the field holds whole, with the line ends a save writes, is the text itself: the
  // job gets an object of its own on the same bytes, as its parse sets the object's form.
  if (lineEnd == "\r")
    if (const Tessel whole = text.Whole()) return [own = whole.ObjectCopy()] { return own; };
  return [text = std::move(text), lineEnd] { return SourceWithLineEnds(text, lineEnd); };
}

DocumentWindow::~DocumentWindow() { validator_->Cancel(); }

void DocumentWindow::mValidateSelection() {
  if (!ModeIsXML) return;
  Array<NodeRef> selected;
  treeView->GetSelected(selected);
  if (selected.Empty()) return;
  validator_->ValidateElements(selected);
}

DocumentValidator::View DocumentWindow::OwnerView() const {
  using View = DocumentValidator::View;
  return ModeIsSource ? View::kSource : ModeIsXML ? View::kTree : View::kNone;
}

Integer DocumentWindow::OwnerSourceBytes() const { return sourceField->ByteLength(); }

void DocumentWindow::ShowRun(DocumentValidator::RunSign sign) {
  using RunSign = DocumentValidator::RunSign;
  const Boolean bar = ToolBar::Installed() && ToolBar::Bar();
  switch (sign) {
    case RunSign::kAfterChangeStarts:
      if (bar) ToolBar::Bar()->SetTipsString("Validating...");
      CurrentAppShellHost().SetWaitCursor(true);
      break;
    case RunSign::kAfterChangeEnds:
      CurrentAppShellHost().SetWaitCursor(false);
      if (bar) ToolBar::Bar()->ClearTipsString();
      break;
    case RunSign::kHoldChanged:
      UpdateToolBar();
      break;
    case RunSign::kNothingToJudge:
      Beep();
      break;
  }
}

Boolean DocumentWindow::OwnerLeft() const {
  const Ref<Window> typing = Window::KeyWindow();
  return typing && typing.Get() != this && typing.Get() != AppWindowRoles::ToolBarWindow().Get();
}

std::unique_ptr<InputHold> DocumentWindow::OwnerHoldInput(std::function<void()> onCancel,
                                                          InputHold::KeyTest passes) {
  return std::make_unique<InputHold>(*this, std::move(onCancel), std::move(passes));
}

void DocumentWindow::OwnerPostLater(std::function<void()> call) {
  QMetaObject::invokeMethod(
      Widget(), [keep = Ref<Window>(this), call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void DocumentWindow::ShowVerdict(const DocumentValidator::Show& show) {
  if (show.noneJudged) {
    Beep();  // nothing that could be validated was chosen: no verdict at all
    return;
  }
  mDealWithError(show);
}

void DocumentWindow::mDealWithError(const DocumentValidator::Show& show) {
  const Ref<Window> self(this);
  const VerdictRef& err = show.verdict;
  const Boolean singleElements = show.elements;
  const Boolean report = show.alwaysReport || MessageWindow::ErrorWinOpen;
  // A verdict reached while typing pauses goes to the tips line (a window would take the
  // keyboard from the text); only the Enter key's run selects its error there.
  using Cause = DocumentValidator::Cause;
  if (show.judgedSource && ModeIsSource && (show.cause == Cause::kTypingPause || show.cause == Cause::kEnterKey) &&
      !(err && err->IsFromEntity)) {
    ShowSourceVerdict(err, show.selects && show.cause == Cause::kEnterKey);
    return;
  }
  if (!err) {
    ShowForVerdict(show.activates);
    Media::PlaySoundFile("wellformed");
    if (!report) return;
    if (!singleElements) {
      Messages::ShowSuccess(self, "Your XML is a well-formed document and conforms to the DTD perfectly!");
    } else {
      const MarkupNodeRef element = TryCast<MarkupNode>(show.node);
      Messages::ShowSuccess(self, element
                                      ? "The element '" + Dtd::NameElement(element).ToString() + "' is valid."
                                      : String("The element is valid."));
    }
    return;
  }
  if (err->Reason.Equals(DocumentValidation::kUserCancelled)) {
    // A stop is no verdict on the document: said as such, with no error sound, selecting nothing.
    if (report) Messages::ShowSuccess(self, err->Reason.ToString());
    return;
  }
  if (err->Reason.ToString() == "well-formed") {
    ShowForVerdict(show.activates);
    Media::PlaySoundFile("valid");
    if (report)
      Messages::ShowSuccess(self,
                            singleElements ? "The element is valid." : "Your XML is a well-formed document.");
    return;
  }

  Ref<FileRef> file = TryCast<FileRef>(err->ResourceLocator);
  if (!file)
    if (Ref<FileResourceLocator> locator = TryCast<FileResourceLocator>(err->ResourceLocator))
      file = locator->file;
  const auto plainError = [&] {
    ShowForVerdict(show.activates);
    Media::PlaySoundFile("bad");
    Messages::ShowError(self, err->Reason.ToString());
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
    if (AppRequests* app = CurrentAppRequests()) app->OpenFile(file, OpenAs::kHolder);
    const Ref<DocumentWindow> w = TryCast<DocumentWindow>(AppWindowList::FindDocumentWindowFile(file));
    if (!w || w.Get() == this) {
      err->AddExtraReason(
          Tessel("The bad XML was came from an external file. However, this file could not be "
                 "opened. The file's name is '" +
                 file->Name() + "'."));
      plainError();
      return;
    }
    if (w->Doc().Modified()) {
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
    // The error shows in the file's window as a verdict of its own, which comes forward (and
    // touches the property viewer) only when this one would.
    DocumentValidator::Show there = show;
    there.cause = DocumentValidator::Cause::kPerson;
    there.judgedSource = w->ModeIsSource;
    there.node = nullptr;
    there.selects = true;
    w->mDealWithError(there);
    return;
  }

  ShowForVerdict(show.activates);
  Media::PlaySoundFile("bad");
  if (ModeIsSource) {
    err->NameThePlace();
    if (err->CharPos >= 0) {
      if (show.selects) SelectSourceError(err);
    } else if (err->XML) {
      err->AddExtraReason(
          Tessel("You need to view the XML in Tree View to get the bad element auto selected."));
    }
    Messages::ShowError(self, err->Reason.ToString());
    return;
  }
  NodeRef bad = err->XML;
  if (!bad && err->ProgenyPos >= 0 && document_.Root()) {
    const NodeRef list = document_.Root()->ListAllProgenyFlat();
    if (err->ProgenyPos + 1 <= list->UboundChild()) bad = list->Children()[err->ProgenyPos + 1];
  }
  if (bad && show.selects) SelectVerdictNode(bad, !singleElements, show.touchesViewer);
  Messages::ShowError(self, err->Reason.ToString() + MsgDTDParseError());
}

void DocumentWindow::SelectVerdictNode(const NodeRef& node, Boolean scroll, Boolean touchesViewer) {
  // In a window the person has left, the selection is the window's alone: the property viewer
  // keeps the node of the window in hand, and its buttons act on that one.
  treeView->ShowXML(node, scroll, !touchesViewer);
}

void DocumentWindow::ShowForVerdict(Boolean activate) {
  if (activate)
    Show();
  else if (!Visible())
    ShowWithoutActivating();
}

// Opens the DTD file itself (not the flattened copy the validation keeps); the search
// folders are as they were afterwards.
void DocumentWindow::mOpenDocDTD() {
  if (!document_.Root()) return;
  Ref<DTDManager> manager = New<DTDManager>();
  Tessel publicId, systemId;
  if (manager->ExtractXMLDTD(document_.Root(), publicId, systemId)) {
    Beep();
    return;
  }
  // The document's folder is searched for this look only (a folder object of its own, so that
  // taking it out again leaves what a validation job added meanwhile).
  const Ref<FileRef>& file = document_.File();
  const Ref<FileRef> folder = file ? file->Parent() : nullptr;
  Files::AddToDefaultFind(folder);
  const Ref<FileRef> f =
      DtdResolver::GetDTDFile(publicId, systemId, true, false, file ? file->NativePath() : String());
  Files::RemoveFromDefaultFind(folder);
  if (f && f->Exists())
    if (AppRequests* app = CurrentAppRequests()) app->OpenFile(f, OpenAs::kDocument);
}

Boolean DocumentWindow::SelectSourceError(const VerdictRef& err) {
  if (!err || err->CharPos < 0) return false;
  // The newest snapshot's pieces when it is the text: neither read back from the field nor
  // joined into one copy.
  TextRope text;
  if (!sourceField->NewestText(text)) text.Reset(Tessel(sourceField->Text()));
  const auto from = static_cast<std::size_t>(err->CharPos);
  if (from > static_cast<std::size_t>(text.Bytes())) return false;
  // The text near the error, from a character's start before its byte on, stands for the
  // whole text: the characters before it are counted apart.
  const std::size_t nearFrom = from >= 4 ? from - 4 : 0;
  const std::size_t nearTo =
      std::min(from + static_cast<std::size_t>(kMaxErrorSelection), static_cast<std::size_t>(text.Bytes()));
  Integer charsBefore = 0;
  String near;
  std::size_t at = 0;
  text.EachPiece([&](std::string_view piece) {
    const std::size_t end = at + piece.size();
    if (at < nearFrom)
      charsBefore += static_cast<Integer>(utf8::CountLeads(piece.data(), std::min(end, nearFrom) - at));
    if (end > nearFrom && at < nearTo)
      near.append(piece.substr(std::max(at, nearFrom) - at, std::min(end, nearTo) - std::max(at, nearFrom)));
    at = end;
  });
  // Bytes that continue a character begun before the stretch were counted with it.
  std::size_t lead = 0;
  while (lead < near.size() && (static_cast<unsigned char>(near[lead]) & 0xC0) == 0x80) ++lead;
  near.erase(0, lead);
  const Tessel nearText(near);
  const std::string_view bytes = nearText.View();
  const std::size_t offset = from - nearFrom - lead;
  std::size_t end = bytes.find_first_of("\r\n", offset);
  if (end == std::string_view::npos) end = bytes.size();
  Integer start = static_cast<Integer>(offset);
  Integer length = std::min<Integer>(static_cast<Integer>(end - offset), kMaxErrorSelection);
  SourceText::ByteToU8Pos(nearText, start, length);
  sourceField->CPFlashSelChange(charsBefore + start, length, 2);
  return true;
}

void DocumentWindow::ShowSourceVerdict(const VerdictRef& err, Boolean select) {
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
  Media::PlaySoundFile(bad ? "bad" : (err ? "valid" : "wellformed"));
  // A pause in the typing moves nothing: the next key goes where the person left the caret.
  if (bad && select) SelectSourceError(err);
}
