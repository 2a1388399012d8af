// How a document window's validation runs: its requests, its job, the hold on the window's
// input, and what the verdict may do once the keys that waited are back.
#include "editor/DocumentValidator.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <string_view>

#include "services/Settings.h"
#include "validation/DocumentValidation.h"
#include "xml/OffsetTable.h"
#include "xml/TextNode.h"

namespace {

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
    for (Integer i = 0; i <= parent->UboundChild() && parent->Children()[i].Get() != n.Get(); ++i)
      if (!Skipped(parent->Children()[i])) ++index;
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
      if (!Skipped(at->Children()[i]) && index-- == 0) next = at->Children()[i];
    if (!next) break;
    at = next;
  }
  return at.Get() == to.Get() ? nullptr : at;
}

// The node of the parsed tree the verdict names, or the one whose source holds its byte.
NodeRef VerdictNode(const VerdictRef& err, const MarkupNodeRef& parsed, const OffsetTableRef& positions) {
  if (err->XML && err->XML->Root().Get() == parsed.Get()) return err->XML;
  if (err->CharPos < 0 || !positions || positions->Data.Count() == 0) return nullptr;
  const Array<Integer>& starts = positions->Data;
  Integer k = -1;
  for (Integer i = 0; i < starts.Count() && starts[i] - 1 <= err->CharPos; ++i) k = i;
  if (k < 0) return nullptr;
  const NodeRef list = parsed->ListAllProgenyFlat();
  const NodeRef node = k + 1 <= list->UboundChild() ? list->Children()[k + 1] : nullptr;
  list->UnReference();
  return node;
}

// The verdict keeps no node or rule of the job's tree, which the job tears down.
void LetGoOfJobTree(const VerdictRef& err) {
  err->XML = nullptr;
  err->ErrObj = nullptr;
  err->Rule = nullptr;
}

}  // namespace

DocumentValidator::DocumentValidator(Owner& owner, Ref<Timer> typingTimer)
    : owner_(owner), typingTimer_(std::move(typingTimer)) {
  typingTimer_->onAction = [this] { TypingPaused(false); };
}

DocumentValidator::~DocumentValidator() { Cancel(); }

// ---- Requests -------------------------------------------------------------------------------

void DocumentValidator::Validate(Boolean useDTD) {
  Request request;
  request.useDTD = useDTD;
  Ask(std::move(request));
}

void DocumentValidator::ValidateElements(const Array<NodeRef>& nodes) {
  const MarkupNodeRef& root = owner_.OwnerDocument().Root();
  if (owner_.OwnerView() != View::kTree || !root) return;
  Request request;
  request.keepWhite = !Settings::ViewIgnoreWhiteSpace;
  for (const NodeRef& node : nodes)
    if (const MarkupNodeRef element = TryCast<MarkupNode>(node))
      if (std::vector<Integer> path = PathIn(element, root); !path.empty())
        request.elements.push_back(std::move(path));
  if (request.elements.empty()) {
    owner_.ShowRun(RunSign::kNothingToJudge);
    return;
  }
  Ask(std::move(request));
}

void DocumentValidator::MouseOverRow(const NodeRef& node) {
  // While the window's own run is under way, passing over a row says nothing.
  if (owner_.OwnerView() == View::kSource || !underMouse_ || !TryCast<MarkupNode>(node) || Validating())
    return;
  Array<NodeRef> nodes;
  nodes.Append(node);
  ValidateElements(nodes);
}

void DocumentValidator::TreeChanged(Boolean newNode) {
  if (!afterChange_ || newNode) return;
  Request request;
  request.cause = Cause::kTreeChange;
  request.alwaysReport = false;
  Ask(std::move(request));
}

void DocumentValidator::TextChanged() {
  ++generation_;
  // A run on the text before this change is stale: it stops. One the person asked for starts
  // again on the new text.
  if (Validating() && owner_.OwnerView() == View::kSource) {
    job_->RequestStop();
    if (running_.Holds() && !next_) next_ = running_;
  }
  if (!afterChange_) return;
  if (Settings::SourceValPeriod == 0) {
    Request request;
    request.cause = Cause::kEveryChange;
    Ask(std::move(request));
    return;
  }
  if (typingTimer_->Mode() != Timer::kModeOff) typingTimer_->SetMode(Timer::kModeOff);
  typingTimer_->SetPeriod(Settings::SourceValPeriod);
  typingTimer_->SetMode(Timer::kModeMultiple);
}

void DocumentValidator::TypingPaused(Boolean selectError) {
  // A run under way: the timer stays on and fires again after it.
  if (Validating()) return;
  Request request;
  request.cause = selectError ? Cause::kEnterKey : Cause::kTypingPause;
  Ask(std::move(request));
}

void DocumentValidator::TreeStateLeft() {
  if (next_ && next_->OfTreeState()) next_.reset();
  if (Validating() && running_.OfTreeState()) job_->RequestStop();
}

