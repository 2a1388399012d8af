#include "shell/Program.h"

#include <cstdio>
#include <filesystem>

#include "shell/AppStartup.h"
#include "shell/ShellWindows.h"
#include "services/AppWindowRoles.h"
#include "find/FindWindows.h"
#include "holders/HolderWindows.h"
#include "platform/gui/WindowList.h"
#include "widgets/CommonWindows.h"
#include "ui/preferences/PreferencesWindows.h"
#include "ui/properties/PropertyViewerInstall.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/utility/UtilityWindows.h"
#include "ui/validation/ValidationWindows.h"
#include "validation/ValidationCommandLine.h"

namespace Program {

namespace {

// Runs once the application object is registered, before the event loop opens.
void BeforeRun() {
  InstallCommonWindows();
  ToolBar::Install();
}

// The application object, handed the documents named on the command line once Qt has
// taken its own options out of argv.
AppStartup::MainFactory Factory(int& argc, char** argv) {
  return [&argc, argv]() -> Ref<EditorApp> {
    Ref<EditorApp> app = New<EditorApp>(argc, argv);
    app->SetDocumentArguments(DocumentArguments(argc, argv));
    return app;
  };
}

}  // namespace

std::vector<String> DocumentArguments(int argc, char** argv) {
  std::vector<String> paths;
  for (int i = 1; i < argc; ++i)
    if (argv[i] && argv[i][0] != '-' && argv[i][0] != 0) paths.emplace_back(argv[i]);
  return paths;
}

std::vector<String> HandOverPaths(int argc, char** argv) {
  std::vector<String> paths;
  for (const String& arg : DocumentArguments(argc, argv)) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(arg, error);
    paths.push_back(error ? arg : full.lexically_normal().string());
  }
  return paths;
}

void InstallWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  PreferencesWindows::Install();
  FindWindows::InstallFindWindows();
  ShellWindows::Install();
  UtilityWindows::Install();
  ValidationWindows::Install();
  HolderWindows::InstallHolderWindows();
  InstallPropertyViewer();
}

Ref<EditorApp> Assemble(int& argc, char** argv) {
  InstallWindows();
  Ref<EditorApp> app = AppStartup::_Assemble(Factory(argc, argv), BeforeRun);
  if (app) app->Start();
  return app;
}

void Disassemble(const Ref<EditorApp>& app) { AppStartup::_Disassemble(app, ToolBar::Uninstall); }

int Run(int argc, char** argv) {
  // "--validate PATH..." and "--validate-text" ask for verdicts without a window.
  if (argc >= 2 && ValidationCommandLine::Wanted(argv[1])) return ValidationCommandLine::Run(argc, argv);
  // A program already running takes the files; this start then ends.
  String why;
  switch (AppStartup::HandOver(HandOverPaths(argc, argv), why)) {
    case AppStartup::HandOverResult::kHandedOver:
      return 0;
    case AppStartup::HandOverResult::kFailed:
      std::fprintf(stderr, "Arbolet is running but did not take the request: %s\n", why.c_str());
      return 1;
    case AppStartup::HandOverResult::kNoProgram:
      break;
  }
  InstallWindows();
  return AppStartup::_Main(Factory(argc, argv), BeforeRun, ToolBar::Uninstall);
}

}  // namespace Program
