// The window that carries the menu bar on this desktop until the tool bar window exists:
// a narrow palette titled "Arbolet" with the application's menus, standing in for the
// tool bar (it takes the tool bar's place in the window list). It is never hidden, since
// nothing else shows the menus; closing it quits.
#pragma once

#include "app/AppWindowRoles.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"

class MenuBarWindow : public Window, public ToolBarWindowRole {
 public:
  MenuBarWindow();

  void ToggleVis() override;
  Boolean Detatched() const override { return false; }
  void SetDetached(Boolean) override {}
  void SetCommentTip() override {}
  void SetControlsEnabled(const Ref<Window>&) override {}

 protected:
  bool Event_CancelClose(bool quitting) override;
  // Files dropped on the window open as documents, as if handed over by the desktop.
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;

 private:
  Ref<Timer> quitLater_;
};
