// Validation jobs on their worker threads: two documents sharing one DTD judged at once, a
// question a job asks answered on the main thread, a stop that reaches a job waiting for an
// answer or for the validation another job holds, a job's last post, made before its end
// is told, a job's message shown through the main thread, where a delivery runs, the guard
// taken in turn, and the progress window kept by the job whose parse it shows. (The ThreadSanitizer stage of CI runs these, with the batch and
// socket tests.)
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "ValidationTestSupport.h"
#include "dtd/DTDProgressHost.h"
#include "platform/gui/Application.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/SmallBlocks.h"
#include "text/EncodingCatalog.h"
#include "text/EncodingServices.h"
#include "text/Files.h"
#include "validation/AppDtdManager.h"
#include "validation/ValidationEvents.h"
#include "validation/GuiValidationHost.h"
#include "validation/ProgressFeedBackWindow.h"
#include "validation/ValidationJob.h"

using validation_test::ScriptedHost;

namespace {

const char kDTD[] = "<!ELEMENT doc (p)*>\n<!ELEMENT p (#PCDATA)>\n";

class ValidationJobTest : public validation_test::ValidationTest {
 protected:
  // The verdict text of the file, judged on a job of its own; "" for valid.
  std::shared_ptr<ValidationJob> Judge(const Ref<FileRef>& file, std::shared_ptr<std::string> verdict) {
    return ValidationJob::Start([file, verdict](std::stop_token) -> ValidationJob::Delivery {
      Ref<Encoding> encoding;
      VerdictRef error;
      const Tessel text = Files::ReadDocumentText(file, encoding, error);
      VerdictRef v = error ? error : ValidationEvents::SourceVerdict(text, file, encoding, false);
      const std::string answer = v ? v->Reason.ToString() : std::string();
      return [verdict, answer] { *verdict = answer; };
    });
  }
  void TearDown() override {
    ValidationJobs::CancelAll();
    validation_test::ValidationTest::TearDown();
  }
};

TEST_F(ValidationJobTest, DocumentsSharingOneDTDJudgedAtOnceGetTheirOwnVerdicts) {
  Write("doc.dtd", kDTD);
  const Ref<FileRef> good =
      Write("good.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>x</p></doc>\n");
  const Ref<FileRef> bad =
      Write("bad.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><q/></doc>\n");
  std::vector<std::shared_ptr<std::string>> verdicts;
  for (int i = 0; i < 8; ++i) {
    verdicts.push_back(std::make_shared<std::string>("none"));
    Judge(i % 2 ? bad : good, verdicts.back());
  }
  ValidationJobs::Settle();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    if (i % 2)
      EXPECT_EQ(verdicts[i]->rfind("XML-Validity: ", 0), 0u) << *verdicts[i];
    else
      EXPECT_EQ(*verdicts[i], "");
  }
}

