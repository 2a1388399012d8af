// Shared by the window benchmarks: wall time of a call, and the process's heap and resident
// figures.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/SmallBlocks.h"

namespace benchmeasure {

template <class F>
double Timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The C heap's blocks in use, its mapped blocks and the small-block chunks (mapped apart).
inline double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd + SmallBlocks::ChunkBytes());
}

// The median and the largest of the figures (0 for none).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
inline double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
// Counters name_ms and name_worst_ms of a benchmark's state: the median and the largest of ms.
template <class State>
void SetSpread(State& state, const std::string& name, const std::vector<double>& ms) {
  state.counters[name + "_ms"] = Median(ms);
  state.counters[name + "_worst_ms"] = Worst(ms);
}

// Gives back what earlier runs left for reuse, so that what follows shows as new memory.
inline void TrimHeap() {
  SmallBlocks::ReleaseEmptyChunks();
  malloc_trim(0);
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
inline long ReadStatus(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key))) * 1024;
  return 0;
}
// Resets the resident peak to the present size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A generated XHTML page of about targetBytes bytes, in lines of under 200 bytes: sections
// of a heading, paragraphs with inline markup and a list.
inline std::string XhtmlText(std::size_t targetBytes) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Bench</title></head><body>\n";
  out.reserve(targetBytes + 1024);
  for (int i = 0; out.size() < targetBytes; ++i) {
    const std::string n = std::to_string(i);
    out += "<div class=\"section\" id=\"s" + n + "\">\n<h2>Section " + n + "</h2>\n";
    for (int p = 0; p < 4; ++p)
      out += "<p class=\"text\">A paragraph of section " + n + " with <b>bold</b> and <a href=\"#s" + n +
             "\">a link</a>, &amp; some more words to fill the line as documents do.</p>\n";
    out += "<ul><li>one</li><li>two</li><li>three</li></ul>\n</div>\n";
  }
  out += "</body></html>\n";
  return out;
}

// The page of XhtmlText as a file of about megabytes MB in folder (made once per run).
inline const std::filesystem::path& XhtmlPage(const std::filesystem::path& folder, int megabytes) {
  static std::map<int, std::filesystem::path> made;
  auto it = made.find(megabytes);
  if (it != made.end()) return it->second;
  const std::filesystem::path path = folder / ("doc" + std::to_string(megabytes) + ".xhtml");
  std::ofstream(path, std::ios::binary) << XhtmlText(static_cast<std::size_t>(megabytes) * 1000 * 1000);
  return made.emplace(megabytes, path).first->second;
}

}  // namespace benchmeasure
