/*
 * Runs the program from its entry to its exit: the start-up steps, the event loop and the
 * teardown, plus the hand-over of a second start's files to the program already running. _Main
 * calls _Assemble, Run and _Disassemble in that order. _Assemble reports any start-up exception
 * and answers nil. While the loop runs, HandleHandOverEvent is the hook that answers the events a
 * second start sends through HandOver.
 */
#include "shell/AppStartup.h"

#include "services/AppDataFolders.h"
#include "services/DragAndDrop.h"
#include "services/AppClipboard.h"
#include "services/AppFileTypes.h"
#include "services/MainDocumentMenu.h"
#include "services/Menu.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"
#include "validation/EventSocket.h"
#include "validation/ValidationEvents.h"
#include "xml/XmlText.h"

namespace AppStartup {

namespace {

// Passes each step's name to the StartupStep hook when one is set.
void Step(const char* name) {
  if (EditorApp::StartupStep) EditorApp::StartupStep(name);
}

// Lowers ASCII letters only and leaves every other byte as it is.
String Lower(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

void _InitFileTypes() {
  Step("_InitFileTypes");
  AppFileTypes::RegisterFileTypes();
}

Ref<EditorApp> _NewAppInstance(const MainFactory& factory) {
  Step("_NewAppInstance");
  Ref<EditorApp> app = factory ? factory() : nullptr;
  if (!app) throw NilObjectException("_NewAppInstance");
  // The menu bar is set before Register, so it is already in place when the object becomes App().
  app->SetMenuBar(Menu::Instance());
  app->Register();
  return app;
}

void _ApplicationAddMenuHandlers() {
  Step("_ApplicationAddMenuHandlers");
  EditorApp* app = App();
  // App() is the object that Register made current, so this step must come after _NewAppInstance.
  if (!app) throw NilObjectException("_ApplicationAddMenuHandlers");
  app->_ApplicationAddMenuHandlers();
}

Ref<EditorApp> _Startup(const MainFactory& factory) {
  _InitFileTypes();
  Ref<EditorApp> app = _NewAppInstance(factory);
  _ApplicationAddMenuHandlers();
  return app;
}

Ref<EditorApp> _Assemble(const MainFactory& factory, const std::function<void()>& beforeRun) {
  Ref<EditorApp> app;
  try {
    app = _Startup(factory);
    if (beforeRun) beforeRun();
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "Start-up");
    return nullptr;
  }
  ValidationEvents::OtherEvents = HandleHandOverEvent;
  return app;
}

void _Disassemble(const Ref<EditorApp>& app, const std::function<void()>& atEnd) {
  // The hook is cleared first, so no hand-over event reaches the object while it is being taken
  // apart.
  ValidationEvents::OtherEvents = nullptr;
  if (atEnd) atEnd();
  // Windows go while the desktop application that draws them still exists: the ones kept
  // between uses (the message window, the property viewer, ...) too.
  AppWindowList::WindowMenuItems = {};
  DragAndDrop::DragFrom = nullptr;
  AppClipboard::OpenClip = nullptr;
  if (MainDocumentMenu::Shared) {
    MainDocumentMenu::Shared->Dispose();
    MainDocumentMenu::Shared = nullptr;
  }
  // The object lets go of the menu bar before the shared menu instance is released.
  if (app) app->SetMenuBar(nullptr);
  Menu::ReleaseInstance();
  // Last, so that the widgets and menus whose deletion was put off go too.
  Application::ReleaseKept();
  // A first copy of a data folder started at start-up is finished before the program ends.
  AppDataFolders::AwaitCopies();
}

int _Main(const MainFactory& factory, const std::function<void()>& beforeRun,
          const std::function<void()>& atEnd) {
  Ref<EditorApp> app = _Assemble(factory, beforeRun);
  if (!app) return 1;
  const int status = app->Run();
  _Disassemble(app, atEnd);
  return status;
}

HandOverResult HandOver(const std::vector<String>& paths, String& why) {
  const String socket = EventSocket::SocketPath();
  // When there is no socket path, no program is taken to be running.
  if (socket.empty()) return HandOverResult::kNoProgram;
  auto send = [&](const char* id, const String& path) {
    AppleEvent event;
    event.EventClass = "aevt";
    event.EventID = id;
    if (!path.empty()) event.FileParam = New<FileRef>(path);
    Boolean handled = false;
    return EventSocket::Send(socket, event, handled, why);
  };
  if (paths.empty()) {
    const EventSocket::Outcome outcome = send("rapp", String());
    if (outcome == EventSocket::Outcome::kNoProgram) return HandOverResult::kNoProgram;
    return outcome == EventSocket::Outcome::kAnswered ? HandOverResult::kHandedOver : HandOverResult::kFailed;
  }
  HandOverResult result = HandOverResult::kHandedOver;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const EventSocket::Outcome outcome = send("odoc", paths[i]);
    // Only the first file can show that no program runs; a later kNoProgram counts as a failure.
    // With three files and the second one unanswered, the third is still sent and the result is
    // kFailed.
    if (outcome == EventSocket::Outcome::kNoProgram && i == 0) return HandOverResult::kNoProgram;
    if (outcome != EventSocket::Outcome::kAnswered) result = HandOverResult::kFailed;
  }
  return result;
}

Boolean HandleHandOverEvent(const Ref<AppleEvent>& event) {
  EditorApp* app = App();
  // Class and ID are compared without ASCII case, so "AEVT"/"ODOC" is accepted too.
  if (!app || Lower(event->EventClass) != "aevt") return false;
  const String id = Lower(event->EventID);
  // A second start never hands its request to a program that shows nothing: the tool bar,
  // which carries the menus, shows again.
  if (id == "odoc" || id == "rapp") app->SetActivated(true);
  if (id == "odoc") {
    if (!event->FileParam) return false;
    // The file opens later from a timer, after this event has already been answered.
    app->OpenDocumentLater(event->FileParam->NativePath());
    event->SetReplyString(String());
    return true;
  }
  if (id == "rapp") {
    if (Ref<Window> front = EditorApp::FrontWindowOrFloater()) front->Show();
    event->SetReplyString(String());
    return true;
  }
  return false;
}

}  // namespace AppStartup
