// What the tests of the validation events share: the application object for the socket
// tests, and the command line run in-process or against a server served by this thread.
#pragma once

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/runtime/MainThread.h"
#include "platform/runtime/Types.h"
#include "validation/ValidationCommandLine.h"

namespace validation_test {

inline QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "validation_tests";
  static char* argv[] = {name, nullptr};
  // The window tests of this binary may have made the application object already.
  static QCoreApplication* app =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

struct CommandResult {
  int status;
  String out;
  String err;
};

inline CommandResult RunCommand(const std::vector<String>& args, const String& input,
                                const String& socketPath) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = ValidationCommandLine::Run(args, in, out, err, socketPath);
  return {status, out.str(), err.str()};
}

// Runs the command on another thread while this one serves the socket (its event loop, and
// the work validation jobs hand it).
inline CommandResult RunAgainstServer(const std::vector<String>& args, const String& input,
                                      const String& socketPath,
                                      const std::function<void()>& whileWaiting = nullptr) {
  CommandResult result{};
  std::atomic<bool> done{false};
  std::thread client([&] {
    result = RunCommand(args, input, socketPath);
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    App().processEvents(QEventLoop::AllEvents, 10);
    MainThread::RunPosted();
    if (whileWaiting) whileWaiting();
  }
  client.join();
  return result;
}

}  // namespace validation_test
