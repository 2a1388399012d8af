// Shared by the window benchmarks: a scratch folder with the user folders pointed into it, and
// the application object made once, offscreen, with the settings a new preference file gives
// and scripted dialogs.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "services/Settings.h"
#include "services/EditorAppCore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Ref.h"
#include "text/EncodingCatalog.h"
#include "xml/XML_Constants.h"

namespace benchmeasure {

// Lets the window handle what is queued and paint, as the event loop would after an input.
template <class W>
void Settle(const Ref<W>& w) {
  QApplication::processEvents();
  w->Widget()->repaint();
}

inline std::filesystem::path& Folder() {
  static std::filesystem::path folder = [] {
    char pattern[] = "/tmp/arbolet-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::filesystem::path(made ? made : "/tmp");
  }();
  return folder;
}

// Stamps the time the first key press reaches the widget it is installed on.
class KeyStamp : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !seen) {
      seen = true;
      at = std::chrono::steady_clock::now();
    }
    return QObject::eventFilter(watched, event);
  }
  bool seen = false;
  std::chrono::steady_clock::time_point at;
};

inline void EnsureApp() {
  static Application* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      std::filesystem::create_directories(Folder() / name);
      setenv(name, (Folder() / name).c_str(), 1);
    }
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    auto* a = new Application(argc, argv);
    a->AddRef();
    XML_Constants::CreateTheXmlTables();
    if (EncodingCatalog::Count() < 0) EditorAppCore::BuildDefaultEncodings();
    EditorAppCore::DefaultColors();
    Settings::OpenFileInTree = true;
    Settings::ViewIgnoreWhiteSpace = false;
    static ScriptedDialogs dialogs;  // no question ever waits on a real window
    return a;
  }();
  (void)app;
}

}  // namespace benchmeasure
