// Byte-string searches, the replacer and the append buffer, each beside a plain baseline, on
// inputs of 1 MB and 64 MB. Searches scan the whole input (the hit sits at the very end);
// bytes/s is the figure to compare. The dictionary lines report the heap a ByteKeyTable
// holds per byte of its keys (heap_per_key_byte).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/bytes/FastString.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"
#include "platform/bytes/ByteKeyTable.h"

namespace {

constexpr int64_t kSmall = 1 << 20;
constexpr int64_t kLarge = 64 << 20;

// Markup-like filler without "<", "&", ">" and without the needle, ending in `tail`.
const std::string& Input(int64_t size, const std::string& tail, const char* kind) {
  // The cache is keyed by size and kind but not by tail, so each kind must always be requested
  // with the same tail. std::map keeps element references valid across later inserts, so the
  // returned reference stays usable for the whole run.
  static std::map<std::pair<int64_t, std::string>, std::string> cache;
  std::string& s = cache[{size, kind}];
  if (s.empty()) {
    static const char kWords[] = "lorem ipsum dolor sit amet, consectetur adipiscing elit; sed do eiusmod\n";
    s.reserve(static_cast<size_t>(size));
    while (s.size() + tail.size() < static_cast<size_t>(size)) s.append(kWords, sizeof kWords - 1);
    s.resize(static_cast<size_t>(size) - tail.size());
    s += tail;
  }
  return s;
}

// Reports size bytes per iteration, so the bytes/s figure compares directly across the three
// implementations of a search.
void SetBytes(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * state.range(0)); }

// ---- InStr ------------------------------------------------------------------------------------
const char kNeedle[] = "needle-in-the-haystack";

void BM_InStr(benchmark::State& state) {
  // The Tessel is built once, outside the timed loop, so only the search is measured.
  Tessel t(Input(state.range(0), kNeedle, "needle"));
  for (auto _ : state) benchmark::DoNotOptimize(t.InStr(1, kToEnd, kNeedle));
  SetBytes(state);
}
void BM_InStr_Memmem(benchmark::State& state) {
  const std::string& s = Input(state.range(0), kNeedle, "needle");
  // sizeof kNeedle - 1 drops the terminating NUL, so memmem looks for the same 22 bytes that InStr
  // and find look for.
  for (auto _ : state) benchmark::DoNotOptimize(memmem(s.data(), s.size(), kNeedle, sizeof kNeedle - 1));
  SetBytes(state);
}
void BM_InStr_StringViewFind(benchmark::State& state) {
  std::string_view s = Input(state.range(0), kNeedle, "needle");
  for (auto _ : state) benchmark::DoNotOptimize(s.find(kNeedle));
  SetBytes(state);
}

// ---- InCharSet --------------------------------------------------------------------------------
void BM_InCharSet(benchmark::State& state) {
  // The filler has none of "<&>", so the only hit is the "<" tail at the last byte.
  Tessel t(Input(state.range(0), "<", "lt"));
  ByteSet set("<&>");
  for (auto _ : state) benchmark::DoNotOptimize(t.InCharSet(1, kToEnd, set));
  SetBytes(state);
}
void BM_InCharSet_HandLoop(benchmark::State& state) {
  const std::string& s = Input(state.range(0), "<", "lt");
  for (auto _ : state) {
    size_t i = 0;
    while (i < s.size() && s[i] != '<' && s[i] != '&' && s[i] != '>') ++i;
    benchmark::DoNotOptimize(i);
  }
  SetBytes(state);
}
// A set holding a two-byte character (U+00A0): the text is read character by character.
void BM_InCharSet_MultiByte(benchmark::State& state) {
  Tessel t(Input(state.range(0), "\xC2\xA0", "nbsp"));
  // The filler contains no parentheses, so the two-byte tail is the only match.
  ByteSet set("()\xC2\xA0");
  for (auto _ : state) benchmark::DoNotOptimize(t.InCharSet(1, kToEnd, set));
  SetBytes(state);
}

