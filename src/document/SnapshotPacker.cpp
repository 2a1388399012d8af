#include "document/SnapshotPacker.h"

#include <pthread.h>

#include <utility>

#include "platform/runtime/MainThread.h"

SnapshotPacker::SnapshotPacker(std::function<void()> ready) : shared_(std::make_shared<Shared>()) {
  shared_->ready = std::move(ready);
}

SnapshotPacker::~SnapshotPacker() {
  {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->ready = nullptr;
    shared_->waiting.clear();
  }
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

void SnapshotPacker::Pack(Integer id, const Tessel& text) { Ask(Packed{id, text, PackedText(), false}); }

void SnapshotPacker::Unpack(Integer id, const PackedText& packed) { Ask(Packed{id, Tessel(), packed, true}); }

void SnapshotPacker::Ask(Packed job) {
  {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    // An unpack is for a step that may come at once: it goes first.
    if (job.unpacked)
      shared_->waiting.push_front(std::move(job));
    else
      shared_->waiting.push_back(std::move(job));
  }
  shared_->changed.notify_all();
  if (!worker_.joinable())
    worker_ = std::jthread([shared = shared_](std::stop_token stop) { Work(std::move(stop), shared); });
}

std::vector<SnapshotPacker::Packed> SnapshotPacker::Take() {
  const std::lock_guard<std::mutex> hold(shared_->lock);
  return std::exchange(shared_->finished, {});
}

void SnapshotPacker::Settle() {
  std::unique_lock<std::mutex> hold(shared_->lock);
  shared_->changed.wait(hold, [&] { return shared_->waiting.empty() && !shared_->working; });
}

void SnapshotPacker::Clear() {
  const std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->waiting.clear();
  shared_->finished.clear();
}

void SnapshotPacker::Work(std::stop_token stop, const std::shared_ptr<Shared>& shared) {
  pthread_setname_np(pthread_self(), "packer");
  std::unique_lock<std::mutex> hold(shared->lock);
  for (;;) {
    if (!shared->changed.wait(hold, stop, [&] { return !shared->waiting.empty(); })) return;
    Packed job = std::move(shared->waiting.front());
    shared->waiting.pop_front();
    shared->working = true;
    hold.unlock();
    try {
      if (job.unpacked)
        job.text = job.packed.Unpack(stop);
      else
        job.packed = PackedText::Pack(job.text, stop);
    } catch (...) {
      // Without the memory for it, the snapshot stays as it is.
    }
    hold.lock();
    shared->working = false;
    if (stop.stop_requested()) return;
    // The taker is nudged once for everything that finishes before it takes it.
    const Boolean nudge = shared->finished.empty();
    shared->finished.push_back(std::move(job));
    shared->changed.notify_all();
    if (!nudge) continue;
    hold.unlock();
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
