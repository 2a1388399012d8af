/*
 * Edits the table that pairs DTD identifiers with files, one list row per pair. The rows are
 * loaded from DtdResolver on the first Init. Selecting a row loads its two texts into the fields
 * (ShowRow). Edits are committed back to that row, the one PrevSel names, by UpdateLB on losing
 * focus, Return, a change of selection, a move or a delete. OK writes every row to DtdResolver and
 * closes; Cancel closes without saving. The quiet_ counter stops display_Change from committing or
 * reloading while code rearranges rows.
 */
#include "ui/validation/DTDMatchWindow.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/FileDrops.h"
#include "services/Settings.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/Utf8.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "validation/DtdResolver.h"

namespace {

// A single window held across calls; Get replaces it once it is closed.
Ref<DTDMatchWindow>& Instance() {
  static Kept<DTDMatchWindow> window;
  return window.handle;
}

// Valid only when every character decodes; Decode returning 0 marks an invalid sequence. An empty
// string counts as valid.
Boolean IsUTF8(const String& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    std::uint32_t cp = 0;
    const int n = utf8::Decode(p, end, &cp);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// The longest beginning of text of at most limit bytes that ends between two characters.
String CutAtCharacter(const String& text, Integer limit) {
  // A negative limit counts as 0. It backs up past continuation bytes: for "aé" (bytes 61 C3 A9)
  // with limit 2, byte 2 is a continuation byte, so the result is "a".
  auto n = static_cast<String::size_type>(std::max<Integer>(limit, 0));
  if (text.size() <= n) return text;
  while (n > 0 && utf8::IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return text.substr(0, n);
}

}  // namespace

// When the window has hooked it, the list's Clear command deletes the selected row through the
// window, so the fields and PrevSel stay consistent.
void DTDMatchList::mClear() {
  if (onClearSelected)
    onClearSelected();
  else
    EditableList::mClear();
}

void DTDMatchField::UpdateFonts() {
  TextField::UpdateFonts();
  if (onFontsUpdated) onFontsUpdated();
}

// The minimum and maximum widths equal the initial width, so only the height can change.
DTDMatchWindow::DTDMatchWindow() : Window(Window::kFrameDocument, 507, 272) {
  SetCloseButton(false);
  SetMaximizeButton(false);
  SetTitle("DTD Identifier File Match");
  SetMinSize(507, 200);
  SetMaxSize(507, 32000);

  constexpr Integer kBottom = Control::kLockLeft | Control::kLockBottom;
  constexpr Integer kBottomRight = Control::kLockRight | Control::kLockBottom;
  constexpr Integer kBottomWide = Control::kLockLeft | Control::kLockRight | Control::kLockBottom;

  StaticText1 = Add(New<HelpLabel>("DTD Identifier:"), "StaticText1", 10, 8, 243, 16);
  StaticText1->SetTextAlign(1);
  StaticTexts2 = Add(New<HelpLabel>("File:"), "StaticTexts2", 254, 8, 243, 16);
  StaticTexts2->SetTextAlign(1);
  display = Add(New<DTDMatchList>(), "display", 10, 26, 487, 150, Control::kLockAll);
  display->SetColumnCount(2);
  display->SetColumnWidths("50%, 50%");
  display->SetHasHeading(false);
  display->SetSelectionType(0);
  display->SetEnableDragReorder(true);
  StaticText3 = Add(New<StaticText>("Identifier:"), "StaticText3", 10, 187, 105, 16, kBottom);
  efDTD = Add(New<DTDMatchField>(), "efDTD", 120, 184, 377, 22, kBottomWide);
  // Both fields and Delete stay disabled until a row is selected.
  efDTD->SetEnabled(false);
  StaticText4 = Add(New<StaticText>("File name/path:"), "StaticText4", 10, 214, 105, 16, kBottom);
  efFile = Add(New<DTDMatchField>(), "efFile", 120, 211, 377, 22, kBottomWide);
  efFile->SetEnabled(false);
  pbDone = Add(New<PushButton>("OK"), "pbDone", 417, 243, 80, 20, kBottomRight);
  pbDone->SetDefault(true);
  pbCancel = Add(New<PushButton>("Cancel"), "pbCancel", 327, 243, 80, 20, kBottomRight);
  pbCancel->SetCancel(true);
  pbAdd = Add(New<PushButton>("Add File"), "pbAdd", 10, 243, 90, 20, kBottom);
  pbDelete = Add(New<PushButton>("Delete"), "pbDelete", 110, 243, 80, 20, kBottom);
  pbDelete->SetEnabled(false);

  for (const Ref<Control>& c :
       std::initializer_list<Ref<Control>>{StaticText3, StaticText4, pbDone, pbCancel, pbAdd, pbDelete}) {
    c->SetTextFont("System");
    c->SetTextSize(12);
  }

  display->onOpen = [this] { display_Open(); };
  display->onChange = [this] { display_Change(); };
  // Moves the selected row through MoveRow, so the fields' texts go with their row. The second
  // argument is not used.
  display->onDragReorderRows = [this](Integer newPosition, Integer) {
    if (display->ListIndex() < 0) return false;
    MoveRow(display->ListIndex(), newPosition);
    return true;  // moved here, with the fields kept on their row
  };
  display->onClearSelected = [this] { pbDelete_Action(); };
  efDTD->onTextChange = [this] { efDTD_TextChange(); };
  efDTD->onLostFocus = [this] { efDTD_LostFocus(); };
  efDTD->onAnyReturnKey = [this] { return efDTD_AnyReturnKey(); };
  efFile->onTextChange = [this] { efFile_TextChange(); };
  efFile->onLostFocus = [this] { efFile_LostFocus(); };
  efFile->onAnyReturnKey = [this] { return efFile_AnyReturnKey(); };
  for (const Ref<DTDMatchField>& field : {efDTD, efFile}) {
    field->onResizeHeightForFont = [] { return true; };
    // The preference font changed while the window is open.
    field->onFontsUpdated = [this] {
      if (IsOpen()) LayOutFields();
    };
  }
  pbDone->onAction = [this] { pbDone_Action(); };
  pbCancel->onAction = [this] { pbCancel_Action(); };
  pbAdd->onAction = [this] { pbAdd_Action(); };
  pbDelete->onAction = [this] { pbDelete_Action(); };
  AddMenuHandlers();
}

Ref<DTDMatchWindow> DTDMatchWindow::Get() {
  Ref<DTDMatchWindow>& w = Instance();
  if (!w || w->IsClosed()) w = NewWindow<DTDMatchWindow>();
  return w;
}

Ref<DTDMatchWindow> DTDMatchWindow::FileDTDMatching_Action() {
  Ref<DTDMatchWindow> w = Get();
  w->Init();
  return w;
}

bool DTDMatchWindow::IsWinDTDMatch(const Ref<Window>& window) { return TryCast<DTDMatchWindow>(window) != nullptr; }

void DTDMatchWindow::AddMenuHandlers() {
  // Both commands only beep and report that they were handled, so the menu neither closes this
  // window nor quits from it.
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("MenuQuit", [this] { return _MenuQuit_Action(); });
}

bool DTDMatchWindow::_FileClose_Action() {
  Beep();
  return true;
}

bool DTDMatchWindow::_MenuQuit_Action() {
  Beep();
  return true;
}

// ---- Operations ------------------------------------------------------------------------

void DTDMatchWindow::Init() {
  // The rows are loaded once per window; later calls only show it.
  if (!Inited) {
    Inited = true;
    // Keeps display_Change from reacting to the rows being added.
    ++quiet_;
    display->DeleteAllRows();
    const std::shared_ptr<const DtdResolver::MatchTable> table = DtdResolver::Matches();
    const Array<String>& ids = table->identifiers;
    const Array<String>& files = table->files;
    // Pairs are taken by index. Missing identifiers become empty, and rows with an empty file are
    // dropped by AddLBData.
    for (Integer i = 0; i <= files.Ubound(); ++i) AddLBData(i <= ids.Ubound() ? ids[i] : String(), files[i]);
    --quiet_;
    ShowRow(-1);
  }
  Show();
}

void DTDMatchWindow::AddLBData(const String& identifier, const String& file) {
  // Rows without a file are never added.
  if (file.empty()) return;
  display->AddRow({identifier, file});
}

void DTDMatchWindow::AddFileToList(const Ref<FileRef>& item) {
  // Nil, missing or directory items are ignored. A file inside the DTD folder is stored by its
  // relative path, any other file by its full path.
  if (!item || !item->Exists() || item->Directory()) return;
  const Ref<FileRef> dtds = DtdResolver::DTDFolder();
  const String file = dtds && dtds->Exists() && Files::FileInsideFolder(item, dtds)
                          ? Files::RelativePathOfFile(item, dtds)
                          : Files::tPathOfFile(item, false);
  // The table is kept as UTF-8 text in the preference file: a path in another encoding
  // could neither be shown nor stored.
  if (!IsUTF8(file)) {
    Beep();
    return;
  }
  // New rows start with the identifier "Untitled".
  AddLBData("Untitled", file);
}

void DTDMatchWindow::UpdateLB() {
  // Nothing is written when no row owns the fields.
  if (PrevSel < 0 || PrevSel > display->ListCount() - 1) return;
  // Only cells whose text differs are rewritten.
  if (display->Cell(PrevSel, 0) != efDTD->Text()) display->SetCell(PrevSel, 0, efDTD->Text());
  if (display->Cell(PrevSel, 1) != efFile->Text()) display->SetCell(PrevSel, 1, efFile->Text());
}

void DTDMatchWindow::DTDClearFocus() {
  display->SetFocus();
  // A field that had the focus committed its text on losing it; one that had not (the
  // window is not the active one) commits here, to the same effect.
  UpdateLB();
}

void DTDMatchWindow::MaxEfText(EditField& field, Integer limit) {
  const String text = field.Text();
  // The limit is in bytes, and the cut ends on a character boundary.
  if (static_cast<Integer>(text.size()) <= limit) return;
  field.SetText(CutAtCharacter(text, limit));
}

void DTDMatchWindow::Save() {
  // Commits the fields first, so the row being edited is saved with its latest text.
  DTDClearFocus();
  // A validation job may be searching the table meanwhile: it goes on with the one it took.
  DtdResolver::MatchTable rows;
  // The rows are saved in list order, which is the order they show in.
  for (Integer row = 0; row < display->ListCount(); ++row) {
    rows.identifiers.Append(display->Cell(row, 0));
    rows.files.Append(display->Cell(row, 1));
  }
  DtdResolver::SetMatches(std::move(rows));
}

void DTDMatchWindow::MoveRow(Integer from, Integer to) {
  const Integer count = display->ListCount();
  if (from < 0 || from >= count) return;
  // A target past either end is clamped; with 4 rows, 9 becomes 3.
  to = std::clamp<Integer>(to, 0, count - 1);
  // Commits the fields to the source row before its texts are copied.
  UpdateLB();
  if (to == from) return;
  const String identifier = display->Cell(from, 0);
  const String file = display->Cell(from, 1);
  // The removal and insertion change the selection, which must not commit the fields to a shifted
  // row or reload them halfway through.
  ++quiet_;
  display->RemoveRow(from);
  display->InsertRow(to, identifier);
  display->SetCell(to, 1, file);
  display->SetListIndex(to);
  --quiet_;
  ShowRow(to);
}

void DTDMatchWindow::ShowRow(Integer row) {
  // While the fields change no commit may reach a row (a field that is disabled loses
  // the focus, and losing it commits).
  PrevSel = -1;
  const bool selected = row >= 0 && row < display->ListCount();
  const String identifier = selected ? display->Cell(row, 0) : String();
  const String file = selected ? display->Cell(row, 1) : String();
  // The loaded lengths raise the field limits, so a stored text longer than kFieldLimit is not cut
  // just by being shown.
  dtdLoaded_ = static_cast<Integer>(identifier.size());
  fileLoaded_ = static_cast<Integer>(file.size());
  // A row's texts start the fields' undo histories: Undo never brings another row's text
  // into this one.
  efDTD->OpenWithText(identifier);
  efFile->OpenWithText(file);
  ControlSetters::SetControlEnabled(efDTD, selected);
  ControlSetters::SetControlEnabled(efFile, selected);
  ControlSetters::SetControlEnabled(pbDelete, selected);
  PrevSel = selected ? row : -1;
}

// ---- Control events --------------------------------------------------------------------

void DTDMatchWindow::display_Open() { PrevSel = -1; }

// Commits to the row that was selected before, then loads the new selection; a selection of -1
// clears the fields.
void DTDMatchWindow::display_Change() {
  if (quiet_ > 0) return;
  UpdateLB();
  ShowRow(display->ListIndex());
}

void DTDMatchWindow::pbDelete_Action() {
  const Integer row = display->ListIndex();
  if (row < 0) return;
  // Commits first; PrevSel is then cleared, so that no commit reaches the row that shifts into the
  // deleted one's place.
  UpdateLB();
  ++quiet_;
  PrevSel = -1;
  display->RemoveRow(row);
  display->SetListIndex(-1);
  --quiet_;
  ShowRow(-1);
}

void DTDMatchWindow::pbDone_Action() {
  // Save commits the fields and writes the table before the window closes.
  Save();
  Close();
}

void DTDMatchWindow::pbCancel_Action() { Close(); }

void DTDMatchWindow::pbAdd_Action() { AddFileToList(GetOpenFileRef("any")); }

// For example, a row that loaded 300 bytes keeps 300 allowed even when kFieldLimit is smaller.
void DTDMatchWindow::efDTD_TextChange() { MaxEfText(*efDTD, std::max(kFieldLimit, dtdLoaded_)); }

void DTDMatchWindow::efDTD_LostFocus() { UpdateLB(); }

bool DTDMatchWindow::efDTD_AnyReturnKey() {
  // Moving the focus to the list commits the row.
  DTDClearFocus();
  return true;
}

void DTDMatchWindow::efFile_TextChange() { MaxEfText(*efFile, std::max(kFieldLimit, fileLoaded_)); }

void DTDMatchWindow::efFile_LostFocus() { UpdateLB(); }

bool DTDMatchWindow::efFile_AnyReturnKey() {
  DTDClearFocus();
  return true;
}

// ---- Window events ---------------------------------------------------------------------

void DTDMatchWindow::Event_Open() {
  // Lays the fields out for the preference font before the window is placed, and lets files be
  // dropped on it.
  LayOutFields();
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  FileDrops::WindowAcceptAllFiles(Ref<Window>(this));
}

// With pbDone at 243, bottom is 233: efFile (22 high) gets top 211 and its 16-high label 214, then
// efDTD gets 184 and its label 187. With 16-high titles the list runs from 8+16+2=26 to 179-3,
// which is 150 high.
void DTDMatchWindow::LayOutFields() {
  // The column titles are as high as a line of the preference font, and the list starts
  // below them.
  Ref<Picture> p = New<Picture>(1, 1);
  Ref<Graphics> g = p->Graphics();
  g->SetTextFont(Settings::MainTextFont);
  g->SetTextSize(Settings::MainTextSize);
  const Integer titleHeight = std::max<Integer>(16, g->TextHeight());
  for (const Ref<HelpLabel>& title : {StaticText1, StaticTexts2}) title->SetHeight(titleHeight);
  const Integer listTop = StaticText1->Top() + titleHeight + 2;
  // The fields are as high as the preference font needs (they fitted themselves when they
  // took the font); stacked from the buttons up, with the list above them.
  constexpr Integer kGap = 5;
  Integer bottom = pbDone->Top() - 10;
  for (const auto& [field, label] : {std::pair{efFile, StaticText4}, std::pair{efDTD, StaticText3}}) {
    field->SetTop(bottom - field->Height());
    label->SetTop(field->Top() + (field->Height() - label->Height()) / 2);
    bottom = field->Top() - kGap;
  }
  // The list keeps at least 40 pixels of height.
  display->SetBounds(display->Left(), listTop, display->Width(), std::max<Integer>(bottom - 3 - listTop, 40));
}

void DTDMatchWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

void DTDMatchWindow::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  (void)action;
  // Only drops that carry a file add a row.
  if (item && item->FileRefAvailable()) AddFileToList(item->FileRef());
}

void DTDMatchWindow::Event_Resized() { Refresh(); }

bool DTDMatchWindow::Event_MouseDown(Integer x, Integer y) {
  (void)x, (void)y;
  return true;
}

void DTDMatchWindow::Event_MouseUp(Integer x, Integer y) {
  (void)x, (void)y;
  // A click on the window's background takes the focus from the fields and commits their text to
  // the row.
  ClearFocus();
  UpdateLB();
}

bool DTDMatchWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  // The window is disposed and the close goes ahead. Get then makes a new window, whose Init
  // reloads the saved table, so unsaved edits are dropped.
  Disposal::DisposeWindow(this);
  return false;  // closing never saves
}
