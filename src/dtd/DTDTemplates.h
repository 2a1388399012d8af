// DTDTemplates: template elements built from a parsed DTD, one level at a time: for an
// element declaration a new element of its name with placeholder children taken from its
// content model, and placeholder attributes from attribute-list declarations. Four
// switches say which particles give children by their occurrence mark (none, "+", "?",
// "*"); onlyRequired leaves optional attributes out. Filling the children's own children
// is the caller's.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/MarkupNode.h"

class AttributeDecl;
class DTDAttribute;
class ContentModel;
class DTDElement;

namespace DTDTemplates {

// Which occurrence marks give children.
struct Switches {
  Boolean makeOne = false;         // no mark
  Boolean makeOneOrMore = false;   // "+"
  Boolean makeZeroOrOne = false;   // "?"
  Boolean makeZeroOrMore = false;  // "*"
};

// A new element named after the declaration, empty for EMPTY, with one level of children.
MarkupNodeRef CreateDummyElement(const Ref<DTDElement>& declaration, const Switches& switches);
// Appends the children a particle gives: a group its particles (a choice its first
// alternative only), an element item one empty child, the text item a text "text".
void FillDummyElement(const Ref<ContentModel>& particle, const MarkupNodeRef& el, const Switches& switches);
// The particle's occurrence mark is switched on.
Boolean CanFillDummy(const Ref<ContentModel>& particle, const Switches& switches);
// Adds the placeholder attributes of the declaration when it is for el's name.
void FillDummyElement(const Ref<DTDAttribute>& declaration, const MarkupNodeRef& el, Boolean onlyRequired);
// Adds one placeholder attribute unless el has it already.
void FillDummyElement(const Ref<AttributeDecl>& definition, const MarkupNodeRef& el, Boolean onlyRequired);

}  // namespace DTDTemplates
