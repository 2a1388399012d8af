#include "dtd/DTDRuleCollection.h"

#include "dtd/DTDAttribsAllowed.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDModuleEngine.h"

void DTDRuleCollection::Initialise() {
  Rules.Clear();
  HasEle = false;
}

XMLParseExceptionRef DTDRuleCollection::AddRule(const DTDRuleRef& rule) {
  if (IsA<DTDElement>(rule)) {
    // A second declaration of the type is a validity error, reported with the DTD's other
    // declaration constraints; the first one binds.
    if (HasEle) return nullptr;
    HasEle = true;
  }
  Rules.Append(rule);
  return nullptr;
}

XMLParseExceptionRef DTDRuleCollection::FollowsRule(const Ref<XML_Element>& el) {
  if (!HasEle) {
    XMLParseExceptionRef e = New<XMLParseException>();
    e->ErrCode = kErrNoElementDeclaration;
    return e;
  }
  Integer i = 0;
  try {
    for (; i <= Rules.Ubound(); ++i) {
      XMLParseExceptionRef e = Rules[i]->FollowsRule(el);
      if (e) {
        e->Rule = Rules[i];
        return e;
      }
    }
  } catch (const RuntimeException& failure) {
    XMLParseExceptionRef e = DTDModule::CheckStoppedBy(failure, "DTDRuleCollection.FollowsRule");
    if (i <= Rules.Ubound()) e->Rule = Rules[i];
    return e;
  }
  return nullptr;
}

void DTDRuleCollection::FSRender(FastString& fs) {
  for (const DTDRuleRef& rule : Rules) {
    if (IsA<DTDAttribsAllowed>(rule)) continue;
    rule->FSRender(fs);
    fs.AppendByte('\r');
  }
}
