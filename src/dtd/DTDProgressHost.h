// The tool bar's progress display as the validation walk sees it. The GUI installs a
// host at start-up that answers the tool-bar window's "ParseObserver1" sink while that
// window is visible (on the main thread; a job's worker installs one that hands the
// progress to it); on a thread that installed none (headless runs, tests that install none)
// a validation reports no progress.
#pragma once

#include "platform/runtime/HostSeam.h"
#include "xml/ParseObserver.h"

class DTDProgressHost {
 public:
  virtual ~DTDProgressHost() = default;
  // The progress sink of the tool-bar window when the window is visible; nil otherwise.
  virtual ParseObserverRef VisibleProgressSink() { return nullptr; }
};

namespace Dtd {

using ProgressHostSeam = HostSeam<DTDProgressHost>;
// Installs host (nullptr: none) for the calling thread (a worker installs one that hands
// the progress to the tool bar on the main thread) and answers the one it replaces.
inline DTDProgressHost* InstallProgressHost(DTDProgressHost* host) { return ProgressHostSeam::Install(host); }
// The calling thread's host's visible sink; nil without a host or while the tool bar is hidden.
inline ParseObserverRef ToolBarProgressSink() { return ProgressHostSeam::Current().VisibleProgressSink(); }
// The clock (1/60 s, Ticks by default) the DTD parse paces its progress reports and its first
// report's delay by; tests replace it.
extern Integer (*ParseClock)();

}  // namespace Dtd
