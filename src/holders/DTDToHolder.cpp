/*
 * Builds template elements from the parsed rules. CreateDummyElements takes the declarations,
 * indexes the rules by name and makes one template per declaration. FillDummyElementTree expands
 * each template's children and FillDummyElementAttribs gives it placeholder attributes; both index
 * on first use when called on their own. Every name lookup adds to RuleLooks, and free memory is
 * checked before each template and each replacement.
 */
#include "holders/DTDToHolder.h"

#include "services/EditorAppCore.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "text/Files.h"
#include "validation/ValidationJob.h"

const char* const DTDToHolder::kLowMemory =
    "You need to increase the RAM allocated to this program. DTD to Holder conversion is RAM intensive.";

std::function<void()> DTDToHolder::AtTemplate;

DTDTemplates::Switches DTDToHolder::Switches() const {
  DTDTemplates::Switches s;
  s.makeOne = MakeOne;
  s.makeOneOrMore = MakeOneOrMore;
  s.makeZeroOrOne = MakeZeroOrOne;
  s.makeZeroOrMore = MakeZeroOrMore;
  return s;
}

// Sizes are in kilobytes: HasRAMForDummyFill(768) holds only while the application reports more
// than 768 KB free.
Boolean DTDToHolder::HasRAMForDummyFill(Integer kb) { return kb < EditorAppCore::FreeMemoryKB(); }

bool DTDToHolder::Stopped() const { return stop_.stop_requested(); }

void DTDToHolder::IndexRules() {
  declarationOf_.clear();
  listsOf_.clear();
  for (Integer r = 0; r <= Rules.Ubound() && !Stopped(); ++r, ++RuleLooks) {
    // The first declaration of a name is the one a child of that name takes (as GetDTDElements
    // lists them).
    if (Ref<DTDElement> declaration = RuleAs<DTDElement>(Rules[r]))
      if (!declaration->Name.IsNil()) declarationOf_.try_emplace(declaration->Name, declaration);
    // Every attribute list is kept, in rule order, since one element name may have several lists.
    if (Ref<DTDAttribute> list = TryCast<DTDAttribute>(Rules[r]))
      if (!list->Name.IsNil()) listsOf_[list->Name].push_back(list);
  }
  indexed_ = true;
}

void DTDToHolder::CreateDummyElements(Array<MarkupNodeRef>& elements) {
  // The token of the job on the calling thread; outside a job it never reports a stop, so the
  // loops below run to the end.
  stop_ = ValidationJobs::Token();
  Array<Ref<DTDElement>> declarations;
  GetDTDElements(declarations);
  elements.Clear();
  IndexRules();
  for (Integer i = 0; i <= declarations.Ubound() && !Stopped(); ++i) {
    if (!HasRAMForDummyFill(768)) {
      Files::BeepBox(kLowMemory);
      return;
    }
    if (AtTemplate) AtTemplate();
    MarkupNodeRef dummy = DTDTemplates::CreateDummyElement(declarations[i], Switches());
    // A declaration that DTDTemplates makes nothing for is skipped, so elements can end up shorter
    // than declarations.
    if (!dummy) continue;
    FillDummyElementTree(dummy);
    FillDummyElementAttribs(dummy);
    elements.Append(dummy);
  }
  // A stopped step answers nothing: what was made goes.
  if (!Stopped()) return;
  for (Integer i = 0; i <= elements.Ubound(); ++i) elements[i]->Dispose();
  elements.Clear();
}

void DTDToHolder::FillDummyElementTree(const MarkupNodeRef& element) {
  if (!element) return;
  const Integer last = element->UboundChild();
  // A childless element has nothing to expand; the 1536 KB check guards each level of the
  // recursion.
  if (last == -1 || !HasRAMForDummyFill(1536)) return;
  if (!indexed_) IndexRules();
  // The element's parents are taken once; a child whose name appears among them is not expanded,
  // which ends recursive models.
  const NodeRef ancestors = element->ListAllParents();
  for (Integer i = 0; i <= last && !Stopped(); ++i) {
    MarkupNodeRef child = element->XMLChild(i);
    if (!child) continue;
    // The child's text is looked up as a declaration name; a name with no declaration leaves the
    // child as it is.
    const Tessel name = child->Text;
    if (name.IsNil()) continue;
    ++RuleLooks;
    const auto found = declarationOf_.find(name);
    if (found == declarationOf_.end()) continue;
    if (!HasRAMForDummyFill(1536)) return;
    MarkupNodeRef replacement = DTDTemplates::CreateDummyElement(found->second, Switches());
    if (!HasRAMForDummyFill(1536)) return;
    FillDummyElementAttribs(replacement);
    bool repeats = false;
    if (ancestors)
      for (Integer a = 0; a <= ancestors->UboundChild() && !repeats; ++a)
        if (ancestors->Children()[a] && ancestors->Children()[a]->Text.Equals(name)) repeats = true;
    if (repeats) {
      replacement->Dispose();
      continue;
    }
    // The filled replacement takes the child's place and is then expanded in turn, depth first.
    element->ReplaceChild(i, replacement);
    FillDummyElementTree(replacement);
  }
}

void DTDToHolder::FillDummyElementAttribs(const MarkupNodeRef& element) {
  if (!element || element->Text.IsNil()) return;
  if (!indexed_) IndexRules();
  ++RuleLooks;
  const auto found = listsOf_.find(element->Text);
  if (found == listsOf_.end()) return;
  // Each list filed under the name adds its attributes, with MakeOnlyRequired passed on.
  for (const Ref<DTDAttribute>& list : found->second) {
    ++RuleLooks;
    DTDTemplates::FillDummyElement(list, element, MakeOnlyRequired);
  }
}
