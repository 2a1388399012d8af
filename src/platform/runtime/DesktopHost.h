// The seam through which core code asks the desktop to show files: bring the file
// manager forward, reveal an item in it, open an item with its default application
// or with a named one. The GUI installs a host on the main thread that does this through
// the desktop's services; on a thread that installed none the requests do nothing. Tests
// record them.
#pragma once

#include <vector>

#include "platform/runtime/FileRef.h"
#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class DesktopHost {
 public:
  virtual ~DesktopHost() = default;
  virtual void ActivateFileManager() {}
  // Shows the folder holding item with item selected.
  virtual void Reveal(const Ref<FileRef>& item) { (void)item; }
  // Opens a file with its default application, or a folder in the file manager.
  virtual void Open(const Ref<FileRef>& item) { (void)item; }
  // Opens a file with the application named (a program name or a Mac creator code
  // that the host maps to one).
  virtual void OpenWith(const Ref<FileRef>& item, const String& application) {
    (void)item;
    (void)application;
  }
};

using DesktopHostSeam = HostSeam<DesktopHost>;
// The calling thread's host (one that does nothing when it installed none).
inline DesktopHost& CurrentDesktopHost() { return DesktopHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: the default); answers the previous one.
inline DesktopHost* InstallDesktopHost(DesktopHost* host) { return DesktopHostSeam::Install(host); }

// Records the requests as texts ("activate", "reveal <path>", "open <path>",
// "openwith <application> <path>"), for tests.
class RecordingDesktopHost : public DesktopHost {
 public:
  RecordingDesktopHost() : previous_(InstallDesktopHost(this)) {}
  ~RecordingDesktopHost() override { InstallDesktopHost(previous_); }
  RecordingDesktopHost(const RecordingDesktopHost&) = delete;
  RecordingDesktopHost& operator=(const RecordingDesktopHost&) = delete;

  void ActivateFileManager() override { requests.push_back("activate"); }
  void Reveal(const Ref<FileRef>& item) override { requests.push_back("reveal " + PathOf(item)); }
  void Open(const Ref<FileRef>& item) override { requests.push_back("open " + PathOf(item)); }
  void OpenWith(const Ref<FileRef>& item, const String& application) override {
    requests.push_back("openwith " + application + " " + PathOf(item));
  }

  std::vector<String> requests;

 private:
  static String PathOf(const Ref<FileRef>& item) { return item ? item->NativePath() : String("(nil)"); }
  DesktopHost* previous_;
};
