// Parse, dispose and render of generated documents (1 MB and 50 MB: many small elements with
// attributes, long text runs, deep nesting; a 10 MB XHTML page) beside libxml2 and pugixml in
// the same run. After the runs a summary prints MB/s (the median when runs are repeated), the
// ratio of Arbolet to each peer, and the heap bytes each library holds for the parsed tree,
// per node and per element.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "BenchMeasure.h"
#include "platform/runtime/SmallBlocks.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/XMLEntities.h"
#include "xml/XMLEntityExpansion.h"
#include "xml/XMLSourceDocument.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"
#include "xml/MarkupNode.h"

namespace {

enum class Shape { Elements, Text, Deep, Xhtml };
const char* ShapeName(Shape s) {
  return s == Shape::Elements ? "elements" : s == Shape::Text ? "text" : s == Shape::Deep ? "deep" : "xhtml";
}

constexpr std::size_t kMB = 1024 * 1024;

// Many small elements with attributes.
void AppendElements(std::string& s, std::size_t size) {
  for (int i = 0; s.size() < size; ++i) {
    const std::string n = std::to_string(i);
    s += "  <item id=\"" + n + "\" name=\"name" + n + "\" class='c" + std::to_string(i % 7) + "'>Item " + n +
         " &amp; text</item>\n";
  }
}

// Long text runs with references and line ends.
void AppendText(std::string& s, std::size_t size) {
  static const char* const words[] = {"lorem", "ipsum", "dolor",       "sit",
                                      "amet",  "&amp;", "consectetur", "elit"};
  while (s.size() < size) {
    s += "  <p>";
    for (int w = 0; w < 2000; ++w) {
      s += words[w % 8];
      s += (w % 16 == 15) ? "\n" : " ";
    }
    s += "</p>\n";
  }
}

// Nesting 200 levels deep (within every parser's default depth limit), block after block.
void AppendDeep(std::string& s, std::size_t size) {
  while (s.size() < size) {
    for (int d = 0; d < 200; ++d) s += "<d a=\"1\">";
    s += "x";
    for (int d = 0; d < 200; ++d) s += "</d>";
    s += "\n";
  }
}

const std::string& Document(Shape shape, std::size_t size) {
  static std::map<std::pair<int, std::size_t>, std::string> cache;
  std::string& s = cache[{static_cast<int>(shape), size}];
  if (s.empty() && shape == Shape::Xhtml) s = benchmeasure::XhtmlText(size);
  if (s.empty()) {
    s = "<?xml version=\"1.0\"?>\n<root>\n";
    if (shape == Shape::Elements) AppendElements(s, size);
    if (shape == Shape::Text) AppendText(s, size);
    if (shape == Shape::Deep) AppendDeep(s, size);
    s += "</root>\n";
  }
  return s;
}

std::string SizeName(std::size_t size) { return std::to_string(size / kMB) + "MB"; }

// checked: the parse made for a verdict, which also checks the constraints of XML 1.0 that
// the editor's parse lets pass.
MarkupNodeRef ParseArbolet(const Tessel& source, bool checked = false) {
  MarkupNodeRef doc = checked ? MarkupNodeRef(New<XMLSourceDocument>()) : New<MarkupNode>();
  VerdictRef err;
  doc->Parse(source, true, err);
  if (err) {
    std::fprintf(stderr, "parse failed: %s\n", err->Reason.ToString().c_str());
    return nullptr;
  }
  return doc;
}

void ParseBench(benchmark::State& state, Shape shape, std::size_t size, bool checked) {
  const Tessel source(Document(shape, size));
  for (auto _ : state) {
    MarkupNodeRef doc = ParseArbolet(source, checked);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    doc->Dispose();
    doc = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Length()));
}

void ParseArboletBench(benchmark::State& state, Shape shape, std::size_t size) {
  ParseBench(state, shape, size, false);
}
void ParseCheckedArboletBench(benchmark::State& state, Shape shape, std::size_t size) {
  ParseBench(state, shape, size, true);
}

