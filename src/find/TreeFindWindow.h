// The "Tree Find" window of one document window: a search value, the node kinds to look
// at, how attributes are matched, Exact Match or Contains, Match Case, and whether to
// search within or add to the present results; the nodes found are listed in lbResults,
// and selecting one shows it in the document's tree view. The window reaches its document
// only through its XMLObjFindManager.
#pragma once

#include "find/TreeFindList.h"
#include "find/XMLObjFindManager.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "widgets/ToolTipManager.h"
#include "widgets/TextField.h"
#include "widgets/TreeListScrollBar.h"

class TreeFindWindow : public Window {
 public:
  static const char* const kTitle;

  TreeFindWindow();

  // Runs the search when the document shows its tree view (a beep otherwise) and puts the
  // number of rows into the title.
  virtual void mFind();
  // Enables the attribute controls for the ticked element kinds and "Search separately".
  virtual void SetEnableds();

  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Activate() override;
  void Event_Deactivate() override;
  void Event_Moved() override;

  Ref<XMLObjFindManager> MyFindManager;

  Ref<TextField> efValue;
  Ref<StaticText> stSearch;
  Ref<GroupBox> GroupBox1;
  Ref<CheckBox> ckSearchAttsSeparately;
  Ref<TextField> efAttribName;
  Ref<StaticText> StaticText1;
  Ref<TextField> efAttribValue;
  Ref<CheckBox> cbPI, cbExclam, cbNormal, cbText, cbComment, cbCdata;
  Ref<TreeFindList> lbResults;
  Ref<TreeListScrollBar> ScrollBar1;
  Ref<CheckBox> cbSensitive, cbAddToResults;
  Ref<PopupMenu> pmMatchType;
  Ref<CheckBox> cbSR;
  Ref<PushButton> pbfind;
  Ref<ToolTipManager> ToolTipManager1;

 private:
  void ToolTipManager1_Open();
};
