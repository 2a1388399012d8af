// The document window and the tool bar: the window's answers to the bar's questions, the
// bar's commands run on the window, and the bar brought up to date as the window changes.
#include "editor/DocumentWindow.h"
#include "ui/toolbar/ToolBarWindow.h"

// Does nothing without an installed bar; a closed window hands the bar nullptr instead of itself,
// so the bar is not set up against a window that has closed.
void DocumentWindow::UpdateToolBar() {
  if (!ToolBar::Installed()) return;
  if (Closed)
    ToolBar::Bar()->SetControlsEnabled(nullptr);
  else
    ToolBar::Bar()->SetControlsEnabled(Ref<Window>(this));
}

// Gives the bar only to the window the bar treats as its front document window; any other window,
// or a closed one, gets nullptr, so callers such as the size labels change the bar only for the
// window it stands for.
Ref<ToolBarWindow> DocumentWindow::FrontBar() {
  if (Closed || !ToolBar::Installed()) return nullptr;
  const Ref<Window> front = ToolBarWindow::FrontDocWindow();
  return front && front.Get() == this ? ToolBar::Bar() : nullptr;
}

// The bar and the selection count follow the keyboard into either view.
void DocumentWindow::BindFocusToToolBar() {
  // Appends a step to a focus handler: whatever already sits in the slot is captured and runs
  // first, so earlier subscribers keep working; an empty slot just runs the new step.
  const auto chain = [](std::function<void()>& slot, std::function<void()> then) {
    slot = [before = slot, then = std::move(then)] {
      if (before) before();
      then();
    };
  };
  // Gaining focus in the tree also refreshes the selection count, which is skipped once the window
  // is closed.
  chain(treeView->onGotFocus, [this] {
    UpdateToolBar();
    if (!Closed) UpdateSelCount();
  });
  chain(treeView->onLostFocus, [this] { UpdateToolBar(); });
  chain(sourceField->onGotFocus, [this] { UpdateToolBar(); });
  chain(sourceField->onLostFocus, [this] { UpdateToolBar(); });
}

Boolean DocumentWindow::SourceTextExists() const { return sourceField && sourceField->Length() > 0; }

// An upper child bound of -1 means no children, so >= 0 means at least one; a missing root counts
// as none.
Boolean DocumentWindow::RootHasChildren() const { return document_.Root() && document_.Root()->UboundChild() >= 0; }

void DocumentWindow::SetMapTyping(Boolean on) { MapTyping = on; }

void DocumentWindow::RunToolCommand(ToolCommand command) {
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
      validator_->Validate(true);
      break;
    case ToolCommand::kCheckWellFormed:
      validator_->Validate(false);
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
  // Each command, including one that returned early, is followed by a bar refresh, since it may
  // have changed the mode, the selection or the text the controls depend on.
  UpdateToolBar();
}
