#include "validation/ValidationJob.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDProgressHost.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/SmallBlocks.h"
#include "text/EncodingServices.h"
#include "validation/ValidationHost.h"
#include "xml/ParseObserver.h"

namespace {

// The jobs started and not yet delivered or cancelled; main thread only.
std::vector<std::shared_ptr<ValidationJob>>& Jobs() {
  static std::vector<std::shared_ptr<ValidationJob>> jobs;
  return jobs;
}

void Forget(const ValidationJob* job) {
  auto& jobs = Jobs();
  for (auto it = jobs.begin(); it != jobs.end(); ++it)
    if (it->get() == job) {
      // Let go once the list is whole again.
      std::shared_ptr<ValidationJob> keep = std::move(*it);
      jobs.erase(it);
      return;
    }
}

// Asks the main thread and waits for its answer; a stop ends the wait with declined, and
// closes the question if it is up (titled for the window the job is for, it drops the keys
// typed in its first moments, which were meant for a window).
template <class T>
T AskMain(std::function<T()> ask, T declined, const std::function<void()>& onQuestion,
          const String& forWindow) {
  struct Answer {
    std::mutex lock;
    std::condition_variable_any answered;
    bool done = false;
    bool abandoned = false;
    T value{};
  };
  auto answer = std::make_shared<Answer>();
  MainThread::Post([answer, ask = std::move(ask), onQuestion, forWindow, stop = ValidationJobs::Token()] {
    {
      std::lock_guard<std::mutex> hold(answer->lock);
      if (answer->abandoned) return;
    }
    if (onQuestion) onQuestion();
    const JobQuestions questions(stop, forWindow);
    T value = ask();
    std::lock_guard<std::mutex> hold(answer->lock);
    answer->value = std::move(value);
    answer->done = true;
    answer->answered.notify_all();
  });
  std::unique_lock<std::mutex> hold(answer->lock);
  answer->answered.wait(hold, ValidationJobs::Token(), [&] { return answer->done; });
  if (!answer->done) {
    answer->abandoned = true;
    return declined;
  }
  return std::move(answer->value);
}

// The engine's stop question, answered from the job's token.
class StopKeys : public DTDKeyboardHost {
 public:
  explicit StopKeys(std::stop_token token) : token_(std::move(token)) {}
  Boolean CancelKeysHeld() override { return token_.stop_requested(); }

 private:
  std::stop_token token_;
};

// Beeps and messages go to the main thread; a worker has no event loop to yield to. The
// core's long loops (the document's parse) ask it whether the job was told to stop.
class WorkerRuntime : public RuntimeHost {
 public:
  explicit WorkerRuntime(std::stop_token token) : token_(std::move(token)) {}
  bool StopRequested() override { return token_.stop_requested(); }
  void Beep() override {
    Show([] { ::Beep(); });
  }
  void MsgBox(const String& message) override {
    Show([message] { ::MsgBox(message); });
  }
  void Show(std::function<void()> show) override { MainThread::Post(std::move(show)); }

 private:
  std::stop_token token_;
};

// Progress for the tool bar, handed to its sink on the main thread. Only the newest report
// waits: a report that comes while one waits replaces it.
class PostingProgress : public ParseObserver {
 public:
  void ParseProgress(Integer done, Integer total, const Tessel& message) override {
    Hand([=](ParseObserver& sink) { sink.SendParseProgress(done, total, message); });
  }
  void StartParse() override {
    MainThread::Post([] {
      if (ParseObserverRef sink = Dtd::ToolBarProgressSink()) sink->SendStartParse();
    });
  }
  void EndParse() override {
    MainThread::Post([] {
      if (ParseObserverRef sink = Dtd::ToolBarProgressSink()) sink->SendEndParse();
    });
  }

 private:
  struct Newest {
    std::mutex lock;
    std::function<void(ParseObserver&)> report;
  };
  void Hand(std::function<void(ParseObserver&)> report) {
    bool post;
    {
      std::lock_guard<std::mutex> hold(newest_->lock);
      post = !newest_->report;
      newest_->report = std::move(report);
    }
    if (!post) return;
    MainThread::Post([newest = newest_] {
      std::function<void(ParseObserver&)> report;
      {
        std::lock_guard<std::mutex> hold(newest->lock);
        report.swap(newest->report);
      }
      if (!report) return;
      if (ParseObserverRef sink = Dtd::ToolBarProgressSink()) report(*sink);
    });
  }
  std::shared_ptr<Newest> newest_ = std::make_shared<Newest>();
};

class WorkerProgressHost : public DTDProgressHost {
 public:
  ParseObserverRef VisibleProgressSink() override {
    if (!sink_) sink_ = New<PostingProgress>();
    return sink_;
  }

