#include "platform/runtime/SmallBlocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#if defined(SMALL_BLOCKS_PLAIN)

void* SmallBlocks::Allocate(std::size_t size) { return ::operator new(size); }
void SmallBlocks::Free(void* block, std::size_t size) noexcept { ::operator delete(block, size); }
std::size_t SmallBlocks::ChunkBytes() noexcept { return 0; }
std::size_t SmallBlocks::TakePeakChunkBytes() noexcept { return 0; }
std::size_t SmallBlocks::KeptEmptyBytes() noexcept { return 0; }
void SmallBlocks::ReleaseEmptyChunks(std::size_t) noexcept {}
void SmallBlocks::ReleaseUncutPages() noexcept {}
SmallBlocks::HoldReturnedPages::HoldReturnedPages() noexcept = default;
SmallBlocks::HoldReturnedPages::~HoldReturnedPages() = default;
std::uint64_t SmallBlocks::ThisPool() noexcept { return 0; }
struct SmallBlocks::Returns::Gathered {};
std::size_t SmallBlocks::Returns::Blocks() const noexcept { return 0; }
std::size_t SmallBlocks::Returns::Chunks() const noexcept { return 0; }
SmallBlocks::GatherReturns::GatherReturns(Returns&) noexcept {}
SmallBlocks::GatherReturns::~GatherReturns() = default;
void SmallBlocks::TakeBack(Returns& returns) noexcept { returns.gathered_.reset(); }

#else