// ---- OutWhite ---------------------------------------------------------------------------------
const std::string& WhiteInput(int64_t size) {
  static std::map<int64_t, std::string> cache;
  std::string& s = cache[size];
  if (s.empty()) {
    // size - 1 blanks plus the final 'x' give exactly size bytes, and 'x' is the first non-white
    // byte.
    s.assign(static_cast<size_t>(size) - 1, ' ');
    // Every 7th byte becomes '\n' when its index is a multiple of 3, else '\t'. For example, index
    // 0 gives '\n', 7 and 14 give '\t', and 21 gives '\n'.
    for (size_t i = 0; i < s.size(); i += 7) s[i] = (i % 3) ? '\t' : '\n';
    s += 'x';
  }
  return s;
}
void BM_OutWhite(benchmark::State& state) {
  Tessel t(WhiteInput(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(t.OutWhite(1, kToEnd));
  SetBytes(state);
}
void BM_OutWhite_HandLoop(benchmark::State& state) {
  const std::string& s = WhiteInput(state.range(0));
  for (auto _ : state) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    benchmark::DoNotOptimize(i);
  }
  SetBytes(state);
}

// ---- MultiReplace.ReplaceAll ---------------------------------------------------------------------------
// Text with a character to escape about every 64 bytes.
const std::string& EscapeInput(int64_t size) {
  static std::map<int64_t, std::string> cache;
  std::string& s = cache[size];
  if (s.empty()) {
    s = Input(size, "", "plain");
    // The escaped characters sit at 40, 104, 168 and so on. Index modulo 3 picks the character: 40
    // gives '&', 104 gives '>' and 168 gives '<'.
    for (size_t i = 40; i < s.size(); i += 64) s[i] = "<&>"[i % 3];
  }
  return s;
}
void BM_MultiReplace_ReplaceAll(benchmark::State& state) {
  Tessel t(EscapeInput(state.range(0)));
  Ref<MultiReplace> m = New<MultiReplace>();
  m->Add("&", "&amp;");
  m->Add("<", "&lt;");
  m->Add(">", "&gt;");
  for (auto _ : state) benchmark::DoNotOptimize(m->ReplaceAll(t));
  SetBytes(state);
}
void BM_MultiReplace_ReplaceAll_HandLoop(benchmark::State& state) {
  const std::string& s = EscapeInput(state.range(0));
  for (auto _ : state) {
    std::string out;
    // Each escape adds at most 4 bytes ("&amp;" replaces one byte) once per 64 bytes, which is
    // about size/16. Reserving size/8 extra therefore avoids any regrowth inside the loop.
    out.reserve(s.size() + s.size() / 8);
    for (char c : s) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        out += c;
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
// Decoding character references and named entities in one pass.
void BM_MultiReplace_ReplaceAll_Entities(benchmark::State& state) {
  Ref<MultiReplace> m = New<MultiReplace>();
  m->Add("&lt;", "<");
  m->Add("&gt;", ">");
  m->Add("&amp;", "&");
  m->SetXMLEntity(true);
  // The text is built once per size and reused by later runs at that size.
  static std::map<int64_t, std::string> cache;
  std::string& s = cache[state.range(0)];
  if (s.empty()) {
    s = Input(state.range(0), "", "plain");
    // The insertions alternate by 64-byte block: block 0 (i=40) gets the first five bytes of
    // "&amp;", block 1 (i=104) the first five bytes of "&#x3C;". The i + 8 bound keeps each write
    // inside the string.
    for (size_t i = 40; i + 8 < s.size(); i += 64) std::memcpy(&s[i], (i / 64) % 2 ? "&#x3C;" : "&amp;", 5);
  }
  Tessel t(s);
  for (auto _ : state) benchmark::DoNotOptimize(m->ReplaceAll(t));
  SetBytes(state);
}

// ---- ByteKeyTable memory -----------------------------------------------------------------
// Heap bytes a dictionary holds per byte of its keys, counted by the allocator: one long key
// given as a String (so the dictionary keeps its own copy of the bytes), and a table of many
// short keys such as an entity map has.
std::size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  // This is the glibc allocator's in-use total: bytes held in arena chunks plus bytes held in
  // mmap'd blocks.
  return m.uordblks + m.hblkhd;
}

void ReportHeldPerKeyByte(benchmark::State& state, const std::function<Ref<ByteKeyTable>()>& build,
                          std::size_t keyBytes) {
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    Ref<ByteKeyTable> d = build();
    // The reading is taken while d is still alive, so it counts everything the finished dictionary
    // holds. Memory freed during the build is not counted. Only the last iteration's value
    // survives to the counter.
    held = HeapInUse() - before;
    benchmark::DoNotOptimize(d.Get());
  }
  // The result is heap bytes per key byte; 1.0 would mean the table holds exactly as much heap as
  // its keys' bytes.
  state.counters["heap_per_key_byte"] = static_cast<double>(held) / static_cast<double>(keyBytes);
}

void BM_Dictionary_LongKeyMemory(benchmark::State& state) {
  const std::string& key = Input(state.range(0), "", "plain");
  ReportHeldPerKeyByte(
      state,
      [&] {
        Ref<ByteKeyTable> d = New<ByteKeyTable>();
        d->SetValue(key, Tessel("x"));
        return d;
      },
      key.size());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Dictionary_ShortKeysMemory(benchmark::State& state) {
  std::vector<std::string> keys;
  std::size_t keyBytes = 0;
  for (int64_t i = 0; i < state.range(0); ++i) {
    keys.push_back("&entity" + std::to_string(i) + ";");
    // At 4096 keys this sums to 48042 bytes. The sum is 10 keys of 9 bytes, 90 of 10, 900 of 11
    // and 3096 of 12 ("&entity1000;").
    keyBytes += keys.back().size();
  }
  ReportHeldPerKeyByte(
      state,
      [&] {
        Ref<ByteKeyTable> d = New<ByteKeyTable>();
        for (const std::string& k : keys) d->SetValue(k, Tessel("x"));
        // Compress runs inside build, so the measured heap is the table's state after compression.
        d->Compress();
        return d;
      },
      keyBytes);
}

// ---- FastString appends -----------------------------------------------------------------------
const char kItem[] = "<item id=\"42\"/>\n";  // 16 bytes

void BM_FastString_Append(benchmark::State& state) {
  // kItem is 16 bytes without its NUL, so 1 MB gives 65536 appends and exactly size bytes.
  const int64_t items = state.range(0) / 16;
  for (auto _ : state) {
    FastString fs;
    for (int64_t i = 0; i < items; ++i) fs.AppendData(std::string_view(kItem, 16));
    benchmark::DoNotOptimize(fs.ToTessel());
  }
  SetBytes(state);
}
void BM_FastString_Append_StdString(benchmark::State& state) {
  const int64_t items = state.range(0) / 16;
  for (auto _ : state) {
    std::string s;
    for (int64_t i = 0; i < items; ++i) s.append(kItem, 16);
    benchmark::DoNotOptimize(s.data());
  }
  SetBytes(state);
}
void BM_FastString_AppendByte(benchmark::State& state) {
  for (auto _ : state) {
    FastString fs;
    // i & 15 cycles the bytes through 'a'..'p'.
    for (int64_t i = 0; i < state.range(0); ++i) fs.AppendByte('a' + (i & 15));
    benchmark::DoNotOptimize(fs.ToTessel());
  }
  SetBytes(state);
}
void BM_FastString_AppendByte_StdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int64_t i = 0; i < state.range(0); ++i) s.push_back(static_cast<char>('a' + (i & 15)));
    benchmark::DoNotOptimize(s.data());
  }
  SetBytes(state);
}

