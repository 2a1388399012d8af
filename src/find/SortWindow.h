// The "Sort XML" dialog, through which the user sorts nodes in the tree view of one
// document window (its Owner): the key (contained text, element name, XML source or
// attribute values) and the options map onto the arguments of SiblingSort::Sort on the
// owner's tree view "treeView". The window stays open for further sorts until Done.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "widgets/TextField.h"

class SortWindow : public Window {
 public:
  static const char* const kTitle;

  // The sort window, created hidden (and opened) when none exists.
  static Ref<SortWindow> Instance();

  SortWindow();

  // Binds the window to the document window and shows it, modal.
  virtual void SortMe(const Ref<Window>& owner);
  virtual void SetEfEnabled();
  virtual void pbSort_Action();
  // The key kind chosen by the radio buttons (1 to 4).
  Integer KeyKind() const;

  void Event_Open() override;
  void Event_Resized() override;
  bool Event_CancelClose(bool quitting) override;

  Ref<Window> Owner;

  Ref<GroupBox> GroupBox1;
  Ref<RadioButton> rbContainedText, rbEleName, rbSource, rbAttrib;
  Ref<CheckBox> ckIgnoreRoot;
  Ref<StaticText> StaticText1;
  Ref<TextField> efAttribs;
  Ref<CheckBox> ckIgnoreWhite, ckSortChildren, ckCaseSensitive, ckSortBackwards;
  Ref<PushButton> pbSort, pbDone;
};