void DocumentValidator::Ask(Request request) {
  if (owner_.OwnerClosed()) return;
  if (request.elements.empty()) {
    const Boolean source = owner_.OwnerView() == View::kSource;
    if (!source && !owner_.OwnerDocument().Root()) return;
    request.source = source;
    request.generation = request.OfTreeState() ? TreeState() : generation_;
  }
  // Asked while a run is under way: that run stops, and this one starts after it. A run after
  // a change takes the tree's text now, while the snapshot just taken is known to be the tree:
  // its start then renders nothing.
  if (Validating()) {
    if (request.OfTreeState())
      request.taken = std::make_shared<const Document::VerdictInput>(owner_.OwnerDocument().ForVerdict());
    next_ = std::move(request);
    job_->RequestStop();
    return;
  }
  Start(request);
}

// ---- The run --------------------------------------------------------------------------------

Boolean DocumentValidator::Validating() const { return job_ && !job_->Done(); }

Integer DocumentValidator::TreeState() const {
  return static_cast<Integer>(owner_.OwnerDocument().TreeGeneration());
}

Boolean DocumentValidator::StopRun() {
  if (!Validating()) return false;
  job_->RequestStop();
  return true;
}

void DocumentValidator::Cancel() {
  next_.reset();
  pending_.reset();
  if (hold_) {
    hold_->DropWaiting();
    hold_.reset();
    owner_.ShowRun(RunSign::kHoldChanged);
  }
  if (!job_) return;
  job_->Cancel();
  job_ = nullptr;
  EndAfterChangeWait(running_);
}

void DocumentValidator::Finish() {
  // A delivery may ask for the next run at once: that one is waited for too.
  while (Validating() || pending_) {
    if (pending_) {
      ShowPending();
      continue;
    }
    const std::shared_ptr<ValidationJob> job = job_;
    job->Finish();
  }
}

void DocumentValidator::EndAfterChangeWait(const Request& request) {
  if (request.cause == Cause::kTreeChange) owner_.ShowRun(RunSign::kAfterChangeEnds);
}

DocumentValidator::Outcome DocumentValidator::Judge(const Document::VerdictInput& input, const Request& request,
                                                    Integer shownBytes, std::stop_token token) {
  Outcome outcome;
  if (!request.elements.empty()) {
    JudgeElements(input, request, outcome);
    outcome.stopped = token.stop_requested();
    return outcome;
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
    LetGoOfJobTree(err);
  }
  // The tree, its text and its positions are torn down once the verdict is on its way.
  ValidationJobs::AfterAnswer([parsed = std::move(parsed), judged = std::move(judged),
                               positions = std::move(positions)]() mutable {
    if (parsed) parsed->Dispose();
    parsed = nullptr;
    judged = Tessel();
    positions = nullptr;
  });
  return outcome;
}

void DocumentValidator::JudgeElements(const Document::VerdictInput& input, const Request& request,
                                      Outcome& outcome) {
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
    LetGoOfJobTree(err);
    err->ProgenyPos = -1;
  }
  ValidationJobs::AfterAnswer([root, text = std::move(text)]() mutable {
    root->Dispose();
    text = Tessel();
  });
}

void DocumentValidator::Start(const Request& asked) {
  // A verdict that waits for its turn shows before the next run begins; when it starts a run
  // of its own (one asked for meanwhile), this one comes after that.
  ShowPending();
  if (Validating()) {
    next_ = asked;
    return;
  }
  const Document::VerdictInput input = asked.taken ? *asked.taken : owner_.OwnerDocument().ForVerdict();
  Request request = asked;
  request.taken.reset();
  running_ = request;
  if (request.cause == Cause::kTreeChange) owner_.ShowRun(RunSign::kAfterChangeStarts);
  const Integer shownBytes = request.source ? owner_.OwnerSourceBytes() : 0;
  // The job works on its own input: the file, or the text a save would write (the tree
  // rendered now, or the source view's pieces as they are now). It hands back the verdict
  // and the place of its bad node, never a node of its own tree, which it tears down itself.
  // Its questions are titled for this window.
  job_ = ValidationJob::Start(
      [this, input, request, shownBytes](std::stop_token token) -> ValidationJob::Delivery {
        Outcome outcome = Judge(input, request, shownBytes, token);
        return [this, request, outcome = std::move(outcome)] { Delivered(request, outcome); };
      },
      owner_.OwnerTitle());
  if (request.Holds()) {
    // The document takes no edits while it is judged as the person asked: the keys wait for
    // the verdict, the cancel keys stop the job, and Quit and Close go through (they stop it
    // too). A run while typing holds nothing: the keys go to the text and make it stale. Nor
    // does the tree's run after a change: the next change stops it, and its verdict for an
    // older tree is dropped.
    hold_ = owner_.OwnerHoldInput(
        [job = std::weak_ptr<ValidationJob>(job_)] {
          if (const auto running = job.lock()) running->RequestStop();
        },
        [](int key, bool control) { return control && (key == Qt::Key_Q || key == Qt::Key_W); });
    // The bar's buttons pass the window over meanwhile.
    if (hold_) owner_.ShowRun(RunSign::kHoldChanged);
  }
}

