// What the validation service needs from the program around it: two settings, the
// question and open dialog of the DTD search, the memory check before a DTD is loaded,
// the DTD progress window and the preferences window. The GUI installs GuiValidationHost on
// the main thread at start-up; a validation job's worker thread installs its own, which asks
// the main thread; on a thread that installed none nobody can be asked, so every missing
// file is taken as declined, and nothing is shown (the command line answering in-process
// installs one that only carries the settings).
//
// The ValidationGuard keeps validations from interleaving on the state they share: a
// validation job holds it on its worker thread for its DTD phase, in which it uses and
// replaces the single-entry DTD cache's manager. The cache's entry, the match table and the
// DTD and search folders are also read as immutable copies taken under short locks, so the
// main thread reads them without the guard.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ValidationHost {
 public:
  virtual ~ValidationHost() = default;

  // The setting "fastdtd".
  virtual Boolean FastDTDParse() { return true; }
  // The setting "ignorewhite".
  virtual Boolean ViewIgnoreWhiteSpace() { return true; }
  // Whether a person can be asked at all; false turns every validation's questions off.
  virtual Boolean CanAsk() { return false; }
  // Whether the DTD cache is shown (the menus offer to clear and save it): its entry then stays
  // until a DTD read anew replaces it. Otherwise the entry a document does not use goes before
  // the document's DTD is read, which takes the memory it held.
  virtual Boolean ShowsDTDCache() { return false; }
  // A beep and a modal question with "Yes" (default) and "No"; true for "Yes".
  virtual Boolean BeepYesNo(const String& question) {
    (void)question;
    return false;
  }
  // The open dialog for every kind of file, starting at offered (a file or folder, which
  // may be missing; nil for the dialog's own choice); nil when cancelled.
  virtual Ref<FileRef> ChooseAnyFile(const Ref<FileRef>& offered) {
    (void)offered;
    return nullptr;
  }
  // Whether an action needing minimum KB (recommended KB) may go ahead. The default
  // compares with the fixed free figure of 2,000,000 KB and never asks.
  virtual Boolean AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended, const String& action);
  // The DTD progress window: shown (made when missing) with a title, given a text, closed.
  virtual void ProgressShow() {}
  virtual void ProgressTitle(const String& title) { (void)title; }
  virtual void ProgressMsg(const String& text) { (void)text; }
  virtual void ProgressClose() {}
  // The cancel keys typed in the progress window call stop (it stops the job whose parse the
  // window shows).
  virtual void ProgressStops(std::function<void()> stop) { (void)stop; }
  // Brings the preferences window forward.
  virtual void ShowPreferences() {}
};

using ValidationHostSeam = HostSeam<ValidationHost>;
// The calling thread's host (the quiet default when it installed none).
inline ValidationHost& CurrentValidationHost() { return ValidationHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: the quiet default); answers the previous one.
inline ValidationHost* InstallValidationHost(ValidationHost* host) { return ValidationHostSeam::Install(host); }

// Those told when a validation asks its person for a missing file (the question and the
// open dialog after it) and when the answer is in. The batch validator shows that it
// waits and leaves the time out of its run. A watcher hears the questions asked on the
// thread that added it, and stays until it is removed.
class QuestionWatcher {
 public:
  virtual ~QuestionWatcher() = default;
  virtual void QuestionAsked() = 0;
  virtual void QuestionAnswered() = 0;
};
void AddQuestionWatcher(QuestionWatcher* watcher);
void RemoveQuestionWatcher(QuestionWatcher* watcher);
// Tells the watchers for as long as it lives that a question is up.
class QuestionUp {
 public:
  QuestionUp();
  ~QuestionUp();
  QuestionUp(const QuestionUp&) = delete;
  QuestionUp& operator=(const QuestionUp&) = delete;
};

// One validation at a time on the shared state. A validation holds the guard from its first
// look at the shared state to its last. A worker thread that wants it waits its turn: the
// guard goes to the waiting jobs in the order they came, so a batch that takes it for each
// file lets a job that came meanwhile in before its next file. The main thread never waits (a worker holding it may be waiting for the main
// thread's answer to a question): Hold then reports Acquired() false, as it does for the
// thread that holds it already, and the caller must not touch the shared state.
namespace ValidationGuard {

class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  Boolean Acquired() const { return acquired_; }

 private:
  Boolean acquired_ = false;
};

// The jobs waiting for the guard.
std::size_t Waiting();
// Runs action now when no validation holds the guard, else on the main thread as soon as
// the holder lets go. Main thread only.
void WhenIdle(std::function<void()> action);

}  // namespace ValidationGuard
