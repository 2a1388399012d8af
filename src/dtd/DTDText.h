// DTDText: a verbatim piece of DTD text (a comment, a processing instruction, a
// conditional-section marker or other text between declarations), kept in the rule list
// so that a parsed DTD renders back in the order of its text.
#pragma once

#include "xml/DTDRule.h"

class DTDText : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kText;
  Kind RuleKind() const override { return kRuleKind; }
  using DTDRule::Constructor;
  // Data := data; no name is read and no event is raised.
  void Constructor(const Tessel& data) override;
  Boolean IsTextHolder() override { return true; }
};

using DTDTextRef = Ref<DTDText>;
