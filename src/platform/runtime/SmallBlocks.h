// SmallBlocks: the allocator of the many little objects of the program (byte-string objects,
// tree nodes, the storage of short arrays). Blocks of one size class (multiples of 8 bytes up
// to kMaxSize) are carved from chunks of 32 KiB, each with its own list of freed blocks;
// larger requests go to ::operator new. Blocks are 8-byte aligned. Chunks are cut from slabs
// mapped from the system. A chunk whose blocks are all free again is reused for any class or
// gives its pages back to the system, so a disposed tree's memory does not stay reserved for
// nodes, and a new tree is laid out from fresh chunks in the order it is built.
//
// Every OS thread has its own pool, so nothing is locked (the main thread and each validation
// job's worker thread work in their own): a block freed on another thread than the one that
// made it is kept for reuse by the freeing thread and never returns to its chunk, unless it is
// gathered for the thread that made it (Returns). A thread's chunks outlive the thread.
//
// In builds with AddressSanitizer or ThreadSanitizer every block is a plain allocation, so that the sanitizer
// sees each object's life and reports leaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SMALL_BLOCKS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SMALL_BLOCKS_PLAIN 1
#endif
#endif

namespace SmallBlocks {

inline constexpr std::size_t kMaxSize = 256;
inline constexpr std::size_t kAlignment = 8;

// Bytes of the chunks of the calling thread's pool (0 in sanitizer builds).
std::size_t ChunkBytes() noexcept;
// The most bytes of chunks the calling thread's pool has held at once since the last call;
// the count starts again from what it holds now.
std::size_t TakePeakChunkBytes() noexcept;
// Bytes of the emptied chunks that keep their pages for reuse: the calling thread's own and
// those returned by every thread.
std::size_t KeptEmptyBytes() noexcept;
// Gives the empty chunks the calling thread's pool keeps for reuse, and the returned chunks
// of every thread, back to the system, all but keep bytes of them, which keep their pages
// for the next tree. A keep larger than the most the allocator keeps returned (512 MiB)
// keeps none.
void ReleaseEmptyChunks(std::size_t keep = 0) noexcept;

// While one lives on a thread, the chunks that thread returns keep their pages past the cap as
// well, until ReleaseEmptyChunks gives them back: a large tree torn down at once then goes back
// in runs of adjacent chunks, a few calls to the system, rather than a call for each 2 MiB (a
// call interrupts every core the process runs on).
class HoldReturnedPages {
 public:
  HoldReturnedPages() noexcept;
  ~HoldReturnedPages();
  HoldReturnedPages(const HoldReturnedPages&) = delete;
  HoldReturnedPages& operator=(const HoldReturnedPages&) = delete;
};

// The calling thread's pool, by number (0 while it has cut no chunk).
std::uint64_t ThisPool() noexcept;

// The blocks of one other thread's pool freed on this thread while a GatherReturns lives here,
// kept chunk by chunk for that pool to take back (TakeBack): a tree one thread built and
// another tears down then empties its builder's chunks, which go back as if the builder had
// freed it. (Without one, such a block stays with the thread that freed it, for its own reuse,
// and its chunk never empties.) What is gathered is nobody's until it is taken back: dropped,
// it is lost to reuse.
class Returns {
 public:
  explicit Returns(std::uint64_t pool = 0) noexcept;
  ~Returns();
  Returns(Returns&& other) noexcept;
  Returns& operator=(Returns&& other) noexcept;
  Returns(const Returns&) = delete;
  Returns& operator=(const Returns&) = delete;
  std::uint64_t Pool() const noexcept { return pool_; }
  // How many blocks, and of how many chunks, were gathered.
  std::size_t Blocks() const noexcept;
  std::size_t Chunks() const noexcept;
  struct Gathered;