// Preferences OK while a job reads files: the job reads with the assumed encoding and the
// UTF-8 check it started with, and the main thread's new settings never meet its reading
// (under ThreadSanitizer too).
TEST_F(ValidationJobTest, AJobReadsWithTheReadingSettingsItStartedWith) {
  // Not UTF-8 and declaring no encoding: refused while the check is on.
  const Ref<FileRef> file = Write("latin.xml", "<?xml version=\"1.0\"?>\n<a>caf\xE9</a>\n");
  const Boolean skipBefore = EncodingServices::SkipUTF8Validation;
  const Ref<Encoding> assumedBefore = EncodingStuff::AssumedUTFIn;
  EncodingServices::SkipUTF8Validation = false;
  EncodingStuff::AssumedUTFIn = EncodingCatalog::UTF8();
  std::atomic<int> reads{0};
  std::vector<std::string> outcomes;
  const auto reading = [&](std::stop_token stop) -> ValidationJob::Delivery {
    std::vector<std::string> mine;
    while (!stop.stop_requested()) {
      Ref<Encoding> encoding;
      VerdictRef error;
      Files::ReadDocumentText(file, encoding, error);
      mine.push_back(error ? "refused" : "read");
      reads.fetch_add(1, std::memory_order_relaxed);
    }
    return [&outcomes, mine] { outcomes = mine; };
  };
  const std::shared_ptr<ValidationJob> job = ValidationJob::Start(reading);
  // The job reads on; the settings change as the window's OK sets them, and the job reads a few
  // more times. Nothing orders the change with the readings: only progress is counted.
  while (reads.load(std::memory_order_relaxed) < 1) std::this_thread::yield();
  EncodingServices::SkipUTF8Validation = true;
  EncodingStuff::AssumedUTFIn = EncodingCatalog::Get("ISO Latin1");
  const int before = reads.load(std::memory_order_relaxed);
  while (reads.load(std::memory_order_relaxed) < before + 3) std::this_thread::yield();
  job->RequestStop();
  job->Finish();
  EncodingServices::SkipUTF8Validation = skipBefore;
  EncodingStuff::AssumedUTFIn = assumedBefore;
  ASSERT_GE(outcomes.size(), 4u);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "refused"), static_cast<long>(outcomes.size()));
}

TEST_F(ValidationJobTest, AMissingDTDIsAskedForOnTheMainThreadWhileTheJobWaits) {
  ScriptedHost host;
  host.answers.push_back(false);  // No: the DTD is not looked for
  const Ref<FileRef> file =
      Write("lost.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"nowhere.dtd\">\n<doc/>\n");
  auto verdict = std::make_shared<std::string>("none");
  const auto job = Judge(file, verdict);
  job->Finish();
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_NE(verdict->find("problem with the DTD"), std::string::npos) << *verdict;
}

TEST_F(ValidationJobTest, AStopReachesAJobWaitingForAnAnswerOrForTheValidationAnotherHolds) {
  // The first job asks about a missing DTD and waits for the main thread, holding the
  // validation; the second waits for the validation. Both stop when told, with nobody answering.
  ScriptedHost host;
  std::atomic<int> asked{0};
  host.onQuestion = [&] { ++asked; };
  Write("doc.dtd", kDTD);
  const Ref<FileRef> lost =
      Write("lost.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"nowhere.dtd\">\n<doc/>\n");
  const Ref<FileRef> good =
      Write("good.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc/>\n");
  auto first = std::make_shared<std::string>("none");
  auto second = std::make_shared<std::string>("none");
  const auto asking = Judge(lost, first);
  const auto waiting = Judge(good, second);
  // Nothing posted to the main thread is run: the question stays unanswered.
  waiting->Cancel();
  asking->Cancel();
  EXPECT_EQ(*first, "none");
  EXPECT_EQ(*second, "none");
  EXPECT_EQ(asked.load(), 0);
  EXPECT_EQ(ValidationJobs::Pending(), 0u);
  MainThread::RunPosted();  // the abandoned question is never shown
  EXPECT_EQ(asked.load(), 0);
}

TEST_F(ValidationJobTest, AJobHasPostedItsLastOnceItsEndIsTold) {
  // A quit takes the application down once every job has ended: a worker that posted after its
  // end was told would call the poster of an application on its way out.
  std::latch mayEnd(1);
  std::atomic<ValidationJob*> watched{nullptr};
  std::atomic<int> posts{0}, postsAfterEnd{0};
  const auto previous = MainThread::InstallPoster([&] {
    if (ValidationJob* job = watched.load()) {
      ++posts;
      if (job->Ended()) ++postsAfterEnd;
    }
  });
  MainThread::RunPosted();
  const auto job = ValidationJob::Start([&](std::stop_token) -> ValidationJob::Delivery {
    mayEnd.wait();
    return [] {};
  });
  watched.store(job.get());
  mayEnd.count_down();
  job->Finish();
  MainThread::InstallPoster(previous);
  EXPECT_GT(posts.load(), 0);  // its delivery
  EXPECT_EQ(postsAfterEnd.load(), 0);
}