void DocumentValidator::Delivered(const Request& request, const Outcome& outcome) {
  job_ = nullptr;
  EndAfterChangeWait(request);
  if (hold_ && !owner_.OwnerClosed()) {
    // Keys on their way when the verdict comes were typed before the person saw it: the hold
    // stays for them until the next turn of the event loop, where the verdict shows. The
    // owner, kept meanwhile, keeps its validator.
    pending_ = std::make_unique<Pending>(Pending{request, outcome});
    owner_.OwnerPostLater([this] { ShowPending(); });
    return;
  }
  ShowOutcome(request, outcome);
}

void DocumentValidator::ShowPending() {
  if (!pending_) return;
  const std::unique_ptr<Pending> pending = std::move(pending_);
  ShowOutcome(pending->request, pending->outcome);
}

DocumentValidator::Decision DocumentValidator::Decide(const Request& request, const Facts& facts) {
  // A run a newer request stopped shows nothing; nor does a run on a text changed since, a run
  // after a change of the tree for a tree changed since (an undo meanwhile), or a run of the
  // typing timer told to stop by the cancel keys (the timer stays on for a run that reaches
  // the text's verdict).
  Boolean stands = !facts.closed && facts.current && !(facts.stopped && facts.newerWaits);
  if (request.source && request.ByTypingTimer()) stands = stands && !facts.stopped;
  Decision decision;
  // The keys may have switched the view: only a run of the person's shows across a switch (in
  // the view now shown, selecting nothing there); a run while typing belongs to the text it
  // judged.
  decision.shows = stands && (facts.sameView || request.Holds());
  // A person who typed while it was judged goes on typing: the verdict then selects nothing,
  // so that the next keys land where the typing left off, not on the error.
  decision.selects = !facts.keysTyped && facts.sameView;
  // A person gone on to another window meanwhile: the verdict changes nothing outside this
  // window, neither what is in front, nor the keyboard, nor the property viewer.
  decision.activates = facts.personStayed;
  decision.touchesViewer = facts.personStayed;
  return decision;
}

void DocumentValidator::ShowOutcome(const Request& request, const Outcome& outcome) {
  const Ref<RefObject> keep = owner_.OwnerKeep();
  Show show;
  show.verdict = outcome.verdict;
  show.cause = request.cause;
  show.alwaysReport = request.alwaysReport;
  show.judgedSource = request.source;
  show.elements = !request.elements.empty();
  show.noneJudged = show.elements && outcome.checkedPath.empty();
  Facts facts;
  facts.stopped = outcome.stopped;
  facts.newerWaits = next_.has_value();
  if (request.source)
    facts.current = request.generation == generation_;
  else if (request.OfTreeState())
    facts.current = request.generation == TreeState();
  // The tree's bad node is found by its place before the keys that waited come back, which may
  // change the tree.
  const MarkupNodeRef& root = owner_.OwnerDocument().Root();
  if (!owner_.OwnerClosed() && !request.source && owner_.OwnerView() == View::kTree && root) {
    if (const VerdictRef& err = show.verdict)
      err->XML = outcome.badNodePath.empty() ? nullptr : NodeAtPath(outcome.badNodePath, root);
    show.node = outcome.checkedPath.empty() ? NodeRef(root) : NodeAtPath(outcome.checkedPath, root);
  }
  facts.personStayed = !owner_.OwnerLeft();
  facts.keysTyped = GiveBackHeldKeys();
  facts.closed = owner_.OwnerClosed();
  const View view = owner_.OwnerView();
  facts.sameView =
      request.source ? view == View::kSource : view == View::kTree && owner_.OwnerDocument().Root();
  const Decision decision = Decide(request, facts);
  if (decision.shows) {
    if (!facts.sameView) {
      if (show.verdict) show.verdict->XML = nullptr;
      show.node = nullptr;
    }
    show.selects = decision.selects;
    show.activates = decision.activates;
    show.touchesViewer = decision.touchesViewer;
    // The text's verdict is in: the typing timer stops before it is shown.
    if (request.source && request.ByTypingTimer()) typingTimer_->SetMode(Timer::kModeOff);
    owner_.ShowVerdict(show);
  }
  if (!next_ || owner_.OwnerClosed()) return;
  Request next = std::move(*next_);
  next_.reset();
  if (next.source) {
    if (owner_.OwnerView() != View::kSource) return;
    next.generation = generation_;
  } else if (next.OfTreeState()) {
    // It judges the tree as it is when it starts: the text taken when it was asked for, when
    // the tree is still in that state.
    if (next.generation != TreeState()) next.taken.reset();
    next.generation = TreeState();
  }
  Start(next);
}

Boolean DocumentValidator::GiveBackHeldKeys() {
  if (!hold_) return false;
  const std::unique_ptr<InputHold> hold = std::move(hold_);
  const Boolean typed = hold->Waiting();
  // The keys go back now, in order, before the verdict shows or anything else comes: they
  // act on what the person saw when typing them. A Validate among them starts a run of its
  // own, which holds the keys after it.
  hold->End();
  // The bar's buttons, which some menu items follow, are the window's again.
  owner_.ShowRun(RunSign::kHoldChanged);
  hold->Release();
  return typed;
}
