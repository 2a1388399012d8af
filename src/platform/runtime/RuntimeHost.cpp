/*
 * Forwards the free functions of the GUI seam to the calling thread's host, keeps the depth count
 * behind NoNestedLoop with its tally of refused yields, and measures ticks and microseconds from
 * one steady-clock start fixed during static initialization.
 */
#include "platform/runtime/RuntimeHost.h"

#include <cassert>
#include <chrono>
#include <cstdio>

#include "platform/runtime/MainThread.h"

namespace {
// How deep in work that must not be re-entered, and the yields refused inside such work.
int gNoLoopDepth = 0;
Integer gRefusedYields = 0;
// Set only by YieldToBackground, and only after a yield it did not refuse.
Integer gLastYieldTicks = 0;

// The function-local static gives a start even to code that asks during another file's static
// initialization.
std::chrono::steady_clock::time_point StartTime() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}
// Pin the start to process start-up rather than the first call.
const auto kPinStart = StartTime();
}  // namespace

void RuntimeHost::MsgBox(const String& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

void Beep() { CurrentRuntimeHost().Beep(); }
void MsgBox(const String& message) { CurrentRuntimeHost().MsgBox(message); }
void DisableAutoWaitCursor() { CurrentRuntimeHost().SetAutoWaitCursor(false); }
void EnableAutoWaitCursor() { CurrentRuntimeHost().SetAutoWaitCursor(true); }
// Off the main thread or inside a NoNestedLoop nothing runs, and the last-yield tick stays as it
// was.
void YieldToBackground() {
  if (!MainThread::IsMain() || NoNestedLoop::Refuse()) return;
  CurrentRuntimeHost().Yield();
  gLastYieldTicks = Ticks();
}

bool WorkStopRequested() { return CurrentRuntimeHost().StopRequested(); }

Integer TicksAtLastYield() { return gLastYieldTicks; }

NoNestedLoop::NoNestedLoop() { ++gNoLoopDepth; }
NoNestedLoop::~NoNestedLoop() { --gNoLoopDepth; }

Integer NoNestedLoop::Refused() { return gRefusedYields; }

bool NoNestedLoop::Refuse() {
  if (gNoLoopDepth == 0) return false;
  ++gRefusedYields;
  // The literal is a non-null pointer, so its negation is false and the assertion always fires in
  // a debug build, showing the text in its report.
  assert(!"the event loop asked to run inside work that must not be re-entered");
  return true;
}

// Microseconds scaled to sixtieths and truncated: 25,000 µs gives 1,500,000 / 1,000,000 = 1 tick,
// and one second gives 60.
Integer Ticks() {
  auto elapsed = std::chrono::steady_clock::now() - StartTime();
  return static_cast<Integer>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 60 /
                              1000000);
}

Double Microseconds() {
  auto elapsed = std::chrono::steady_clock::now() - StartTime();
  return static_cast<Double>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}
