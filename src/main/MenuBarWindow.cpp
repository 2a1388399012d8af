#include "main/MenuBarWindow.h"

#include <QMenuBar>

#include "app/Main.h"
#include "platform/gui/StaticText.h"

MenuBarWindow::MenuBarWindow() : Window(kFrameFloating, 560, 36) {
  SetTitle("Arbolet");
  Add(New<StaticText>("Open a document with File > Open... or drop one on the program."), "stHint", 10, 10,
      540, 18, Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  quitLater_ = Add(New<Timer>(), "tmQuit", 0, 0, 0, 0);
  quitLater_->onAction = [] {
    if (Main* app = App()) app->TryQuit();
  };
  if (Main* app = App()) SetMenuBar(app->MenuBar()->NewQtMenuBar());
  AcceptFileDrop();
}

void MenuBarWindow::Event_DropObject(const Ref<DragItem>& item, Integer) {
  Main* app = App();
  if (!app || !item) return;
  for (const String& path : item->Paths()) app->Event_OpenDocument(path);
}

// The window holds the menus, so it is never hidden: toggling brings it forward.
void MenuBarWindow::ToggleVis() { Show(); }

bool MenuBarWindow::Event_CancelClose(bool quitting) {
  if (quitting) return false;
  // Closing the window that holds the menus ends the program, once this close is over.
  quitLater_->SetPeriod(0);
  quitLater_->SetMode(Timer::kModeSingle);
  return true;
}
