// Shared by the document window's tests: a scratch folder with the user folders pointed
// into it, the settings a new preference file gives, the scripted dialogs, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GuiTestSupport.h"
#include "services/AppDataFolders.h"
#include "services/PreferenceStore.h"
#include "services/Settings.h"
#include "services/SettingsTable.h"
#include "services/AppShellHost.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/FileRef.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "editor/DocumentWindow.h"
#include "xml/XML_Constants.h"

namespace doctest {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      started = true;
      XML_Constants::CreateTheXmlTables();
      if (EncodingCatalog::Count() < 0) EditorAppCore::BuildDefaultEncodings();
    }
    // An earlier test's last key or click may have held a modifier (Shift flips where a node
    // goes): the modifiers of the last input event are none again.
    {
      QWidget neutral;
      guitest::Mouse(&neutral, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton);
    }
    char pattern[] = "/tmp/arbolet-doc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      std::filesystem::create_directories(dir / name);
      setenv(name, (dir / name).c_str(), 1);
    }
    using namespace EncodingServices;
    using namespace PreferenceStore;
    using namespace Settings;
    if (prefsXML) prefsXML->Dispose();
    prefsXML = New<MarkupNode>();
    lPrefSaveLines = 1;
    OpenFileInTree = true;
    ViewIgnoreWhiteSpace = false;
    CanSaveNonUTF8 = false;
    EditorAppCore::SkipUTF8Validation = false;
    EditorAppCore::DefaultColors();
    MainTextColor = RGB(0, 0, 0);
    MainTextBackColor = RGB(255, 255, 255);
    MainTextFont = "Monaco";
    MainTextSize = 10;
    TreeViewAttributes = true;
    TreeViewText = true;
  }
  void TearDown() override {
    for (Integer i = WindowCount() - 1; i >= 0; --i)
      if (Ref<DocumentWindow> w = TryCast<DocumentWindow>(WindowAt(i))) {
        w->Doc().SetModified(false);
        w->Close();
      }
    // The tool bar's picture look-up may have started the pictures folder's first copy.
    AppDataFolders::AwaitCopies();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path Path(const std::string& name) const { return dir / name; }
  Ref<FileRef> File(const std::string& name) const { return New<FileRef>(Path(name).string()); }
  Ref<FileRef> Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return File(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Moves the file's modification time by seconds.
  void Touch(const std::string& name, int seconds) const {
    struct stat st {};
    ::stat(Path(name).c_str(), &st);
    struct utimbuf times {
      st.st_atime, st.st_mtime + seconds
    };
    ::utime(Path(name).c_str(), &times);
  }
  // The names in the scratch folder other than the user folders.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("XDG_", 0) != 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Ref<DocumentWindow> Open(const std::string& name) { return DocumentWindow::OpenDocument(File(name)); }

  std::filesystem::path dir;
  // Nothing a test leaves unscripted ever waits on a real window.
  ScriptedDialogs guard_;
};

// Records the sounds played and the messages shown.
class RecordingShell : public AppShellHost {
 public:
  RecordingShell() : previous_(InstallAppShellHost(this)) {}
  ~RecordingShell() override { InstallAppShellHost(previous_); }
  void PlaySound(const Ref<FileRef>& file) override { sounds.push_back(file->Name()); }
  void ShowInMessageWindow(const Ref<Window>& w, const String& title, const String& text) override {
    AppShellHost::ShowInMessageWindow(w, title, text);
    ++shown;
  }
  // The verdict sounds, as files the shell can name.
  static void MakeSounds() {
    if (Ref<FileRef> folder = AppDataFolders::Item("sounds")) {
      std::filesystem::create_directories(folder->NativePath());
      for (const char* name : {"wellformed", "valid", "bad"})
        std::ofstream(std::filesystem::path(folder->NativePath()) / name) << "x";
    }
  }
  std::vector<std::string> sounds;
  int shown = 0;

 private:
  AppShellHost* previous_;
};

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

}  // namespace doctest