 private:
  ParseObserverRef sink_;
};

}  // namespace

// What the worker thread answers in place of the program's hosts.
class ValidationJob::WorkerHosts : public ValidationHost {
 public:
  // Taken on the main thread when the job starts.
  WorkerHosts() {
    ValidationHost& main = CurrentValidationHost();
    fast_ = main.FastDTDParse();
    ignoreWhite_ = main.ViewIgnoreWhiteSpace();
    canAsk_ = main.CanAsk();
    showsCache_ = main.ShowsDTDCache();
    reading_ = EncodingServices::PreferredReadingSettings();
  }

  // The assumed encoding and the UTF-8 check the job's readings use, as they were when it started.
  const EncodingServices::ReadingSettings& Reading() const { return reading_; }

  Boolean FastDTDParse() override { return fast_; }
  Boolean ViewIgnoreWhiteSpace() override { return ignoreWhite_; }
  Boolean CanAsk() override { return canAsk_; }
  Boolean ShowsDTDCache() override { return showsCache_; }
  Boolean BeepYesNo(const String& question) override {
    return AskMain<Boolean>([question] { return CurrentValidationHost().BeepYesNo(question); }, false,
                            onQuestion, forWindow);
  }
  Ref<FileRef> ChooseAnyFile(const Ref<FileRef>& offered) override {
    return AskMain<Ref<FileRef>>([offered] { return CurrentValidationHost().ChooseAnyFile(offered); },
                                 nullptr, onQuestion, forWindow);
  }
  // Asks only when memory is short: the job's onQuestion runs only if it does.
  Boolean AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended, const String& action) override {
    return AskMain<Boolean>(
        [=, told = onQuestion]() mutable {
          // Told once, and only if a dialog shows.
          const DialogTeller announce([&told] {
            if (told) std::exchange(told, nullptr)();
          });
          return CurrentValidationHost().AskUserFreeMemoryKBProceed(minimum, recommended, action);
        },
        false, nullptr, forWindow);
  }
  // The progress window's steps wait for the main thread; those of a job cancelled meanwhile
  // are dropped. The one window shows one job's parse at a time: the job whose steps showed it
  // has it, with its title and its cancel hook, until that job closes it or is cancelled (the
  // window then closes); the steps of another job meanwhile wait for their turn, which its next
  // message after the close takes. So a job closes only the window of its own parse.
  void ProgressShow() override {
    progressShown_ = true;
    OnMain([](Progress& p) {
      p.wanted = true;
      if (Owner() == 0 || Owner() == p.job) p.Take();
    });
  }
  void ProgressTitle(const String& title) override {
    OnMain([title](Progress& p) {
      p.title = title;
      if (Owner() == p.job) CurrentValidationHost().ProgressTitle(title);
    });
  }
  void ProgressMsg(const String& text) override {
    OnMain([text](Progress& p) {
      if (Owner() == 0 && p.wanted) p.Take();
      if (Owner() != p.job) return;
      ValidationHost& host = CurrentValidationHost();
      host.ProgressMsg(text);
      // A window closed by the person is made again by the message: it stops this job too.
      p.Hook();
    });
  }
  void ProgressClose() override {
    progressShown_ = false;
    OnMain([](Progress& p) {
      p.wanted = false;
      p.Release();
    });
  }
  // Main thread, the job's thread ended: its posted steps go nowhere, and the progress window
  // closes now if it shows this job's parse.
  void Cancelled() {
    progress_->live.store(false);
    progress_->Release();
  }
  void ShowPreferences() override {
    MainThread::Post([] { CurrentValidationHost().ShowPreferences(); });
  }

  // The progress window this job showed is closed when the job ends, however it ended.
  void CloseWhatWasShown() {
    if (progressShown_) ProgressClose();
  }

  std::function<void()> onQuestion;
  // The title of the window the job is for (empty for none).
  String forWindow;

  // Main thread, before the job starts: the job's number and its stop, for the progress window.
  void ForJob(std::uint64_t job, std::stop_source stop) {
    progress_->job = job;
    progress_->stop = std::move(stop);
  }

 private:
  // The job's side of the progress window, on the main thread (live is also set there, before
  // the steps posted from the worker run).
  struct Progress {
    std::uint64_t job = 0;
    std::stop_source stop{std::nostopstate};
    String title;
    // The job's parse reports and wants the window.
    bool wanted = false;
    std::atomic<bool> live{true};
    // The window shows this job's parse: shown, titled, its cancel keys stopping this job.
    void Take() {
      ValidationHost& host = CurrentValidationHost();
      host.ProgressShow();
      if (!title.empty()) host.ProgressTitle(title);
      Hook();
      Owner() = job;
    }
    void Hook() {
      CurrentValidationHost().ProgressStops([stop = stop]() mutable { stop.request_stop(); });
    }
    // The window closes if it shows this job's parse.
    void Release() {
      if (Owner() != job) return;
      Owner() = 0;
      CurrentValidationHost().ProgressClose();
    }
  };
  // The job whose parse the progress window shows (0: none). Main thread only.
  static std::uint64_t& Owner() {
    static std::uint64_t owner = 0;
    return owner;
  }
  Boolean fast_ = true;
  Boolean ignoreWhite_ = true;
  Boolean canAsk_ = false;
  Boolean showsCache_ = false;
  EncodingServices::ReadingSettings reading_;
  Boolean progressShown_ = false;
  std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
  // Runs step on the main thread unless the job was cancelled first.
  void OnMain(std::function<void(Progress&)> step) {
    MainThread::Post([progress = progress_, step = std::move(step)] {
      if (progress->live.load()) step(*progress);
    });
  }
};

