/*
 * Carries out the engine routines declared in the header: a scope object that saves the calling
 * thread's check state, installs a fresh walk number and error slot, and puts the saved state back
 * when it ends; and thin wrappers that hand ID work to the manager at work, giving a neutral
 * answer when there is none.
 */
#include "dtd/DtdEngine.h"

#include "dtd/DTDManager.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace Dtd {

// The initialisers read the outer values before the body overwrites them, so nested scopes unwind
// in reverse order, each to the state it found.
CheckEpochScope::CheckEpochScope(DTDManager& manager)
    : outerEpoch_(CheckEpoch), outerReasonMode_(DTDVldAnswerReasonMode), outerQuickError_(QuickErrorSlot) {
  CheckEpoch = manager.NewCheckEpoch();
  DTDVldAnswerReasonMode = false;
  QuickErrorSlot = &quickError_;
}

// Restoring the saved values rather than zeroing them lets an inner scope end without ending an
// outer walk on the same thread.
CheckEpochScope::~CheckEpochScope() {
  CheckEpoch = outerEpoch_;
  DTDVldAnswerReasonMode = outerReasonMode_;
  QuickErrorSlot = outerQuickError_;
}

Ref<DTDManager> ActiveManager() { return TryCast<DTDManager>(ActiveDTDManager); }

Tessel NamedElePreview(const Ref<MarkupNode>& el) {
  return "'" + el->Name() + "' (" + XmlText::ElementPreview(el) + ")  ";
}

Tessel NameElement(const Ref<MarkupNode>& el) { return "Element " + NamedElePreview(el); }

void DTDAddAttribID(const Tessel& eleName, const Tessel& attName) {
  if (Ref<DTDManager> manager = ActiveManager()) manager->AddAttribID(eleName, attName);
}

void DTDAddAttribIDRef(const Tessel& eleName, const Tessel& attName) {
  if (Ref<DTDManager> manager = ActiveManager()) manager->AddAttribIDRef(eleName, attName);
}

Integer DTDIDValidate(const Tessel& attName, const Tessel& value) {
  Ref<DTDManager> manager = ActiveManager();
  return manager ? manager->VerifyAttID(attName, value) : 0;
}

Boolean DTDIDRefValidate(const Tessel& value) {
  Ref<DTDManager> manager = ActiveManager();
  if (!manager) return true;
  Array<Tessel> words;
  XmlText::XMLStringToArrayWhite(value, words);
  const Tessel any("****");
  // Words are checked from last to first; the first word with a count below 1 fails the value, and
  // a value without words never enters the loop, so it passes.
  for (Integer i = words.Ubound(); i >= 0; --i)
    if (manager->VerifyAttID(any, words[i]) < 1) return false;
  return true;
}

// The exception is shown before the error verdict is built.
VerdictRef CheckStoppedBy(const RuntimeException& failure, const String& context) {
  XmlText::XMLMsgException(failure, context);
  return New<Verdict>(String(failure.KindName()) + " exception in: " + context);
}

}  // namespace Dtd
