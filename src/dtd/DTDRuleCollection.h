// DTDRuleCollection: every rule that concerns one element name (its element declaration,
// its attribute-list declarations and the derived allowed-attributes rule), so that the
// validation asks one object per element. The members are the manager's own rules.
#pragma once

#include "platform/runtime/Array.h"
#include "xml/DTDRule.h"

class DTDRuleCollection : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kCollection;
  Kind RuleKind() const override { return kRuleKind; }
  // The members, in the order they were added.
  Array<DTDRuleRef> Rules;
  // An element declaration is among the members.
  Boolean HasEle = false;

  // nil when el satisfies every member; else the first member's error, with Rule set to
  // that member. Without an element declaration: an error with ErrCode
  // kErrNoElementDeclaration and no reason.
  VerdictRef FollowsRule(const Ref<MarkupNode>& el) override;
  Boolean IsTextHolder() override { return true; }
  // The members' declarations, each followed by CR; the derived rule is not written.
  void FSRender(FastString& fs) override;
  // Adds a member; a second element declaration is refused with an error.
  virtual VerdictRef AddRule(const DTDRuleRef& rule);

 protected:
  void Initialise() override;
};

// The error code of a collection that has attribute lists but no element declaration.
inline constexpr Integer kErrNoElementDeclaration = -3214;

using DTDRuleCollectionRef = Ref<DTDRuleCollection>;
