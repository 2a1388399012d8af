#include "platform/gui/LayerServices.h"

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launch.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

void ConnectLayerServices(Application& app) {
  app.messageBoxHandler = [](const String& message) { ShowMessage(message); };
  // Work that worker threads hand to the main thread runs at the top of the event loop.
  MainThread::InstallPoster([] {
    if (QCoreApplication* qt = QCoreApplication::instance())
      QMetaObject::invokeMethod(qt, [] { MainThread::RunPosted(); }, Qt::QueuedConnection);
  });
  MenuDispatch::InstallShortcutFilter();
  InstallQtDesktopHost();
}
