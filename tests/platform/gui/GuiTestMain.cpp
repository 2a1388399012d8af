// One application object for the whole GUI test binary, made before any test
// runs, offscreen unless the environment asks for another platform.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/HTTPSocket.h"

namespace guitest {

namespace {
Application* gApp = nullptr;

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    App();
    // No test reaches the network by itself: windows that check for updates when they open
    // (the tool bar) see no network, so no request and no resolver thread outlives a test.
    System::Network::SetIsConnectedHook([] { return false; });
  }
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
