// DTDElement: the rule of one element declaration ("<!ELEMENT"). It parses the content
// content model that follows the name into a tree of content-model particles, checks an
// element's children against it and writes the declaration back as DTD text.
#pragma once

#include "dtd/ContentModelGroup.h"
#include "xml/DTDRule.h"

// The deepest nesting of brackets a content model may have. A deeper model is refused
// with a syntax error, so that no declaration can exhaust the stack of the routines
// that walk the model.
inline constexpr Integer kMaxContentModelDepth = 512;

class DTDElement : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kElement;
  Kind RuleKind() const override { return kRuleKind; }
  // The root group starts empty, its mark unread, until a declaration is parsed.
  DTDElement();

  // The outermost group of the model; exists (empty) for ANY and EMPTY too.
  Ref<ContentModelGroup> SubGroupsRoot;
  // The content model is "EMPTY".
  Boolean IsEmpty = false;
  // The content model is "ANY".
  Boolean IsAny = false;

  VerdictRef FollowsRule(const Ref<MarkupNode>& el) override;
  void Optimise() override;
  void FSRender(FastString& fs) override;
  // Parses the inside of one bracket from pos (the byte after its "(") into group;
  // answers the position just after the bracket's ")".
  virtual Integer ParseElementContainedData(const Tessel& data, Integer pos,
                                            const Ref<ContentModelGroup>& group);

 protected:
  // Reads the content model from afterName + 1.
  void DTDAfterNameParse(const Tessel& data, Integer afterName) override;

 private:
  // Brackets open around the one being parsed.
  Integer pDepth = 0;
};

using DTDElementRef = Ref<DTDElement>;
