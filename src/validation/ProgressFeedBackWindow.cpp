/*
 * Keeps at most one progress window in a static slot: Get makes and shows one when the slot is
 * empty or its window is closed, Existing returns it without making one, and Event_Close empties
 * the slot. On opening, the window grows to fit its cancel hint and three lines of progress, then
 * calls the application's placement hook if one is installed; cancel keys typed in it go to
 * onCancel.
 */
#include "validation/ProgressFeedBackWindow.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"

namespace ProgressFeedBackWindowPlacement {
// Both hooks stay null until the application sets them; Event_Open and Event_Moved call them only
// when set.
void (*PlaceWindow)(Window& window) = nullptr;
void (*PlaceWindowAsOld)(Window& window) = nullptr;
}  // namespace ProgressFeedBackWindowPlacement

namespace {
// The slot is returned by reference so that Get can fill it and Event_Close can empty it.
Ref<ProgressFeedBackWindow>& Instance() {
  static Kept<ProgressFeedBackWindow> window;
  return window.handle;
}
}  // namespace

// The layout is drawn for a fixed 320 by 70 window; FitTheHint enlarges it when opened.
ProgressFeedBackWindow::ProgressFeedBackWindow() : Window(Window::kFrameDocument, 320, 70) {
  SetMaximizeButton(false);
  SetTitle("Progress Feedback");
  SetResizable(false);
  StaticText1 = Add(New<StaticText>(), "StaticText1", 6, 3, 310, 40);
  StaticText1->SetMultiLine(true);
  StaticText1->SetTextFont("Monaco");
  cancelHint =
      Add(New<StaticText>("(Hold command-period, or escape key to cancel)."), "StaticText2", 6, 51, 310, 16);
  cancelHint->SetMultiLine(true);
  cancelHint->SetTextFont("Monaco");
}

void ProgressFeedBackWindow::Msg(const String& text) {
  StaticText1->SetText(text);
  StaticText1->Refresh();
}

Ref<ProgressFeedBackWindow> ProgressFeedBackWindow::Get() {
  Ref<ProgressFeedBackWindow>& w = Instance();
  if (!w || w->IsClosed()) {
    w = New<ProgressFeedBackWindow>();
    // It tells, and leaves the keyboard where the person works (Escape there stops the job).
    w->ShowWithoutActivating();
  }
  return w;
}

Ref<ProgressFeedBackWindow> ProgressFeedBackWindow::Existing() {
  Ref<ProgressFeedBackWindow>& w = Instance();
  return w && !w->IsClosed() ? w : nullptr;
}

void ProgressFeedBackWindow::Event_Open() {
  FitTheHint();
  if (ProgressFeedBackWindowPlacement::PlaceWindow) ProgressFeedBackWindowPlacement::PlaceWindow(*this);
}

// A key is consumed only when it is a cancel key and a stop action is set; otherwise false passes
// it on.
bool ProgressFeedBackWindow::Event_KeyDown(const String& key) {
  if (!Keyboard::IsCancelKey(key) || !onCancel) return false;
  onCancel();
  return true;
}

// Dropping onCancel keeps a closed window from stopping a job; the slot is emptied only if it
// still holds this window, so a newer one made by Get stays.
void ProgressFeedBackWindow::Event_Close() {
  onCancel = nullptr;
  if (Instance().Get() == this) Instance() = nullptr;
}

void ProgressFeedBackWindow::Event_Moved() {
  if (ProgressFeedBackWindowPlacement::PlaceWindowAsOld) ProgressFeedBackWindowPlacement::PlaceWindowAsOld(*this);
}

void ProgressFeedBackWindow::FitTheHint() {
  // The fonts here are wider and taller than the layout was drawn for: the window grows until
  // the hint shows whole on its line (the only hint at how to stop the parse), and the progress
  // above it shows its three lines (the longest, a declaration's, some 52 characters).
  QWidget* hint = cancelHint->Widget();
  QWidget* progress = StaticText1->Widget();
  if (!hint || !progress) return;
  constexpr int kProgressLines = 3;
  constexpr int kProgressLineCharacters = 52;
  const QFontMetrics hintMetrics(hint->font());
  const QFontMetrics progressMetrics(progress->font());
  const Integer needWidth =
      std::max<Integer>(hintMetrics.horizontalAdvance(QString::fromStdString(cancelHint->Text())),
                        progressMetrics.horizontalAdvance(QString(kProgressLineCharacters, QChar('x')))) +
      4;
  // Each shortfall is at least 0: a hint needing 340 pixels in a 310-pixel label gives 30, and a
  // line spacing of 15 needs 3 times 15 plus 2, which is 47, against a height of 40, giving 7.
  const Integer wider = std::max<Integer>(0, needWidth - cancelHint->Width());
  const Integer progressTaller =
      std::max<Integer>(0, kProgressLines * progressMetrics.lineSpacing() + 2 - StaticText1->Height());
  const Integer hintTaller = std::max<Integer>(0, hintMetrics.height() + 2 - cancelHint->Height());
  if (wider == 0 && progressTaller == 0 && hintTaller == 0) return;
  // The window and both texts widen by the same amount; the hint moves down by the progress text's
  // growth so the two never overlap.
  SetBounds(Left(), Top(), Width() + wider, Height() + progressTaller + hintTaller);
  StaticText1->SetBounds(StaticText1->Left(), StaticText1->Top(), StaticText1->Width() + wider,
                         StaticText1->Height() + progressTaller);
  cancelHint->SetBounds(cancelHint->Left(), cancelHint->Top() + progressTaller, cancelHint->Width() + wider,
                        cancelHint->Height() + hintTaller);
}
