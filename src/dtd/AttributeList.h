// AttributeList: the names of every attribute declared for one element across its
// attribute-list declarations. The DTD text parser derives one per element name; it
// rejects an element that carries an attribute not in the list. Never written as DTD
// text: its text form is a sentence for messages.
#pragma once

#include <cstdint>

#include "dtd/DTDNameTable.h"
#include "platform/runtime/Array.h"
#include "xml/DTDRule.h"

class AttributeList : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kAllowedAttributes;
  Kind RuleKind() const override { return kRuleKind; }
  // The attribute names declared for the element; duplicates kept.
  Array<Tessel> AllowedNames;

  VerdictRef FollowsRule(const Ref<MarkupNode>& el) override;
  void FSRender(FastString& fs) override;
  // Index of the last attribute of el whose name is not allowed; -1 when all are.
  virtual Integer BadAttribNum(const Ref<MarkupNode>& el);

 protected:
  void Initialise() override;

 private:
  // The quick pass's set of the allowed names, derived once per validation
  // (Dtd::CheckEpoch).
  std::uint64_t pQuickEpoch = 0;
  DTDNameTable pQuickNames;
  // True when every attribute of el is allowed, found through the set; false also when
  // that cannot decide (BadAttribNum then answers).
  bool QuickAllows(const Ref<MarkupNode>& el);
};

using AttributeListRef = Ref<AttributeList>;
