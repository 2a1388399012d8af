// The ID and IDREF checks of a validation over documents of n elements, each carrying an
// ID and an IDREF to its predecessor: the checks of the whole document should grow
// linearly with n. The baseline is the same number of look-ups in a plain hash set.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDManager.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

// Opens the ID list of a validation to the benchmark.
class BenchManager : public DTDManager {
 public:
  void Validating(const MarkupNodeRef& doc) {
    DocProgenyList = doc->ListAllProgenyInXML();
    BuildDocIDList();
  }
};

std::string Id(int64_t i) {
  std::string id(1, 'i');
  id.append(std::to_string(i));
  return id;
}

MarkupNodeRef Document(int64_t n) {
  MarkupNodeRef doc = XmlText::NewMarkupNode(Tessel("doc"));
  for (int64_t i = 0; i < n; ++i) {
    MarkupNodeRef el = doc->NewElementChild(Tessel("a"));
    el->AttribAdd(Tessel("id"), Tessel(Id(i)));
    el->AttribAdd(Tessel("ref"), Tessel(Id(i > 0 ? i - 1 : 0)));
  }
  return doc;
}

void BM_IDChecks(benchmark::State& state) {
  XML_Constants::CreateTheXmlTables();
  Ref<BenchManager> manager = NewDTDManager<BenchManager>();
  Dtd::ActiveDTDManager = manager;
  Ref<DTDAttribute> rule = New<DTDAttribute>();
  rule->Constructor(Tessel("a id ID #REQUIRED ref IDREF #IMPLIED"));
  const MarkupNodeRef doc = Document(state.range(0));
  for (auto _ : state) {
    manager->Validating(doc);
    int failures = 0;
    for (const NodeRef& node : doc->Child)
      if (rule->FollowsRule(Cast<MarkupNode>(node))) ++failures;
    benchmark::DoNotOptimize(failures);
  }
  Dtd::ActiveDTDManager = nullptr;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IDChecks)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity(benchmark::oN);

void BM_Baseline_HashLookups(benchmark::State& state) {
  std::unordered_set<std::string> ids;
  for (int64_t i = 0; i < state.range(0); ++i) ids.insert(Id(i));
  for (auto _ : state) {
    int64_t found = 0;
    for (int64_t i = 0; i < state.range(0); ++i) found += ids.count(Id(i)) * 2;
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Baseline_HashLookups)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