namespace SmallBlocks::Pool {

// The head of a chunk; its blocks, all of one size class, follow it. Chunks are aligned to
// their size, so that a block finds its chunk by masking its address. While a chunk is its class's current
// one, its state is kept in the SizeClass (memory the thread touches anyway) and the fields here are stale.
struct Chunk {
  FreeBlock* free;      // its freed blocks
  char* bump;           // the start of its never used rest
  std::uint32_t live;   // blocks handed out and not freed
  std::uint16_t cls;    // size class
  bool listed;          // on its class's list of chunks with free blocks
  std::uint64_t owner;  // the pool that made it
  Chunk* prev;          // that list, or the list of kept empty chunks
  Chunk* next;
};

constinit thread_local ThreadPool tPool{};
// HoldReturnedPages alive on this thread.
constinit thread_local int tHolding = 0;
// What the GatherReturns alive on this thread gathers into, and the pool whose blocks it takes.
constinit thread_local Returns::Gathered* tGathering = nullptr;
constinit thread_local std::uint64_t tGatheringPool = 0;

namespace {

constexpr std::size_t kChunkHead = (sizeof(Chunk) + kGranule - 1) / kGranule * kGranule;

// Emptied chunks kept for reuse by each thread; more go back to the system.
constexpr std::uint32_t kKeptEmptyChunks = 32;

// Chunks are cut from slabs mapped from the system, so that no chunk pays for its alignment
// (the C heap would spend up to a chunk's size on each). A chunk that goes back is cut again
// before a new slab is mapped. The returned chunks keep their pages, so that the next tree
// built does not pay again for first touching them, up to kKeptResident of them; past that,
// the pages go back to the system as chunks come (so a tree's disposal costs in proportion to
// its size, whatever was returned before it), a whole slab at a time: each slab after the
// first lies on a large page of the system, and giving back part of one splits it, which
// costs far more than the give-back (the page is shot down on every core the process ran on).
// A tree's chunks come back nearly in the order they were cut, but not slab by slab (each
// size class empties its chunks at its own pace, and a thread keeps some), so the last
// kReleaseWindow chunks returned are looked over for a slab whose every chunk is among them;
// only when none is does the window's first slab's worth go back as it lies. ReleaseEmptyChunks
// gives back all but what it is told to keep. Pages go back a run of adjacent chunks in one
// call, outside the lock. The slabs serve every thread, under a lock taken once per chunk.
constexpr std::size_t kSlabChunks = 64;
constexpr std::size_t kSlabBytes = kSlabChunks * kChunkBytes;
constexpr std::size_t kKeptResident = 16384;  // 512 MiB
constexpr std::size_t kReleaseWindow = 4 * kSlabChunks;

struct Slabs {
  std::mutex lock;
  char* next = nullptr;  // the uncut rest of the current slab
  char* end = nullptr;
  std::vector<Chunk*> resident;  // returned chunks with their pages
  std::vector<Chunk*> released;  // returned chunks whose pages went back
  std::size_t slabsMapped = 0;
  // The uncut rest of a slab went back (ReleaseUncut): the next slab is not populated ahead
  // either, as chunks are not being taken in bulk.
  bool quiet = false;
};

Slabs& TheSlabs() {
  static Slabs* slabs = new Slabs();  // never destroyed: chunks may be freed at exit
  return *slabs;
}

// Gives the pages of chunks [first, last) back to the system, a run of adjacent chunks a call,
// without the lock; then lists them as released.
void GiveBackPages(Slabs& slabs, Chunk** first, Chunk** last) noexcept {
  std::sort(first, last);
  for (Chunk** i = first; i != last;) {
    Chunk** j = i + 1;
    while (j != last && reinterpret_cast<char*>(*j) == reinterpret_cast<char*>(*(j - 1)) + kChunkBytes) ++j;
    ::madvise(*i, static_cast<std::size_t>(j - i) * kChunkBytes, MADV_DONTNEED);
    i = j;
  }
  std::lock_guard<std::mutex> hold(slabs.lock);
  try {
    slabs.released.insert(slabs.released.end(), first, last);
  } catch (...) {
    // Without room to list them the chunks are lost to reuse; their pages are gone anyway.
  }
}

// Gives the pages of the resident returned chunks back to the system, all but keep bytes of
// them: those of the highest addresses stay, so that what goes back lies in long runs. A keep
// past the cap keeps none: a tree that large gave its pages back as it went past the cap, and
// the cap's worth left would only be held idle for a tree as large.
void ReleaseResident(Slabs& slabs, std::size_t keep) noexcept {
  std::vector<Chunk*> gone;
  {
    std::lock_guard<std::mutex> hold(slabs.lock);
    std::vector<Chunk*>& chunks = slabs.resident;
    const std::size_t kept = keep > kKeptResident * kChunkBytes ? 0 : keep / kChunkBytes;
    if (chunks.size() <= kept) return;
    std::sort(chunks.begin(), chunks.end());
    const auto split = chunks.begin() + static_cast<std::ptrdiff_t>(chunks.size() - kept);
    try {
      gone.assign(chunks.begin(), split);
    } catch (...) {
      return;  // without room to list them they keep their pages for now
    }
    chunks.erase(chunks.begin(), split);
  }
  GiveBackPages(slabs, gone.data(), gone.data() + gone.size());
}

Chunk* CutChunk() {
  Slabs& slabs = TheSlabs();
  std::lock_guard<std::mutex> hold(slabs.lock);
  for (std::vector<Chunk*>* list : {&slabs.resident, &slabs.released}) {
    if (list->empty()) continue;
    Chunk* chunk = list->back();
    list->pop_back();
    return chunk;
  }
  if (slabs.next == slabs.end) {
    const std::size_t bytes = kSlabBytes;
    // Slabs after the first start on a slab's own boundary, so that one large page of the
    // system can hold a whole slab.
    const std::size_t align = slabs.slabsMapped > 0 ? bytes : kChunkBytes;
    const std::size_t mapped = bytes + align;
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    char* raw = static_cast<char*>(map);
    char* start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + align - 1) &
                                          ~(std::uintptr_t{align} - 1));
    if (start > raw) ::munmap(raw, static_cast<std::size_t>(start - raw));
    char* end = start + bytes;
    if (raw + mapped > end) ::munmap(end, static_cast<std::size_t>(raw + mapped - end));
#ifdef MADV_POPULATE_WRITE
    // Every chunk of the slab is cut before another slab is mapped: its pages are taken in
    // one call instead of one fault each. Not the first slab's: a small document (a process
    // started for one file) touches a few of its chunks only, and pays for those alone; nor
    // the first after a rest (ReleaseUncut), for the few chunks a process at rest may want.
    const bool bulk = slabs.slabsMapped > 0 && !slabs.quiet;
    slabs.quiet = false;
    if (bulk) {
#ifdef MADV_HUGEPAGE
      ::madvise(start, bytes, MADV_HUGEPAGE);
#endif
      ::madvise(start, bytes, MADV_POPULATE_WRITE);
    }
#endif
    ++slabs.slabsMapped;
    slabs.next = start;
    slabs.end = end;
  }
  Chunk* chunk = reinterpret_cast<Chunk*>(slabs.next);
  slabs.next += kChunkBytes;
  return chunk;
}

