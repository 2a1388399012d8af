/*
 * Sets up and tears down the AppTest fixture, and provides its byte-level file helpers. SetUp runs
 * the process-wide table setup once, then makes a fresh folder under /tmp. It points seven
 * environment variables at folders inside it, keeping their old values. It then puts the
 * preference store, settings and application-core globals back to their starting values. TearDown
 * first waits for any data-folder copy, then restores the saved environment and deletes the
 * temporary tree, so the folders outlive every write made during the test.
 */
#include "AppTestSupport.h"

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/AppDataFolders.h"
#include "services/SystemFlags.h"
#include "services/Messages.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "validation/DtdResolver.h"
#include "platform/gui/Application.h"
#include "text/EncodingServices.h"
#include "text/EncodingCatalog.h"
#include "text/EntityConv.h"
#include "text/Files.h"
#include "xml/XML_Constants.h"

namespace apptest {

namespace {

// Matched index by index with the values array in SetUp; for example HOME (index 4) gets
// root_/home and ARBOLET_DATA_DIR (index 5) gets ShippedDir().
const char* const kRedirected[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR",
                                   "XDG_CACHE_HOME",  "HOME",          "ARBOLET_DATA_DIR",
                                   "XDG_RUNTIME_DIR"};

// The static flag makes the table setup run once per process, although every test's SetUp calls
// it. The default encodings are built only when the catalog reports a negative count.
void StartProcessOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  XML_Constants::CreateTheXmlTables();
  if (EncodingCatalog::Count() < 0) EncodingServices::BuildDefaultEncodings();
}

}  // namespace

void AppTest::SetUp() {
  StartProcessOnce();
  // mkdtemp overwrites the XXXXXX in place, so pattern then holds the made folder's path. If it
  // fails, ASSERT_NE leaves SetUp before any variable is redirected.
  char pattern[] = "/tmp/arbolet-app-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  const std::filesystem::path values[] = {root_ / "config", root_ / "data", DesktopDir(), root_ / "cache",
                                          root_ / "home",   ShippedDir(),   root_ / "run"};
  for (std::size_t i = 0; i < std::size(kRedirected); ++i) {
    const char* old = std::getenv(kRedirected[i]);
    // An unset variable is saved as nullopt, so TearDown unsets it instead of setting it to an
    // empty string.
    savedEnv_.emplace_back(kRedirected[i], old ? std::optional<String>(old) : std::nullopt);
    std::filesystem::create_directories(values[i]);
    setenv(kRedirected[i], values[i].c_str(), 1);
  }

  using namespace EncodingServices;
  using namespace Messages;
  using namespace PreferenceStore;
  using namespace Settings;
  using namespace SystemFlags;
  using namespace WindowFrames;
  // Any store still held is disposed before a new empty one takes its place, so no test sees
  // another's preferences.
  if (prefsXML) prefsXML->Dispose();
  prefsXML = New<MarkupNode>();
  prefFile = nullptr;
  PrefsIsNew = false;
  toolBarBottom = 86;
  lPrefSaveLines = 1;
  SkipUTF8Validation = false;
  ViewHideNameSpaces = SourceIndentIsTab = false;
  EncodingStuff::AssumedUTFIn = nullptr;
  ErrorWinMsgCount = 0;
  EditorAppCore::gEntityConv = nullptr;
  MemoryChecksPass = false;
  EditorAppCore::OnStartUp = 0;
  EditorAppCore::PrefsRead = false;
  EditorAppCore::RecentFiles = {};
  EditorAppCore::OpenTagHolders = {};
  DtdResolver::SetMatches({});
  EditorAppCore::EntitiesFolder = nullptr;
}

void AppTest::TearDown() {
  // A data folder's first copy still under way is not left writing into the removed folders.
  AppDataFolders::AwaitCopies();
  if (PreferenceStore::prefsXML) PreferenceStore::prefsXML->Dispose();
  // Each variable goes back to exactly its state before SetUp, including ones a test set itself,
  // such as ARBOLET_DATA_DIR.
  for (const auto& [name, value] : savedEnv_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // The error_code overload keeps a failed removal from throwing inside TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Binary mode keeps \r bytes and other line endings exactly as written.
String ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Parent folders are made first, so a test can write a deep path in one call. An existing file is
// truncated.
void WriteBytes(const std::filesystem::path& path, const String& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// ARBOLET_FIXTURES_DIR is a path fixed when the tests are built.
String Fixture(const String& name) {
  return ReadBytes(std::filesystem::path(ARBOLET_FIXTURES_DIR) / "app" / name);
}

}  // namespace apptest
