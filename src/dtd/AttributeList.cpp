/*
 * Checks that every attribute an element carries is among the names declared for it, and renders
 * the list as a sentence for messages. FollowsRule first tries QuickAllows, a name-table look-up
 * rebuilt whenever Dtd::CheckEpoch changes. When that cannot decide, BadAttribNum's linear scan
 * finds the offending attribute, which the error then names.
 */
#include "dtd/AttributeList.h"

#include "dtd/DtdEngine.h"
#include "dtd/DTDNodeTests.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

void AttributeList::Initialise() { AllowedNames.Clear(); }

Integer AttributeList::BadAttribNum(const Ref<MarkupNode>& el) {
  // Scans from the last attribute, so the bad attribute with the highest index is the one
  // reported; nil candidates never match.
  for (Integer i = el->AttribCount() - 1; i >= 0; --i) {
    const Tessel& name = el->AttribNames()[i];
    Boolean allowed = false;
    for (const Tessel& candidate : AllowedNames) {
      if (Exists(candidate) && candidate.Equals(name)) {
        allowed = true;
        break;
      }
    }
    if (!allowed) return i;
  }
  return -1;
}

bool AttributeList::QuickAllows(const Ref<MarkupNode>& el) {
  // A derived class may override BadAttribNum, so the set is trusted only for this exact type.
  if (!DTDNodeTests::IsExactly<AttributeList>(*this)) return false;
  // Rebuilds the set once per validation instead of on every element.
  if (pQuickEpoch != Dtd::CheckEpoch) {
    pQuickEpoch = Dtd::CheckEpoch;
    pQuickNames.Clear();
    for (const Tessel& candidate : AllowedNames)
      if (Exists(candidate)) pQuickNames.Insert(candidate.View(), 0);
  }
  for (const Tessel& name : el->AttribNames())
    if (name.IsNil() || pQuickNames.FindName(name) < 0) return false;
  return true;
}

VerdictRef AttributeList::FollowsRule(const Ref<MarkupNode>& el) {
  if (Dtd::QuickTablesUsable() && QuickAllows(el)) return nullptr;
  const Integer i = BadAttribNum(el);
  if (i < 0) return nullptr;
  VerdictRef e = New<Verdict>();
  e->Reason = "Contained the attribute '" + el->AttribNames()[i] +
              "', which shouldn't have been inside the element:\r\r" + Dtd::NameElement(el);
  return e;
}

void AttributeList::FSRender(FastString& fs) {
  if (AllowedNames.Empty()) {
    fs.AppendData("There are no ATTLISTs for this element, and therefore it can have no attributes.");
    return;
  }
  fs.AppendData("Various ATTLISTs specify that only these attributes are allowed: ");
  fs.AppendData(XmlText::XMLArrayStringToString(AllowedNames, Tessel(", ")));
}
