// The document window and the tool bar: the window's answers to the bar's questions, the
// bar's commands run on the window, and the bar brought up to date as the window changes.
#include "editor/WinXHTMLEditor.h"
#include "ui/toolbar/WinBar.h"

// Hands the bar this window so it sets its controls for it, or nil once the window is closed;
// nothing happens when no bar is installed.
void WinXHTMLEditor::UpdateToolBar() {
  if (!ToolBar::Installed()) return;
  if (Closed)
    ToolBar::Bar()->SetControlsEnabled(nullptr);
  else
    ToolBar::Bar()->SetControlsEnabled(Ref<Window>(this));
}

// Yields the bar only while this window is open and is the front document window, so callers such
// as the size labels change the bar only for the document it is showing.
Ref<WinBar> WinXHTMLEditor::FrontBar() {
  if (Closed || !ToolBar::Installed()) return nullptr;
  const Ref<Window> front = WinBar::FrontDocWindow();
  return front && front.Get() == this ? ToolBar::Bar() : nullptr;
}

// The bar and the selection count follow the keyboard into either view.
void WinXHTMLEditor::BindFocusToToolBar() {
  // Wraps whatever handler the slot already holds, so the earlier handler runs first and then the
  // new one; assigning directly would drop a handler set elsewhere.
  const auto chain = [](std::function<void()>& slot, std::function<void()> then) {
    slot = [before = slot, then = std::move(then)] {
      if (before) before();
      then();
    };
  };
  // Gaining focus in the list also refreshes the selection count, skipped once the window is
  // closed.
  chain(lbMain->onGotFocus, [this] {
    UpdateToolBar();
    if (!Closed) UpdateSelCount();
  });
  chain(lbMain->onLostFocus, [this] { UpdateToolBar(); });
  chain(efMain->onGotFocus, [this] { UpdateToolBar(); });
  chain(efMain->onLostFocus, [this] { UpdateToolBar(); });
}

Boolean WinXHTMLEditor::SourceTextExists() const { return efMain && efMain->Length() > 0; }

// A child upper bound below 0 counts as no children.
Boolean WinXHTMLEditor::RootHasChildren() const { return root && root->UboundChild() >= 0; }

void WinXHTMLEditor::SetMapTyping(Boolean on) { MapTyping = on; }

// Maps each bar command to the window's own menu method, so the bar and the menus share one code
// path.
void WinXHTMLEditor::RunToolCommand(ToolCommand command) {
  switch (command) {
    case ToolCommand::kNewElement:
      mNewElement();
      break;
    case ToolCommand::kNewDialogElement:
      mNewDialogElement();
      break;
    case ToolCommand::kNewEmpty:
      mNewEmpty();
      break;
    case ToolCommand::kNewPI:
      mNewPI();
      break;
    case ToolCommand::kNewDialogPI:
      mNewDialogPI();
      break;
    case ToolCommand::kNewDTD:
      mNewDTD();
      break;
    case ToolCommand::kNewText:
      mNewString();
      break;
    case ToolCommand::kNewComment:
      mNewComment();
      break;
    case ToolCommand::kNewCData:
      mNewCData();
      break;
    case ToolCommand::kDuplicate:
      mDuplicateSelectedXML();
      break;
    case ToolCommand::kDelete:
      mClear();
      break;
    case ToolCommand::kViewText:
      mFlipToText();
      break;
    case ToolCommand::kViewObj:
      mFlipToObj();
      break;
    case ToolCommand::kValidate:
      mMenuVerify();
      break;
    case ToolCommand::kCheckWellFormed:
      mVerify(false, true, false);
      break;
    case ToolCommand::kClean:
      mClean();
      break;
    case ToolCommand::kRenderView:
      mViewRender();
      break;
    case ToolCommand::kMapToNative:
      mMapToNative();
      break;
    case ToolCommand::kMapToEntity:
      mMapToEntity();
      break;
    case ToolCommand::kMapToNumeric:
      mMapToNumeric();
      break;
    case ToolCommand::kGotoByte:
      mGotoByte();
      break;
    case ToolCommand::kGotoLine:
      mGoToLine();
      break;
  }
  // Runs after every command, so the bar shows whatever view and text the command left behind.
  UpdateToolBar();
}
