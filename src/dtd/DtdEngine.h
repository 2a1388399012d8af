// The DTD engine's side of the module Dtd: the typed view of the manager at work,
// the switch between the quick and the detailed pass of a check, the element
// descriptions that validity messages begin with, and the ID routines through which
// attribute definitions reach the ID tables of the manager at work.
#pragma once

#include <cstdint>

#include "platform/runtime/Ref.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Dtd.h"
#include "xml/Verdict.h"

class DTDManager;
class MarkupNode;

namespace Dtd {

// The state of the validation walk at work on the calling thread. Each thread has its own:
// a job's walk runs on its worker from start to end, so two jobs walking at once never see
// each other's, and the main thread, while a worker walks, sees none.

// False while a check runs its quick pass (no reason texts are built); true from the
// detailed pass of a failed check to the end of that validation.
inline thread_local Boolean DTDVldAnswerReasonMode = false;

// Non-zero while a validation walks on this thread: the number its manager gave that walk
// (DTDManager::NewCheckEpoch), a new one for each. The quick pass of a check keeps what it
// derives from its rule (name tables) for the walk of one number and derives it afresh in
// the next, so a rule changed between two validations is never checked through an outdated
// table; outside a walk no such table is used.
inline thread_local std::uint64_t CheckEpoch = 0;

// Marks a walk of manager's rules on the calling thread for as long as it lives: CheckEpoch
// takes the manager's next number, the reason mode starts off, and the quick pass has an
// error object of the walk's own (QuickErrorSlot); the thread's state before it comes back
// at its end.
class CheckEpochScope {
 public:
  explicit CheckEpochScope(DTDManager& manager);
  ~CheckEpochScope();
  CheckEpochScope(const CheckEpochScope&) = delete;
  CheckEpochScope& operator=(const CheckEpochScope&) = delete;

 private:
  std::uint64_t outerEpoch_;
  Boolean outerReasonMode_;
  VerdictRef* outerQuickError_;
  VerdictRef quickError_;
};

// The error object the quick pass of the walk on this thread marks and clears again for
// each check (nullptr outside a walk: each check then makes one).
inline thread_local VerdictRef* QuickErrorSlot = nullptr;

// Whether the quick pass of a check may use the tables kept for this validation.
inline bool QuickTablesUsable() { return CheckEpoch != 0 && !DTDVldAnswerReasonMode; }

// ActiveDTDManager as the engine's manager; nil when none is at work (or when the one
// at work is not a DTDManager).
Ref<DTDManager> ActiveManager();

// "'" + name + "' (" + one-line preview + ")  ", with two blanks at the end.
Tessel NamedElePreview(const Ref<MarkupNode>& el);
// "Element " + NamedElePreview(el).
Tessel NameElement(const Ref<MarkupNode>& el);

// Registration of ID and IDREF attributes on the manager at work; nothing when none is.
void DTDAddAttribID(const Tessel& eleName, const Tessel& attName);
void DTDAddAttribIDRef(const Tessel& eleName, const Tessel& attName);
// The number of elements in the document's ID list whose attribute attName has that
// value; 0 when no manager is at work.
Integer DTDIDValidate(const Tessel& attName, const Tessel& value);
// True when every white-space separated word of value is the value of an ID attribute
// of an element in the document's ID list (a value without words passes); true when no
// manager is at work.
Boolean DTDIDRefValidate(const Tessel& value);

// The answer of a check that a run-time exception stopped: the exception is shown with
// XmlText.XMLMsgException and context, and the check answers an error
// "<kind> exception in: <context>", never none (which callers read as valid).
VerdictRef CheckStoppedBy(const RuntimeException& failure, const String& context);

}  // namespace Dtd
