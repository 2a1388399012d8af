/*
 * Builds the clipboard viewer and keeps it in step with the application's clipboard. On opening,
 * the viewer restores its saved frame, registers itself as AppClipboard::OpenClip, shows the
 * clipboard and sets the Edit menu's caption to "Hide Clipboard". On closing it stores its frame,
 * disposes itself, recomputes menu enabling, clears OpenClip if OpenClip still points to it, and
 * sets the caption back. ShowClip reads the clipboard text, classifies it with IsTextNode and
 * writes both results into the controls.
 */
#include "ui/utility/ClipBoardWindow.h"

#include "services/Disposal.h"
#include "services/MenuDisabling.h"
#include "services/ControlSetters.h"
#include "services/AppClipboard.h"
#include "services/WindowFrames.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/bytes/Tessel.h"
#include "widgets/WindowPlacement.h"
#include "ui/utility/SingleWindow.h"
#include "xml/XmlText.h"

const char* const ClipBoardWindow::kPrefKey = "clipboard";
const char* const ClipBoardWindow::kTypeXML = "XML";
const char* const ClipBoardWindow::kTypePlain = "Plain text / Invalid XML";

namespace {

// The Edit menu's item that opens and closes the viewer, when the menu bar has one.
void SetShowClipboardCaption(const String& caption) {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return;
  // The item is looked up by name, and a menu bar without that item is left as it is.
  if (Ref<MenuItem> item = bar->Lookup("EditShowClipboard")) item->SetText(caption);
}

}  // namespace

ClipBoardWindow::ClipBoardWindow() : Window(kFrameDocument, 326, 193) {
  SetEscapeCloses(true);
  SetTitle("Clipboard");
  SetResizable(true);
  SetMinSize(150, 150);
  SetMaxSize(32000, 32000);
  SetBackColor(RGB(183, 183, 183));
  SetVisible(true);

  // The field starts at -1 and is 328 pixels wide in a 326-pixel window, so its border lies just
  // outside the left, top and right edges. Locked on all sides, it grows with the window.
  ClipMain = Add(New<SourceField>(true), "ClipMain", -1, -1, 328, 170, Control::kLockAll);
  ClipMain->SetReadOnly(true);
  ClipMain->SetScrollBarVertical(true);
  ClipMain->SetBorder(true);
  ClipMain->SetAcceptTabs(false);
  ClipMain->SetTextFont("System");
  ClipMain->SetTextSize(12);
  ClipMain->onOpen = [this] { ClipMain_Open(); };
  ClipMain->onKeyDown = [this](const String& key) { return ClipMain_KeyDown(key); };

  lblContentType = Add(New<HelpLabel>("Content Type:"), "lblContentType", 8, 173, 88, 16,
                       Control::kLockLeft | Control::kLockBottom);
  lblContentType->SetTextFont(kSmallUiFont);
  lblContentType->SetTextSize(10);

  stType = Add(New<StaticText>(), "stType", 98, 173, 215, 16,
               Control::kLockLeft | Control::kLockRight | Control::kLockBottom);
  stType->SetTextFont(kSmallUiFont);
  stType->SetTextSize(10);
}

Ref<ClipBoardWindow> ClipBoardWindow::Existing() { return ExistingWindow<ClipBoardWindow>(); }

Ref<ClipBoardWindow> ClipBoardWindow::Get() { return SingleWindow<ClipBoardWindow>(); }

bool ClipBoardWindow::IsTextNode(const String& text) {
  // Text without "<" is plain at once and is never parsed. For example, "hello" is plain, and
  // "<a/>" is parsed to decide.
  if (text.find('<') == String::npos) return false;
  MarkupNodeRef root;
  if (!XmlText::ParseXMLSource(Tessel(text), root)) return false;
  // Only the verdict is needed, so the parsed tree is disposed right away. A text that fails to
  // parse counts as plain.
  if (root) root->Dispose();
  return true;
}

void ClipBoardWindow::ShowClip() {
  const String text = AppClipboard::GetClipBoard();
  ControlSetters::SetControlText(stType, IsTextNode(text) ? kTypeXML : kTypePlain);
  ControlSetters::SetControlText(ClipMain, text);
}

void ClipBoardWindow::ClipMain_Open() { ClipMain->CantMenuCopy = true; }

// A viewer: nothing typed reaches the text (the field's own navigation keys still work).
// Escape goes on to the window, which closes, as the other tool windows do.
bool ClipBoardWindow::ClipMain_KeyDown(const String& key) { return key != "\x1b"; }

void ClipBoardWindow::Event_Open() {
  Ref<Window> self(this);
  ControlSetters::UnParent(self);
  // The frame is read under kPrefKey, the same key that Event_CancelClose stores under, so the
  // viewer reopens where it was left.
  WindowFrames::RestoreWindowFrame(kPrefKey, self, false);
  // Registered before ShowClip, so copies made through the application from now on refresh this
  // viewer.
  AppClipboard::OpenClip = self;
  ShowClip();
  SetShowClipboardCaption("Hide Clipboard");
}

void ClipBoardWindow::Event_Close() { SetShowClipboardCaption("Show Clipboard"); }

void ClipBoardWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

bool ClipBoardWindow::Event_CancelClose(bool) {
  Ref<Window> self(this);
  WindowFrames::StorePrefWinPos(kPrefKey, self);
  Disposal::DisposeWindow(self);
  // Menu enabling is recomputed once the viewer is disposed.
  MenuDisabling::DisableMenus();
  // Cleared only while it still refers to this window, so a viewer registered since then keeps its
  // place.
  if (AppClipboard::OpenClip == self) AppClipboard::OpenClip = nullptr;
  return false;
}
