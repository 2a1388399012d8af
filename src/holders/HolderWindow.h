// HolderWindow: the holder window, one floating palette window per open holder file: the
// group popup, the palette, the find field, the delete, rename and save buttons and the
// scroll bar. It loads its holder file and shows itself only when the load worked, relays
// its controls to the palette, carries out the group commands, lets the palette ask to
// save when it closes and keeps its frame under the holder file's name.
#pragma once

#include "services/WindowObjectDisposer.h"
#include "holders/HolderContextMenu.h"
#include "holders/HolderPalette.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "widgets/MenuButton.h"
#include "widgets/PictureButton.h"
#include "widgets/ToolTipManager.h"
#include "widgets/TextField.h"

class HolderWindow : public Window {
 public:
  static const char* const kAskNewGroup;
  static const char* const kAskRenameGroup;
  static const char* const kDefaultNewGroup;

  HolderWindow();

  // The holder file shown; nil until a load worked and after the window closed.
  Ref<FileRef> File;

  Ref<Canvas> Rectangle1;
  Ref<TextField> efSelectLine;
  Ref<HolderPalette> TagHolder;
  Ref<WindowObjectDisposer> wod;
  Ref<HolderContextMenu> ContextualMenu1;
  Ref<PictureButton> pbDelete;
  Ref<PictureButton> pbRename;
  Ref<PictureButton> pbSave;
  Ref<ToolTipManager> ToolTipManager1;
  Ref<ScrollBar> ScrollBar1;
  Ref<MenuButton> pmHolderGroups;

  // Reads the holder file into the palette, then shows the window, or, when the file
  // cannot be loaded, says why and closes unseen. True when the window is shown.
  Boolean LoadFile(const Ref<FileRef>& file);
  // Enables the Holders > Edit group commands for this front-most holder.
  void EnableTheMenus();
  // Brings the window forward with that group shown.
  void ShowGroup(const String& group);
  void mDeleteGroup();
  void mNewGroup();
  void mRenameGroup();

  void Event_Open() override;
  void Event_Activate() override;
  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
  void Event_Moved() override;
  bool Event_CancelClose(bool quitting) override;
};
