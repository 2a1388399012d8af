// DTDAttribute: one attribute-list declaration ("<!ATTLIST"): the element name and its
// attribute definitions in source order.
#pragma once

#include <cstdint>
#include <vector>

#include "dtd/AttributeDecl.h"
#include "dtd/DtdEngine.h"
#include "dtd/DTDNameTable.h"
#include "xml/DTDRule.h"

class DTDAttribute : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kAttributes;
  Kind RuleKind() const override { return kRuleKind; }
  Array<AttributeDeclRef> AttribItems;

  // nil when el satisfies every definition; else the first error, behind the element's
  // description unless it is already a full sentence.
  VerdictRef FollowsRule(const Ref<MarkupNode>& el) override;
  void FSRender(FastString& fs) override;
  // Appends the attribute names, the last definition's first.
  virtual void AddToAllowedNames(Array<Tessel>& names);
  // names := the notation names of the NOTATION-typed definitions, in reverse order.
  virtual void GetNDataItems(Array<Tessel>& names);

 protected:
  void Initialise() override;
  // Reads the definitions that follow the element name.
  void DTDAfterNameParse(const Tessel& data, Integer afterName) override;

 private:
  // The quick pass's view of the definitions, derived once per validation
  // (Dtd::CheckEpoch): the definitions of each attribute name, chained in source
  // order, and those that fail when their attribute is absent or whose default is checked then.
  struct QuickTable {
    std::uint64_t epoch = 0;
    bool usable = false;
    DTDNameTable first;         // attribute name -> its first definition
    std::vector<Integer> next;  // definition -> the next one of the same name, or -1
    std::vector<Integer> needed;
  };
  QuickTable& Quick() { return pQuick.epoch == Dtd::CheckEpoch ? pQuick : RebuildQuick(); }
  QuickTable& RebuildQuick();
  // True when no definition fails on el, found by visiting el's attributes instead of
  // every definition; false also when that cannot decide (the ordered walk then answers).
  bool QuickPasses(const Ref<MarkupNode>& el);
  // Definition index is checked: it is not a later definition of a name already defined.
  Boolean Binds(Integer index) const;
  QuickTable pQuick;
};

using DTDAttributeRef = Ref<DTDAttribute>;
