#include "holders/DTDToHolder.h"

#include "services/EditorAppCore.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "text/Files.h"

const char* const DTDToHolder::kLowMemory =
    "You need to increase the RAM allocated to this program. DTD to Holder conversion is RAM intensive.";

DTDTemplates::Switches DTDToHolder::Switches() const {
  DTDTemplates::Switches s;
  s.makeOne = MakeOne;
  s.makeOneOrMore = MakeOneOrMore;
  s.makeZeroOrOne = MakeZeroOrOne;
  s.makeZeroOrMore = MakeZeroOrMore;
  return s;
}

Boolean DTDToHolder::HasRAMForDummyFill(Integer kb) { return kb < EditorAppCore::FreeMemoryKB(); }

void DTDToHolder::CreateDummyElements(Array<MarkupNodeRef>& elements) {
  Array<Ref<DTDElement>> declarations;
  GetDTDElements(declarations);
  elements.Clear();
  for (Integer i = 0; i <= declarations.Ubound(); ++i) {
    if (!HasRAMForDummyFill(768)) {
      Files::BeepBox(kLowMemory);
      return;
    }
    MarkupNodeRef dummy = DTDTemplates::CreateDummyElement(declarations[i], Switches());
    if (!dummy) continue;
    FillDummyElementTree(dummy, declarations);
    FillDummyElementAttribs(dummy);
    elements.Append(dummy);
  }
}

void DTDToHolder::FillDummyElementTree(const MarkupNodeRef& element,
                                       const Array<Ref<DTDElement>>& declarations) {
  if (!element) return;
  const Integer last = element->UboundChild();
  if (last == -1 || !HasRAMForDummyFill(1536)) return;
  const NodeRef ancestors = element->ListAllParents();
  for (Integer i = 0; i <= last; ++i) {
    MarkupNodeRef child = element->XMLChild(i);
    if (!child) continue;
    const Tessel name = child->Text;
    Ref<DTDElement> declaration;
    for (Integer d = 0; d <= declarations.Ubound() && !declaration; ++d)
      if (declarations[d] && declarations[d]->Name.Equals(name)) declaration = declarations[d];
    if (!declaration) continue;
    if (!HasRAMForDummyFill(1536)) return;
    MarkupNodeRef replacement = DTDTemplates::CreateDummyElement(declaration, Switches());
    if (!HasRAMForDummyFill(1536)) return;
    FillDummyElementAttribs(replacement);
    bool repeats = false;
    if (ancestors)
      for (Integer a = 0; a <= ancestors->UboundChild() && !repeats; ++a)
        if (ancestors->Child[a] && ancestors->Child[a]->Text.Equals(name)) repeats = true;
    if (repeats) {
      replacement->Dispose();
      continue;
    }
    element->ReplaceChild(i, replacement);
    FillDummyElementTree(replacement, declarations);
  }
}

void DTDToHolder::FillDummyElementAttribs(const MarkupNodeRef& element) {
  for (Integer r = 0; r <= Rules.Ubound(); ++r)
    if (Ref<DTDAttribute> list = TryCast<DTDAttribute>(Rules[r]))
      DTDTemplates::FillDummyElement(list, element, MakeOnlyRequired);
}
