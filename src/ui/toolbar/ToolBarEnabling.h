// Which tool-bar buttons are usable for the front document window: a pure rule from the
// window's view and selection to the buttons' states, shared by the bar and the document
// menus so that both always agree.
#pragma once

#include "platform/runtime/Types.h"

class ToolBarDocument;

struct FrontDocState {
  bool hasW = false;     // a front document window exists
  bool src = false;      // its source view is live
  bool xml = false;      // its tree view is live
  bool sel = false;      // tree rows are selected
  bool file = false;     // it has a file
  bool srcText = false;  // source view with a non-empty text

  static FrontDocState Of(const ToolBarDocument* front);
};

struct ToolBarEnabling {
  bool newNodes = false;  // pbNewElement, pbNewEmpty, pbNewPI, pbNewDTD, pbNewCData
  bool newComment = false;
  bool newText = false;
  bool browserItems = false;
  bool viewObj = false;
  bool viewText = false;
  bool tick = false;
  bool clean = false;
  bool quickMap = false;
  bool renderView = false;
  bool deleteDuplicate = false;
  bool selCountVisible = false;
  bool mapTyping = false;

  static ToolBarEnabling For(const FrontDocState& s, bool hideComments);
};
