// The main thread's queue: a poster replaced (as the application goes at quit) while a worker
// calls it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/runtime/MainThread.h"

namespace {

TEST(MainThreadTest, APosterReplacedWhileAWorkerCallsItIsDoneWithOnceTheReplacementAnswers) {
  // What the poster tells, as the GUI's tells the application, goes once the poster is replaced.
  int* told = new int(0);
  std::atomic<bool> calling{false}, mayReturn{false};
  MainThread::InstallPoster([&] {
    calling.store(true);
    while (!mayReturn.load()) std::this_thread::yield();
    ++*told;
  });
  std::thread worker([] { MainThread::Post([] {}); });
  while (!calling.load()) std::this_thread::yield();
  std::thread replacing([] { MainThread::InstallPoster(nullptr); });
  mayReturn.store(true);
  replacing.join();
  // The call in progress has ended: ThreadSanitizer sees the write above ordered before this.
  EXPECT_EQ(*told, 1);
  delete told;
  worker.join();
  EXPECT_EQ(MainThread::RunPosted(), 1u);
}

}  // namespace
