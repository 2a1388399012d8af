// The text field of every window: the framework's edit field with snapshot undo and redo
// (typing grouped into one step by a 500 ms pause; a snapshot is kept as its difference from
// the one before, so that it costs the change, not the text), key hooks that offer Return, Enter and
// Tab to the owner first, its own navigation keys and Command-C copy, opening the file named by
// the selected text, the Edit-menu enabling, tool tips and the preference font and colours.
//
// The field takes over the base field's KeyDown, MouseEnter/Exit, SelChange, TextChange,
// EnableMenuItems and Open; the owner hears of them through the field's own events below (each
// a virtual method whose default calls the matching on<Event> function, if set; an event nobody
// handles answers false or nil). Positions count characters, as the base field's do.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "services/DisposableObject.h"
#include "platform/gui/EditField.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "widgets/TextRope.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"
#include "widgets/TypingPauseTimer.h"

class TextField : public EditField, public UpdatableFont, public DisposableObject {
 public:
  // The typing pause after which deferred typing becomes one undo step.
  static constexpr Integer kUndoPause = 500;
  // The Mac layout of the navigation keys: Home and End move by 500 characters, Page Up and
  // Page Down go to the ends of the text, Command with an arrow goes to the line's or the
  // text's edge. Off on Linux, where Home and End go to the line's edges, Page Up and Page Down
  // move by a page, and Control with an arrow moves by words, as every text field there does.
  static bool MacNavigationKeys;
  // How a file named by the selection is opened as a document (the application object's
  // OpenFileWorked); true when it was. Unset: nothing opens and the field beeps.
  static std::function<bool(const Ref<FileRef>& file)> OpenDocumentFile;
  // Set when a field gave MenuSelOpenFile a title of its own; the application's enabling pass
  // puts the standard title back (kSelOpenFileTitle) and clears it.
  static bool efChangedSelOpenMenu;
  static const char* const kSelOpenFileTitle;

  explicit TextField(bool multiLine = false);

  // ---- Operations --------------------------------------------------------------------------
  void SelectAll();
  void AppendText(const String& text);
  // Starts the field on a new text: both histories emptied, the text set silently, one snapshot.
  // A text that reads back as given (or differs only in its line ends) is its own snapshot,
  // shared rather than copied.
  void OpenWithText(const Tessel& text);
  // The field's text as Text() reads it; the newest snapshot (not read back from the field)
  // while the text has not changed since it was taken.
  Tessel CurrentText();
  // Whether the field's text is these bytes (as Text() reads it): compared in place, from the
  // newest snapshot and the part changed since, without reading the whole text back.
  bool TextEquals(std::string_view bytes);
  // The same for the text a rope holds.
  bool TextEquals(const TextRope& text);
  // The field's text as CurrentText reads it, into a rope: the newest snapshot's pieces
  // shared when the text has not changed since it was taken.
  void CurrentText(TextRope& text);
  // The field's text as the newest snapshot holds it, when the text has not changed since it
  // was taken: its pieces shared, not copied. False otherwise.
  bool NewestText(TextRope& text);
  // Selects length characters from start and scrolls start into view; the owner hears one
  // SelChange, unless IgnoreTextChange was already set.
  void ChangeSelection(Integer start, Integer length);
  // The undo depth: the most snapshots kept is n + 1; 0 takes none (a negative n counts as 0).
  void SetUndos(Integer n);
  Integer Undos() const { return MaxUndos; }
  // Takes a snapshot of the whole text now (empties the redo side first).
  void AddToCache();
  // Empties both histories; the typing pause is not touched.
  void ClearCache();
  // One undo step (true) or redo step (false); a beep when there is none.
  void UndoMe(bool undo);
  // When typing waits for its snapshot: takes it now, and waits once more so that a later
  // snapshot follows only if the text changes again.
  void Flush();
  static bool IsAnyReturn(const String& key);
  static bool IsArrowKey(Integer code);
  // Moves the insertion point to pos (clamped to the text) and scrolls it into view.
  void ScrollToChar(Integer pos);
  // The insertion point to the end (true) or start of its line; Shift extends the selection.
  void SlideToEdgeLine(bool toEnd);
  // The existing file (not a folder) the selected text names, or nil.
  Ref<FileRef> GetSelOpenFile();
  void mSelOpenFile();
  // The selected text to the clipboard (an empty selection leaves it alone).
  void EF2Copy();
  // The preference font, size and colours (and height, when the owner asks).
  void UpdateFonts() override;
  void ClearTip() override;
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
  // Empties the histories, drops the timer and disposes the tip manager.
  void Dispose() override;

