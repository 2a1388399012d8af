/*
 * Groups the rules of one element name. AddRule files the members, FollowsRule checks an element
 * against each member in order and stops at the first error, and FSRender writes the members back.
 */
#include "dtd/DTDRuleCollection.h"

#include "dtd/AttributeList.h"
#include "dtd/DTDElement.h"
#include "dtd/DtdEngine.h"

void DTDRuleCollection::Initialise() {
  Rules.Clear();
  HasEle = false;
}

VerdictRef DTDRuleCollection::AddRule(const DTDRuleRef& rule) {
  if (RuleAs<DTDElement>(rule.Get())) {
    // A second declaration of the type is a validity error, reported with the DTD's other
    // declaration constraints; the first one binds.
    if (HasEle) return nullptr;
    HasEle = true;
  }
  Rules.Append(rule);
  return nullptr;
}

VerdictRef DTDRuleCollection::FollowsRule(const Ref<MarkupNode>& el) {
  // Without an element declaration, no member is asked.
  if (!HasEle) {
    VerdictRef e = New<Verdict>();
    e->ErrCode = kErrNoElementDeclaration;
    return e;
  }
  // i is kept outside the try so that a failure can be tied to the member that raised it.
  Integer i = 0;
  try {
    for (; i <= Rules.Ubound(); ++i) {
      VerdictRef e = Rules[i]->FollowsRule(el);
      if (e) {
        e->Rule = Rules[i];
        return e;
      }
    }
  } catch (const RuntimeException& failure) {
    VerdictRef e = Dtd::CheckStoppedBy(failure, "DTDRuleCollection.FollowsRule");
    if (i <= Rules.Ubound()) e->Rule = Rules[i];
    return e;
  }
  return nullptr;
}

void DTDRuleCollection::FSRender(FastString& fs) {
  for (const DTDRuleRef& rule : Rules) {
    // AttributeList members are skipped; each other member is written and ended by CR.
    if (RuleAs<AttributeList>(rule.Get())) continue;
    rule->FSRender(fs);
    fs.AppendByte('\r');
  }
}
