// Tests hold a DTD To Holder conversion in its template step, as HeldDTDParse holds a DTD
// parse: the job waits at its first template until it is told to stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "holders/DTDToHolder.h"
#include "platform/runtime/MainThread.h"
#include "validation/ValidationJob.h"

// Holds the template step of a conversion at its first template until the job is told to stop
// (a minute at most, only so that a broken test ends), and counts the templates begun.
class HeldTemplates {
 public:
  HeldTemplates() {
    DTDToHolder::AtTemplate = [state = state_] {
      std::unique_lock<std::mutex> hold(state->lock);
      if (++state->begun > 1) return;
      MainThread::Wake();
      state->changed.wait_for(hold, ValidationJobs::Token(), std::chrono::minutes(1), [] { return false; });
      state->stopped = ValidationJobs::Token().stop_requested();
    };
  }
  ~HeldTemplates() { DTDToHolder::AtTemplate = nullptr; }
  HeldTemplates(const HeldTemplates&) = delete;
  HeldTemplates& operator=(const HeldTemplates&) = delete;
  int Begun() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->begun;
  }
  // The hold ended because the job was told to stop.
  bool Stopped() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->stopped;
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable_any changed;
    int begun = 0;
    bool stopped = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
