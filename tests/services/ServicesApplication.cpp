// The test binary's application object: a plain one, made before any test runs, for the
// tests that draw or open windows.
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/gui/Application.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "services_tests";
    static char* argv[] = {name, nullptr};
    Application* app = new Application(argc, argv);  // lives until the process ends
    app->AddRef();
  }
};

const bool kRegistered = (::testing::AddGlobalTestEnvironment(new ApplicationEnvironment), true);

}  // namespace