// A message a job shows (the DTD templates' beep when memory runs short among them) reaches the
// person through the main thread: the beep, the box, and the menus' pass after the box.
TEST_F(ValidationJobTest, AWorkersMessageReachesThePersonThroughTheMainThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> passesOffMain{0};
  std::vector<std::size_t> passesAfterBoxes;
  Files::SetAfterMessageHook([&] {
    if (std::this_thread::get_id() != mainThread)
      ++passesOffMain;
    else
      passesAfterBoxes.push_back(recording_.messages.size());
  });
  const auto job = ValidationJob::Start([](std::stop_token) -> ValidationJob::Delivery {
    Files::BeepBox("Short of memory");
    Files::BetterMsg_Box("Done");
    return [] {};
  });
  job->Finish();
  Files::SetAfterMessageHook(nullptr);
  EXPECT_EQ(passesOffMain.load(), 0);
  EXPECT_EQ(recording_.beeps, 1);
  EXPECT_EQ(recording_.messages, (std::vector<String>{"Short of memory", "Done"}));
  EXPECT_EQ(passesAfterBoxes, (std::vector<std::size_t>{1, 2}));
}

// What a job's work is done with (the tree it checked) is put away on its thread after its
// answer is delivered: the verdict shows without waiting for the teardown, and Settle waits
// for it.
TEST_F(ValidationJobTest, WhatAJobLeavesIsPutAwayAfterItsAnswerIsDelivered) {
  std::mutex lock;
  std::condition_variable changed;
  bool delivered = false, putAway = false, deliveredFirst = false;
  std::thread::id workerThread, putAwayThread;
  ValidationJob::Start([&](std::stop_token) -> ValidationJob::Delivery {
    workerThread = std::this_thread::get_id();
    ValidationJobs::AfterAnswer([&] {
      std::unique_lock<std::mutex> hold(lock);
      // Put away before the answer went out, this would wait in vain.
      deliveredFirst = changed.wait_for(hold, std::chrono::minutes(1), [&] { return delivered; });
      putAwayThread = std::this_thread::get_id();
      putAway = true;
    });
    return [&] {
      std::lock_guard<std::mutex> hold(lock);
      delivered = true;
      changed.notify_all();
    };
  });
  MainThread::RunPostedUntil([&] {
    std::lock_guard<std::mutex> hold(lock);
    return delivered;
  });
  ValidationJobs::Settle();
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_TRUE(putAway);
  EXPECT_TRUE(deliveredFirst);
  EXPECT_EQ(putAwayThread, workerThread);
}

// Makes bytes' worth of small blocks on the calling thread and frees them again.
void MakeAndFreeBlocks(std::size_t bytes) {
  std::vector<void*> blocks(bytes / 64);
  for (void*& b : blocks) b = SmallBlocks::Allocate(64);
  for (void* b : blocks) SmallBlocks::Free(b, 64);
}

// The emptied chunks every thread returned that keep their pages (seen from a thread of its own,
// which keeps none).
std::size_t ReturnedBytes() {
  std::size_t bytes = 0;
  std::thread([&] { bytes = SmallBlocks::KeptEmptyBytes(); }).join();
  return bytes;
}