 private:
  friend class GatherReturns;
  friend void TakeBack(Returns& returns) noexcept;
  std::uint64_t pool_;
  std::unique_ptr<Gathered> gathered_;
};

// While one lives on a thread, the blocks of returns' pool that thread frees are gathered
// into returns. Not nested.
class GatherReturns {
 public:
  explicit GatherReturns(Returns& returns) noexcept;
  ~GatherReturns();
  GatherReturns(const GatherReturns&) = delete;
  GatherReturns& operator=(const GatherReturns&) = delete;
};

// On the thread whose pool returns holds blocks of: they are free again, as if freed here, and
// returns is empty. The chunks they empty keep their pages (as under HoldReturnedPages) until a
// ReleaseEmptyChunks, which may run on any thread. Blocks of another pool stay lost.
void TakeBack(Returns& returns) noexcept;

// Gives back the pages of the part of the slab being cut that no chunk has been cut from yet
// (taken in one call when the slab was mapped): a process that has built its tree and rests
// holds only the chunks it uses. Those pages are taken again, one at a time, as chunks are.
void ReleaseUncutPages() noexcept;

// Allocate(size): size bytes (0 counts as 1). Free(block, size): size must be the one given
// to Allocate.
#if defined(SMALL_BLOCKS_PLAIN)
void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
#else
// The pool's state, here so that taking and giving back a block of the current chunk is
// inlined; everything else is in SmallBlocks.cpp.
namespace Pool {

inline constexpr std::size_t kGranule = 8;
inline constexpr std::size_t kClasses = kMaxSize / kGranule;
inline constexpr std::size_t kChunkBytes = 32 * 1024;

struct FreeBlock {
  FreeBlock* next;
};
struct Chunk;

// One size class: the state of its current chunk (where blocks are taken from) and its other
// chunks.
struct SizeClass {
  FreeBlock* free;
  char* bump;  // the never used rest of the current chunk
  char* end;
  std::uint32_t live;  // blocks of the current chunk handed out and not freed
  Chunk* current;
  Chunk* partial;      // other chunks with free blocks; full chunks are on no list
  FreeBlock* foreign;  // blocks of other threads' chunks freed on this thread
};

// Plain data only, so that the thread-local needs no guard on each use.
struct ThreadPool {
  SizeClass classes[kClasses];
  Chunk* empty;  // kept empty chunks
  std::uint32_t emptyCount;
  std::uint64_t id;  // 0 until the first chunk
  std::size_t chunkBytes;
  std::size_t peakBytes;  // the most chunkBytes since TakePeakChunkBytes
};

extern constinit thread_local ThreadPool tPool;

inline std::size_t ClassOf(std::size_t size) { return size ? (size - 1) / kGranule : 0; }
inline Chunk* ChunkOf(void* block) {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
}

void* AllocateSlow(std::size_t cls);
void FreeSlow(void* block, std::size_t cls) noexcept;
// The current chunk of c has no block in use any more.
void ResetCurrent(SizeClass& c) noexcept;

}  // namespace Pool

inline void* Allocate(std::size_t size) {
  if (size > kMaxSize) return ::operator new(size);
  const std::size_t cls = Pool::ClassOf(size);
  Pool::SizeClass& c = Pool::tPool.classes[cls];
  if (Pool::FreeBlock* b = c.free) {
    c.free = b->next;
    ++c.live;
    return b;
  }
  const std::size_t bytes = (cls + 1) * Pool::kGranule;
  if (static_cast<std::size_t>(c.end - c.bump) >= bytes) {
    void* b = c.bump;
    c.bump += bytes;
    ++c.live;
    return b;
  }
  return Pool::AllocateSlow(cls);
}

inline void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size > kMaxSize) {
    ::operator delete(block, size);
    return;
  }
  const std::size_t cls = Pool::ClassOf(size);
  Pool::SizeClass& c = Pool::tPool.classes[cls];
  if (Pool::ChunkOf(block) != c.current) {
    Pool::FreeSlow(block, cls);
    return;
  }
  if (--c.live == 0) {
    Pool::ResetCurrent(c);
    return;
  }
  Pool::FreeBlock* b = static_cast<Pool::FreeBlock*>(block);
  b->next = c.free;
  c.free = b;
}
#endif

// A base for classes of many small objects made one by one with new (a parsed DTD's
// declarations and content-model particles): `new` and `delete` of the class and of every
// class derived from it go to the blocks. With a virtual destructor, delete passes the size
// of the object's own class, the size it was made with.
struct Pooled {
  static void* operator new(std::size_t size) { return Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { Free(block, size); }
};

// A standard allocator on the blocks, for containers of small elements.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() noexcept = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if constexpr (alignof(T) > kAlignment) return std::allocator<T>().allocate(n);
    if (n > kMaxSize / sizeof(T)) return std::allocator<T>().allocate(n);
    return static_cast<T*>(Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if constexpr (alignof(T) > kAlignment) return std::allocator<T>().deallocate(p, n);
    if (n > kMaxSize / sizeof(T)) return std::allocator<T>().deallocate(p, n);
    Free(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace SmallBlocks
