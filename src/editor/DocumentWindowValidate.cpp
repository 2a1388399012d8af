// When the document window validates (menus, the tool bar's tick, after changes, under the
// mouse, while typing) and how it shows the verdict: sound, message and the bad node or
// bytes selected, also in another document window when the error lies in its file.
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "services/AppRequests.h"
#include "services/AppShellHost.h"
#include "services/Media.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/SourceText.h"
#include "services/AppWindowList.h"
#include "services/AppWindowRoles.h"
#include "dtd/DTDKeyboardHost.h"
#include "platform/gui/InputHold.h"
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
#include "validation/ValidationJob.h"
#include "xml/OffsetTable.h"
#include "xml/TextNode.h"

namespace {
// The longest stretch of source selected for an error.
constexpr Integer kMaxErrorSelection = 200;

// The position in the field's text (one CR for each line end) of byte pos of judged, the same
// text with other line ends: each CR LF before it is one byte there.
Integer ShownPosition(std::string_view judged, Integer shownBytes, Integer pos) {
  if (static_cast<Integer>(judged.size()) == shownBytes) return pos;
  const std::size_t end =
      std::min<std::size_t>(static_cast<std::size_t>(std::max<Integer>(pos, 0)), judged.size());
  Integer pairs = 0;
  for (std::size_t i = judged.find('\r'); i < end; i = judged.find('\r', i + 1))
    if (i + 1 < end && judged[i + 1] == '\n') ++pairs;
  return std::min(shownBytes, static_cast<Integer>(end) - pairs);
}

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

// Children that a tree parsed without white space may lack: texts of white space alone.
bool Skipped(const NodeRef& node) {
  const Ref<TextNode> text = TryCast<TextNode>(node);
  return text && !text->IsExComment() && text->IsWhiteSpace();
}

// Where node stands in from, child by child (counting no white-space texts); empty when it
// is from itself or not in it.
std::vector<Integer> PathIn(const NodeRef& node, const NodeRef& from) {
  std::vector<Integer> path;
  for (NodeRef n = node; n && n.Get() != from.Get(); n = n->Parent) {
    const NodeRef parent = n->Parent;
    if (!parent) return {};
    Integer index = 0;
    for (Integer i = 0; i <= parent->UboundChild() && parent->Child[i].Get() != n.Get(); ++i)
      if (!Skipped(parent->Child[i])) ++index;
    path.push_back(index);
  }
  return {path.rbegin(), path.rend()};
}

// The node of to at path; the nearest ancestor's when the tree parts from it, nil when there
// is none.
NodeRef NodeAtPath(const std::vector<Integer>& path, const NodeRef& to) {
  NodeRef at = to;
  for (Integer step : path) {
    NodeRef next;
    Integer index = step;
    for (Integer i = 0; i <= at->UboundChild() && !next; ++i)
      if (!Skipped(at->Child[i]) && index-- == 0) next = at->Child[i];
    if (!next) break;
    at = next;
  }
  return at.Get() == to.Get() ? nullptr : at;
}

// The node of the parsed tree the verdict names, or the one whose source holds its byte.
NodeRef VerdictNode(const VerdictRef& err, const MarkupNodeRef& parsed,
                       const OffsetTableRef& positions) {
  if (err->XML && err->XML->Root().Get() == parsed.Get()) return err->XML;
  if (err->CharPos < 0 || !positions || positions->Data.Count() == 0) return nullptr;
  const Array<Integer>& starts = positions->Data;
  Integer k = -1;
  for (Integer i = 0; i < starts.Count() && starts[i] - 1 <= err->CharPos; ++i) k = i;
  if (k < 0) return nullptr;
  const NodeRef list = parsed->ListAllProgenyFlat();
  const NodeRef node = k + 1 <= list->UboundChild() ? list->Child[k + 1] : nullptr;
  list->UnReference();
  return node;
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

DocumentWindow::~DocumentWindow() { CancelValidation(); }

Boolean DocumentWindow::Validating() const { return validation_ && !validation_->Done(); }

void DocumentWindow::CancelValidation() {
  nextValidation_.reset();
  pendingVerdict_.reset();
  if (validationHold_) {
    validationHold_->DropWaiting();
    validationHold_.reset();
    UpdateToolBar();
  }
  if (!validation_) return;
  validation_->Cancel();
  validation_ = nullptr;
  EndAfterChangeWait(running_);
}

void DocumentWindow::EndAfterChangeWait(const ValidationRequest& request) {
  if (!request.afterChange) return;
  CurrentAppShellHost().SetWaitCursor(false);
  if (ToolBar::Installed() && ToolBar::Bar()) ToolBar::Bar()->ClearTipsString();
}

void DocumentWindow::FinishValidation() {
  // A delivery may ask for the next run at once: that one is waited for too.
  while (Validating() || pendingVerdict_) {
    if (pendingVerdict_) {
      ShowPendingVerdict();
      continue;
    }
    const std::shared_ptr<ValidationJob> job = validation_;
    job->Finish();
  }
}

void DocumentWindow::StartValidation(const ValidationRequest& request) {
  // A verdict that waits for its turn shows before the next run begins; when it starts a run
  // of its own (one asked for meanwhile), this one comes after that.
  ShowPendingVerdict();
  if (Validating()) {
    nextValidation_ = request;
    return;
  }
  running_ = request;
  if (request.afterChange) {
    if (ToolBar::Installed() && ToolBar::Bar()) ToolBar::Bar()->SetTipsString("Validating...");
    CurrentAppShellHost().SetWaitCursor(true);
  }
  const Document::VerdictInput input = document_.ForVerdict();
  const Integer shownBytes = request.source ? sourceField->ByteLength() : 0;
  // The job works on its own input: the file, or the text a save would write (the tree
  // rendered now, or the source view's pieces as they are now). It hands back the verdict
  // and the place of its bad node, never a node of its own tree, which it tears down itself.
  // Its questions are titled for this window.
  validation_ = ValidationJob::Start([this, input, request, shownBytes](std::stop_token token) -> ValidationJob::Delivery {
    ValidationOutcome outcome;
    if (!request.elements.empty()) {
      JudgeElements(input, request, outcome);
      outcome.stopped = token.stop_requested();
      return [this, request, outcome] { ValidationDelivered(request, outcome); };
    }
    Tessel judged;
    MarkupNodeRef parsed;
    OffsetTableRef positions = New<OffsetTable>();
    outcome.verdict = Document::Judge(input, request.useDTD, judged, parsed, positions, nullptr);
    outcome.stopped = token.stop_requested();
    if (const VerdictRef& err = outcome.verdict) {
      if (request.source) {
        if (err->CharPos >= 0) err->CharPos = ShownPosition(judged.View(), shownBytes, err->CharPos);
      } else if (parsed) {
        if (const NodeRef bad = VerdictNode(err, parsed, positions)) outcome.badNodePath = PathIn(bad, parsed);
        err->ProgenyPos = -1;
      }
      err->XML = nullptr;
      err->ErrObj = nullptr;
      err->Rule = nullptr;
    }
    if (parsed) parsed->Dispose();
    return [this, request, outcome] { ValidationDelivered(request, outcome); };
  }, Title());
  if (!request.byTimer && !request.whileTyping && !request.afterChange) {
    // The document takes no edits while it is judged as the person asked: the keys wait for
    // the verdict, the cancel keys stop the job, and Quit and Close go through (they stop it
    // too). A run while typing holds nothing: the keys go to the text and make it stale. Nor
    // does the tree's run after a change: the next change stops it, and a verdict for an
    // older tree is dropped.
    validationHold_ = std::make_unique<InputHold>(
        *this,
        [job = std::weak_ptr<ValidationJob>(validation_)] {
          if (const auto running = job.lock()) running->RequestStop();
        },
        [](int key, bool control) { return control && (key == Qt::Key_Q || key == Qt::Key_W); });
    // The bar's buttons pass the window over meanwhile.
    UpdateToolBar();
  }
}

void DocumentWindow::ValidationDelivered(const ValidationRequest& request, const ValidationOutcome& outcome) {
  validation_ = nullptr;
  EndAfterChangeWait(request);
  if (validationHold_ && !Closed) {
    // Keys on their way when the verdict comes were typed before the person saw it: the hold
    // stays for them until the next turn of the event loop, where the verdict shows.
    pendingVerdict_ = std::make_unique<PendingVerdict>(PendingVerdict{request, outcome});
    QMetaObject::invokeMethod(
        Widget(), [keep = Ref<Window>(this)] { static_cast<DocumentWindow&>(*keep).ShowPendingVerdict(); },
        Qt::QueuedConnection);
    return;
  }
  ShowVerdict(request, outcome);
}

void DocumentWindow::ShowPendingVerdict() {
  if (!pendingVerdict_) return;
  const std::unique_ptr<PendingVerdict> pending = std::move(pendingVerdict_);
  ShowVerdict(pending->request, pending->outcome);
}

void DocumentWindow::ShowVerdict(const ValidationRequest& request, const ValidationOutcome& outcome) {
  const Ref<Window> keep(this);
  VerdictRef err = outcome.verdict;
  // What the verdict is about is settled before the keys that waited come back: the text as
  // the run judged it, the tree's bad node found by its place.
  Boolean shows = false;
  // Of a run over chosen elements: the last one judged.
  NodeRef checked;
  if (!Closed && request.source) {
    // A run of the typing timer told to stop by the cancel keys shows nothing: the timer stays
    // on for a run that reaches the text's own verdict. Nor does a run a newer request stopped.
    const Boolean stoppedTimerRun = outcome.stopped && request.byTimer;
    shows = ModeIsSource && request.generation == sourceGeneration_ && !stoppedTimerRun &&
            !(outcome.stopped && nextValidation_);
  } else if (!Closed && ModeIsXML && document_.Root() && !(outcome.stopped && nextValidation_) &&
             !(request.afterChange && request.generation != static_cast<Integer>(document_.TreeGeneration()))) {
    // (A run a newer request stopped shows nothing, nor a run after a change of a tree changed since.)
    shows = true;
    if (err) err->XML = outcome.badNodePath.empty() ? nullptr : NodeAtPath(outcome.badNodePath, document_.Root());
    if (!outcome.checkedPath.empty()) checked = NodeAtPath(outcome.checkedPath, document_.Root());
  }
  // The person may have gone on to another window meanwhile (the tool bar, whose buttons act
  // on the front document, counts as this one): the verdict then shows without taking the
  // keyboard.
  const Ref<Window> typing = Window::KeyWindow();
  const Boolean here = !typing || typing.Get() == this || typing.Get() == AppWindowRoles::ToolBarWindow().Get();
  // A person who typed while it was judged goes on typing: the verdict then selects nothing,
  // so that the next keys land where the typing left off, not on the error.
  const Boolean typed = GiveBackHeldKeys();
  if (shows && !Closed && (request.source ? ModeIsSource : ModeIsXML && document_.Root())) {
    verdictActivates_ = here;
    verdictSelects_ = !typed;
    if (request.source) {
      // The text's verdict is in: the typing timer stops before it is shown.
      if (request.byTimer) tmSourceValidate->SetMode(Timer::kModeOff);
      pValidatedBySourceTimer = request.byTimer;
      pSourceVerdictSelects = request.selects;
      mDealWithError(err, request.alwaysReport, false, nullptr);
      pValidatedBySourceTimer = false;
      pSourceVerdictSelects = false;
    } else if (request.elements.empty()) {
      mDealWithError(err, request.alwaysReport, false, document_.Root());
    } else if (outcome.checkedPath.empty()) {
      Beep();  // nothing that could be validated was chosen: no verdict at all
    } else {
      mDealWithError(err, request.alwaysReport, true, checked);
    }
    verdictActivates_ = true;
    verdictSelects_ = true;
  }
  if (!nextValidation_ || Closed) return;
  ValidationRequest next = *nextValidation_;
  nextValidation_.reset();
  if (next.source) {
    if (!ModeIsSource) return;
    next.generation = sourceGeneration_;
  } else if (next.afterChange) {
    next.generation = static_cast<Integer>(document_.TreeGeneration());
  }
  StartValidation(next);
}

Boolean DocumentWindow::GiveBackHeldKeys() {
  if (!validationHold_) return false;
  const std::unique_ptr<InputHold> hold = std::move(validationHold_);
  const Boolean typed = hold->Waiting();
  // The keys go back now, in order, before the verdict shows or anything else comes: they
  // act on what the person saw when typing them. A Validate among them starts a run of its
  // own, which holds the keys after it.
  hold->End();
  UpdateToolBar();  // the bar's buttons, which some menu items follow, are the window's again
  hold->Release();
  return typed;
}

void DocumentWindow::mVerify(Boolean useDTD, Boolean alwaysReport, Boolean singleElements) {
  if (Closed) return;
  if (!singleElements) {
    if (!ModeIsSource && !document_.Root()) return;
    ValidationRequest request;
    request.useDTD = useDTD;
    request.alwaysReport = alwaysReport;
    request.source = ModeIsSource;
    request.generation = sourceGeneration_;
    request.byTimer = pValidatedBySourceTimer;
    request.selects = pSourceVerdictSelects;
    request.afterChange = validatingAfterChange_;
    request.whileTyping = validatingWhileTyping_;
    // The tree's run after a change judges the tree of this change count.
    if (request.afterChange && !request.source) request.generation = static_cast<Integer>(document_.TreeGeneration());
    // Asked again while a run is under way: that run stops, and this one starts after it.
    if (Validating()) {
      nextValidation_ = request;
      validation_->RequestStop();
      return;
    }
    StartValidation(request);
    return;
  }
  // The elements are judged one by one, up to the first verdict, by a job of their own like
  // Validate's, over the text a save would write: it waits its turn beside other validations,
  // shows the DTD's progress, and the cancel keys stop it. The message names the last
  // element checked.
  if (!ModeIsXML || !document_.Root()) return;
  ValidationRequest request;
  request.useDTD = useDTD;
  request.alwaysReport = alwaysReport;
  request.keepWhite = !Settings::ViewIgnoreWhiteSpace;
  for (const MarkupNodeRef& entry : SingleXMLToValidate)
    if (entry)
      if (std::vector<Integer> path = PathIn(entry, document_.Root()); !path.empty())
        request.elements.push_back(std::move(path));
  // Nothing that could be validated was chosen: no verdict at all.
  if (request.elements.empty()) {
    Beep();
    return;
  }
  if (Validating()) {
    nextValidation_ = request;
    validation_->RequestStop();
    return;
  }
  StartValidation(request);
}

void DocumentWindow::JudgeElements(const Document::VerdictInput& input, const ValidationRequest& request,
                                   ValidationOutcome& outcome) {
  Tessel text;
  Ref<Encoding> encoding;
  if ((outcome.verdict = Document::ReadForVerdict(input, text, encoding))) return;
  // Parsed as the window parses, so that the places of its elements are those of the window's.
  const MarkupNodeRef root = New<MarkupNode>();
  VerdictRef broken;
  root->Parse(text, request.keepWhite, nullptr, broken, nullptr);
  if ((outcome.verdict = broken)) return;
  for (const std::vector<Integer>& path : request.elements) {
    const MarkupNodeRef element = TryCast<MarkupNode>(NodeAtPath(path, root));
    if (!element || PathIn(element, root) != path) continue;
    outcome.checkedPath = path;
    outcome.verdict = DocumentValidation::ValidateRoot(element, request.useDTD, true, input.file, nullptr, encoding);
    if (outcome.verdict) break;
  }
  if (const VerdictRef& err = outcome.verdict) {
    if (err->XML && err->XML->Root().Get() == root.Get()) outcome.badNodePath = PathIn(err->XML, root);
    err->XML = nullptr;
    err->ErrObj = nullptr;
    err->Rule = nullptr;
    err->ProgenyPos = -1;
  }
  root->Dispose();
}

void DocumentWindow::mMenuVerify() { mVerify(true, true, false); }

void DocumentWindow::mValidateSelection() {
  if (!ModeIsXML) return;
  Array<NodeRef> selected;
  treeView->GetSelected(selected);
  if (selected.Empty()) return;
  SingleXMLToValidate.Clear();
  for (const NodeRef& node : selected) SingleXMLToValidate.Append(TryCast<MarkupNode>(node));
  mVerify(true, true, true);
}

void DocumentWindow::treeView_MouseOverRow(Integer row, const NodeRef& node) {
  (void)row;
  // The row under the mouse is judged as a job of the window's, which waits its turn beside
  // the other validations; while the window's own runs, passing over a row says nothing.
  if (ModeIsSource || !ValidateMouseOver || !node || Validating()) return;
  const MarkupNodeRef element = TryCast<MarkupNode>(node);
  if (!element) return;
  SingleXMLToValidate = {element};
  mVerify(true, true, true);
}

void DocumentWindow::SourceValidateAfterChange(Boolean selectError) {
  // A run under way: the timer stays on and fires again after it.
  if (Validating()) return;
  pValidatedBySourceTimer = true;
  pSourceVerdictSelects = selectError;
  mMenuVerify();
  pValidatedBySourceTimer = false;
  pSourceVerdictSelects = false;
}

void DocumentWindow::mDealWithError(const VerdictRef& err, Boolean alwaysReport,
                                    Boolean singleElements, const NodeRef& node) {
  const Ref<Window> self(this);
  const Boolean report = alwaysReport || MessageWindow::ErrorWinOpen;
  // A verdict reached while typing pauses goes to the tips line: a window would take the
  // keyboard from the text.
  if (ModeIsSource && pValidatedBySourceTimer && !(err && err->IsFromEntity)) {
    ShowSourceVerdict(err);
    return;
  }
  if (!err) {
    ShowForVerdict();
    Media::PlaySoundFile("wellformed");
    if (!report) return;
    if (!singleElements) {
      Messages::ShowSuccess(self, "Your XML is a well-formed document and conforms to the DTD perfectly!");
    } else {
      const MarkupNodeRef element = TryCast<MarkupNode>(node);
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
    ShowForVerdict();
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
    ShowForVerdict();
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
    // The file's window comes forward only when this one would.
    w->verdictActivates_ = verdictActivates_;
    w->mDealWithError(err, alwaysReport, singleElements, nullptr);
    w->verdictActivates_ = true;
    return;
  }

  ShowForVerdict();
  Media::PlaySoundFile("bad");
  if (ModeIsSource) {
    // A parse error says where it is; a break the parse let pass says it in its message.
    if (err->Line > 0 && err->Reason.View().find(" At byte ") == std::string_view::npos)
      err->Reason = Tessel(err->Reason.ToString() + " At byte " + std::to_string(err->CharPos) + ", " +
                           err->LineAndColumn() + ".");
    if (err->CharPos >= 0) {
      if (verdictSelects_) SelectSourceError(err);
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
    if (err->ProgenyPos + 1 <= list->UboundChild()) bad = list->Child[err->ProgenyPos + 1];
  }
  if (bad && verdictSelects_) treeView->ShowXML(bad, !singleElements);
  Messages::ShowError(self, err->Reason.ToString() + MsgDTDParseError());
}

void DocumentWindow::ShowForVerdict() {
  if (verdictActivates_)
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

void DocumentWindow::ShowSourceVerdict(const VerdictRef& err) {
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
  if (bad && pSourceVerdictSelects) SelectSourceError(err);
}
