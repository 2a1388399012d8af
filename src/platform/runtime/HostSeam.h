// HostSeam: how lower code reaches a host that a higher floor puts behind it (the GUI's,
// a job's worker's, a test's recording one). One rule for every seam: a host is installed
// for the calling thread alone, and a thread that installed none gets the seam's quiet
// default, which shows nothing and asks nobody. The program installs its hosts on the main
// thread at start-up; a job's worker installs its own (which hands what it shows to the main
// thread), so no worker reaches the GUI through a host it did not install.
#pragma once

#include <utility>

// Host is the seam's interface; Quiet, the class of the quiet default (Host itself when
// Host's own answers are quiet). The default is one object for every thread: what it keeps,
// only the main thread writes.
template <class Host, class Quiet = Host>
class HostSeam {
 public:
  // The calling thread's host; the quiet default when it installed none.
  static Host& Current() {
    Host* const host = installed_;
    return host ? *host : QuietDefault();
  }
  // Installs host for the calling thread (nullptr: none, so the quiet default again) and
  // answers the one it replaces.
  static Host* Install(Host* host) { return std::exchange(installed_, host); }
  static Host& QuietDefault() {
    static Quiet quiet;
    return quiet;
  }

 private:
  static inline thread_local Host* installed_ = nullptr;
};