// Past the cap: takes a whole slab's chunks out of the last kReleaseWindow returned (at the
// end of list), or else the slab's worth of the lowest addresses among them, into batch.
void TakeReleaseBatch(std::vector<Chunk*>& list, Chunk** batch) noexcept {
  const auto window = list.end() - static_cast<std::ptrdiff_t>(kReleaseWindow);
  std::sort(window, list.end());
  auto from = window;
  for (auto i = window; i + kSlabChunks <= list.end(); ++i) {
    const auto at = reinterpret_cast<std::uintptr_t>(*i);
    if (at % kSlabBytes == 0 &&
        reinterpret_cast<std::uintptr_t>(*(i + kSlabChunks - 1)) == at + kSlabBytes - kChunkBytes) {
      from = i;
      break;
    }
  }
  const auto to = from + static_cast<std::ptrdiff_t>(kSlabChunks);
  std::copy(from, to, batch);
  list.erase(from, to);
}

void ReturnChunk(Chunk* chunk) noexcept {
  Slabs& slabs = TheSlabs();
  Chunk* batch[kSlabChunks];
  {
    std::lock_guard<std::mutex> hold(slabs.lock);
    try {
      if (slabs.resident.capacity() < 256) slabs.resident.reserve(256);
      slabs.resident.push_back(chunk);
    } catch (...) {
      ::madvise(chunk, kChunkBytes, MADV_DONTNEED);  // without room to list it: lost to reuse
      return;
    }
    if (tHolding > 0 || slabs.resident.size() < kKeptResident + kReleaseWindow) return;
    TakeReleaseBatch(slabs.resident, batch);
  }
  GiveBackPages(slabs, batch, batch + kSlabChunks);
}

void ReleaseReturned(std::size_t keep) noexcept { ReleaseResident(TheSlabs(), keep); }

void ReleaseUncut() noexcept {
  Slabs& slabs = TheSlabs();
  std::lock_guard<std::mutex> hold(slabs.lock);
  slabs.quiet = true;
  if (slabs.next >= slabs.end) return;
  const auto bytes = static_cast<std::size_t>(slabs.end - slabs.next);
#ifdef MADV_NOHUGEPAGE
  // A chunk cut there later takes its own pages, not a large page for the whole rest again.
  ::madvise(slabs.next, bytes, MADV_NOHUGEPAGE);
#endif
  ::madvise(slabs.next, bytes, MADV_DONTNEED);
}

std::size_t ReturnedBytes() noexcept {
  Slabs& slabs = TheSlabs();
  std::lock_guard<std::mutex> hold(slabs.lock);
  return slabs.resident.size() * kChunkBytes;
}

// Pools are told apart by number, not by address: a new thread's pool may lie where an ended
// thread's pool was, and that one's chunks stay as they were.
std::atomic<std::uint64_t> gLastPoolId{0};

inline std::size_t BlockBytes(std::size_t cls) { return (cls + 1) * kGranule; }
inline char* FirstBlock(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + kChunkHead; }
inline char* ChunkEnd(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + kChunkBytes; }

void Unlink(SizeClass& c, Chunk* chunk) {
  if (chunk->prev)
    chunk->prev->next = chunk->next;
  else
    c.partial = chunk->next;
  if (chunk->next) chunk->next->prev = chunk->prev;
  chunk->prev = chunk->next = nullptr;
  chunk->listed = false;
}

Chunk* NewChunk(ThreadPool& pool, std::size_t cls) {
  Chunk* chunk = pool.empty;
  if (chunk) {
    pool.empty = chunk->next;
    --pool.emptyCount;
  } else {
    chunk = CutChunk();
    if (pool.id == 0) pool.id = gLastPoolId.fetch_add(1, std::memory_order_relaxed) + 1;
    pool.chunkBytes += kChunkBytes;
    pool.peakBytes = std::max(pool.peakBytes, pool.chunkBytes);
  }
  *chunk =
      Chunk{nullptr, FirstBlock(chunk), 0, static_cast<std::uint16_t>(cls), false, pool.id, nullptr, nullptr};
  return chunk;
}

// Every block of chunk, which is not the current one of its class, is free again.
void Emptied(ThreadPool& pool, Chunk* chunk) {
  if (chunk->listed) Unlink(pool.classes[chunk->cls], chunk);
  if (pool.emptyCount < kKeptEmptyChunks) {
    chunk->next = pool.empty;
    pool.empty = chunk;
    ++pool.emptyCount;
  } else {
    pool.chunkBytes -= kChunkBytes;
    ReturnChunk(chunk);
  }
}

// chunk has free blocks again: it goes on its class's list of such chunks, unless it is on it.
void ListPartial(SizeClass& c, Chunk* chunk) noexcept {
  if (chunk->listed) return;
  chunk->prev = nullptr;
  chunk->next = c.partial;
  if (c.partial) c.partial->prev = chunk;
  c.partial = chunk;
  chunk->listed = true;
}

