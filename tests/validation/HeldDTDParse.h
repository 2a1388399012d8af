// Holds the DTD parses validation jobs start at their beginning, on the job's worker thread,
// until the test releases them or the job is told to stop: the test then does what a person
// does while a slow DTD parses (types, closes, quits, stops a batch), with nothing left to
// timing. A parse waits a minute at most, only so that a broken test ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "platform/runtime/MainThread.h"
#include "validation/ValidationJob.h"

class HeldDTDParse {
 public:
  // Holds the first count parses (0: every one).
  explicit HeldDTDParse(int count = 0) : state_(std::make_shared<State>()), previous_(ValidationJobs::AtDTDParse) {
    state_->count = count;
    ValidationJobs::AtDTDParse = [state = state_](std::stop_token stop) { state->Hold(stop); };
  }
  ~HeldDTDParse() {
    Release();
    ValidationJobs::AtDTDParse = previous_;
  }
  HeldDTDParse(const HeldDTDParse&) = delete;
  HeldDTDParse& operator=(const HeldDTDParse&) = delete;

  // Main thread: waits until count parses have reached the hold, answering what the jobs
  // hand to the main thread meanwhile.
  void WaitUntilHeld(int count = 1) {
    MainThread::RunPostedUntil([&] { return Entered() >= count; });
  }
  // Lets every held parse, and every later one, go on.
  void Release() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->released = true;
    state_->changed.notify_all();
  }
  // The parses that reached the hold so far.
  int Entered() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->entered;
  }
  // Parses that left the hold because their job was told to stop.
  int Stopped() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->stopped;
  }
  // A parse was held a whole minute: the test is broken.
  bool TimedOut() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->timedOut;
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable_any changed;
    int count = 0;
    int entered = 0;
    int stopped = 0;
    bool released = false;
    bool timedOut = false;

    void Hold(std::stop_token stop) {
      std::unique_lock<std::mutex> hold(lock);
      const int n = ++entered;
      MainThread::Wake();
      if (count > 0 && n > count) return;
      if (!changed.wait_for(hold, stop, std::chrono::minutes(1), [&] { return released; })) {
        if (stop.stop_requested())
          ++stopped;
        else
          timedOut = true;
      }
    }
  };
  std::shared_ptr<State> state_;
  std::function<void(std::stop_token)> previous_;
};
