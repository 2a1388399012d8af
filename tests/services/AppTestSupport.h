// Shared by the tests of the services and of the application object (each binary makes one offscreen application
// object before any test runs, for the tests that draw or open windows): a fixture that points the program's
// folders (Preferences, user data, desktop, home and the shipped data folder) at a fresh temporary folder,
// records beeps, message boxes and dialogs, and starts every test with an empty preference store and the
// settings at their initial values.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "services/AppShellHost.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/Types.h"

namespace apptest {

// The stand-in host plus a record of the requests that have no visible result.
class RecordingShellHost : public AppShellHost {
 public:
  RecordingShellHost() : previous_(InstallAppShellHost(this)) {}
  ~RecordingShellHost() override { InstallAppShellHost(previous_); }
  RecordingShellHost(const RecordingShellHost&) = delete;
  RecordingShellHost& operator=(const RecordingShellHost&) = delete;

  void ViewXMLInViewer(const Ref<Window>&, const NodeRef& node) override { viewed.push_back(node); }
  void PlaySound(const Ref<FileRef>& file) override { sounds.push_back(file->NativePath()); }
  void SetWaitCursor(Boolean wait) override { cursor.push_back(wait); }
  void QuitApplication() override { ++quits; }

  std::vector<NodeRef> viewed;
  std::vector<String> sounds;
  std::vector<bool> cursor;
  int quits = 0;

 private:
  AppShellHost* previous_;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Paths inside the temporary folder.
  std::filesystem::path ConfigDir() const { return root_ / "config" / "arbolet"; }
  std::filesystem::path PrefPath() const { return ConfigDir() / "Arbolet"; }
  std::filesystem::path DesktopDir() const { return root_ / "Desktop"; }
  std::filesystem::path UserDataDir() const { return root_ / "data" / "arbolet"; }
  std::filesystem::path ShippedDir() const { return root_ / "shipped"; }

  RecordingHost runtime;
  ScriptedDialogs dialogs;
  RecordingShellHost shell;

 private:
  std::filesystem::path root_;
  std::vector<std::pair<String, std::optional<String>>> savedEnv_;
};

String ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const String& bytes);
// The bytes of a file under tests/fixtures/app/.
String Fixture(const String& name);

}  // namespace apptest
