// Shared by the batch validation tests: the fixture folder and the golden reports, a
// validator with a clock and a date the test controls, runs held after each item while the
// main thread looks and acts, and file system calls that refuse to write where a test says.
#pragma once

#include <fcntl.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "ValidationTestSupport.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/MainThread.h"
#include "platform/runtime/Shell.h"
#include "validation/ValidatorThread.h"
#include "validation/BatchValidateWindow.h"
#include "validation/ValidationJob.h"

namespace batch_test {

// The folder of documents every report test runs on, and the expected reports.
inline String FixtureFolder() { return String(ARBOLET_FIXTURES_DIR) + "/../validation/batch"; }
inline String GoldenPath(const String& name) {
  return String(ARBOLET_FIXTURES_DIR) + "/../validation/golden/" + name;
}

inline String ReadAll(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with the golden file; ARBOLET_UPDATE_GOLDEN=1 in the environment rewrites it.
inline void ExpectGolden(const String& name, const String& actual) {
  if (const char* update = std::getenv("ARBOLET_UPDATE_GOLDEN"); update && String(update) == "1")
    std::ofstream(GoldenPath(name), std::ios::binary) << actual;
  EXPECT_EQ(actual, ReadAll(GoldenPath(name))) << "golden file " << name;
}

// Refuses opening for writing the paths that begin with a prefix; with appendOnly, only
// the appends (the safe writer's new files still work), with wholeOnly only the safe
// writer's temporary files (the appends still work).
class RefusingCalls : public FileSystemCalls {
 public:
  String prefix;
  bool refuseAppends = true;
  bool refuseWholeWrites = true;
  int Open(const char* path, int flags, mode_t mode) override {
    const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
    const bool append = (flags & O_APPEND) != 0;
    if (writing && !prefix.empty() && String(path).rfind(prefix, 0) == 0 &&
        (append ? refuseAppends : refuseWholeWrites)) {
      errno = EROFS;
      return -1;
    }
    return FileSystemCalls::Open(path, flags, mode);
  }
};

// Holds a run after each item (on the run's thread) until the main thread lets it go on.
class ItemGate {
 public:
  void Install(ValidatorThread& v) {
    v.AfterItem = [this](Integer item) { Arrive(item); };
  }
  // The run's thread: waits here after item (a stop of the run lets it go too).
  void Arrive(Integer item) {
    std::unique_lock<std::mutex> hold(lock_);
    if (open_) return;
    item_ = item;
    held_ = true;
    MainThread::Wake();
    changed_.wait(hold, ValidationJobs::Token(), [&] { return !held_; });
    held_ = false;
  }
  // Main thread: the run is held after an item; answers it (0 when not held).
  Integer Held() {
    std::lock_guard<std::mutex> hold(lock_);
    return held_ ? item_ : 0;
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    held_ = false;
    changed_.notify_all();
  }
  // Holds no more (a test that stopped half-way lets its run end).
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    held_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable_any changed_;
  Integer item_ = 0;
  bool held_ = false;
  bool open_ = false;
};

class BatchTest : public validation_test::ValidationTest {
 protected:
  void TearDown() override {
    gate_.Open();
    ValidationJobs::Settle();
    validation_test::ValidationTest::TearDown();
  }
  Ref<ValidatorThread> NewValidator() {
    Ref<ValidatorThread> v = New<ValidatorThread>(nullptr);
    v->Clock = [this] { return ticks_; };
    v->ReportDate = [] { return String("Monday, January 1, 2024 12:00:00"); };
    return v;
  }
  // Runs the work the run hands the main thread until the run is held after an item or
  // has ended; answers the item (0: ended).
  Integer NextItem(ValidatorThread& v) {
    MainThread::RunPostedUntil([&] { return gate_.Held() != 0 || !v.Busy; });
    return v.Busy ? gate_.Held() : 0;
  }
  // Starts a run (unless one goes on already, started with the gate installed) and waits
  // for its end; with between, the run is held after each item while between(item) runs
  // on the main thread. Answers the items the run was held after.
  int RunToEnd(ValidatorThread& v, const std::function<void(Integer item)>& between = nullptr) {
    if (!v.Busy) {
      if (between) gate_.Install(v);
      v.CallRun();
    }
    int held = 0;
    for (Integer item; (item = NextItem(v)) != 0; ++held) {
      if (between) between(item);
      gate_.Release();
    }
    v.AfterItem = nullptr;
    EXPECT_FALSE(v.Busy);
    return held;
  }
  static String Report(const ValidatorThread& v) { return String(v.result->View()); }
  // An independent XML checker reads the file without complaint (when it is installed).
  static void ExpectWellFormed(const Ref<FileRef>& file) {
    Ref<Shell> xmllint = New<Shell>();
    xmllint->TimeOut = 30000;
    xmllint->Execute("xmllint", {"--noout", file->NativePath()});
    if (xmllint->ErrorCode() == Shell::kNotFound) return;
    EXPECT_EQ(xmllint->ErrorCode(), 0) << xmllint->Result();
  }
  // The report with CR shown as LF, after checking that it holds no LF of its own.
  static String Lines(const String& report) {
    EXPECT_EQ(report.find('\n'), String::npos);
    String lines = report;
    for (char& c : lines)
      if (c == '\r') c = '\n';
    return lines;
  }

  // Read by the validators' clock on the run's thread: changed only while no run goes on
  // or while it is held.
  Integer ticks_ = 1000;
  ItemGate gate_;
};

}  // namespace batch_test
