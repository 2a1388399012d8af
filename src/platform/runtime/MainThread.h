// The program's main thread (the one that runs the event loop) and the work other threads
// hand to it. A job's worker thread never touches a window: what it has to show or ask is
// posted here and runs on the main thread. Posted work waits in one queue, in order; the GUI
// installs a poster through which the event loop is told to drain it at its top level.
// Without a poster (the command line, the core's tests) the main thread drains it itself.
#pragma once

#include <cstddef>
#include <functional>

namespace MainThread {

using Work = std::function<void()>;

// Installs the poster, which must make RunPosted run on the main thread soon (nullptr: none),
// and answers the previous one. It is called once each time the queue stops being empty, on
// the posting thread, under the queue's lock (so it must not call back here); a call in
// progress ends before InstallPoster answers, so that the previous poster is called no more
// after it.
std::function<void()> InstallPoster(std::function<void()> poster);
// Hands work to the main thread; callable from any thread.
void Post(Work work);
// Runs the work waiting in the queue, in the order it came; answers how many ran. Main
// thread only.
std::size_t RunPosted();
// Main thread: waits until done() answers true, running posted work as it comes (a worker
// may be waiting for it). done is asked again after each Wake and each post.
void RunPostedUntil(const std::function<bool()>& done);
// Tells a RunPostedUntil in progress to ask its done() again; callable from any thread.
void Wake();
// The calling thread is the main thread: the one that loaded the program.
bool IsMain();

}  // namespace MainThread