// Every benchmark using this chain runs once at 1 MB and once at 64 MB and reports in
// microseconds.
#define SIZES ->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_InStr) SIZES;
BENCHMARK(BM_InStr_Memmem) SIZES;
BENCHMARK(BM_InStr_StringViewFind) SIZES;
BENCHMARK(BM_InCharSet) SIZES;
BENCHMARK(BM_InCharSet_HandLoop) SIZES;
BENCHMARK(BM_InCharSet_MultiByte) SIZES;
BENCHMARK(BM_OutWhite) SIZES;
BENCHMARK(BM_OutWhite_HandLoop) SIZES;
BENCHMARK(BM_MultiReplace_ReplaceAll) SIZES;
BENCHMARK(BM_MultiReplace_ReplaceAll_HandLoop) SIZES;
BENCHMARK(BM_MultiReplace_ReplaceAll_Entities) SIZES;
// One 3 MB key, measured over three fixed iterations, reported in milliseconds.
BENCHMARK(BM_Dictionary_LongKeyMemory)->Arg(3 << 20)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dictionary_ShortKeysMemory)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastString_Append) SIZES;
BENCHMARK(BM_FastString_Append_StdString) SIZES;
BENCHMARK(BM_FastString_AppendByte) SIZES;
BENCHMARK(BM_FastString_AppendByte_StdString) SIZES;

}  // namespace
