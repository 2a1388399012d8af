// The seam through which core code reaches what only a GUI can do: the system
// beep, a modal message box and the busy cursor. The GUI installs its host on the main
// thread at start-up, a job's worker its own, tests a RecordingHost; a thread that installed
// none gets the quiet default (messages go to standard error).
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Types.h"

class RuntimeHost {
 public:
  virtual ~RuntimeHost() = default;
  virtual void Beep() {}
  virtual void MsgBox(const String& message);
  // Runs show, work that shows the person something (a message and what follows it), where
  // this thread's messages show: here by default; a job's worker hands it to the main thread.
  virtual void Show(std::function<void()> show) { show(); }
  virtual void SetAutoWaitCursor(bool enabled) { (void)enabled; }
  // A yield point was reached (no host runs the event loop from it: long work runs on worker
  // threads); a recording host counts it.
  virtual void Yield() {}
  // The long work of the calling thread is asked to stop (a job's worker answers its stop
  // token); long loops of the core look at it now and then.
  virtual bool StopRequested() { return false; }
};

using RuntimeHostSeam = HostSeam<RuntimeHost>;
// The calling thread's host (the quiet default when it installed none).
inline RuntimeHost& CurrentRuntimeHost() { return RuntimeHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: the quiet default); answers the previous one.
inline RuntimeHost* InstallRuntimeHost(RuntimeHost* host) { return RuntimeHostSeam::Install(host); }

// Records what core code asked of the GUI, for tests.
class RecordingHost : public RuntimeHost {
 public:
  RecordingHost() : previous_(InstallRuntimeHost(this)) {}
  ~RecordingHost() override { InstallRuntimeHost(previous_); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  void Beep() override { ++beeps; }
  void MsgBox(const String& message) override { messages.push_back(message); }
  void SetAutoWaitCursor(bool enabled) override { waitCursorSwitches.push_back(enabled); }
  void Yield() override { ++yields; }

  int beeps = 0;
  int yields = 0;
  std::vector<String> messages;
  std::vector<bool> waitCursorSwitches;

 private:
  RuntimeHost* previous_;
};

void Beep();
void MsgBox(const String& message);
void DisableAutoWaitCursor();
void EnableAutoWaitCursor();
// A yield point of long work: the host hears of it on the main thread (it runs no event loop;
// the program's long work runs on worker threads, which post what they show). Nothing on any
// other thread.
void YieldToBackground();
// The calling thread's long work is asked to stop (the host in force answers).
bool WorkStopRequested();

// Marks work that the toolkit or a field does not expect to be re-entered (a menu's enabling
// pass): no event loop may run while one is alive. A yield asked for meanwhile is refused:
// it does not run, it is counted, and a debug build stops at an assertion.
class NoNestedLoop {
 public:
  NoNestedLoop();
  ~NoNestedLoop();
  NoNestedLoop(const NoNestedLoop&) = delete;
  NoNestedLoop& operator=(const NoNestedLoop&) = delete;

  // The yields refused since the process started.
  static Integer Refused();
  // Asked by whatever would run the event loop: inside such work it counts one more refusal
  // (a debug build stops at an assertion) and answers true, and the caller runs no loop.
  static bool Refuse();
};

// 1/60 s since the process started, monotonic.
Integer Ticks();
// The tick in which YieldToBackground last came back (0 before the first): a job that lets
// the event loop run once a tick counts its first tick from there, so that a step of the job
// that begins without a yield of its own does not add a tick to the wait of the last one.
Integer TicksAtLastYield();
// Microseconds since the process started, monotonic.
Double Microseconds();
