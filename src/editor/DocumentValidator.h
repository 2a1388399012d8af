// DocumentValidator: the validation of one document window, owned by it. A request goes in
// (Ask, or one of the calls that make one: Validate, ValidateElements, TreeChanged,
// TextChanged, TypingPaused); it runs as a job of its own on a worker thread, one at a time
// (a request that comes while one runs waits its turn, and a newer one stops the run under
// way); while a run the person waits for is under way the window's input is held. The
// validator decides, the window shows: it knows its window only as an Owner (the document,
// the view shown, closed or not), and everything it shows goes out through it, the run's own
// look (ShowRun) and the verdict (ShowVerdict). When the job answers, the keys that waited go
// back to the window first, then one ShowVerdict call gets the verdict with everything its
// showing may do decided here (Decide) and passed as values: the view judged, whether it
// selects the error, whether it brings the window forward, whether it touches the property
// viewer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "document/Document.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationJob.h"
#include "xml/MarkupNode.h"
#include "xml/Verdict.h"

class DocumentValidator {
 public:
  // What asked for a run; it settles what the run holds and how its verdict shows.
  enum class Cause {
    // Validate, Check Well-Formedness, Validate Selection, the row under the mouse: the window's
    // input waits for the verdict.
    kPerson,
    // Validate After Change, after a change of the tree: nothing waits (the keys act at once,
    // a newer change stops the run), and the tips line says a run is under way; its verdict
    // shows only for the tree it judged.
    kTreeChange,
    // Validate After Change in the source view after a pause in typing: nothing waits, the
    // verdict goes to the tips line and moves neither caret nor selection.
    kTypingPause,
    // The same at the Enter key, which selects the error.
    kEnterKey,
    // Validate After Change in the source view at every change (no pause set): typing goes on
    // meanwhile.
    kEveryChange,
  };

  // What one run is asked for.
  struct Request {
    Cause cause = Cause::kPerson;
    Boolean useDTD = true;
    Boolean alwaysReport = true;
    // The view judged: the source text at this text change count, else the tree (of a run
    // after a change: the tree at this count of the document's tree states).
    Boolean source = false;
    Integer generation = 0;
    // Elements judged one by one, by their places in the tree as the window's parse makes it;
    // none: the whole document.
    std::vector<std::vector<Integer>> elements;
    // The window's parse keeps white space: the job's tree has the window's shape.
    Boolean keepWhite = false;
    // Of a run after a change that waits its turn: the document's text taken when it was
    // asked for (from the snapshot just taken), for the tree state generation.
    std::shared_ptr<const Document::VerdictInput> taken;
    // The window's input waits for the verdict.
    Boolean Holds() const { return cause == Cause::kPerson; }
    // A run after a change of the tree, which judges one state of the tree.
    Boolean OfTreeState() const { return !source && cause == Cause::kTreeChange; }
    // A run of the typing timer's kind (its verdict goes to the tips line).
    Boolean ByTypingTimer() const { return cause == Cause::kTypingPause || cause == Cause::kEnterKey; }
  };

  // What the job answers.
  struct Outcome {
    VerdictRef verdict;
    // The bad node's place in the tree judged, child by child from the document node,
    // white-space texts not counted; empty when it names none.
    std::vector<Integer> badNodePath;
    Boolean stopped = false;
    // Of a run over elements: the last one judged (empty when none could be).
    std::vector<Integer> checkedPath;
  };

  // The one show call's argument: the verdict and what showing it may do.
  struct Show {
    VerdictRef verdict;
    Cause cause = Cause::kPerson;
    Boolean alwaysReport = true;
    // The view judged was the source text (else the tree); the view now shown may be the other.
    Boolean judgedSource = false;
    // A run over chosen elements; noneJudged: none of them could be judged (no verdict at all).
    Boolean elements = false;
    Boolean noneJudged = false;
    // In the window's tree: the last element judged (a run over elements) or the document's
    // root; nil when the tree is not shown.
    NodeRef node;
    // The error may be selected (tree row or text; of a run in a pause of typing, only the Enter
    // key's is): false when keys typed while it was judged came back first, or the view shown is
    // not the one judged.
    Boolean selects = true;
    // The window comes forward with the keyboard: false when the person went on to another.
    Boolean activates = true;
    // The property viewer and anything else outside the window may follow the selection:
    // false for a window the person has left.
    Boolean touchesViewer = true;
  };

  // What the run shows of itself beside its verdict.
  enum class RunSign {
    // A run after a change of the tree starts: the tips line says "Validating...", the cursor
    // waits.
    kAfterChangeStarts,
    // That run ended, or was cancelled: the cursor and the tips line are as before it.
    kAfterChangeEnds,
    // The window's input was held or given back: the tool bar's buttons pass a held window over.
    kHoldChanged,
    // Nothing that could be validated was chosen: a beep, and no verdict at all.
    kNothingToJudge,
  };

  // The view the window shows: none yet, the tree, or the source text.
  enum class View { kNone, kTree, kSource };