// A job's tree leaves its memory to the next job (no page of it to be taken and cleared again),
// as much as it held at once, and what other threads left beyond that goes back; once the
// worker has waited a while for another job, the rest goes back too.
TEST_F(ValidationJobTest, AJobLeavesItsMemoryToTheNextUntilItsThreadWaitsAWhile) {
  MakeAndFreeBlocks(64);
  if (SmallBlocks::ChunkBytes() == 0) GTEST_SKIP() << "blocks are plain allocations in this build";
  const auto previous = ValidationJobs::SetIdleRelease(std::chrono::hours(1));
  const std::size_t mb = 1u << 20;
  MakeAndFreeBlocks(16 * mb);
  ValidationJob::Start([mb](std::stop_token) -> ValidationJob::Delivery {
    MakeAndFreeBlocks(4 * mb);
    return [] {};
  })->Finish();
  ValidationJobs::Settle();
  EXPECT_GE(ReturnedBytes(), 7 * mb / 2);
  EXPECT_LT(ReturnedBytes(), 7 * mb);

  ValidationJobs::SetIdleRelease(std::chrono::milliseconds(0));
  ValidationJob::Start([](std::stop_token) -> ValidationJob::Delivery { return [] {}; })->Finish();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (ReturnedBytes() > 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ReturnedBytes(), 0u);
  ValidationJobs::SetIdleRelease(previous);
}

// Where a delivery runs: wherever the main thread runs what was posted to it, so inside a
// modal dialog's loop, and inside another job's Finish, which runs every post while it waits.
TEST_F(ValidationJobTest, ADeliveryRunsInsideAModalLoopAndInsideAnotherJobsFinish) {
  if (!Application::Current()) GTEST_SKIP() << "no application object";
  const auto ended = [](const std::shared_ptr<ValidationJob>& job) {
    while (!job->Ended()) std::this_thread::yield();
  };
  {
    QDialog dialog;
    bool deliveredInside = false;
    const auto job = ValidationJob::Start([&](std::stop_token) -> ValidationJob::Delivery {
      return [&] { deliveredInside = dialog.isVisible(); };
    });
    ended(job);
    // Posted after the delivery's turn of the event loop, so it closes the dialog after it.
    QMetaObject::invokeMethod(&dialog, [&] { dialog.reject(); }, Qt::QueuedConnection);
    dialog.exec();
    EXPECT_TRUE(deliveredInside);
    EXPECT_TRUE(job->Done());
  }
  {
    bool firstDelivered = false;
    const auto first = ValidationJob::Start([&](std::stop_token) -> ValidationJob::Delivery {
      return [&] { firstDelivered = true; };
    });
    ended(first);
    const auto second = ValidationJob::Start([](std::stop_token) -> ValidationJob::Delivery { return [] {}; });
    second->Finish();
    EXPECT_TRUE(firstDelivered);
    EXPECT_TRUE(first->Done());
  }
}

TEST_F(ValidationJobTest, TheGuardGoesToTheWaitingInTheOrderTheyCame) {
  // One thread holds the guard, a second comes and waits; the first lets go and asks again at
  // once, as a batch does for its next file: it waits behind the second.
  std::mutex lock;
  std::vector<char> order;
  std::atomic<bool> firstHolds{false};
  std::thread first([&] {
    {
      ValidationGuard::Hold hold;
      firstHolds = true;
      while (ValidationGuard::Waiting() == 0) std::this_thread::yield();
    }
    ValidationGuard::Hold again;
    std::lock_guard<std::mutex> hold(lock);
    order.push_back('1');
  });
  std::thread second([&] {
    while (!firstHolds) std::this_thread::yield();
    ValidationGuard::Hold hold;
    std::lock_guard<std::mutex> guard(lock);
    order.push_back('2');
  });
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<char>{'2', '1'}));
  EXPECT_EQ(ValidationGuard::Waiting(), 0u);
}

// The DTD parse's clock, in the test's hands: every look is 100 ticks (well over a second) after
// the one before, so that each parse shows its progress.
class FastParseClock {
 public:
  FastParseClock() : previous_(Dtd::ParseClock) { Dtd::ParseClock = [] { return ticks_ += 100; }; }
  ~FastParseClock() { Dtd::ParseClock = previous_; }

 private:
  static inline std::atomic<Integer> ticks_{0};
  Integer (*previous_)();
};

