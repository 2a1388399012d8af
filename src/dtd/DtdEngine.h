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

// False while a check runs its quick pass (no reason texts are built); true from the
// detailed pass of a failed check to the end of that validation.
extern Boolean DTDVldAnswerReasonMode;

// Non-zero while a validation runs, and a new number for each one. The quick pass of a
// check keeps what it derives from its rule (name tables) for the validation of one number
// and derives it afresh in the next, so a rule changed between two validations is never
// checked through an outdated table; outside a validation no such table is used.
extern std::uint64_t CheckEpoch;

// Marks a running validation: CheckEpoch gets a new number when it starts and when it
// ends, and is 0 again once no validation runs (validations on cooperative threads may
// overlap).
class CheckEpochScope {
 public:
  CheckEpochScope();
  ~CheckEpochScope();
  CheckEpochScope(const CheckEpochScope&) = delete;
  CheckEpochScope& operator=(const CheckEpochScope&) = delete;
};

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