// Blocks of a chunk taken back from another thread (head to tail, linked, count of them).
void TakeBackChunk(ThreadPool& pool, Chunk* chunk, FreeBlock* head, FreeBlock* tail, std::uint32_t count) noexcept {
  SizeClass& c = pool.classes[chunk->cls];
  if (chunk == c.current) {
    tail->next = c.free;
    c.free = head;
    c.live -= count;
    if (c.live == 0) ResetCurrent(c);
    return;
  }
  tail->next = chunk->free;
  chunk->free = head;
  chunk->live -= count;
  if (chunk->live == 0)
    Emptied(pool, chunk);
  else
    ListPartial(c, chunk);
}

}  // namespace
}  // namespace SmallBlocks::Pool

// The blocks gathered, a list per chunk, found by the chunk's address (an open table of
// entry numbers); each class remembers the entry it added to last, as a tree's blocks of one
// class are freed mostly in the order they were cut, a chunk after another.
struct SmallBlocks::Returns::Gathered {
  struct Entry {
    Pool::Chunk* chunk;
    Pool::FreeBlock* head;
    Pool::FreeBlock* tail;
    std::uint32_t count;
  };
  std::vector<Entry> entries;
  std::vector<std::uint32_t> slots;  // an entry's number + 1; 0: empty
  std::uint32_t last[Pool::kClasses] = {};
  std::size_t blocks = 0;

  static std::size_t Hash(const Pool::Chunk* chunk) noexcept {
    return static_cast<std::size_t>(((reinterpret_cast<std::uintptr_t>(chunk) / Pool::kChunkBytes) *
                                     0x9E3779B97F4A7C15ull) >> 20);
  }
  // The entry of chunk (number + 1), made when there is none; 0 without room for it.
  std::uint32_t Find(Pool::Chunk* chunk) noexcept {
    try {
      if ((entries.size() + 1) * 2 > slots.size()) {
        std::vector<std::uint32_t> bigger(std::max<std::size_t>(256, slots.size() * 2), 0);
        const std::size_t mask = bigger.size() - 1;
        for (std::uint32_t n = 1; n <= entries.size(); ++n) {
          std::size_t i = Hash(entries[n - 1].chunk) & mask;
          while (bigger[i]) i = (i + 1) & mask;
          bigger[i] = n;
        }
        slots.swap(bigger);
      }
      const std::size_t mask = slots.size() - 1;
      for (std::size_t i = Hash(chunk) & mask;; i = (i + 1) & mask) {
        if (slots[i] == 0) {
          entries.push_back(Entry{chunk, nullptr, nullptr, 0});
          slots[i] = static_cast<std::uint32_t>(entries.size());
          return slots[i];
        }
        if (entries[slots[i] - 1].chunk == chunk) return slots[i];
      }
    } catch (...) {
      return 0;
    }
  }
  bool Add(Pool::Chunk* chunk, std::size_t cls, Pool::FreeBlock* b) noexcept {
    std::uint32_t at = last[cls];
    if (at == 0 || entries[at - 1].chunk != chunk) {
      at = Find(chunk);
      if (at == 0) return false;
      last[cls] = at;
    }
    Entry& e = entries[at - 1];
    b->next = e.head;
    e.head = b;
    if (!e.tail) e.tail = b;
    ++e.count;
    ++blocks;
    return true;
  }
};

