// SmallBlocks: blocks keep their bytes whatever is freed around them, the chunks of a freed
// batch go back to the heap (held ones at the release after), and blocks may be freed on
// another thread than their maker's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/runtime/SmallBlocks.h"

namespace {

struct Block {
  unsigned char* p;
  std::size_t size;
  unsigned char mark;
};

Block Make(std::size_t size, unsigned char mark) {
  auto* p = static_cast<unsigned char*>(SmallBlocks::Allocate(size));
  // A block of size 0 holds nothing to write (a plain allocation of 0 bytes in sanitizer builds).
  std::memset(p, mark, size);
  return {p, size, mark};
}

bool Intact(const Block& b) {
  return std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.mark; });
}

void Free(const Block& b) { SmallBlocks::Free(b.p, b.size); }

}  // namespace

TEST(SmallBlocksTest, BlocksKeepTheirBytesThroughFreesAndReuse) {
  // Every size class and a few sizes past the largest, interleaved, many chunks' worth.
  std::vector<Block> live;
  std::mt19937 random(4);
  for (int round = 0; round < 40; ++round)
    for (std::size_t size = 0; size <= SmallBlocks::kMaxSize + 24; size += 3)
      live.push_back(Make(size, static_cast<unsigned char>(random())));
  for (const Block& b : live) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.p) % SmallBlocks::kAlignment, 0u);
  std::shuffle(live.begin(), live.end(), random);
  // Free half, make new blocks in their place, then check every live block.
  for (std::size_t i = 0; i < live.size(); i += 2) Free(live[i]);
  for (std::size_t i = 0; i < live.size(); i += 2)
    live[i] = Make(live[i].size, static_cast<unsigned char>(i));
  for (const Block& b : live) ASSERT_TRUE(Intact(b)) << "size " << b.size;
  for (const Block& b : live) Free(b);
}

TEST(SmallBlocksTest, ChunksOfAFreedBatchGoBackToTheHeap) {
  Free(Make(8, 1));
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  SmallBlocks::ReleaseEmptyChunks();
  const std::size_t before = SmallBlocks::ChunkBytes();
  // A tree's worth of nodes, values and arrays, freed in another order than made.
  std::vector<Block> batch;
  std::mt19937 random(9);
  for (int i = 0; i < 100000; ++i) batch.push_back(Make(8 + (random() % 4) * 40, 7));
  EXPECT_GT(SmallBlocks::ChunkBytes(), before + (4u << 20));
  std::shuffle(batch.begin(), batch.end(), random);
  for (const Block& b : batch) Free(b);
  SmallBlocks::ReleaseEmptyChunks();
  // What stays is at most the chunk each size class is carving from.
  EXPECT_LE(SmallBlocks::ChunkBytes(), before + 4 * 32 * 1024);
}

// The pages of the slab's uncut rest go back at rest; blocks made before keep their bytes, and
// blocks made after (in that rest, then in slabs mapped after it) are whole memory of their own.
TEST(SmallBlocksTest, BlocksAfterTheUncutRestWentBackAreWholeAndApart) {
  std::vector<Block> before;
  for (int i = 0; i < 40000; ++i) before.push_back(Make(40, static_cast<unsigned char>(i)));
  SmallBlocks::ReleaseUncutPages();
  std::vector<Block> after;
  // More than two slabs' worth: the rest given back, a slab not taken ahead, one taken ahead.
  for (int i = 0; i < 150000; ++i) after.push_back(Make(40, static_cast<unsigned char>(i * 7)));
  for (const Block& b : before) ASSERT_TRUE(Intact(b));
  for (const Block& b : after) ASSERT_TRUE(Intact(b));
  for (const Block& b : before) Free(b);
  for (const Block& b : after) Free(b);
  SmallBlocks::ReleaseEmptyChunks();
}

