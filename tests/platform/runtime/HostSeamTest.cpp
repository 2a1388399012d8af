// The hosts' one rule: a host is the calling thread's alone, and a thread that installed none
// gets the quiet default, even while another thread has one installed.
#include <gtest/gtest.h>

#include <thread>

#include "platform/runtime/DesktopHost.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

TEST(HostSeamTest, AThreadThatInstalledNoHostGetsTheQuietDefault) {
  RecordingHost recording;
  RecordingDesktopHost desktop;
  ASSERT_EQ(&CurrentRuntimeHost(), &recording);

  RuntimeHost* seenThere = nullptr;
  RuntimeHost* ownThere = nullptr;
  DesktopHost* desktopThere = nullptr;
  std::thread worker([&] {
    seenThere = &CurrentRuntimeHost();
    desktopThere = &CurrentDesktopHost();
    // What a worker asks without a host of its own reaches nobody's recording.
    Beep();
    MsgBox("from a worker");
    CurrentDesktopHost().ActivateFileManager();
    // One it installs is its own, and goes when it is taken out.
    RecordingHost own;
    ownThere = &CurrentRuntimeHost();
    Beep();
    EXPECT_EQ(own.beeps, 1);
  });
  worker.join();

  EXPECT_EQ(seenThere, &RuntimeHostSeam::QuietDefault());
  EXPECT_EQ(desktopThere, &DesktopHostSeam::QuietDefault());
  EXPECT_NE(ownThere, seenThere);
  EXPECT_EQ(recording.beeps, 0);
  EXPECT_TRUE(recording.messages.empty());
  EXPECT_TRUE(desktop.requests.empty());
  // This thread's host stayed in force all along.
  EXPECT_EQ(&CurrentRuntimeHost(), &recording);
  EXPECT_EQ(&CurrentDesktopHost(), &desktop);
}

}  // namespace
