#include "platform/gui/LayerServices.h"

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launch.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/Thread.h"

void ConnectLayerServices(Application& app) {
  app.messageBoxHandler = [](const String& message) { ShowMessage(message); };
  app.yieldHandler = [] { Thread::YieldNow(); };
  MenuDispatch::InstallShortcutFilter();
  InstallQtDesktopHost();
}