TEST(SmallBlocksTest, AReleaseKeepsThePagesOfAsManyEmptiedChunksAsItIsTold) {
  Free(Make(8, 1));
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  SmallBlocks::ReleaseEmptyChunks();
  EXPECT_EQ(SmallBlocks::KeptEmptyBytes(), 0u);
  SmallBlocks::TakePeakChunkBytes();
  const std::size_t before = SmallBlocks::ChunkBytes();
  std::vector<Block> batch;
  for (int i = 0; i < 100000; ++i) batch.push_back(Make(8 + i % 4 * 40, 3));
  for (const Block& b : batch) Free(b);
  // The most the batch held at once, though its chunks are empty again.
  const std::size_t peak = SmallBlocks::TakePeakChunkBytes();
  EXPECT_GT(peak, before + (4u << 20));
  EXPECT_LE(SmallBlocks::TakePeakChunkBytes(), SmallBlocks::ChunkBytes());
  const std::size_t chunk = 32 * 1024;
  SmallBlocks::ReleaseEmptyChunks(peak / 2);
  EXPECT_EQ(SmallBlocks::KeptEmptyBytes(), peak / 2 / chunk * chunk);
  // A new batch takes the kept chunks first; what it frees is kept again, and then goes back.
  for (int i = 0; i < 50000; ++i) batch[static_cast<std::size_t>(i)] = Make(64, 4);
  EXPECT_LT(SmallBlocks::KeptEmptyBytes(), peak / 4);
  for (int i = 0; i < 50000; ++i) ASSERT_TRUE(Intact(batch[static_cast<std::size_t>(i)]));
  for (int i = 0; i < 50000; ++i) Free(batch[static_cast<std::size_t>(i)]);
  SmallBlocks::ReleaseEmptyChunks();
  EXPECT_EQ(SmallBlocks::KeptEmptyBytes(), 0u);

  // Told to keep more than the allocator keeps at most (a tree past its cap): nothing stays.
  for (int i = 0; i < 50000; ++i) batch[static_cast<std::size_t>(i)] = Make(64, 5);
  for (int i = 0; i < 50000; ++i) Free(batch[static_cast<std::size_t>(i)]);
  ASSERT_GT(SmallBlocks::KeptEmptyBytes(), 0u);
  SmallBlocks::ReleaseEmptyChunks(std::size_t{513} << 20);
  EXPECT_EQ(SmallBlocks::KeptEmptyBytes(), 0u);
}

// A tree past the allocator's cap torn down under a hold keeps every page until the release
// after it, which gives them all back; blocks made after are whole.
TEST(SmallBlocksTest, PagesHeldWhileABatchPastTheCapIsFreedAllGoBackAtTheRelease) {
  Free(Make(8, 1));
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  SmallBlocks::ReleaseEmptyChunks();
  SmallBlocks::TakePeakChunkBytes();
  const std::size_t cap = std::size_t{512} << 20, size = SmallBlocks::kMaxSize;
  std::vector<unsigned char*> batch((cap + (cap >> 3)) / size);
  for (unsigned char*& p : batch) *(p = static_cast<unsigned char*>(SmallBlocks::Allocate(size))) = 1;
  {
    SmallBlocks::HoldReturnedPages hold;
    for (unsigned char* p : batch) SmallBlocks::Free(p, size);
    EXPECT_GT(SmallBlocks::KeptEmptyBytes(), cap + (cap >> 4));
  }
  SmallBlocks::ReleaseEmptyChunks(SmallBlocks::TakePeakChunkBytes());
  EXPECT_EQ(SmallBlocks::KeptEmptyBytes(), 0u);
  std::vector<Block> after;
  for (int i = 0; i < 50000; ++i) after.push_back(Make(64, static_cast<unsigned char>(i)));
  for (const Block& b : after) ASSERT_TRUE(Intact(b));
  for (const Block& b : after) Free(b);
  SmallBlocks::ReleaseEmptyChunks();
}

