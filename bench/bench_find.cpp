// The text search of the find window over a 5 MB source (a find-next whose only hit is at the
// end, case-insensitive and with whole words, and a Replace All) beside a plain
// std::string_view::find baseline; and the sibling sort of 100 000 children by element name
// and by attribute value. Both must stay linear (search) or n log n (sort) in the input.

#include <benchmark/benchmark.h>

#include <string>

#include "find/TextSearch.h"
#include "find/SiblingSort.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;

const std::string& Source() {
  static const std::string text = [] {
    std::string s;
    for (int i = 0; s.size() < 5 * kMB; ++i)
      s += "  <p class=\"c" + std::to_string(i % 7) + "\">Paragraph " + std::to_string(i) +
           " of the sample, caf\xC3\xA9 and concatenated words.</p>\n";
    s += "<p>needle</p>\n";
    return s;
  }();
  return text;
}

void BM_BaselineFind(benchmark::State& state) {
  const std::string_view source = Source();
  for (auto _ : state) benchmark::DoNotOptimize(source.find("needle"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_BaselineFind)->Unit(benchmark::kMillisecond);

void BM_FindNext(benchmark::State& state) {
  const std::string_view source = Source();
  TextSearch search;
  search.CaseSensitive = state.range(0) != 0;
  search.WholeWords = true;
  search.Wrap = true;
  for (auto _ : state) benchmark::DoNotOptimize(search.MyInStr(2, source, "NEEDLE"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FindNext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindNextWholeWordRejects(benchmark::State& state) {
  // "cat" occurs inside "concatenated" on every line: each hit is rejected and the search goes on.
  const std::string_view source = Source();
  TextSearch search;
  search.WholeWords = true;
  for (auto _ : state) benchmark::DoNotOptimize(search.MyInStr(1, source, "cat"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FindNextWholeWordRejects)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
  const std::string_view source = Source();
  TextSearch search;
  Integer count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(search.ReplaceAll(source, "paragraph", "Absatz", count));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

void BM_SortSiblings(benchmark::State& state) {
  XML_Constants::CreateTheXmlTables();
  std::string s = "<r>";
  for (int i = 0; i < state.range(0); ++i) {
    const int k = (i * 7919) % state.range(0);
    s += "<e" + std::to_string(k % 1000) + " id=\"" + std::to_string(k) + "\"/>";
  }
  s += "</r>";
  auto root = New<MarkupNode>();
  root->Parse(Tessel(s));
  MarkupNodeRef r = Cast<MarkupNode>(root->Child[0]);
  const Integer kind = static_cast<Integer>(state.range(1));
  bool backwards = false;
  for (auto _ : state) {
    SiblingSort::SortChildren(r, 0, r->UboundChild(), kind, "id", false, backwards, true, false);
    backwards = !backwards;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  root->Dispose();
}
BENCHMARK(BM_SortSiblings)
    ->Args({100000, SiblingSort::kElementName})
    ->Args({100000, SiblingSort::kAttributeValues})
    ->Unit(benchmark::kMillisecond);

}  // namespace
