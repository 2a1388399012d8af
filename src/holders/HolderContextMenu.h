// HolderContextMenu: the holder palette's contextual menu: rename, delete or save, and move the
// selected item to another group. Its rows follow the palette's state at each opening.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/desktop/ContextualMenu.h"

class HolderPalette;

class HolderContextMenu : public ContextualMenu {
 public:
  static const char* const kMovePrefix;  // "Move to group: "

  // The palette whose state the rows show; nil until the window hands the menu over.
  Ref<HolderPalette> Owner;

  void Event_Close() override {}
  void Event_Open() override;
  void Event_Action(const String& item) override;
  virtual void Dispose();
  // Replaces the rows by those for the owner's state; nothing without an owner.
  virtual void Build();
  virtual void OpenAndBuild();
};
