#include "ShellTestSupport.h"

#include <QByteArray>

namespace apptest {

namespace {

EditorApp* gMain = nullptr;

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    // The program's own application class, not yet registered: the start-up tests do that.
    gMain = new EditorApp(argc, argv);  // lives until the process ends
    gMain->AddRef();
  }
};

const bool kRegistered = (::testing::AddGlobalTestEnvironment(new ApplicationEnvironment), true);

}  // namespace

EditorApp& TheMain() { return *gMain; }

}  // namespace apptest
