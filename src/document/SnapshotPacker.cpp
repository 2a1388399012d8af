/*
 * Runs one worker thread, started by the first request, that takes its work from a Shared block
 * guarded by one mutex and one condition variable; each public call queues a pack, an unpack, a
 * text to free or a page give-back and then wakes the worker. The worker serves a page give-back
 * first, then freed texts, then queued jobs, and sets working while it runs without the lock, so
 * that Settle and WaitUnpacked also see work in flight. Finished jobs collect in finished until
 * Take swaps them out, and ready is posted to the main thread only when that list goes from empty
 * to non-empty.
 */
#include "document/SnapshotPacker.h"

#include <pthread.h>

#include <utility>

#include "platform/runtime/MainThread.h"
#include "platform/runtime/SmallBlocks.h"

SnapshotPacker::SnapshotPacker(std::function<void()> ready) : shared_(std::make_shared<Shared>()) {
  shared_->ready = std::move(ready);
}

SnapshotPacker::~SnapshotPacker() {
  // Detach comes before the stop, so that a job finishing during the join is neither kept in
  // finished nor able to reach ready; the stop then ends the worker's wait or, through the
  // callback in Work, a pack under way.
  Detach();
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

void SnapshotPacker::Pack(Integer id, const Tessel& text) { Ask(Packed{id, text, PackedText(), false}); }

void SnapshotPacker::Unpack(Integer id, const PackedText& packed) { Ask(Packed{id, Tessel(), packed, true}); }

void SnapshotPacker::Wake() {
  shared_->changed.notify_all();
  // The thread gets its own copy of shared_, so Shared stays alive for as long as the worker runs.
  if (!worker_.joinable())
    worker_ = std::jthread([shared = shared_](std::stop_token stop) { Work(std::move(stop), shared); });
}

void SnapshotPacker::Release(Tessel text) {
  if (text.IsNil()) return;
  {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->released.push_back(std::move(text));
  }
  Wake();
}

void SnapshotPacker::GiveBackPages() {
  {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->giveBackPages = true;
  }
  Wake();
}

void SnapshotPacker::Ask(Packed job) {
  {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    // An unpack is for a step that may come at once: it goes first, and a pack under way
    // gives way to it.
    if (job.unpacked) {
      // Pushed to the front, so the newest unpack also runs before earlier unpacks that still
      // wait.
      shared_->waiting.push_front(std::move(job));
      // Only a pack is interrupted; an unpack under way is left to finish.
      if (shared_->working && !shared_->workingUnpacks) shared_->giveWay.request_stop();
    } else {
      shared_->waiting.push_back(std::move(job));
    }
  }
  Wake();
}

Boolean SnapshotPacker::Unpacking(const Shared& shared, Integer id) {
  if (shared.working && shared.workingUnpacks && shared.workingId == id) return true;
  for (const Packed& job : shared.waiting)
    if (job.unpacked && job.id == id) return true;
  return false;
}

void SnapshotPacker::WaitUnpacked(Integer id) {
  std::unique_lock<std::mutex> hold(shared_->lock);
  shared_->changed.wait(hold, [&] { return !Unpacking(*shared_, id); });
}

std::vector<SnapshotPacker::Packed> SnapshotPacker::Take() {
  const std::lock_guard<std::mutex> hold(shared_->lock);
  return std::exchange(shared_->finished, {});
}

void SnapshotPacker::Settle() {
  std::unique_lock<std::mutex> hold(shared_->lock);
  shared_->changed.wait(
      hold, [&] {
        return shared_->waiting.empty() && shared_->released.empty() && !shared_->giveBackPages &&
               !shared_->working;
      });
}

void SnapshotPacker::Clear() {
  const std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->waiting.clear();
  shared_->finished.clear();
}

void SnapshotPacker::Detach() {
  const std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->ready = nullptr;
  shared_->waiting.clear();
  shared_->finished.clear();
}

void SnapshotPacker::Work(std::stop_token stop, const std::shared_ptr<Shared>& shared) {
  pthread_setname_np(pthread_self(), "packer");
  std::unique_lock<std::mutex> hold(shared->lock);
  for (;;) {
    // Returns false only when the stop is asked and there is nothing to do; while work is left
    // after a stop, the loop keeps serving it.
    if (!shared->changed.wait(hold, stop, [&] {
          return !shared->waiting.empty() || !shared->released.empty() || shared->giveBackPages;
        }))
      return;
    if (shared->giveBackPages) {
      shared->giveBackPages = false;
      shared->working = true;
      hold.unlock();
      SmallBlocks::ReleaseEmptyChunks();
      hold.lock();
      shared->working = false;
      shared->changed.notify_all();
      continue;
    }
    if (!shared->released.empty()) {
      // Freed outside the lock, so that nobody waits for the pages to go back.
      Tessel gone = std::move(shared->released.front());
      shared->released.pop_front();
      shared->working = true;
      hold.unlock();
      gone = Tessel();
      hold.lock();
      shared->working = false;
      shared->changed.notify_all();
      continue;
    }
    Packed job = std::move(shared->waiting.front());
    shared->waiting.pop_front();
    shared->working = true;
    shared->workingId = job.id;
    shared->workingUnpacks = job.unpacked;
    // A fresh source for each job, so that a give-way asked during an earlier pack cannot stop
    // this one; the local copy shares its state and is used without the lock.
    shared->giveWay = std::stop_source();
    const std::stop_source giveWay = shared->giveWay;
    hold.unlock();
    Boolean gaveWay = false;
    try {
      if (job.unpacked) {
        // An unpack watches only the worker's stop, so it never gives way.
        job.text = job.packed.Unpack(stop);
      } else {
        // The pack stops for the worker's end or for an unpack asked meanwhile.
        const std::stop_callback ending(stop, [giveWay]() mutable { giveWay.request_stop(); });
        job.packed = PackedText::Pack(job.text, giveWay.get_token());
        // An empty result counts as giving way only when that stop was asked; otherwise the text
        // just did not shrink and the empty packing is reported.
        gaveWay = job.packed.Empty() && giveWay.stop_requested();
      }
    } catch (...) {
      // Without the memory for it, the snapshot stays as it is.
    }
    hold.lock();
    shared->working = false;
    // On the worker's stop the job is dropped and never reported.
    if (stop.stop_requested()) return;
    if (gaveWay) {
      // Done again after the unpacks that wait.
      auto at = shared->waiting.begin();
      while (at != shared->waiting.end() && at->unpacked) ++at;
      // Placed behind the waiting unpacks but ahead of every other pack, so it is the next pack to
      // start.
      shared->waiting.insert(at, std::move(job));
      shared->changed.notify_all();
      continue;
    }
    // The taker is nudged once for everything that finishes before it takes it.
    const Boolean nudge = shared->finished.empty();
    shared->finished.push_back(std::move(job));
    shared->changed.notify_all();
    if (!nudge) continue;
    hold.unlock();
    // The task holds only a weak pointer, so a queued task never keeps Shared alive; it copies
    // ready under the lock (empty after Detach) and calls it with the lock released, so ready may
    // call Take, which takes that lock.
    MainThread::Post([weak = std::weak_ptr<Shared>(shared)] {
      const std::shared_ptr<Shared> alive = weak.lock();
      std::function<void()> ready;
      if (alive) {
        const std::lock_guard<std::mutex> again(alive->lock);
        ready = alive->ready;
      }
      if (ready) ready();
    });
    hold.lock();
  }
}