// Tearing a parsed tree down (part of closing a document); throughput in bytes of the source.
void DisposeArboletBench(benchmark::State& state, Shape shape, std::size_t size) {
  const Tessel source(Document(shape, size));
  for (auto _ : state) {
    state.PauseTiming();
    MarkupNodeRef doc = ParseArbolet(source);
    state.ResumeTiming();
    doc->Dispose();
    doc = nullptr;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Length()));
}

void DisposeLibxml2Bench(benchmark::State& state, Shape shape, std::size_t size) {
  const std::string& source = Document(shape, size);
  for (auto _ : state) {
    state.PauseTiming();
    xmlDocPtr doc =
        xmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, nullptr, XML_PARSE_HUGE);
    state.ResumeTiming();
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void DisposePugixmlBench(benchmark::State& state, Shape shape, std::size_t size) {
  const std::string& source = Document(shape, size);
  for (auto _ : state) {
    state.PauseTiming();
    auto* doc = new pugi::xml_document;
    doc->load_buffer(source.data(), source.size());
    state.ResumeTiming();
    delete doc;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void ParseLibxml2Bench(benchmark::State& state, Shape shape, std::size_t size) {
  const std::string& source = Document(shape, size);
  for (auto _ : state) {
    xmlDocPtr doc =
        xmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, nullptr, XML_PARSE_HUGE);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void ParsePugixmlBench(benchmark::State& state, Shape shape, std::size_t size) {
  const std::string& source = Document(shape, size);
  for (auto _ : state) {
    auto* doc = new pugi::xml_document;
    if (!doc->load_buffer(source.data(), source.size())) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    delete doc;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// Render without layout of its own (what xmlDocDumpMemory and pugixml's raw format write),
// and indented by two spaces per level with LF line ends (what a save with layout writes).
// Throughput is counted in bytes of the source document.
void RenderArboletBench(benchmark::State& state, Shape shape, std::size_t size, bool indented) {
  const Tessel source(Document(shape, size));
  MarkupNodeRef doc = ParseArbolet(source);
  const Tessel lf("\n");
  for (auto _ : state) {
    FastString out;
    if (indented)
      doc->Render(2, 0, 32, lf, false, 0, nullptr, nullptr, out);
    else
      doc->Render(-1, 0, 32, Tessel(), false, 0, nullptr, nullptr, out);
    benchmark::DoNotOptimize(out.View().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Length()));
  doc->Dispose();
}

// A chain range(0) elements deep, bound to its text, with a copy of its root appended (a
// duplicate), written back as a document window writes it: the text read kept, the copy
// rendered anew with three spaces of indentation per level. Time and bytes grow with the
// depth, not with its square.
void RenderDeepCopyBench(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<a>";
  for (std::size_t i = 0; i < depth; ++i) text += "</a>";
  const Tessel source(text);
  MarkupNodeRef doc = ParseArbolet(source);
  const std::uint32_t number = MarkupNode::NewSourceNumber();
  doc->BindSource(number);
  doc->AppendAsMyChild(XmlText::CopyXML(doc->Child[0]));
  const Tessel lf("\n");
  Integer written = 0;
  for (auto _ : state) {
    FastString out;
    if (!doc->RenderKeepingSource(source, number, true, 3, 32, lf, nullptr, out))
      state.SkipWithError("render failed");
    written = out.Length();
    benchmark::DoNotOptimize(out.View().data());
  }
  state.counters["bytes_written"] = static_cast<double>(written);
  state.SetComplexityN(state.range(0));
  doc->Dispose();
}

// The check a document window makes before it shows an unedited tree as the text it was
// read from: every node of the tree still bound to that text, its content as read.
void BoundCheckBench(benchmark::State& state, Shape shape, std::size_t size) {
  const Tessel source(Document(shape, size));
  MarkupNodeRef doc = ParseArbolet(source);
  const std::uint32_t number = MarkupNode::NewSourceNumber();
  doc->BindSource(number);
  for (auto _ : state)
    if (!doc->BoundNodesUnchanged(number, source)) state.SkipWithError("not bound");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.Length()));
  doc->Dispose();
}

void RenderLibxml2Bench(benchmark::State& state, Shape shape, std::size_t size) {
  const std::string& source = Document(shape, size);
  xmlDocPtr doc =
      xmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, nullptr, XML_PARSE_HUGE);
  for (auto _ : state) {
    xmlChar* mem = nullptr;
    int length = 0;
    xmlDocDumpMemory(doc, &mem, &length);
    benchmark::DoNotOptimize(mem);
    xmlFree(mem);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  xmlFreeDoc(doc);
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

void RenderPugixmlBench(benchmark::State& state, Shape shape, std::size_t size, bool indented) {
  const std::string& source = Document(shape, size);
  pugi::xml_document doc;
  doc.load_buffer(source.data(), source.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  for (auto _ : state) {
    StringWriter writer;
    doc.save(writer, "  ", indented ? pugi::format_indent : pugi::format_raw);
    benchmark::DoNotOptimize(writer.out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// Refusing a "billion laughs" entity set: ten levels of ten references each.
void BillionLaughsBench(benchmark::State& state) {
  for (auto _ : state) {
    XMLEntitiesRef map = New<XMLEntities>();
    map->ClearMap();
    New<DTDEntity>(Tessel("lol0 \"lol\""))->AddToXMLDocMapper(map, true);
    bool refused = false;
    for (int i = 1; i <= 9 && !refused; ++i) {
      std::string value;
      for (int k = 0; k < 10; ++k) value += "&lol" + std::to_string(i - 1) + ";";
      const Tessel text("lol" + std::to_string(i) + " \"" + value + "\"");
      refused = !New<DTDEntity>(text)->AddToXMLDocMapper(map, true).IsNil();
    }
    if (!refused) state.SkipWithError("expansion was not refused");
  }
}

// The same set with each level's references inside elements and the levels declared from
// the top down, expanded as the validation walk expands entities inside entities: refused
// at the 10 MB limit. Counters: the bytes charged and the heap's peak growth in MB.
void NestedLaughsBench(benchmark::State& state) {
  std::map<std::string, std::string, std::less<>> texts{{"lol0", "lol"}};
  for (int i = 1; i <= 10; ++i)
    for (int k = 0; k < 10; ++k) texts["lol" + std::to_string(i)] += "<x>&lol" + std::to_string(i - 1) + ";</x>";
  std::map<std::string, XMLEntityExpansion::Entity, std::less<>> entities;
  for (const auto& [name, text] : texts) entities[name] = XMLEntityExpansion::Entity{text};
  double peak = 0;
  Int64 charged = 0;
  for (auto _ : state) {
    benchmeasure::TrimHeap();
    const double before = benchmeasure::HeapBytes();
    charged = 0;
    XMLEntityExpansion::Expander expander(
        [&](std::string_view name) -> const XMLEntityExpansion::Entity* {
          const auto found = entities.find(name);
          return found == entities.end() ? nullptr : &found->second;
        },
        [&](std::string_view text, std::string& out) {
          out.append(text);
          peak = std::max(peak, benchmeasure::HeapBytes() - before);
          return true;
        },
        [&](Int64 bytes) {
          if (charged + bytes > kEntityExpansionFloor) return false;
          charged += bytes;
          return true;
        });
    std::string out;
    if (expander.Expand("lol10", out) || !expander.Refused()) state.SkipWithError("expansion was not refused");
  }
  state.counters["charged_MB"] = static_cast<double>(charged) / (1024.0 * 1024.0);
  state.counters["heap_peak_MB"] = peak / (1024.0 * 1024.0);
}

// One element with range(0) attributes (the tag of the 10^6-attribute document at smaller
// counts): the time per attribute must stay flat, which the complexity fit shows as O(N).
void ManyAttributesBench(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::string s = "<?xml version=\"1.0\"?>\n<doc";
  for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"v\"";
  s += "/>\n";
  const Tessel source(s);
  for (auto _ : state) {
    MarkupNodeRef doc = ParseArbolet(source);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    doc->Dispose();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// ---- Memory per node ---------------------------------------------------------------------

// The C heap's blocks in use, its mapped blocks and the small-block chunks (mapped apart).
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + SmallBlocks::ChunkBytes();
}

struct Memory {
  double arbolet = 0, libxml2 = 0, pugixml = 0;  // heap bytes of the whole tree
  Integer nodes = 0;                              // the document node itself not counted
  Integer elements = 0;
};

void CountNodes(const MarkupNodeRef& doc, Memory& m) {
  const NodeRef all = doc->ListAllProgenyFlat();
  m.nodes = all->UboundChild();
  for (Integer i = 1; i <= m.nodes; ++i) {
    auto* e = DownCast<MarkupNode>(all->Children()[i].Get());
    if (e && e->IsNormal()) ++m.elements;
  }
  all->UnReference();
}

Memory MeasureMemory(Shape shape, std::size_t size) {
  Memory m;
  const Tessel source(Document(shape, size));
  // Chunks kept from earlier runs would serve the tree without showing as new heap use.
  SmallBlocks::ReleaseEmptyChunks();
  std::size_t before = HeapInUse();
  MarkupNodeRef doc = ParseArbolet(source);
  m.arbolet = static_cast<double>(HeapInUse() - before);
  CountNodes(doc, m);
  doc->Dispose();
  doc = nullptr;

  const std::string& text = Document(shape, size);
  before = HeapInUse();
  xmlDocPtr xdoc =
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_HUGE);
  m.libxml2 = static_cast<double>(HeapInUse() - before);
  xmlFreeDoc(xdoc);

  before = HeapInUse();
  auto* pdoc = new pugi::xml_document;
  pdoc->load_buffer(text.data(), text.size());
  m.pugixml = static_cast<double>(HeapInUse() - before);
  delete pdoc;
  return m;
}

// ---- Summary -------------------------------------------------------------------------------

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      const double value = it->second.value / kMB;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = value;
      } else {
        mbPerSecond_[name] = value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary(const std::vector<std::pair<Shape, std::size_t>>& documents) const {
    std::printf("\n%-30s %10s %10s %10s %10s %10s\n", "MB/s (of the document)", "arbolet", "libxml2",
                "pugixml", "vs libxml2", "vs pugixml");
    for (const char* op : {"parse", "parse-checked", "dispose", "render", "render-indented"}) {
      for (const auto& [shape, size] : documents) {
        const std::string key = std::string(op) + "/" + ShapeName(shape) + "/" + SizeName(size) + "/";
        const double a = Get(key + "arbolet"), x = Get(key + "libxml2"), p = Get(key + "pugixml");
        if (a == 0) continue;
        std::printf("%-30s %10.1f %10.1f %10.1f %9.2fx %9.2fx\n", key.substr(0, key.size() - 1).c_str(), a, x,
                    p, x > 0 ? a / x : 0, p > 0 ? a / p : 0);
      }
    }
    std::vector<std::pair<std::string, Memory>> measured;
    for (const auto& [shape, size] : documents) {
      if (Get(std::string("parse/") + ShapeName(shape) + "/" + SizeName(size) + "/arbolet") == 0) continue;
      measured.emplace_back(std::string(ShapeName(shape)) + "/" + SizeName(size), MeasureMemory(shape, size));
    }
    for (const bool perElement : {false, true}) {
      std::printf("\n%-22s %12s %12s %12s %10s\n", perElement ? "heap bytes per element" : "heap bytes per node",
                  "arbolet", "libxml2", "pugixml", perElement ? "elements" : "nodes");
      for (const auto& [key, m] : measured) {
        const Integer count = perElement ? m.elements : m.nodes;
        std::printf("%-22s %12.1f %12.1f %12.1f %10d\n", key.c_str(), m.arbolet / count, m.libxml2 / count,
                    m.pugixml / count, count);
      }
    }
  }

 private:
  double Get(const std::string& name) const {
    auto median = medians_.find(name);
    if (median != medians_.end()) return median->second;
    auto it = mbPerSecond_.find(name);
    return it == mbPerSecond_.end() ? 0 : it->second;
  }
  std::map<std::string, double> mbPerSecond_;
  std::map<std::string, double> medians_;  // of repeated runs
};

}  // namespace

int main(int argc, char** argv) {
  XML_Constants::CreateTheXmlTables();
  xmlInitParser();
  std::vector<std::pair<Shape, std::size_t>> documents;
  for (std::size_t size : {1 * kMB, 50 * kMB})
    for (Shape shape : {Shape::Elements, Shape::Text, Shape::Deep}) documents.emplace_back(shape, size);
  documents.emplace_back(Shape::Xhtml, 10 * kMB);

  using Bench = void (*)(benchmark::State&, Shape, std::size_t);
  const std::tuple<const char*, Bench, Bench, Bench> threeWay[] = {
      {"parse/", ParseArboletBench, ParseLibxml2Bench, ParsePugixmlBench},
      {"dispose/", DisposeArboletBench, DisposeLibxml2Bench, DisposePugixmlBench},
  };
  for (const auto& [op, arbolet, libxml2, pugixml] : threeWay) {
    for (const auto& [shape, size] : documents) {
      const std::string key = std::string(op) + ShapeName(shape) + "/" + SizeName(size) + "/";
      for (const auto& [name, function] :
           {std::pair{"arbolet", arbolet}, {"libxml2", libxml2}, {"pugixml", pugixml}}) {
        auto* bench = benchmark::RegisterBenchmark((key + name).c_str(), function, shape, size)
                          ->Unit(benchmark::kMillisecond);
        // A teardown is timed between untimed parses: a fixed count keeps a fast one from
        // asking for thousands of parses.
        if (std::string(op) == "dispose/") bench->Iterations(size > kMB ? 3 : 30);
      }
    }
  }
  for (const auto& [shape, size] : documents) {
    const std::string key =
        std::string("parse-checked/") + ShapeName(shape) + "/" + SizeName(size) + "/arbolet";
    benchmark::RegisterBenchmark(key.c_str(), ParseCheckedArboletBench, shape, size)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [shape, size] : documents) {
    const auto unit = benchmark::kMillisecond;
    const std::string key = std::string("render/") + ShapeName(shape) + "/" + SizeName(size) + "/";
    benchmark::RegisterBenchmark((key + "arbolet").c_str(), RenderArboletBench, shape, size, false)
        ->Unit(unit);
    benchmark::RegisterBenchmark((key + "libxml2").c_str(), RenderLibxml2Bench, shape, size)->Unit(unit);
    benchmark::RegisterBenchmark((key + "pugixml").c_str(), RenderPugixmlBench, shape, size, false)
        ->Unit(unit);
    const std::string indented =
        std::string("render-indented/") + ShapeName(shape) + "/" + SizeName(size) + "/";
    benchmark::RegisterBenchmark((indented + "arbolet").c_str(), RenderArboletBench, shape, size, true)
        ->Unit(unit);
    benchmark::RegisterBenchmark((indented + "pugixml").c_str(), RenderPugixmlBench, shape, size, true)
        ->Unit(unit);
  }
  benchmark::RegisterBenchmark("parse/many-attributes/arbolet", ManyAttributesBench)
      ->RangeMultiplier(4)
      ->Range(1 << 10, 1 << 20)
      ->Complexity()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("bound-check/xhtml/10MB/arbolet", BoundCheckBench, Shape::Xhtml, 10 * kMB)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("render-kept/deep-copy/arbolet", RenderDeepCopyBench)
      ->RangeMultiplier(4)
      ->Range(10000, 160000)
      ->Complexity(benchmark::oN)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("entities/billion-laughs-refused", BillionLaughsBench)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("entities/nested-laughs-refused", NestedLaughsBench)
      ->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary(documents);
  benchmark::Shutdown();
  xmlCleanupParser();
  return 0;
}
