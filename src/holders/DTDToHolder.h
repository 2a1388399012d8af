// DTDToHolder: turns a parsed DTD into template elements, one per element declaration in
// declaration order, filled with the children its content model asks for (by four
// occurrence options) and placeholder attributes from its attribute lists. Expansion
// stops where a name would repeat along a path, so self-nesting and cyclic models end.
// The rules are indexed by name once, so the work grows with the DTD and the templates,
// and a step run on a job ends as soon as the job is told to stop.
#pragma once

#include <functional>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDTemplates.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "validation/AppDtdManager.h"
#include "xml/MarkupNode.h"

class DTDToHolder : public AppDtdManager {
 public:
  static const char* const kLowMemory;

  Boolean MakeOneOrMore = false;
  Boolean MakeZeroOrMore = false;
  Boolean MakeOne = false;
  Boolean MakeZeroOrOne = false;
  Boolean MakeOnlyRequired = false;

  // Expands the element children of element in place, recursively.
  virtual void FillDummyElementTree(const MarkupNodeRef& element);
  // Adds the placeholder attributes of every attribute list naming the element.
  virtual void FillDummyElementAttribs(const MarkupNodeRef& element);
  // Empties elements and fills it with one template per element declaration. On a job told to
  // stop it ends at once and leaves elements empty.
  virtual void CreateDummyElements(Array<MarkupNodeRef>& elements);
  // kb is less than the free memory the application reports.
  virtual Boolean HasRAMForDummyFill(Integer kb);

  // The declarations and rules looked at while templates were made: a measure of the work.
  Int64 RuleLooks = 0;
  // For tests: runs on the calling thread before each template is made, so that a test may hold
  // the step at a known point.
  static std::function<void()> AtTemplate;

 protected:
  void OrvikSubstructor() override {}

 private:
  DTDTemplates::Switches Switches() const;
  // Files the element declarations (the first of each name) and the attribute lists (in rule
  // order) by name; the templates look names up there. CreateDummyElements indexes anew.
  void IndexRules();
  bool Stopped() const;
  std::unordered_map<Tessel, Ref<DTDElement>, TesselHash, TesselEqual> declarationOf_;
  std::unordered_map<Tessel, std::vector<Ref<DTDAttribute>>, TesselHash, TesselEqual> listsOf_;
  bool indexed_ = false;
  // The stop token of the job the step runs on (never stopped outside a job).
  std::stop_token stop_;
};
