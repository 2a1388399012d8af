// DTDToHolder: turns a parsed DTD into template elements, one per element declaration in
// declaration order, filled with the children its content model asks for (by four
// occurrence options) and placeholder attributes from its attribute lists. Expansion
// stops where a name would repeat along a path, so self-nesting and cyclic models end.
#pragma once

#include "dtd/DTDTemplates.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/AppDtdManager.h"
#include "xml/MarkupNode.h"

class DTDElement;

class DTDToHolder : public AppDtdManager {
 public:
  static const char* const kLowMemory;

  Boolean MakeOneOrMore = false;
  Boolean MakeZeroOrMore = false;
  Boolean MakeOne = false;
  Boolean MakeZeroOrOne = false;
  Boolean MakeOnlyRequired = false;

  // Expands the element children of element in place, recursively.
  virtual void FillDummyElementTree(const MarkupNodeRef& element,
                                    const Array<Ref<DTDElement>>& declarations);
  // Adds the placeholder attributes of every attribute list naming the element.
  virtual void FillDummyElementAttribs(const MarkupNodeRef& element);
  // Empties elements and fills it with one template per element declaration.
  virtual void CreateDummyElements(Array<MarkupNodeRef>& elements);
  // kb is less than the free memory the application reports.
  virtual Boolean HasRAMForDummyFill(Integer kb);

 protected:
  void OrvikSubstructor() override {}

 private:
  DTDTemplates::Switches Switches() const;
};