  // The snapshots on the undo side (the newest is the text, unless typing waits for its own)
  // and the undone ones.
  Integer UndoSnapshotCount() const { return snapshots_; }
  Integer RedoSnapshotCount() const { return static_cast<Integer>(redo_.size()); }
  // Snapshot i of the undo side (0 the oldest), built again from the differences: for checks
  // and tests, at the cost of the whole text.
  Tessel UndoSnapshot(Integer i);
  bool SnapshotPending() const;

  // The window's tip manager, or nil.
  Ref<ToolTipManager> ToolTip;
  // Disables Copy, Cut and Paste in the Edit menu.
  bool CantMenuCopy = false;

  // ---- The field's own events ---------------------------------------------------------------
  virtual void EnableTheMenuItems();
  virtual void TextChangeEvent();
  virtual bool KeyDownEvent(const String& key);
  virtual bool ReturnKey();
  virtual bool AnyReturnKey();
  virtual bool EnterKey();
  virtual bool TabKey();
  virtual void OpenEvent();
  virtual bool ResizeHeightForFont();
  virtual bool DontUpdateFonts();
  virtual bool UpdateColors();
  virtual Ref<FileRef> GetDocumentFile();
  virtual void SelChangeEvent();
  // (TextChange, SelChange, KeyDown and Open reach the base's onTextChange, onSelChange,
  // onKeyDown and onOpen.)
  std::function<void()> onEnableTheMenuItems;
  std::function<bool()> onReturnKey, onAnyReturnKey, onEnterKey, onTabKey, onResizeHeightForFont,
      onDontUpdateFonts, onUpdateColors;
  std::function<Ref<FileRef>()> onGetDocumentFile;
  // An undo or redo step replaced the text (such steps raise no TextChange).
  std::function<void()> onHistoryStep;

  // ---- Handlers of the base field's events ---------------------------------------------------
  bool Event_KeyDown(const String& key) override;
  void Event_MouseEnter() override;
  void Event_MouseExit() override;
  void Event_SelChange() override;
  void Event_TextChange() override;
  void Event_EnableMenuItems() override;
  void Event_Open() override;

  // Menu handlers (bound to the items of these names when the field is made).
  bool _EditSelectAll_Action();
  bool _EditUndo_Action();
  bool _EditRedo_Action();
  bool _EditDeselect_Action();
  bool _MenuSelOpenFile_Action();
  bool _EditCopy_Action();

 protected:
  void RemoveExtraCache();
  // Starts (or restarts) the typing pause.
  void RefreshTimer();
  // Takes a pending snapshot now.
  void FlushTimer();
  // Sets the text without recording or reporting it.
  void SetSilentText(const String& text);

  bool IgnoreTextChange = false;
  bool ChangeCameFromKeyDown = false;
  Ref<TypingPauseTimer> timer;

 private:
  // The difference between two snapshots: from character at, before gave way to after (the
  // smallest such middle, as a comparison of the two texts finds it).
  struct Step {
    Integer at = 0;
    String before, after;
    Integer beforeChars = 0, afterChars = 0;
  };
  // Appends the field's text now as the newest snapshot.
  void TakeSnapshot();
  // The step from the newest snapshot to the field's text now; the snapshot's text becomes
  // the field's text.
  Step StepToText();
  // Whether the field's text is total bytes that same(at, part) finds part at at, for its
  // parts in order.
  bool TextEqualsBy(std::size_t total, const std::function<bool(std::size_t, std::string_view)>& same);
  // Whether the field's text is the newest snapshot's.
  bool TextIsNewest();
  // Puts back the newest snapshot's text where the field changed without a snapshot.
  void RevertUnrecorded();
  // Replaces the field's from by to at at, silently, with the insertion point after it.
  void ApplyStep(Integer at, Integer fromChars, const String& to);

  // The newest snapshot's text: while there is one, it and the differences below give every
  // other. The text given to OpenWithText is shared, not copied.
  TextRope newest_;
  // The undo side holds snapshots_ snapshots: the newest, and one step back to each older one
  // (oldest first). The redo side: the steps undone, last undone last.
  Integer snapshots_ = 0;
  std::deque<Step> undo_;
  std::vector<Step> redo_;
  Integer MaxUndos = 0;
  // The snapshot after a Flush is skipped when the text has not changed since.
  bool flushFollowUp_ = false;
};