TEST_F(ValidationJobTest, TheProgressWindowComesUpForEveryLongParseOfTheDTDAReParseAfterAChangeIncluded) {
  ScriptedHost host;
  const FastParseClock clock;
  std::string dtd = kDTD;
  for (int i = 0; i < 10; ++i) dtd += "<!ELEMENT e" + std::to_string(i) + " EMPTY>\n";
  const Ref<FileRef> dtdFile = Write("doc.dtd", dtd);
  const Ref<FileRef> file =
      Write("doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>x</p></doc>\n");
  const auto shown = [&] {
    const auto verdict = std::make_shared<std::string>("none");
    host.progress.clear();
    Judge(file, verdict)->Finish();
    EXPECT_EQ(*verdict, "");
    const auto& p = host.progress;
    return !p.empty() && p.front() == "show" && p.back() == "close";
  };
  EXPECT_TRUE(shown());
  EXPECT_EQ(host.progress[1], "title:Parsing DTD 'doc.dtd'");
  EXPECT_FALSE(shown());  // the DTD kept from the parse: nothing parsed
  Write("doc.dtd", dtd + "<!-- changed -->\n");
  Touch(dtdFile, 2);
  EXPECT_TRUE(shown());  // parsed again
}

// A parse that reports at once, then waits at its next look until its job is told to stop.
class HeldAfterItsFirstReport {
 public:
  HeldAfterItsFirstReport() : previous_(Dtd::ParseClock) {
    looks_ = 0;
    Dtd::ParseClock = [] {
      const Integer now = ++looks_ * 100;
      if (looks_ > 3) {
        std::mutex lock;
        std::condition_variable_any never;
        std::unique_lock<std::mutex> hold(lock);
        never.wait_for(hold, ValidationJobs::Token(), std::chrono::minutes(1), [] { return false; });
      }
      return now;
    };
  }
  ~HeldAfterItsFirstReport() { Dtd::ParseClock = previous_; }

 private:
  static inline std::atomic<Integer> looks_{0};
  Integer (*previous_)();
};

TEST_F(ValidationJobTest, TheCancelKeysInTheProgressWindowStopTheJobWhoseParseItShows) {
  if (!Application::Current()) GTEST_SKIP() << "no application object";
  GuiValidationHost host;
  ValidationHost* const previousHost = InstallValidationHost(&host);
  std::string dtd = kDTD;
  for (int i = 0; i < 20; ++i) dtd += "<!ELEMENT e" + std::to_string(i) + " EMPTY>\n";
  Write("doc.dtd", dtd);
  const Ref<FileRef> file =
      Write("doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc><p>x</p></doc>\n");
  struct CancelKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  for (const CancelKey& c : {CancelKey{Qt::Key_Escape, Qt::NoModifier, "\x1b"},
                             CancelKey{Qt::Key_Period, Qt::ControlModifier, "."}}) {
    const HeldAfterItsFirstReport held;
    const auto verdict = std::make_shared<std::string>("none");
    const auto job = Judge(file, verdict);
    MainThread::RunPostedUntil([] {
      const Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing();
      return w && w->onCancel;
    });
    const Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QApplication::sendEvent(w->Widget(), &press);
    EXPECT_TRUE(job->StopRequested()) << c.text;
    job->Finish();
    EXPECT_NE(verdict->find("User cancelled the DTD parse."), std::string::npos) << *verdict;
    EXPECT_FALSE(ProgressFeedBackWindow::Existing()) << c.text;
  }
  InstallValidationHost(previousHost);
}

