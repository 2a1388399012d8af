/*
 * Keeps a single list window in a static handle; Get reuses the open window unless that window
 * edits a different button. Each edit goes straight into the BrowserOpener's Paths. ReDisplay then
 * refills the list from Paths, and RebuildBOMenu rebuilds the button's popup and applies the front
 * document's enabled state.
 */
#include "ui/toolbar/BrowserOpenerWindow.h"

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/ToolBarWindow.h"

namespace {

// The one window, held in a static so that later calls to Get find it again.
Ref<BrowserOpenerWindow>& Instance() {
  static Kept<BrowserOpenerWindow> window;
  return window.handle;
}

}  // namespace

// A fixed-size window with a two-column list. Remove and Make Default start disabled until
// ListBox1_Change sees a selected row.
BrowserOpenerWindow::BrowserOpenerWindow() : Window(kFrameDocument, 312, 150) {
  SetMaximizeButton(false);
  SetTitle("Open In Browser Setting");
  SetResizable(false);
  ListBox1 = Add(New<ListBox>(), "ListBox1", 5, 5, 302, 111,
                 Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  ListBox1->SetColumnCount(2);
  ListBox1->SetColumnWidths("75%, 25%");
  ListBox1->SetHasHeading(false);
  ListBox1->SetSelectionType(0);
  pbAddBrowser = Add(New<PushButton>("Add..."), "pbAddBrowser", 5, 122, 70, 20, Control::kLockBottom);
  pbRemove = Add(New<PushButton>("Remove"), "pbRemove", 226, 122, 80, 20, Control::kLockBottom);
  pbRemove->SetEnabled(false);
  pbDefault = Add(New<PushButton>("Make Default"), "pbDefault", 110, 122, 108, 20, Control::kLockBottom);
  pbDefault->SetEnabled(false);
  for (const Ref<Control>& c :
       std::initializer_list<Ref<Control>>{ListBox1, pbAddBrowser, pbRemove, pbDefault}) {
    c->SetTextFont(kSmallUiFont);
    c->SetTextSize(10);
  }
  ListBox1->onKeyDown = [this](const String& key) { return ListBox1_KeyDown(key); };
  ListBox1->onChange = [this] { ListBox1_Change(); };
  pbAddBrowser->onAction = [this] { pbAddBrowser_Action(); };
  pbRemove->onAction = [this] { pbRemove_Action(); };
  pbDefault->onAction = [this] { pbDefault_Action(); };
}

Ref<BrowserOpenerWindow> BrowserOpenerWindow::Get(const Ref<BrowserOpener>& browsers) {
  Ref<BrowserOpenerWindow>& w = Instance();
  // A window open for another button is closed and replaced. With nil browsers, any open window is
  // reused, whatever button it edits.
  if (w && !w->IsClosed() && browsers && w->browsers_ != browsers) w->Close();
  if (!w || w->IsClosed()) {
    w = New<BrowserOpenerWindow>();
    // browsers_ is set before EnsureOpen so that the ReDisplay in Event_Open reads the right list.
    w->browsers_ = browsers;
    w->EnsureOpen();
  }
  return w;
}

Ref<BrowserOpener> BrowserOpenerWindow::ToolBarBO() {
  if (!ToolBar::Installed()) return nullptr;
  return ToolBar::Bar()->pbViewInBrowser;
}

// Falls back to the tool bar's button when the window was created with nil.
Ref<BrowserOpener> BrowserOpenerWindow::GetBO() const { return browsers_ ? browsers_ : ToolBarBO(); }

void BrowserOpenerWindow::ReDisplay() {
  if (Ref<BrowserOpener> bo = GetBO()) bo->ReDisplay(ListBox1);
  // After the refill, the two buttons follow whatever row ReDisplay left selected.
  ListBox1_Change();
}

void BrowserOpenerWindow::RebuildBOMenu() {
  Ref<BrowserOpener> bo = GetBO();
  if (!bo) return;
  bo->RebuildMenu();
  // The new items take the enabled state of the front document.
  if (auto* bar = dynamic_cast<ToolBarWindow*>(bo->TrueWindow())) bar->SetControlsEnabled(nullptr);
}

void BrowserOpenerWindow::RemoveLine() {
  const Integer row = ListBox1->ListIndex();
  // Asks only when a row is selected; declining leaves the list unchanged.
  if (row < 0 || !AskDialog::BeepYesNo(kAskRemove)) return;
  if (Ref<BrowserOpener> bo = GetBO()) bo->RemoveItem(row);
  RebuildBOMenu();
  ReDisplay();
}

void BrowserOpenerWindow::AddBrowser() {
  Ref<FileRef> item = GetOpenFileRef("any");
  if (!item || !item->Exists()) return;
  Ref<BrowserOpener> bo = GetBO();
  if (!bo) return;
  const String path = Files::tPathOfFile(item, false);
  // An exact duplicate of a listed path only beeps and is not appended.
  if (bo->IndexOf(path, -1) >= 0) {
    Beep();
    return;
  }
  bo->Paths.push_back(path);
  ReDisplay();
  RebuildBOMenu();
}

void BrowserOpenerWindow::SetCell(Integer row, Integer column, const String& text) {
  // Writes only when the text differs.
  if (ListBox1->Cell(row, column) != text) ListBox1->SetCell(row, column, text);
}

bool BrowserOpenerWindow::ListBox1_KeyDown(const String& key) {
  // Only a single-character key, Backspace or Delete, starts removal.
  if (key.size() == 1 && (key[0] == Keyboard::kBackspace || key[0] == Keyboard::kDelete)) RemoveLine();
  return false;
}

void BrowserOpenerWindow::ListBox1_Change() {
  const bool selected = ListBox1->ListIndex() >= 0;
  pbRemove->SetEnabled(selected);
  pbDefault->SetEnabled(selected);
}

void BrowserOpenerWindow::pbDefault_Action() {
  // With no selection (-1) or the first row (0), MakeDefault does nothing, and the list is still
  // redrawn.
  if (Ref<BrowserOpener> bo = GetBO()) bo->MakeDefault(ListBox1->ListIndex());
  ReDisplay();
  RebuildBOMenu();
}

void BrowserOpenerWindow::Event_Open() {
  // The window is placed before it is filled.
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  ReDisplay();
}

void BrowserOpenerWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }
