// The tree view's undo: a store of rendered snapshots of the document, one appended after
// every change, walked by Undo and Redo; and the step that follows every change of the
// tree (snapshot, then validation when it is on for the window).
#include <unordered_set>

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

namespace {
// Snapshots are taken only while this much memory (KB) is free.
constexpr Integer kUndoFreeKB = 700;
}  // namespace

void DocumentWindow::NowIsAfterChange() {
  if (Closed) return;
  treeEditedSinceKept_ = true;
  if (!mAppendXMLUndoCache()) mInitUndoCache();
  if (!root || !root->DocType()) {
    SetValidateChange(false);
    return;
  }
  if (!ValidateChange) return;
  if (SuspendChangeValidation) {
    SuspendChangeValidation = false;
    return;
  }
  const Boolean bar = ToolBar::Installed() && ToolBar::Bar();
  if (bar) ToolBar::Bar()->SetTipsString("Validating...");
  CurrentAppShellHost().SetWaitCursor(true);
  mVerify(true, false, false);
  CurrentAppShellHost().SetWaitCursor(false);
  if (bar && ToolBar::Bar()) ToolBar::Bar()->ClearTipsString();
}

void DocumentWindow::SetValidateChange(Boolean on) { ValidateChange = on; }

void DocumentWindow::mClearXMLUndos() {
  UndoPrevStates.Clear();
  UndoPrevExpansions.Clear();
  undoIds_.Clear();
  UndoPos = -1;
}

void DocumentWindow::mInitUndoCache(const Tessel& known) {
  mClearXMLUndos();
  mAppendXMLUndoCache(known);
}

Boolean DocumentWindow::mAppendXMLUndoCache(const Tessel& known) {
  const Integer limit = Settings::MaxXMLUndos;
  if (limit == 0 || !root) return false;
  // A tree just parsed from a text and bound to it is written as that text: the text itself
  // is the snapshot, without a render.
  Tessel state = known;
  if (state.IsNil()) {
    FastString out;
    // No snapshot rather than an empty one that Undo would bring back as the document.
    if (!RenderWithWhiteSetting(root, nullptr, out)) return false;
    state = out.GetResult();
  }
  // A second after-change step of one change (the relay's after the tree's own) finds the
  // document as the current snapshot holds it: no snapshot that Undo would step over.
  if (UndoPos >= 0 && UndoPos < UndoPrevStates.Count() && UndoPrevStates[UndoPos].View() == state.View()) {
    UndoPrevExpansions[UndoPos] = treeView->ExpansionData();
    return true;
  }
  // The redo branch goes.
  if (UndoPos >= 0) {
    if (UndoPrevStates.Ubound() > UndoPos) {
      UndoPrevStates.Redim(UndoPos);
      UndoPrevExpansions.Redim(UndoPos);
      undoIds_.Redim(UndoPos);
    }
  }
  const auto dropOldest = [this] {
    UndoPrevStates.Remove(0);
    UndoPrevExpansions.Remove(0);
    undoIds_.Remove(0);
  };
  if (limit > 0) {
    while (UndoPrevStates.Ubound() >= limit) dropOldest();
  } else if (!UndoPrevStates.Empty() && !EditorAppCore::FreeMemoryKBProceed(kUndoFreeKB)) {
    dropOldest();
  }
  if (!EditorAppCore::FreeMemoryKBProceed(kUndoFreeKB)) {
    UndoPos = UndoPrevStates.Ubound();
    return false;
  }
  // The snapshots together stay within the memory budget; the newest is always kept. Bytes
  // shared by several snapshots count once.
  const auto held = [&] {
    std::unordered_set<const TesselRep*> seen{state.Rep()};
    std::size_t bytes = static_cast<std::size_t>(state.Length());
    for (const Tessel& kept : UndoPrevStates)
      if (seen.insert(kept.Rep()).second) bytes += static_cast<std::size_t>(kept.Length());
    return bytes;
  };
  while (!UndoPrevStates.Empty() && held() > Settings::kUndoBudgetBytes) dropOldest();
  UndoPrevStates.Append(std::move(state));
  UndoPrevExpansions.Append(treeView->ExpansionData());
  undoIds_.Append(nextUndoId_++);
  UndoPos = UndoPrevExpansions.Ubound();
  return true;
}

Integer DocumentWindow::ClipUndoPos() {
  const Integer upper = UndoPrevStates.Ubound();
  if (UndoPos < -1)
    UndoPos = 0;
  else if (UndoPos > upper)
    UndoPos = upper;
  return UndoPos;
}

Integer DocumentWindow::GetNextUndoNum() {
  const Integer p = ClipUndoPos();
  return p > 0 ? p - 1 : -1;
}

Integer DocumentWindow::GetNextRedoNum() {
  const Integer p = ClipUndoPos();
  return p >= 0 && p < UndoPrevStates.Ubound() ? p + 1 : -1;
}

// The snapshot is parsed into a fresh node; the window's tree and rows change only when
// it parsed, so the rows never show nodes that were torn down.
void DocumentWindow::LoadUndoNum(Integer index) {
  if (!ModeIsXML || Closed) return;
  if (index < 0 || index >= UndoPrevStates.Count()) {
    Beep();
    return;
  }
  VerdictRef err;
  MarkupNodeRef parsed = New<MarkupNode>();
  ParseWithWhiteSetting(parsed, UndoPrevStates[index], err);
  if (err) {
    parsed->Dispose();
    Files::BeepBox(
        "An internal error (exception) occurred in 'LoadUndoNum'. Please report it to the Arbolet "
        "developers at " +
        Settings::SupportAddress + ".");
    return;
  }
  UndoPos = index;
  const MarkupNodeRef old = root;
  root = parsed;
  // The lock goes on every way out, an exception from the rebuild included.
  TreeListLock lock(*treeView);
  treeView->UseRoot(root);
  if (old && old != root) old->Dispose();
  KeepSource(UndoPrevStates[index]);
  treeView->ExpansionDataSet(UndoPrevExpansions[index]);
  lock.UnlockAndCallChange();
  // Back at the saved file's state the document is no longer modified.
  SetAlteredFromFile(undoIds_[index] != savedUndoId_);
}

Boolean DocumentWindow::_EditUndo_Action() {
  if (ModeIsSource) return sourceField->_EditUndo_Action() || true;
  LoadUndoNum(GetNextUndoNum());
  return true;
}

Boolean DocumentWindow::_EditRedo_Action() {
  if (ModeIsSource) return sourceField->_EditRedo_Action() || true;
  LoadUndoNum(GetNextRedoNum());
  return true;
}

void DocumentWindow::treeView_ExpansionChanged() {
  if (ModeIsSource) return;
  const Integer p = ClipUndoPos();
  if (p >= 0 && p < UndoPrevExpansions.Count()) UndoPrevExpansions[p] = treeView->ExpansionData();
  UpdateSelCount();
}

void DocumentWindow::NoteSavedState() {
  // In the source view after an edit the snapshots are of an older tree.
  const Boolean current = ModeIsXML || !efSourceChanged;
  const Integer p = ClipUndoPos();
  savedUndoId_ = current && p >= 0 ? undoIds_[p] : -1;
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
  const Integer upper = UndoPrevStates.Ubound();
  enable("EditUndo", Numbers::IsInLimits(0, GetNextUndoNum(), upper));
  enable("EditRedo", Numbers::IsInLimits(0, GetNextRedoNum(), upper));
}
