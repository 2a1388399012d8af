// DTDAttribute: one attribute-list declaration ("<!ATTLIST"): the element name and its
// attribute definitions in source order.
#pragma once

#include "dtd/DTDAttribData.h"
#include "xml/DTDRule.h"

class DTDAttribute : public DTDRule {
 public:
  Array<DTDAttribDataRef> AttribItems;

  // nil when el satisfies every definition; else the first error, behind the element's
  // description unless it is already a full sentence.
  XMLParseExceptionRef FollowsRule(const Ref<XML_Element>& el) override;
  void FSRender(FastString& fs) override;
  // Appends the attribute names, the last definition's first.
  virtual void AddToAllowedNames(Array<Tessel>& names);
  // names := the notation names of the NOTATION-typed definitions, in reverse order.
  virtual void GetNDataItems(Array<Tessel>& names);

 protected:
  void Initialise() override;
  // Reads the definitions that follow the element name.
  void DTDAfterNameParse(const Tessel& data, Integer afterName) override;
};

using DTDAttributeRef = Ref<DTDAttribute>;