namespace {
// How long a worker thread waits for another job before it gives back the memory its last job
// kept for the next (milliseconds): jobs come in runs (the changes of a tree, typing pauses, a
// Validate again), and a run's pages are taken once.
std::atomic<std::int64_t> gIdleReleaseMs{5000};

// What the calling job thread's work left to put away once its answer is posted.
thread_local std::vector<std::function<void()>> tLeftovers;

// Jobs whose thread has not yet put away what their work left; of them, those that have
// ended and are putting it away now.
struct Unsettled {
  std::mutex lock;
  std::condition_variable settled;
  std::size_t count = 0;
  std::size_t puttingAway = 0;
};
Unsettled& TheUnsettled() {
  static Unsettled* unsettled = new Unsettled();  // never destroyed: workers outlive main()
  return *unsettled;
}
void WaitTillSettled() {
  Unsettled& u = TheUnsettled();
  std::unique_lock<std::mutex> hold(u.lock);
  u.settled.wait(hold, [&] { return u.count == 0; });
}
// At the process's end, before the objects that outlive main() are destroyed: a job that has
// ended may still be tearing its tree down, which reads them (the empty child list among them).
// Nothing it does then waits for the main thread, so the wait is short.
void WaitTillPutAway() {
  Unsettled& u = TheUnsettled();
  std::unique_lock<std::mutex> hold(u.lock);
  u.settled.wait(hold, [&] { return u.puttingAway == 0; });
}
}  // namespace

// The worker threads. A thread stays when its job ends and takes the next one, so that what a
// thread keeps of its own (its small-block pool) serves job after job; one more thread is made
// whenever more jobs wait than threads are idle, so a job never waits for another to end. Made
// once and never torn down: idle threads wait here until the process ends.
class ValidationJob::Workers {
 public:
  static Workers& Get() {
    static Workers* workers = [] {
      // Registered after every object constructed before the first job, so it runs before they
      // are destroyed.
      std::atexit(WaitTillPutAway);
      return new Workers();
    }();
    return *workers;
  }
  void Run(std::function<void()> task) {
    std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
    if (tasks_.size() > idle_)
      std::thread([this] { Loop(); }).detach();
    else
      waiting_.notify_one();
  }

 private:
  void Loop() {
    // Named, so that a profile or a debugger tells the job threads from the main thread.
    pthread_setname_np(pthread_self(), "job");
    std::unique_lock<std::mutex> hold(lock_);
    // Whether the emptied chunks a job left for the next one are still kept.
    bool kept = false;
    for (;;) {
      ++idle_;
      if (kept && !waiting_.wait_for(hold, std::chrono::milliseconds(gIdleReleaseMs.load()),
                                     [&] { return !tasks_.empty(); })) {
        // No job came for a while: the memory kept for it goes back to the system.
        hold.unlock();
        SmallBlocks::ReleaseEmptyChunks();
        hold.lock();
        kept = false;
      }
      waiting_.wait(hold, [&] { return !tasks_.empty(); });
      --idle_;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      hold.unlock();
      task();
      task = nullptr;
      kept = true;
      hold.lock();
    }
  }
  std::mutex lock_;
  std::condition_variable waiting_;
  std::deque<std::function<void()>> tasks_;
  std::size_t idle_ = 0;
};

