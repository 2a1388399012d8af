/*
 * Checks that every attribute of an element is one of AllowedNames. A name table built once per
 * DTDModule::CheckEpoch is tried first; when it cannot confirm the element, a linear scan finds
 * and names the offending attribute. FSRender describes the allowed names in prose.
 */
#include "dtd/DTDAttribsAllowed.h"

#include "dtd/DTDModuleEngine.h"
#include "dtd/DTDNodeTests.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

void DTDAttribsAllowed::Initialise() { AllowedNames.Clear(); }

Integer DTDAttribsAllowed::BadAttribNum(const Ref<XML_Element>& el) {
  // The scan runs from the last attribute down and compares each one with every allowed name, so
  // the result is the highest index not allowed; with attributes a, b, c and only a allowed, it is
  // 2.
  for (Integer i = el->AttribCount() - 1; i >= 0; --i) {
    const Tessel& name = el->AttribNames[i];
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

bool DTDAttribsAllowed::QuickAllows(const Ref<XML_Element>& el) {
  // Only objects of exactly these two classes use the table; false here sends FollowsRule on to
  // BadAttribNum.
  if (!DTDNodeTests::IsExactly<DTDAttribsAllowed>(*this) || !DTDNodeTests::IsExactly<XML_Element>(*el))
    return false;
  if (pQuickEpoch != DTDModule::CheckEpoch) {
    pQuickEpoch = DTDModule::CheckEpoch;
    pQuickNames.Clear();
    for (const Tessel& candidate : AllowedNames)
      if (Exists(candidate)) pQuickNames.Insert(candidate.View(), 0);
  }
  for (const Tessel& name : el->AttribNames)
    if (name.IsNil() || pQuickNames.FindName(name) < 0) return false;
  return true;
}

XMLParseExceptionRef DTDAttribsAllowed::FollowsRule(const Ref<XML_Element>& el) {
  if (DTDModule::QuickTablesUsable() && QuickAllows(el)) return nullptr;
  const Integer i = BadAttribNum(el);
  if (i < 0) return nullptr;
  XMLParseExceptionRef e = New<XMLParseException>();
  e->Reason = "Contained the attribute '" + el->AttribNames[i] +
              "', which shouldn't have been inside the element:\r\r" + DTDModule::NameElement(el);
  return e;
}

void DTDAttribsAllowed::FSRender(FastString& fs) {
  if (AllowedNames.Empty()) {
    fs.AppendData("There are no ATTLISTs for this element, and therefore it can have no attributes.");
    return;
  }
  fs.AppendData("Various ATTLISTs specify that only these attributes are allowed: ");
  fs.AppendData(XML_Commands::XMLArrayStringToString(AllowedNames, Tessel(", ")));
}
