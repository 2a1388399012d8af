#include "ProgramHarness.h"

#include "validation/ValidationJob.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/AppDataFolders.h"
#include "shell/Program.h"
#include "platform/desktop/ThemeSounds.h"
#include "platform/gui/HTTPSocket.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"

namespace program {

namespace {

// Every folder the program reads or writes for its user.
const char* const kRedirected[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME",
                                   "XDG_DESKTOP_DIR", "XDG_RUNTIME_DIR", "ARBOLET_DATA_DIR"};

bool gProgramRan = false;

// The program's windows and globals outlive the tests; the process ends once the results
// are printed, without taking them apart after the desktop application has gone.
void EndProcess() { std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1); }

}  // namespace

void ProgramTest::SetUp() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  char pattern[] = "/tmp/arbolet-program-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  const std::filesystem::path values[] = {root_ / "config", root_ / "data", root_ / "cache",
                                          HomeDir(),        DesktopDir(),   root_ / "run",
                                          std::filesystem::path(ARBOLET_DATA_DIR)};
  for (std::size_t i = 0; i < std::size(kRedirected); ++i) {
    const char* old = std::getenv(kRedirected[i]);
    savedEnv_.emplace_back(kRedirected[i], old ? std::optional<std::string>(old) : std::nullopt);
    std::filesystem::create_directories(values[i]);
    setenv(kRedirected[i], values[i].c_str(), 1);
  }
  std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(DocsDir());
  // No test reaches the network: the tool bar's update check sees none.
  System::Network::SetIsConnectedHook([] { return false; });
  // Nor does it play a sound on the machine it runs on, or start a player for one.
  ThemeSounds::SetSoundHook([](const String&, const String&) {});
}

void ProgramTest::TearDown() {
  // The program stays until the process ends: its windows, timers and globals are not
  // meant to be taken apart and made again in one process. Registered last, the end runs
  // before the destructors of everything the program made.
  if (app_) std::atexit(EndProcess);
  // No copy of a data folder goes on into the process's end.
  AppDataFolders::AwaitCopies();
  for (const auto& [name, value] : savedEnv_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  if (!app_) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}

std::filesystem::path ProgramTest::WriteDoc(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = DocsDir() / name;
  WriteFile(path, bytes);
  return path;
}

std::string ProgramTest::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void ProgramTest::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool ProgramTest::Start(const std::vector<std::string>& args) {
  if (gProgramRan) {
    ADD_FAILURE() << "one program per process: run this test alone (ctest does)";
    return false;
  }
  gProgramRan = true;
  argStore_.clear();
  argStore_.push_back("arbolet");
  for (const std::string& arg : args) argStore_.push_back(arg);
  argv_.clear();
  for (std::string& arg : argStore_) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
  argc_ = static_cast<int>(argStore_.size());
  Program::InstallWindows();
  app_ = Program::Assemble(argc_, argv_.data());
  if (!app_) return false;
  // The start-up installs the program's own dialog host; the test's seam goes back on top.
  InstallDialogHost(&dialogs);
  Pump(50);
  return true;
}

void ProgramTest::Pump(int ms) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (settleJobs_) {
    ValidationJobs::Settle();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  if (ms <= 0) return;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ProgramTest::ExitRequested() const { return app_ && app_->ExitRequested(); }

Ref<MenuItem> ProgramTest::Item(const String& name, Integer index) const {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return nullptr;
  return index < 0 ? bar->Lookup(name) : bar->Lookup(name, index);
}

bool ProgramTest::IsEnabled(const String& name, Integer index) {
  MenuDispatch::UpdateMenus();
  Ref<MenuItem> item = Item(name, index);
  return item && item->Enabled();
}

bool ProgramTest::Choose(const String& name, Integer index) {
  MenuDispatch::UpdateMenus();
  Ref<MenuItem> item = Item(name, index);
  if (!item || !item->Enabled() || !item->Visible()) return false;
  const bool taken = MenuDispatch::Choose(item);
  Pump();
  // The program's end waits for the first copies of its data folders; a test that goes on
  // after Quit (to run the command line, to read what was left) waits here as that end does.
  if (ExitRequested()) AppDataFolders::AwaitCopies();
  return taken;
}

void ProgramTest::Key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* target = QApplication::activeModalWidget();
  if (!target) target = QApplication::focusWidget();
  if (!target) {
    if (Ref<Window> front = Front()) target = front->Widget();
  }
  if (!target) {
    ADD_FAILURE() << "no widget takes keys";
    return;
  }
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  Pump();
}

void ProgramTest::Type(const QString& text) {
  for (const QChar c : text) {
    const int key = c.isLetterOrNumber() ? c.toUpper().unicode() : c.unicode();
    Key(key, Qt::NoModifier, QString(c));
  }
}

std::vector<String> ProgramTest::VisibleTitles() const {
  std::vector<String> titles;
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (w && w->Visible()) titles.push_back(w->Title());
  }
  return titles;
}

Ref<Window> ProgramTest::Front() const { return FrontVisibleWindow(false); }

Ref<Window> ProgramTest::WindowTitled(const String& title) const {
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (w && w->Visible() && w->Title() == title) return w;
  }
  return nullptr;
}

Ref<Window> ProgramTest::StartOnDocument(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = WriteDoc(name, bytes);
  if (!Start({path.string()})) return nullptr;
  Ref<Window> w = WindowTitled(name);
  if (w) Activate(w);
  return w;
}

void ProgramTest::Activate(const Ref<Window>& window) {
  if (!window) return;
  window->Show();
  if (QWidget* widget = window->Widget()) {
    widget->raise();
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
  }
  Pump();
}

std::vector<String> Messages(const ScriptedDialogs& dialogs) {
  std::vector<String> out;
  for (const DialogRequest& request : dialogs.requests) out.push_back(request.message);
  return out;
}

}  // namespace program
