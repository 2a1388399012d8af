// The arbolet executable.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "app/AppWindowRoles.h"
#include "find/FindWindows.h"
#include "holders/HolderWindows.h"
#include "platform/gui/WindowList.h"
#include "ui/common/CommonWindows.h"
#include "ui/document/DocumentWindows.h"
#include "ui/preferences/PreferencesWindows.h"
#include "ui/properties/PropertyViewerInstall.h"
#include "ui/toolbar/WinBar.h"
#include "ui/utility/UtilityWindows.h"
#include "validation/ValidationCommandLine.h"
#include "validation/ValidationEvents.h"

int main(int argc, char** argv) {
  // "--validate PATH..." and "--validate-text" ask for verdicts without a window.
  if (argc >= 2 && ValidationCommandLine::Wanted(argv[1])) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The process ends with the answers: its last tree is left to the exit.
    ValidationEvents::LeaveLastTreeToExit = true;
    return ValidationCommandLine::Run(args, std::cin, std::cout, std::cerr);
  }
  // A program already running takes the files; this start then ends.
  std::vector<String> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || arg[0] == '-') continue;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(arg, error);
    paths.push_back(error ? arg : full.lexically_normal().string());
  }
  String why;
  switch (AppStartup::HandOver(paths, why)) {
    case AppStartup::HandOverResult::kHandedOver:
      return 0;
    case AppStartup::HandOverResult::kFailed:
      std::fprintf(stderr, "Arbolet is running but did not take the request: %s\n", why.c_str());
      return 1;
    case AppStartup::HandOverResult::kNoProgram:
      break;
  }

  PreferencesWindows::Install();
  FindWindows::InstallFindWindows();
  DocumentWindows::Install();
  UtilityWindows::Install();
  // After the documents host: the holders' host passes everything else on to it.
  HolderWindows::InstallHolderWindows();
  InstallPropertyViewer();
  // The tool bar wraps the windows host that is in force, so it comes last.
  return AppStartup::_Main([&]() -> Ref<Main> { return New<Main>(argc, argv); },
                           [] {
                             InstallCommonWindows();
                             ToolBar::Install();
                           },
                           ToolBar::Uninstall);
}
