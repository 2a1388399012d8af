// Holds every DTD parse a validation job starts at its beginning, on the job's worker thread,
// until the test releases it or the job is told to stop: the test then does what a person
// does while a slow DTD parses (types, closes, quits), with nothing left to timing.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "platform/runtime/MainThread.h"
#include "validation/ValidationJob.h"

class HeldDTDParse {
 public:
  HeldDTDParse() {
    ValidationJobs::AtDTDParse = [this](std::stop_token token) {
      std::unique_lock<std::mutex> hold(lock_);
      ++reached_;
      MainThread::Wake();
      changed_.wait(hold, token, [this] { return released_; });
      if (token.stop_requested()) ++stopped_;
    };
  }
  ~HeldDTDParse() {
    Release();
    // Every job is done with the hook before it goes.
    ValidationJobs::CancelAll();
    ValidationJobs::AtDTDParse = nullptr;
  }
  HeldDTDParse(const HeldDTDParse&) = delete;
  HeldDTDParse& operator=(const HeldDTDParse&) = delete;

  // Main thread: waits until count parses have reached the hold, answering what the jobs
  // hand to the main thread meanwhile.
  void WaitUntilHeld(int count = 1) {
    MainThread::RunPostedUntil([&] {
      std::lock_guard<std::mutex> hold(lock_);
      return reached_ >= count;
    });
  }
  // Lets every held parse, and every later one, go on.
  void Release() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // Parses that left the hold because their job was told to stop.
  int Stopped() {
    std::lock_guard<std::mutex> hold(lock_);
    return stopped_;
  }

 private:
  std::mutex lock_;
  std::condition_variable_any changed_;
  int reached_ = 0;
  int stopped_ = 0;
  bool released_ = false;
};