std::shared_ptr<ValidationJob> ValidationJob::Start(Work work, const String& forWindow) {
  static std::uint64_t lastId = 0;
  std::shared_ptr<ValidationJob> job(new ValidationJob());
  job->id_ = ++lastId;
  job->hosts_ = std::make_unique<WorkerHosts>();
  job->hosts_->forWindow = forWindow;
  job->hosts_->ForJob(job->id_, job->stop_);
  job->work_ = std::move(work);
  Jobs().push_back(job);
  job->started_ = true;
  {
    Unsettled& u = TheUnsettled();
    std::lock_guard<std::mutex> hold(u.lock);
    ++u.count;
  }
  Workers::Get().Run([raw = job.get(), token = job->stop_.get_token()] { raw->Body(token); });
  return job;
}

ValidationJob::~ValidationJob() {
  stop_.request_stop();
  WaitForEnd();
}

bool ValidationJob::Ended() const {
  std::lock_guard<std::mutex> hold(end_->lock);
  return end_->done;
}

void ValidationJob::WaitForEnd() {
  if (!started_) return;
  std::unique_lock<std::mutex> hold(end_->lock);
  end_->ended.wait(hold, [&] { return end_->done; });
}

void ValidationJob::Body(std::stop_token token) {
  ValidationJobs::SetCurrent(this, token);
  hosts_->onQuestion = [this] {
    if (onQuestion) onQuestion();
  };
  StopKeys keys(token);
  WorkerRuntime runtime(token);
  WorkerProgressHost progress;
  DTDKeyboardHost* previousKeys = Dtd::InstallKeyboardHost(&keys);
  RuntimeHost* previousRuntime = InstallRuntimeHost(&runtime);
  DTDProgressHost* previousProgress = Dtd::InstallProgressHost(&progress);
  ValidationHost* previousHost = InstallValidationHost(hosts_.get());
  const EncodingServices::ReadingSettings* previousReading =
      EncodingServices::FixReadingSettings(&hosts_->Reading());
  Delivery delivery;
  SmallBlocks::TakePeakChunkBytes();
  try {
    delivery = work_(token);
  } catch (...) {
    // The work reports its own failures; one that escapes it delivers nothing.
  }
  hosts_->CloseWhatWasShown();
  EncodingServices::FixReadingSettings(previousReading);
  InstallValidationHost(previousHost);
  Dtd::InstallProgressHost(previousProgress);
  InstallRuntimeHost(previousRuntime);
  Dtd::InstallKeyboardHost(previousKeys);
  // The work's own objects go on this thread, before the main thread may look.
  work_ = nullptr;
  delivery_ = std::move(delivery);
  ValidationJobs::SetCurrent(nullptr, std::stop_token());
  // The delivery is posted before the end is told: once a quit has seen every job end, no
  // worker posts to the application it takes down.
  const std::uint64_t id = id_;
  const std::shared_ptr<End> end = end_;
  // Counted before the delivery can end the process, whose end waits for the teardown.
  {
    Unsettled& u = TheUnsettled();
    std::lock_guard<std::mutex> hold(u.lock);
    ++u.puttingAway;
  }
  MainThread::Post([id] {
    // The job may have been delivered or cancelled meanwhile; the list says whether it lives.
    for (const auto& job : Jobs())
      if (job->id_ == id) {
        job->Deliver();
        return;
      }
  });
  // From here on the job may be gone: only copies are used.
  {
    std::lock_guard<std::mutex> hold(end->lock);
    end->done = true;
  }
  end->ended.notify_all();
  MainThread::Wake();
  PutAway();
}