TEST(SmallBlocksTest, BlocksMayBeFreedOnAnotherThread) {
  std::vector<Block> made;
  std::thread maker([&] {
    for (int i = 0; i < 5000; ++i) made.push_back(Make(24 + i % 5 * 8, static_cast<unsigned char>(i)));
  });
  maker.join();
  std::vector<Block> mine;
  for (int i = 0; i < 5000; ++i) mine.push_back(Make(24 + i % 5 * 8, 0x5A));
  for (const Block& b : made) ASSERT_TRUE(Intact(b));
  for (const Block& b : made) Free(b);
  // The blocks freed here are taken again here; the thread's own blocks are untouched.
  std::vector<Block> again;
  for (int i = 0; i < 6000; ++i) again.push_back(Make(24 + i % 5 * 8, 0xA5));
  for (const Block& b : mine) ASSERT_TRUE(Intact(b));
  for (const Block& b : again) ASSERT_TRUE(Intact(b));
  std::thread freer([&] {
    for (const Block& b : mine) Free(b);
  });
  freer.join();
  for (const Block& b : again) Free(b);
}

// A tree this thread built and another tears down: the blocks it gathers come back to their
// chunks here, the emptied chunks go back (their pages given back by another thread), and the
// blocks left in use here, in the same chunks, keep their bytes.
TEST(SmallBlocksTest, BlocksAnotherThreadGathersGoBackToTheirMakersChunks) {
  Free(Make(8, 1));
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  // The maker is a thread of its own, so that its pool holds no other thread's blocks.
  std::thread maker([] {
    std::vector<Block> tree, kept;
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
      const Block b = Make(8 + (random() % 6) * 40, static_cast<unsigned char>(i));
      (i % 1000 == 0 ? kept : tree).push_back(b);
    }
    ASSERT_GT(SmallBlocks::ChunkBytes(), std::size_t{8} << 20);
    SmallBlocks::Returns returns(SmallBlocks::ThisPool());
    std::thread putAway([&] {
      SmallBlocks::GatherReturns gather(returns);
      for (const Block& b : tree) Free(b);
    });
    putAway.join();
    EXPECT_EQ(returns.Blocks(), tree.size());
    SmallBlocks::TakeBack(returns);
    EXPECT_EQ(returns.Blocks(), 0u);
    std::thread([] { SmallBlocks::ReleaseEmptyChunks(); }).join();
    // The chunks the kept blocks hold stay, with the chunk each class carves from and the few
    // emptied ones a thread keeps for itself.
    EXPECT_LE(SmallBlocks::ChunkBytes(), (kept.size() + 8 + 32) * 32 * 1024);
    EXPECT_LE(SmallBlocks::KeptEmptyBytes(), 32u * 32 * 1024);
    for (const Block& b : kept) ASSERT_TRUE(Intact(b));
    // The freed blocks are taken again here.
    std::vector<Block> again;
    for (int i = 0; i < 100000; ++i) again.push_back(Make(48, 0x3C));
    for (const Block& b : kept) ASSERT_TRUE(Intact(b));
    for (const Block& b : again) ASSERT_TRUE(Intact(b));
    for (const Block& b : again) Free(b);
    for (const Block& b : kept) Free(b);
    SmallBlocks::ReleaseEmptyChunks();
    EXPECT_LE(SmallBlocks::ChunkBytes(), std::size_t{8} * 32 * 1024);
  });
  maker.join();
}

// Trees built at once on several threads, each past many slabs: no chunk is handed out twice.
TEST(SmallBlocksTest, ThreadsGrowingTreesAtOnceGetBlocksOfTheirOwn) {
  constexpr int kThreads = 4;
  constexpr std::size_t kBlocks = 8 * 1024 * 1024 / 64;  // four slabs' worth each
  std::vector<std::vector<Block>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      made[t].reserve(kBlocks);
      for (std::size_t i = 0; i < kBlocks; ++i)
        made[t].push_back(Make(64, static_cast<unsigned char>(t * 61 + i % 59)));
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<Block>& blocks : made) {
    for (const Block& b : blocks) ASSERT_TRUE(Intact(b));
    for (const Block& b : blocks) Free(b);
  }
}
