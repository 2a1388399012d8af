// DTDMatchWindow: the window in which the user edits the DTD match table, the pairs of a
// DTD identifier (public identifier or URL) and the DTD file it stands for. The window
// copies the table into a two-column list when it is first shown, lets the user add,
// edit, reorder and delete rows, and copies the list back into the table on OK; Cancel
// leaves the table as it was. The two fields below the list show and edit the selected
// row; their text goes into the row when a field loses the focus, on Return or Enter,
// when another row is selected, on a click on the background and on OK. One window at
// most; Close and Quit only beep while it is in front.
//
// The list and the fields are the program's own controls, so the Edit menu works on them
// as everywhere else: Copy puts the selected row's identifier on the clipboard, Deselect
// clears the selection (or a field's text selection), Undo and Redo step the text of the
// field being edited; the list, the fields and the column titles take the preference
// text font.
#pragma once

#include <functional>

#include "platform/gui/Buttons.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "widgets/EditableList.h"
#include "widgets/HelpLabel.h"
#include "widgets/TextField.h"

class DragItem;

// The match list: its own Backspace and Delete keys remove the selected row through the
// window (onClearSelected), which keeps the fields off the rows that move up.
class DTDMatchList : public EditableList {
 public:
  std::function<void()> onClearSelected;
  void mClear() override;
};

// A field of the window: after taking the preference font (and the height it needs) it
// tells the window, which lays the fields out again (onFontsUpdated).
class DTDMatchField : public TextField {
 public:
  DTDMatchField() : TextField(false) {}
  std::function<void()> onFontsUpdated;
  void UpdateFonts() override;
};

class DTDMatchWindow : public Window {
 public:
  DTDMatchWindow();

  // The most bytes a field takes from typing or pasting. A row that holds more when it
  // is selected keeps its length: selecting a row never shortens it.
  static constexpr Integer kFieldLimit = 128;

  // The row the fields show and edit; -1 when none.
  Integer PrevSel = -1;
  // The list was filled from the table (by the first Init).
  Boolean Inited = false;

  Ref<HelpLabel> StaticText1;
  Ref<HelpLabel> StaticTexts2;
  Ref<DTDMatchList> display;
  Ref<StaticText> StaticText3;
  Ref<DTDMatchField> efDTD;
  Ref<StaticText> StaticText4;
  Ref<DTDMatchField> efFile;
  Ref<PushButton> pbDone;
  Ref<PushButton> pbCancel;
  Ref<PushButton> pbAdd;
  Ref<PushButton> pbDelete;

  // The single window, made hidden when there is none.
  static Ref<DTDMatchWindow> Get();
  // The "DTD Matching..." command: the window, filled once, in front.
  static Ref<DTDMatchWindow> FileDTDMatching_Action();
  static bool IsWinDTDMatch(const Ref<Window>& window);

  // Fills the list from the table on the first call; shows the window in front.
  void Init();
  // Appends a row, unless the file text is empty.
  void AddLBData(const String& identifier, const String& file);
  // A new row "Untitled" for a file: its path below the DTDs folder when it lies there,
  // else its full path. Folders, missing items and paths that are not UTF-8 (which the
  // table cannot hold) add nothing; the last give a beep.
  void AddFileToList(const Ref<FileRef>& item);
  // Writes the fields into the row PrevSel.
  void UpdateLB();
  // Takes the focus from the fields, committing their text.
  void DTDClearFocus();
  // Cuts the field's text to at most limit bytes, never inside a character.
  void MaxEfText(EditField& field, Integer limit);
  // Copies the list into the table, row by row.
  void Save();
  // Moves the row from to position to, keeping it selected (the list's drag reorder).
  void MoveRow(Integer from, Integer to);

  // Control events.
  void display_Open();
  void display_Change();
  void pbDelete_Action();
  void pbDone_Action();
  void pbCancel_Action();
  void pbAdd_Action();
  void efDTD_TextChange();
  void efDTD_LostFocus();
  bool efDTD_AnyReturnKey();
  void efFile_TextChange();
  void efFile_LostFocus();
  bool efFile_AnyReturnKey();

  bool _FileClose_Action();
  bool _MenuQuit_Action();

  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;
  void Event_MouseUp(Integer x, Integer y) override;

 protected:
  void Event_Open() override;
  void Event_Moved() override;
  void Event_Resized() override;
  bool Event_MouseDown(Integer x, Integer y) override;
  bool Event_CancelClose(bool quitting) override;

 private:
  void AddMenuHandlers();
  // The fields take row's texts (none for -1), each as the start of its undo history;
  // PrevSel becomes row.
  void ShowRow(Integer row);
  // Fits the column titles and the fields to the preference font: the titles on top, the
  // list below them, the fields and their labels one under the other above the buttons.
  void LayOutFields();

  // The byte lengths of the texts the fields took from their row.
  Integer dtdLoaded_ = 0, fileLoaded_ = 0;
  // Selection changes made by the window itself while it rebuilds rows.
  int quiet_ = 0;
};