  // What the validator knows of its window, and how it shows anything.
  class Owner {
   public:
    // The document judged.
    virtual Document& OwnerDocument() = 0;
    virtual View OwnerView() const = 0;
    // The source view's text length in bytes (one CR for each line end).
    virtual Integer OwnerSourceBytes() const = 0;
    // The window has closed: nothing of a run shows any more, and nothing new starts.
    virtual Boolean OwnerClosed() const = 0;
    // The one show call of a verdict.
    virtual void ShowVerdict(const Show& show) = 0;
    virtual void ShowRun(RunSign sign) = 0;
    // The title the job's questions carry.
    virtual String OwnerTitle() const = 0;
    // The person went on to another window: the one with the keyboard is neither this one nor
    // the tool bar (whose buttons act on the front document).
    virtual Boolean OwnerLeft() const = 0;
    // Holds the window's input while a run the person waits for is under way (InputHold):
    // onCancel for the cancel keys, passes for the keys that go through at once. None: nothing
    // to hold (the verdict then shows as soon as it comes).
    virtual std::unique_ptr<InputHold> OwnerHoldInput(std::function<void()> onCancel, InputHold::KeyTest passes) = 0;
    // Runs call on the next turn of the event loop, after the events already on their way (the
    // keys held among them); the owner is kept until it has run.
    virtual void OwnerPostLater(std::function<void()> call) = 0;
    // The owner kept for as long as the handle lives: a verdict's showing, or the keys given
    // back before it, may close the window, which takes its validator with it.
    virtual Ref<RefObject> OwnerKeep() = 0;

   protected:
    ~Owner() = default;
  };

  // What a verdict's showing is decided from, all known when it comes.
  struct Facts {
    // The run was told to stop.
    Boolean stopped = false;
    // A newer request waits for its turn (known before the keys that waited come back).
    Boolean newerWaits = false;
    // What it judged is still what the window has: the same text (of the source view), the
    // same state of the tree (of a run after a change of the tree). Known before the keys that
    // waited come back, which may change either.
    Boolean current = true;
    Boolean closed = false;
    // Keys typed while it was judged came back first.
    Boolean keysTyped = false;
    // The person stayed with the window: the window with the keyboard is this one, or the tool
    // bar, whose buttons act on the front document.
    Boolean personStayed = true;
    // The view shown once the keys are back is the one judged.
    Boolean sameView = true;
  };
  // What the verdict may do: show at all, select the error, bring the window forward, touch
  // the property viewer.
  struct Decision {
    Boolean shows = false;
    Boolean selects = false;
    Boolean activates = false;
    Boolean touchesViewer = false;
  };
  static Decision Decide(const Request& request, const Facts& facts);

  // typingTimer: the window's timer of the pause in typing (its action calls TypingPaused).
  DocumentValidator(Owner& owner, Ref<Timer> typingTimer);
  ~DocumentValidator();
  DocumentValidator(const DocumentValidator&) = delete;
  DocumentValidator& operator=(const DocumentValidator&) = delete;

  // ---- Requests ----
  // The one way in: the request runs now, or after the run under way (which a newer request
  // stops).
  void Ask(Request request);
  // Validate (useDTD) or Check Well-Formedness of the view shown.
  void Validate(Boolean useDTD);
  // The elements among nodes judged one by one up to the first verdict (Validate Selection);
  // a beep when none can be.
  void ValidateElements(const Array<NodeRef>& nodes);
  // The mouse went onto the tree row of node: judged when Validate Under Mouse is on and no
  // run is under way.
  void MouseOverRow(const NodeRef& node);
  // After a change of the tree: a run when Validate After Change is on, unless newNode (the
  // change that adds a new node, whose placeholder name comes next, is not judged; the
  // change after it is).
  void TreeChanged(Boolean newNode);
  // The source text changed: a run on the old text is stale and stops (one the person asked
  // for starts again on the new text); with Validate After Change, a run now or after a pause.
  void TextChanged();
  // The typing timer fired (selectError false) or the Enter key was pressed (true).
  void TypingPaused(Boolean selectError);
  // The tree was brought back to another of its states (Undo, Redo): a run after a change,
  // under way or waiting, judges a state left and stops.
  void TreeStateLeft();

  // ---- Settings ----
  Boolean AfterChange() const { return afterChange_; }
  void SetAfterChange(Boolean on) { afterChange_ = on; }
  Boolean UnderMouse() const { return underMouse_; }
  void SetUnderMouse(Boolean on) { underMouse_ = on; }
  Timer& TypingTimer() { return *typingTimer_; }

  // ---- The run ----
  Boolean Validating() const;
  // Tells the run under way to stop (its verdict then says so); false when none runs.
  Boolean StopRun();
  // Stops the run under way and waits for its work to end; nothing of it is shown, nothing
  // waits any more (a close, a quit).
  void Cancel();
  // Waits for the run under way and every one after it, showing each verdict now (tests).
  void Finish();

 private:
  void Start(const Request& request);
  void Delivered(const Request& request, const Outcome& outcome);
  void ShowPending();
  // Settles what the verdict may do, gives the keys that waited back, has the window show it
  // and starts the request that waited.
  void ShowOutcome(const Request& request, const Outcome& outcome);
  // The keys that waited go back to the window, as typed; true when there were any.
  Boolean GiveBackHeldKeys();
  void EndAfterChangeWait(const Request& request);
  // The count of the document's tree states (a new snapshot, an undo, a load or a switch).
  Integer TreeState() const;
  static void JudgeElements(const Document::VerdictInput& input, const Request& request, Outcome& outcome);
  static Outcome Judge(const Document::VerdictInput& input, const Request& request, Integer shownBytes,
                       std::stop_token token);

  Owner& owner_;
  Ref<Timer> typingTimer_;
  Boolean afterChange_ = false;
  Boolean underMouse_ = false;
  Integer generation_ = 0;
  std::shared_ptr<ValidationJob> job_;
  // What the run under way was asked for.
  Request running_;
  // A request that came while a run was under way: it runs once that one has ended.
  std::optional<Request> next_;
  // While a run the person waits for is under way, the window's input is held.
  std::unique_ptr<InputHold> hold_;
  // A verdict delivered while the input was held, shown on the next turn of the event loop
  // (after the keys already on their way, held too).
  struct Pending {
    Request request;
    Outcome outcome;
  };
  std::unique_ptr<Pending> pending_;
};
