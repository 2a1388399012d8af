// DTDNotation: one notation declaration ("<!NOTATION"): a name with a public identifier,
// a system identifier, or both. Notations check no element; NOTATION attributes and
// unparsed entities name them.
#pragma once

#include "xml/DTDRule.h"

class DTDNotation : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kNotation;
  Kind RuleKind() const override { return kRuleKind; }
  // The public identifier ("PUBLIC" only); nil otherwise.
  Tessel ExternalRef;
  // The system identifier; empty for "PUBLIC" without one; nil when not set.
  Tessel ExternalUrl;
  Boolean IsPublic = false;
  Boolean IsSystem = false;

  void FSRender(FastString& fs) override;

 protected:
  void DTDAfterNameParse(const Tessel& data, Integer afterName) override;
};

using DTDNotationRef = Ref<DTDNotation>;
