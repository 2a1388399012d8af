// A long validation job (a document's verdict, the DTD parse it needs, a batch run, a verdict
// asked over the socket) on a worker thread (its own while it runs), with its own stop token. The main
// thread's event loop never runs beneath it: the job works on its own inputs, and what it
// shows or asks (progress, the DTD progress window, a question about a missing file, a beep)
// is handed to the main thread. What the job answers is delivered on the main thread once
// it has ended, unless it was cancelled first.
//
// On its thread a job answers the engine's stop question from its token, the settings the
// validation reads from what they were when it started, and the questions by asking the
// main thread and waiting for the answer (a stop ends the wait: the question counts as
// declined).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "platform/runtime/Types.h"

namespace ValidationJobs {
void PutAwayLater(std::function<void()> putAway);
}

class ValidationJob {
 public:
  // Runs on the main thread once the job has ended.
  using Delivery = std::function<void()>;
  // The job's work, on its worker thread; answers what is delivered (may be empty).
  using Work = std::function<Delivery(std::stop_token)>;

  // Starts work on a worker thread of its own. Main thread only: the settings the
  // validation reads and whether a person can be asked are taken here. forWindow titles the
  // job's questions (the window the job is for; empty for none).
  static std::shared_ptr<ValidationJob> Start(Work work, const String& forWindow = String());
  ~ValidationJob();
  ValidationJob(const ValidationJob&) = delete;
  ValidationJob& operator=(const ValidationJob&) = delete;

  // Asks the job to stop; callable from any thread, never waits.
  void RequestStop() { stop_.request_stop(); }
  bool StopRequested() const { return stop_.stop_requested(); }
  // The work has ended (its delivery may still wait for the main thread).
  bool Ended() const;
  // The job has ended and been delivered or cancelled: nothing more comes of it.
  bool Done() const { return done_; }
  // Main thread: stops the job and waits for its work to end; nothing is delivered.
  void Cancel();
  // Main thread: waits for the job to end, answering its questions meanwhile, and delivers
  // what it answered now (unless cancelled or delivered already).
  void Finish();

  // Runs on the main thread before each question the job asks (the socket tells its
  // client that an answer may take a while); the memory check before a DTD is loaded counts
  // only when it shows a dialog. Set before the job asks anything.
  std::function<void()> onQuestion;

 private:
  ValidationJob() = default;
  void Body(std::stop_token token);
  void Deliver();
  // Waits until the work has ended (at once when it never started).
  void WaitForEnd();
  class Workers;
  friend void ValidationJobs::PutAwayLater(std::function<void()> putAway);
  // Told when the work ends; shared, as the worker tells it after the job may be gone.
  struct End {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
  };
  // Puts away what the work left (AfterAnswer) and what the thread's pool keeps beyond the
  // job's own peak; runs after the job has ended.
  static void PutAway();

  std::uint64_t id_ = 0;
  std::stop_source stop_;
  bool done_ = false;
  Delivery delivery_;
  class WorkerHosts;
  std::unique_ptr<WorkerHosts> hosts_;
  Work work_;
  bool started_ = false;
  std::shared_ptr<End> end_ = std::make_shared<End>();
};

namespace ValidationJobs {

// Main thread: waits for every job started to end, answering their questions meanwhile,
// delivers what each answered, and waits for what their work left to be put away.
void Settle();
// Main thread: stops every job and waits for its work to end, and for what every job's work
// left to be put away (the program quits).
void CancelAll();
// From a job's work, on its worker thread: putAway runs on the same thread once the job's
// answer is on its way to the main thread, so that what the work is done with (the tree it
// checked) is torn down while the person already has the verdict; its small blocks go back
// to the thread's own pool. Outside a job it runs at once.
void AfterAnswer(std::function<void()> putAway);
// Main thread: putAway runs on a worker thread, as a job's put-away does (not a job: nothing
// is delivered or asked), what it gives back held and then given back in runs; the blocks of the
// main thread's own it frees are gathered there and taken back here (posted), and the pages they
// empty go back on a worker again. putAway must own what it frees: nothing the main thread can
// still reach. Settle, CancelAll and the process's end wait for it, as for a job's put-away.
void PutAwayLater(std::function<void()> putAway);
// For tests: runs on the worker thread before each putAway that PutAwayLater hands it.
extern std::function<void()> AtPutAway;
// Jobs started and not yet delivered or cancelled.
std::size_t Pending();
// The job running on the calling thread; nullptr elsewhere.
ValidationJob* Current();
// The calling thread's job's stop token (one that is never stopped outside a job).
std::stop_token Token();

// How long a worker thread waits for another job before it gives back the small blocks' pages
// its last job kept for the next (5 s); answers the wait it replaces. A thread already waiting
// keeps the wait it began with.
std::chrono::milliseconds SetIdleRelease(std::chrono::milliseconds wait);

// The job's own thread says which job it runs (nullptr and no token: none).
void SetCurrent(ValidationJob* job, std::stop_token token);

// For tests: runs on the worker thread at the start of each DTD parse, with the job's stop
// token, so that a test may hold the parse at a known point.
extern std::function<void(std::stop_token)> AtDTDParse;

}  // namespace ValidationJobs
