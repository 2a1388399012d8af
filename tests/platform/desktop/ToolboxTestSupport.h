// The desktop application of the toolbox test binary (offscreen), made on first use.
#pragma once

#include <QApplication>

namespace toolboxtest {

inline void EnsureApp() {
  static int argc = 1;
  static char name[] = "desktop_tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }
}

}  // namespace toolboxtest
