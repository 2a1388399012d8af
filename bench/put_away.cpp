// A validation job's tree put away, on the allocator alone: on a thread of its own (as a job's
// worker), small blocks of a tree's sizes are made in order until the thread's chunks hold
// MIB MiB, then freed in the order made (a tree torn down in document order), and the thread
// gives back what it keeps beyond its peak, as a job does once its answer is posted. Two
// rounds on the same thread: the second builds from what the first kept, as the next change's
// job does. Per round it prints the thread's CPU time for the disposal and for the give-back,
// the large pages of the system split meanwhile (the whole machine's count, from /proc/vmstat)
// and the process's resident size once it is done.
//
// Built by bench/put_away_beside.sh against this checkout's allocator and an older one's:
//   put_away [--busy] MIB [MIB...]
// --busy: another thread of the process runs meanwhile (as the window's does), so that a page
// the system takes back from the process is shot down on its core too.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/SmallBlocks.h"

namespace {

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long VmStat(const char* name) {
  std::ifstream in("/proc/vmstat");
  std::string key;
  long value = 0;
  while (in >> key >> value)
    if (key == name) return value;
  return -1;
}

double ResidentMiB() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The sizes of a tree's blocks, in the order a parse makes them: an element, its name's
// string, an attribute array, a text node and its text.
constexpr std::size_t kSizes[] = {48, 24, 16, 24, 40};
constexpr std::size_t kKinds = sizeof kSizes / sizeof kSizes[0];

void Round(int round, std::size_t mib) {
  std::vector<void*> blocks;
  blocks.reserve(mib * (1u << 20) / 30);
  SmallBlocks::TakePeakChunkBytes();
  const std::size_t base = SmallBlocks::ChunkBytes();
  const std::size_t target = base + mib * (std::size_t{1} << 20);
  while (SmallBlocks::ChunkBytes() < target) {
    const std::size_t size = kSizes[blocks.size() % kKinds];
    void* b = SmallBlocks::Allocate(size);
    std::memset(b, 1, size);
    blocks.push_back(b);
  }
  const long split0 = VmStat("thp_split_pmd");
  const double t0 = ThreadCpu();
  for (std::size_t i = 0; i < blocks.size(); ++i) SmallBlocks::Free(blocks[i], kSizes[i % kKinds]);
  const double t1 = ThreadCpu();
  SmallBlocks::ReleaseEmptyChunks(SmallBlocks::TakePeakChunkBytes());
  const double t2 = ThreadCpu();
  const long split1 = VmStat("thp_split_pmd");
  std::vector<void*>().swap(blocks);
  std::printf("round %d mib %zu dispose_cpu_s %.3f giveback_cpu_s %.3f splits %ld rss_mib %.0f kept_mib %.0f\n",
              round, mib, t1 - t0, t2 - t1, split1 - split0, ResidentMiB(),
              static_cast<double>(SmallBlocks::KeptEmptyBytes()) / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool busy = argc > 1 && std::strcmp(argv[1], "--busy") == 0;
  if (busy) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: put_away [--busy] MIB [MIB...]\n");
    return 2;
  }
  std::atomic<bool> done{false};
  std::thread other;
  if (busy)
    other = std::thread([&] {
      std::vector<char> touched(std::size_t{1} << 20);
      while (!done.load(std::memory_order_relaxed))
        for (std::size_t k = 0; k < touched.size(); k += 4096) ++touched[k];
    });
  for (int i = first; i < argc; ++i) {
    const std::size_t mib = std::strtoul(argv[i], nullptr, 10);
    std::thread job([mib] {
      Round(1, mib);
      Round(2, mib);
      SmallBlocks::ReleaseEmptyChunks();
    });
    job.join();
  }
  done = true;
  if (other.joinable()) other.join();
  return 0;
}
