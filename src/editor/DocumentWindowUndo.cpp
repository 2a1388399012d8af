// The tree view's undo: the document's snapshots, one appended after every change, walked
// by Undo and Redo, each with the tree view's expansion; and the step that follows every
// change of the tree (snapshot, then validation when it is on for the window).
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/AppShellHost.h"
#include "services/EditorAppCore.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "editor/DocumentWindow.h"
#include "ui/toolbar/ToolBarWindow.h"

void DocumentWindow::NowIsAfterChange(Boolean newNode) {
  if (Closed) return;
  document_.NoteTreeEdited();
  if (!mAppendXMLUndoCache()) mInitUndoCache();
  if (!document_.Root() || !document_.Root()->DocType()) {
    validator_->SetAfterChange(false);
    return;
  }
  // With Validate After Change the tree is judged; the tips line and the cursor say so until
  // the verdict is in.
  validator_->TreeChanged(newNode);
}

void DocumentWindow::mInitUndoCache(const Tessel& known) {
  document_.ClearHistory();
  mAppendXMLUndoCache(known);
}

// A long render of the tree shows what it is for on the tool bar's tips line.
Boolean DocumentWindow::mAppendXMLUndoCache(const Tessel& known) {
  const ToolBar::OneTimeMessage saving("Saving undo state...");
  // The render notes where the selection lies, which a switch to the source view then takes.
  return document_.Snapshot(known, [this] { return treeView->ExpansionData(); }, saving.Sink(),
                            known.IsNil() && ModeIsXML ? SelectionToCarry() : NodeRef());
}

// The window's tree and rows change only when the snapshot parsed, so the rows never show
// nodes that were torn down.
void DocumentWindow::LoadUndoNum(Integer index) {
  if (!ModeIsXML || Closed) return;
  if (index < 0 || index >= document_.SnapshotCount()) {
    Beep();
    return;
  }
  const Boolean was = document_.Modified();
  MarkupNodeRef old;
  Boolean parsed = false;
  {
    const ToolBar::OneTimeMessage loading("Loading undo state...");
    parsed = document_.StepTo(index, old, loading.Sink());
  }
  if (!parsed) {
    Files::BeepBox(
        "An internal error (exception) occurred in 'LoadUndoNum'. Please report it to the Arbolet "
        "developers at " +
        Settings::SupportAddress + ".");
    return;
  }
  // A run after a change judged the state just left: it stops, and shows nothing.
  validator_->TreeStateLeft();
  {
    // The lock goes on every way out, an exception from the rebuild included.
    TreeListLock lock(*treeView);
    treeView->UseRoot(document_.Root());
    if (old) old->Dispose();
    treeView->ExpansionDataSet(document_.SnapshotView(index));
    lock.UnlockAndCallChange();
  }
  // Back at the saved file's state the document is no longer modified, unless a choice of
  // the format waits for the save.
  ShowModified(was);
}

Boolean DocumentWindow::_EditUndo_Action() {
  if (ModeIsSource) return sourceField->_EditUndo_Action() || true;
  LoadUndoNum(document_.UndoIndex());
  return true;
}

Boolean DocumentWindow::_EditRedo_Action() {
  if (ModeIsSource) return sourceField->_EditRedo_Action() || true;
  LoadUndoNum(document_.RedoIndex());
  return true;
}

void DocumentWindow::treeView_ExpansionChanged() {
  if (ModeIsSource) return;
  document_.SetSnapshotView(document_.Position(), treeView->ExpansionData());
  UpdateSelCount();
}

void DocumentWindow::EnableUndoMenuItems() {
  const Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return;
  const auto enable = [&](const char* name, bool on) {
    if (Ref<MenuItem> item = on ? bar->Lookup(name) : nullptr) item->Enable();
  };
  if (ModeIsSource) {
    enable("EditUndo", sourceField->UndoSnapshotCount() > 1 || sourceField->SnapshotPending());
    enable("EditRedo", sourceField->RedoSnapshotCount() > 0);
    return;
  }
  const Integer upper = document_.SnapshotCount() - 1;
  enable("EditUndo", Numbers::IsInLimits(0, document_.UndoIndex(), upper));
  enable("EditRedo", Numbers::IsInLimits(0, document_.RedoIndex(), upper));
}