// Each job's DTD parse reports at once, waits at its next look until the test lets the parses go
// on, and waits again at a later look until its job is told to stop.
class EachHeldAfterItsFirstReport {
 public:
  EachHeldAfterItsFirstReport() : previous_(Dtd::ParseClock) {
    state_ = std::make_shared<State>();
    Dtd::ParseClock = [] {
      thread_local const ValidationJob* job = nullptr;
      thread_local const State* of = nullptr;
      thread_local Integer looks = 0;
      if (job != ValidationJobs::Current() || of != state_.get()) {
        job = ValidationJobs::Current();
        of = state_.get();
        looks = 0;
      }
      ++looks;
      if (looks == 4 || looks == 9) state_->Hold(looks == 9);
      return looks * 100;
    };
  }
  ~EachHeldAfterItsFirstReport() {
    Release();
    Dtd::ParseClock = previous_;
  }
  void Release() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->released = true;
    state_->changed.notify_all();
  }
  // The holds reached so far.
  int Held() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->held;
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable_any changed;
    int held = 0;
    bool released = false;
    void Hold(bool untilStopped) {
      std::unique_lock<std::mutex> hold(lock);
      ++held;
      MainThread::Wake();
      changed.wait_for(hold, ValidationJobs::Token(), std::chrono::minutes(1),
                       [&] { return !untilStopped && released; });
    }
  };
  static inline std::shared_ptr<State> state_;
  Integer (*previous_)();
};

TEST_F(ValidationJobTest, AJobClosesOnlyTheProgressWindowOfItsOwnParse) {
  if (!Application::Current()) GTEST_SKIP() << "no application object";
  struct Installed : GuiValidationHost {
    Installed() : previous(InstallValidationHost(this)) {}
    ~Installed() override { InstallValidationHost(previous); }
    ValidationHost* previous;
  } host;
  std::string dtd = kDTD;
  for (int i = 0; i < 20; ++i) dtd += "<!ELEMENT e" + std::to_string(i) + " EMPTY>\n";
  // Two DTDs parsed at once, outside any validation (as DTD To Holder parses).
  const auto parse = [&dtd](const char* name) {
    return ValidationJob::Start([name = String(name), text = String(dtd)](std::stop_token) {
      Ref<AppDtdManager> manager = NewDTDManager<AppDtdManager>();
      manager->FileName = name;
      manager->ParseDTD(Tessel(text), false);
      return ValidationJob::Delivery();
    });
  };
  const auto shown = [] {
    const Ref<ProgressFeedBackWindow> w = ProgressFeedBackWindow::Existing();
    return w && w->onCancel ? w->Title() : String();
  };
  const auto escape = [] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(ProgressFeedBackWindow::Existing()->Widget(), &press);
  };
  {
    // A job stopped while another's parse shows in the window leaves the window to that one.
    EachHeldAfterItsFirstReport held;
    const auto a = parse("a.dtd");
    MainThread::RunPostedUntil([&] { return held.Held() == 1; });
    MainThread::RunPosted();
    EXPECT_EQ(shown(), "Parsing DTD 'a.dtd'");
    const auto b = parse("b.dtd");
    MainThread::RunPostedUntil([&] { return held.Held() == 2; });
    MainThread::RunPosted();
    b->Cancel();
    MainThread::RunPosted();
    ASSERT_EQ(shown(), "Parsing DTD 'a.dtd'");
    escape();
    EXPECT_TRUE(a->StopRequested());
    a->Finish();
    EXPECT_FALSE(ProgressFeedBackWindow::Existing());
  }
  {
    // When the job whose parse the window shows is stopped, the window closes; the other
    // job's next report opens it for that job's parse, its cancel keys stopping that job.
    EachHeldAfterItsFirstReport held;
    const auto a = parse("a.dtd");
    MainThread::RunPostedUntil([&] { return held.Held() == 1; });
    const auto b = parse("b.dtd");
    MainThread::RunPostedUntil([&] { return held.Held() == 2; });
    MainThread::RunPosted();
    a->Cancel();
    EXPECT_FALSE(ProgressFeedBackWindow::Existing());
    held.Release();
    MainThread::RunPostedUntil([&] { return held.Held() == 3; });
    MainThread::RunPosted();
    ASSERT_EQ(shown(), "Parsing DTD 'b.dtd'");
    escape();
    EXPECT_TRUE(b->StopRequested());
    b->Finish();
    EXPECT_FALSE(ProgressFeedBackWindow::Existing());
  }
}

}  // namespace