namespace SmallBlocks::Pool {

// A block of another thread's chunk: gathered for that thread while a GatherReturns asks for
// its blocks, else kept for this thread's reuse. Out of line, so that the frees of a thread's
// own blocks keep their short path.
[[gnu::noinline]] void FreeForeign(Chunk* chunk, std::size_t cls, FreeBlock* b) noexcept {
  if (tGathering && chunk->owner == tGatheringPool && tGathering->Add(chunk, cls, b)) return;
  SizeClass& c = tPool.classes[cls];
  b->next = c.foreign;
  c.foreign = b;
}

void* AllocateSlow(std::size_t cls) {
  ThreadPool& pool = tPool;
  SizeClass& c = pool.classes[cls];
  if (FreeBlock* b = c.foreign) {
    c.foreign = b->next;
    return b;
  }
  // The current chunk is full: it leaves every list until one of its blocks comes back.
  if (Chunk* full = c.current) {
    full->free = nullptr;
    full->bump = c.end;
    full->live = c.live;
  }
  Chunk* chunk = c.partial;
  if (chunk)
    Unlink(c, chunk);
  else
    chunk = NewChunk(pool, cls);
  c.current = chunk;
  c.bump = chunk->bump;
  c.end = ChunkEnd(chunk);
  c.live = chunk->live + 1;
  if (FreeBlock* b = chunk->free) {
    c.free = b->next;
    return b;
  }
  c.free = nullptr;
  void* b = c.bump;
  c.bump += BlockBytes(cls);
  return b;
}

void FreeSlow(void* block, std::size_t cls) noexcept {
  ThreadPool& pool = tPool;
  SizeClass& c = pool.classes[cls];
  FreeBlock* b = static_cast<FreeBlock*>(block);
  Chunk* chunk = ChunkOf(block);
  if (chunk->owner != pool.id) return FreeForeign(chunk, cls, b);
  b->next = chunk->free;
  chunk->free = b;
  if (--chunk->live == 0)
    Emptied(pool, chunk);
  else
    ListPartial(c, chunk);
}

void ResetCurrent(SizeClass& c) noexcept {
  c.free = nullptr;
  c.bump = FirstBlock(c.current);
}

}  // namespace SmallBlocks::Pool

std::size_t SmallBlocks::ChunkBytes() noexcept { return Pool::tPool.chunkBytes; }

std::size_t SmallBlocks::TakePeakChunkBytes() noexcept {
  Pool::ThreadPool& pool = Pool::tPool;
  return std::exchange(pool.peakBytes, pool.chunkBytes);
}

std::size_t SmallBlocks::KeptEmptyBytes() noexcept {
  return Pool::tPool.emptyCount * Pool::kChunkBytes + Pool::ReturnedBytes();
}

void SmallBlocks::ReleaseEmptyChunks(std::size_t keep) noexcept {
  Pool::ThreadPool& pool = Pool::tPool;
  {
    // They go back below, with the rest.
    HoldReturnedPages hold;
    while (Pool::Chunk* chunk = pool.empty) {
      pool.empty = chunk->next;
      pool.chunkBytes -= Pool::kChunkBytes;
      Pool::ReturnChunk(chunk);
    }
  }
  pool.emptyCount = 0;
  Pool::ReleaseReturned(keep);
}

void SmallBlocks::ReleaseUncutPages() noexcept { Pool::ReleaseUncut(); }

SmallBlocks::HoldReturnedPages::HoldReturnedPages() noexcept { ++Pool::tHolding; }
SmallBlocks::HoldReturnedPages::~HoldReturnedPages() { --Pool::tHolding; }

std::uint64_t SmallBlocks::ThisPool() noexcept { return Pool::tPool.id; }

std::size_t SmallBlocks::Returns::Blocks() const noexcept { return gathered_ ? gathered_->blocks : 0; }
std::size_t SmallBlocks::Returns::Chunks() const noexcept { return gathered_ ? gathered_->entries.size() : 0; }

SmallBlocks::GatherReturns::GatherReturns(Returns& returns) noexcept {
  if (!returns.gathered_) {
    try {
      returns.gathered_ = std::make_unique<Returns::Gathered>();
    } catch (...) {
      return;  // without room to gather, blocks stay with this thread
    }
  }
  Pool::tGathering = returns.gathered_.get();
  Pool::tGatheringPool = returns.Pool();
}
SmallBlocks::GatherReturns::~GatherReturns() {
  Pool::tGathering = nullptr;
  Pool::tGatheringPool = 0;
}

void SmallBlocks::TakeBack(Returns& returns) noexcept {
  const std::unique_ptr<Returns::Gathered> gathered = std::move(returns.gathered_);
  Pool::ThreadPool& pool = Pool::tPool;
  if (!gathered || returns.Pool() == 0 || returns.Pool() != pool.id) return;
  HoldReturnedPages hold;
  for (const Returns::Gathered::Entry& e : gathered->entries)
    Pool::TakeBackChunk(pool, e.chunk, e.head, e.tail, e.count);
}

#endif

SmallBlocks::Returns::Returns(std::uint64_t pool) noexcept : pool_(pool) {}
SmallBlocks::Returns::~Returns() = default;
SmallBlocks::Returns::Returns(Returns&& other) noexcept
    : pool_(std::exchange(other.pool_, 0)), gathered_(std::move(other.gathered_)) {}
SmallBlocks::Returns& SmallBlocks::Returns::operator=(Returns&& other) noexcept {
  pool_ = std::exchange(other.pool_, 0);
  gathered_ = std::move(other.gathered_);
  return *this;
}
