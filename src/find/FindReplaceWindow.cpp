/*
 * Builds the fixed-size find window and routes each button through CanFind. CanFind checks the
 * front document window and may close this window instead. The search runs under the options of
 * the check boxes, and results are shown as a selection in the target's source field. Positions
 * cross over between bases: SourceSelStart counts characters from 0, MyInStr gets that count plus
 * 1, and a 1-based hit goes back to 0-based in SetSelStartLength.
 */
#include "find/FindReplaceWindow.h"

#include "services/Disposal.h"
#include "services/ControlSetters.h"
#include "services/AppWindowList.h"
#include "find/FindTargetWindow.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/WindowPlacement.h"

const char* const FindReplaceWindow::kTitle = "Find / Replace";
Boolean FindReplaceWindow::FindWinOpen = false;

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a selection length is
// measured in characters. Example: the two bytes C3 A9 count as 1.
Integer CharCount(const String& text) {
  Integer n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Check boxes share one column at x 329 with width 107; only their top differs.
Ref<CheckBox> Box(FindReplaceWindow& w, const char* caption, const char* name, Integer top) {
  auto box = w.Add(New<CheckBox>(caption), name, 329, top, 107, 16);
  box->SetTextFont(kSmallUiFont);
  box->SetTextSize(10);
  return box;
}

}  // namespace

Ref<FindReplaceWindow> FindReplaceWindow::Instance() {
  // A closed window is not reused; a new one is made and shown.
  if (auto open = TryCast<FindReplaceWindow>(AppWindowList::FindWinFindString()); open && !open->IsClosed())
    return open;
  Ref<FindReplaceWindow> window = NewWindow<FindReplaceWindow>();
  window->Show();
  return window;
}

FindReplaceWindow::FindReplaceWindow() : Window(kFrameDocument, 438, 172) {
  SetEscapeCloses(true);
  SetMaximizeButton(false);
  SetTitle(kTitle);
  // Equal minimum and maximum sizes, together with SetResizable(false), hold the window at 438 by
  // 172.
  SetMinSize(438, 172);
  SetMaxSize(438, 172);
  SetResizable(false);
  SetBackColor(Color(183, 183, 183));
  auto button = [this](const char* caption, const char* name, Integer top) {
    auto b = Add(New<PushButton>(caption), name, 329, top, 98, 20);
    b->SetTextFont(kSmallUiFont);
    b->SetTextSize(10);
    return b;
  };
  pbFind = button("Find", "pbFind", 7);
  pbFind->onAction = [this] { mFind(); };
  // The layer shows captions as written (no mnemonic escapes), so one ampersand.
  pbFindReplace = button("Replace & Find", "pbFindReplace", 35);
  pbFindReplace->onAction = [this] { pbFindReplace_Action(); };
  pbReplaceAll = button("Replace All", "pbReplaceAll", 63);
  pbReplaceAll->onAction = [this] { pbReplaceAll_Action(); };
  cbSensitive = Box(*this, "Case Sensitive", "cbSensitive", 90);
  StaticText1 = Add(New<StaticText>("Find:"), "StaticText1", 9, 9, 45, 20);
  replaceLabel = Add(New<StaticText>("Replace:"), "StaticText2", 9, 77, 45, 20);
  for (const Ref<StaticText>& label : {StaticText1, replaceLabel}) {
    label->SetTextFont(kSmallUiFont);
    label->SetTextSize(10);
  }
  // Multi-line fields, so that a typed line break stays one; Return and Enter are taken
  // below, so the fields behave as single-line ones otherwise.
  efFind = Add(New<TextField>(true), "efFind", 87, 7, 222, 55);
  efReplace = Add(New<TextField>(true), "efReplace", 87, 75, 221, 55);
  for (const Ref<TextField>& field : {efFind, efReplace}) {
    field->SetBorder(true);
    field->SetLimitText(16000);
    // Return and Enter find; Shift+Return types a line break, so find and replacement texts
    // may span lines.
    field->onReturnKey = [this, f = field.Get()] {
      if (Keyboard::ShiftKey())
        f->SetSelText("\r");
      else
        pbFind->Push();
      // Returning true consumes the key, so the field does not also insert its own line break.
      return true;
    };
    field->onEnterKey = [this] {
      pbFind->Push();
      return true;
    };
  }
  clStartAtTop = Box(*this, "Start at top", "clStartAtTop", 111);
  FocusRetry = Add(New<Timer>(), "FocusRetry");
  // Every 200 ms the timer puts focus into efFind, and it keeps doing so until efFind gets focus,
  // whose handler turns it off.
  FocusRetry->SetPeriod(200);
  FocusRetry->SetMode(Timer::kModeMultiple);
  FocusRetry->onAction = [this] { efFind->SetFocus(); };
  efFind->onGotFocus = [this] { FocusRetry->SetMode(Timer::kModeOff); };
  ckWrap = Box(*this, "Wrap", "ckWrap", 153);
  ckWholeWords = Box(*this, "Whole words", "ckWholeWords", 132);
}

