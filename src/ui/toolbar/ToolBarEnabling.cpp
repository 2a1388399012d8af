/*
 * Reduces the front document window to a few flags, then turns those flags into the buttons'
 * states. With no window, every flag stays false and so does every button state.
 */
#include "ui/toolbar/ToolBarEnabling.h"

#include "ui/toolbar/ToolBarDocument.h"

FrontDocState FrontDocState::Of(const ToolBarDocument* front) {
  FrontDocState s;
  if (!front) return s;
  s.hasW = true;
  s.src = front->ModeIsSource();
  s.xml = front->ModeIsXML();
  s.sel = front->IsAnySelected();
  s.file = static_cast<bool>(front->File());
  s.srcText = s.src && front->SourceTextExists();
  return s;
}

ToolBarEnabling ToolBarEnabling::For(const FrontDocState& s, bool hideComments) {
  ToolBarEnabling e;
  e.newNodes = s.hasW;
  // With comments hidden, only a source view keeps the new-comment button usable.
  e.newComment = s.hasW && (!hideComments || s.src);
  e.newText = s.hasW && s.xml;
  e.browserItems = s.hasW && s.file;
  e.viewObj = s.src;
  e.viewText = s.xml;
  e.tick = s.xml || s.srcText;
  e.clean = s.srcText;
  e.quickMap = s.src;
  e.renderView = s.xml && s.sel;
  e.deleteDuplicate = (s.xml && s.sel) || s.src;
  e.selCountVisible = s.xml;
  e.mapTyping = s.src;
  return e;
}
