/*
 * Builds placeholder elements from declarations. CreateDummyElement makes the element and hands
 * its content model to FillDummyElement, which walks groups recursively and adds children for the
 * particles whose occurrence mark is switched on. The attribute overloads add attributes one
 * definition at a time.
 */
#include "dtd/DTDTemplates.h"

#include "dtd/AttributeDecl.h"
#include "dtd/DTDAttribute.h"
#include "dtd/ContentModelGroup.h"
#include "dtd/ContentModelItem.h"
#include "dtd/DTDElement.h"
#include "xml/XmlText.h"

namespace DTDTemplates {

MarkupNodeRef CreateDummyElement(const Ref<DTDElement>& declaration, const Switches& switches) {
  MarkupNodeRef el =
      XmlText::NewMarkupNode(declaration->Name.IsNil() ? Tessel::New() : declaration->Name);
  el->IsEmpty = declaration->IsEmpty;
  // An EMPTY declaration, or one without a content model, gets no children.
  if (!declaration->IsEmpty && declaration->SubGroupsRoot)
    FillDummyElement(declaration->SubGroupsRoot, el, switches);
  return el;
}

Boolean CanFillDummy(const Ref<ContentModel>& particle, const Switches& switches) {
  switch (particle->ExistsType) {
    case kMarkOnce:
      return switches.makeOne;
    case kMarkOneOrMore:
      return switches.makeOneOrMore;
    case kMarkZeroOrMore:
      return switches.makeZeroOrMore;
    case kMarkOptional:
      return switches.makeZeroOrOne;
    default:
      return false;
  }
}

void FillDummyElement(const Ref<ContentModel>& particle, const MarkupNodeRef& el, const Switches& switches) {
  if (const Ref<ContentModelItem> item = TryCast<ContentModelItem>(particle)) {
    // The text item gives a text child whatever the switches say.
    if (item->IsText)
      el->NewTextChild(Tessel("text"));
    else if (CanFillDummy(item, switches))
      el->NewElementChild(item->Name);
    return;
  }
  const Ref<ContentModelGroup> group = TryCast<ContentModelGroup>(particle);
  // A group whose own mark is off gives nothing, however its particles are marked.
  if (!group || !CanFillDummy(group, switches)) return;
  for (Integer i = 0; i <= group->UboundSubGroups && i <= group->SubGroups.Ubound(); ++i) {
    FillDummyElement(group->SubGroups[i], el, switches);
    // A choice stops after its first alternative, even when that alternative gave nothing: (a|b)
    // with makeOne gives one child a and no b, while (a?|b) with only makeOne gives no children.
    if (group->SubGroupConnectors == kConnectorChoice) break;
  }
}

void FillDummyElement(const Ref<DTDAttribute>& declaration, const MarkupNodeRef& el, Boolean onlyRequired) {
  // Only a declaration for el's own name adds attributes; a nil name on either side adds none.
  if (!el || declaration->Name.IsNil() || el->Text.IsNil() || !declaration->Name.Equals(el->Text)) return;
  const Integer last = declaration->AttribItems.Ubound();
  for (Integer i = 0; i <= last; ++i) FillDummyElement(declaration->AttribItems[i], el, onlyRequired);
}

void FillDummyElement(const Ref<AttributeDecl>& definition, const MarkupNodeRef& el, Boolean onlyRequired) {
  if (!el || IsEmpty(definition->AttribName) || el->AttribExists(definition->AttribName)) return;
  // A fixed or defaulted attribute takes its default even with onlyRequired; it takes an empty
  // value when the default is nil.
  if (definition->Modifier == kDefaultFixed || Exists(definition->Default)) {
    el->AttribAdd(definition->AttribName, definition->Default.IsNil() ? Tessel::New() : definition->Default);
    return;
  }
  if (onlyRequired && definition->Modifier != kDefaultRequired) return;
  switch (definition->ValType) {
    case kAttEnumeration:
      // An enumeration takes its first value; an empty list adds nothing.
      if (!definition->EnumValues.Empty()) el->AttribAdd(definition->AttribName, definition->EnumValues[0]);
      break;
    case kAttCDATA:
      el->AttribAdd(definition->AttribName, Tessel::New());
      break;
    case kAttID:
      el->AttribAdd(definition->AttribName, Tessel("ID"));
      break;
    case kAttIDREF:
      el->AttribAdd(definition->AttribName, Tessel("IDRef"));
      break;
    // Any other type adds no attribute.
    default:
      break;
  }
}

}  // namespace DTDTemplates