TextSearch FindReplaceWindow::Options() const {
  TextSearch search;
  search.CaseSensitive = cbSensitive->Value();
  search.WholeWords = ckWholeWords->Value();
  search.Wrap = ckWrap->Value();
  return search;
}

Ref<Window> FindReplaceWindow::Source() { return AppWindowList::FindDocumentWindow(); }

Ref<TextField> FindReplaceWindow::EfSource() {
  Ref<Window> target = Source();
  return target ? TryCast<TextField>(target->ControlNamed("sourceField")) : Ref<TextField>();
}

// The source field is dereferenced unchecked; every caller runs after CanFind has confirmed a
// source field.
String FindReplaceWindow::GetSource() { return EfSource()->Text(); }
String FindReplaceWindow::GetFind() { return efFind->Text(); }
String FindReplaceWindow::GetReplace() { return efReplace->Text(); }

void FindReplaceWindow::SetSource(const String& text) { ControlSetters::SetControlText(EfSource(), text); }

Integer FindReplaceWindow::SourceSelStart() {
  if (clStartAtTop->Value()) return 0;
  Ref<TextField> ef = EfSource();
  // Example: a selection starting at 4 with length 3 gives 7, so the search begins at character 8
  // and a repeated Find moves past the current hit.
  return ef->SelStart() + ef->SelLength();
}

Integer FindReplaceWindow::SourceSelLength() { return EfSource()->SelLength(); }

void FindReplaceWindow::SetSelStartLength(Integer pos, Integer length) {
  Ref<TextField> ef = EfSource();
  ef->SetFocus();
  // pos is 1-based and ChangeSelection takes a 0-based start, hence pos - 1.
  ef->ChangeSelection(pos - 1, length);
}

Boolean FindReplaceWindow::CanFind() {
  Ref<Window> target = Source();
  // The local reference keeps this window alive until the call returns, even after Close below.
  Ref<FindReplaceWindow> keep(this);
  // A document being validated takes no edit and no new selection from here meanwhile; no
  // document behind it takes what was meant for it.
  if (AppWindowList::RefusedWhileJudged(target)) return false;
  if (!target || !EfSource()) {
    Hide();
    Close();
    return false;
  }
  // In a tree-view target, the document runs its own Find command and this window closes.
  if (FindTargetWindow* document = FindTargets::AsFindTarget(target); document && document->FindModeIsXML()) {
    document->FindCommand();
    Hide();
    Close();
    return false;
  }
  return true;
}

void FindReplaceWindow::DidntFind() {
  Ref<TextField> ef = EfSource();
  ef->SetFocus();
  ef->ChangeSelection(0, 0);
  Beep();
}

void FindReplaceWindow::mFind() {
  if (!CanFind()) return;
  const String find = GetFind();
  const Integer s = SourceSelStart();
  // The text is taken once per search; the search itself copies none of it.
  const String source = GetSource();
  const Integer p = Options().MyInStr(s + 1, source, find);
  if (p >= 1)
    SetSelStartLength(p, CharCount(find));
  else
    DidntFind();
}

void FindReplaceWindow::pbFindReplace_Action() {
  if (!CanFind()) return;
  // Whatever is selected in the target is replaced, and then the next hit after the new text is
  // found.
  EfSource()->SetSelText(GetReplace());
  mFind();
}

void FindReplaceWindow::pbReplaceAll_Action() {
  if (!CanFind()) return;
  const String source = GetSource();
  Integer count = 0;
  const String replaced = Options().ReplaceAll(source, GetFind(), GetReplace(), count);
  // With no replacements the source is left untouched and the window beeps.
  if (count == 0) {
    DidntFind();
    return;
  }
  SetSource(replaced);
}

void FindReplaceWindow::Event_Open() {
  // Tab goes from the two fields down the column of buttons and options.
  SetTabOrder({efFind, efReplace, pbFind, pbFindReplace, pbReplaceAll, cbSensitive, clStartAtTop,
               ckWholeWords, ckWrap});
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  // FindWinOpen is set here and cleared in Event_Close, so it tracks the window from open to
  // close.
  FindWinOpen = true;
  ControlSetters::SetWinBackColorToFillColor(Ref<Window>(this));
  // Focus is cleared first so that SetFocus on efFind triggers its got-focus handler.
  ClearFocus();
  efFind->SetFocus();
}

void FindReplaceWindow::Event_Close() { FindWinOpen = false; }

bool FindReplaceWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  // Disposes of the window through Disposal and returns false, so the close is not cancelled.
  Disposal::DisposeWindow(Ref<Window>(this));
  return false;
}

// Records the window's new position after each move.
void FindReplaceWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }
