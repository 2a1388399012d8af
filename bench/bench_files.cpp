// Saving through FileFastString: a document appended in small pieces reaches a temporary
// sibling through the 64 KB buffer and replaces the target. Beside it, the plain baseline
// of one write(2) of the whole text, fsync and rename. Targets: the save stays within a
// small factor of the baseline on the UTF-8 path, and the buffer (counter buffer_bytes)
// stays at 64 KB whatever the document's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/runtime/FileRef.h"
#include "text/FileFastString.h"

namespace {

// A temporary folder for the run, removed at exit.
struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/arbolet-bench-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Folder() {
  static BenchFolder folder;
  return folder.path;
}

const std::string& Line() {
  static const std::string line = "<p class=\"x\">caf\xC3\xA9 \xE2\x82\xAC text of a line</p>\n";
  return line;
}

void SaveThroughWriter(benchmark::State& state, const Ref<TextEncoding>& encoding) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  auto target = New<FileRef>(Folder() + "/doc.xml");
  Integer buffer = 0;
  for (auto _ : state) {
    auto fs = New<FileFastString>();
    fs->SetOutEncoding(encoding);
    if (!fs->Open(target, "")) state.SkipWithError("cannot open");
    for (std::size_t n = 0; n < size; n += Line().size()) fs->AppendData(Line());
    buffer = std::max(buffer, fs->Size());
    if (!fs->Close()) state.SkipWithError("save failed");
  }
  state.counters["buffer_bytes"] = buffer;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_FileFastString_UTF8(benchmark::State& state) { SaveThroughWriter(state, nullptr); }
void BM_FileFastString_UTF16(benchmark::State& state) { SaveThroughWriter(state, Encodings::UTF16BE()); }

void BM_Baseline_WriteSyncRename(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string text;
  while (text.size() < size) text += Line();
  const std::string target = Folder() + "/base.xml", temp = target + ".tmp";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      state.SkipWithError("write");
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), target.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace

BENCHMARK(BM_FileFastString_UTF8)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileFastString_UTF16)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WriteSyncRename)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