void ValidationJob::PutAway() {
  std::vector<std::function<void()>> leftovers = std::move(tLeftovers);
  tLeftovers.clear();
  {
    // What the tree gives back goes back below, all at once.
    SmallBlocks::HoldReturnedPages hold;
    for (std::function<void()>& putAway : leftovers) {
      try {
        putAway();
      } catch (...) {
        // Tearing down reports nothing; what could not go stays.
      }
      putAway = nullptr;
    }
    leftovers = {};
  }
  // The small blocks' emptied chunks keep their pages for as much as this job held at once,
  // so that the next job's tree (the next change's, a Validate again) takes them as they are
  // instead of having the system clear every page again (none when the job held more than
  // the allocator keeps at most: a tree that large is not kept idle); more goes back now, and
  // the rest once the thread has waited a while for another job (Workers). (The C heap keeps its free
  // pages: the main thread's next render reuses them rather than taking each page again.)
  SmallBlocks::ReleaseEmptyChunks(SmallBlocks::TakePeakChunkBytes());
  Unsettled& u = TheUnsettled();
  {
    std::lock_guard<std::mutex> hold(u.lock);
    --u.count;
    --u.puttingAway;
  }
  u.settled.notify_all();
}

void ValidationJob::Deliver() {
  if (done_) return;
  WaitForEnd();
  done_ = true;
  Delivery delivery = std::move(delivery_);
  delivery_ = nullptr;
  // Kept alive while its delivery runs (which may start a new job).
  std::shared_ptr<ValidationJob> keep;
  for (const auto& job : Jobs())
    if (job.get() == this) keep = job;
  Forget(this);
  if (delivery) delivery();
}

void ValidationJob::Cancel() {
  if (done_) return;
  stop_.request_stop();
  // A question the job waits for is abandoned by the stop; nothing else of the main
  // thread's is needed for it to end.
  WaitForEnd();
  hosts_->Cancelled();
  done_ = true;
  delivery_ = nullptr;
  Forget(this);
}

void ValidationJob::Finish() {
  if (done_) return;
  MainThread::RunPostedUntil([this] { return Ended(); });
  Deliver();
}

namespace ValidationJobs {

void Settle() {
  for (;;) {
    std::vector<std::shared_ptr<ValidationJob>> jobs = Jobs();
    if (jobs.empty()) break;
    for (const auto& job : jobs) job->Finish();
  }
  WaitTillSettled();
}

void CancelAll() {
  std::vector<std::shared_ptr<ValidationJob>> jobs = Jobs();
  for (const auto& job : jobs) job->RequestStop();
  for (const auto& job : jobs) job->Cancel();
  WaitTillSettled();
}

void AfterAnswer(std::function<void()> putAway) {
  if (!putAway) return;
  if (!Current()) {
    putAway();
    return;
  }
  try {
    tLeftovers.push_back(std::move(putAway));
  } catch (...) {
    // Without room to keep it for later, it goes now.
    putAway();
  }
}

std::function<void()> AtPutAway;

void PutAwayLater(std::function<void()> putAway) {
  {
    Unsettled& u = TheUnsettled();
    std::lock_guard<std::mutex> hold(u.lock);
    ++u.count;
    ++u.puttingAway;
  }
  const std::uint64_t pool = SmallBlocks::ThisPool();
  ValidationJob::Workers::Get().Run([pool, putAway = std::move(putAway)]() mutable {
    const bool givesBack = !putAway;
    if (AtPutAway && !givesBack) AtPutAway();
    auto returns = std::make_shared<SmallBlocks::Returns>(pool);
    {
      SmallBlocks::HoldReturnedPages hold;
      SmallBlocks::GatherReturns gather(*returns);
      try {
        if (putAway) putAway();
      } catch (...) {
        // Tearing down reports nothing; what could not go stays.
      }
      putAway = nullptr;
    }
    // The main thread's blocks go back to its chunks there; the pages of the chunks they
    // empty come back here to go back to the system, in runs.
    if (returns->Blocks() > 0)
      MainThread::Post([returns] {
        SmallBlocks::TakeBack(*returns);
        PutAwayLater(nullptr);
      });
    if (givesBack) SmallBlocks::ReleaseEmptyChunks();
    Unsettled& u = TheUnsettled();
    {
      std::lock_guard<std::mutex> hold(u.lock);
      --u.count;
      --u.puttingAway;
    }
    u.settled.notify_all();
  });
}

std::size_t Pending() { return Jobs().size(); }

std::chrono::milliseconds SetIdleRelease(std::chrono::milliseconds wait) {
  return std::chrono::milliseconds(gIdleReleaseMs.exchange(wait.count()));
}


}  // namespace ValidationJobs
