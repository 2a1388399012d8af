// The desktop's file services: open a file with its default application (a
// folder in the file manager), reveal a file in the file manager, open a file
// with a named program, open a web or mail address. They reach the desktop
// through the run time's DesktopHost, which tests replace with a
// RecordingDesktopHost; addresses go through a hook tests can replace too.
#pragma once

#include <functional>

#include "platform/runtime/DesktopHost.h"

// The desktop's own host: the default application through the desktop's opener
// (xdg-open; when it is missing, cannot start or finds no application, a message
// says what could not be opened and why); reveal through the file manager's D-Bus interface where one runs
// (else the enclosing folder is opened); another program is started detached
// with the file as its one argument.
class QtDesktopHost : public DesktopHost {
 public:
  void Reveal(const Ref<FileRef>& item) override;
  void Open(const Ref<FileRef>& item) override;
  void OpenWith(const Ref<FileRef>& item, const String& application) override;
};

// Installs the one QtDesktopHost (the application does this at start-up).
void InstallQtDesktopHost();

// Opens a web ("http:", "https:") or "mailto:" address with the desktop's
// opener; false when it could not be handed over. A failure is told to the person.
bool ShowURL(const String& url);
// Replaces what ShowURL does (nullptr restores the desktop's), for tests.
void SetShowURLHook(std::function<bool(const String& url)> hook);
