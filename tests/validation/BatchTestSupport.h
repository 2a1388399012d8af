// Shared by the batch validation tests: the fixture folder and the golden reports, a
// validator with a clock and a date the test controls, runs driven one main-thread turn
// at a time, and file system calls that refuse to write where a test says.
#pragma once

#include <fcntl.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "ValidationTestSupport.h"
#include "platform/gui/Thread.h"
#include "platform/runtime/FileSystemCalls.h"
#include "platform/runtime/Shell.h"
#include "validation/ValidatorThread.h"
#include "validation/BatchValidateWindow.h"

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

class BatchTest : public validation_test::ValidationTest {
 protected:
  Ref<ValidatorThread> NewValidator() {
    Ref<ValidatorThread> v = New<ValidatorThread>(nullptr);
    v->Clock = [this] { return ticks_; };
    v->SliceMs = 0;  // one item per turn, whatever the machine's speed
    v->ReportDate = [] { return String("Monday, January 1, 2024 12:00:00"); };
    return v;
  }
  // Starts a run and gives the thread turns until it is no longer busy; answers the turns.
  int RunToEnd(ValidatorThread& v, const std::function<void(int turn)>& between = nullptr) {
    v.CallRun();
    int turns = 0;
    while (v.Busy && turns < 10000) {
      Thread::YieldNow();
      ++turns;
      if (between) between(turns);
    }
    EXPECT_FALSE(v.Busy);
    return turns;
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

  Integer ticks_ = 1000;
};

}  // namespace batch_test
