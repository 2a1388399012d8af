// One application object for the whole GUI test binary, made before any test
// runs, offscreen unless the environment asks for another platform.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace guitest {

namespace {
Application* gApp = nullptr;

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { App(); }
};

const bool kRegistered = (::testing::AddGlobalTestEnvironment(new GuiEnvironment), true);
}  // namespace

Application& App() {
  if (!gApp) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    gApp = new Application(argc, argv);  // lives until the process ends
    gApp->AddRef();
  }
  return *gApp;
}

}  // namespace guitest
