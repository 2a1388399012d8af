/*
 * AskUser sets up one of two modes, lays out the buttons, then sizes and places the window and
 * runs ShowModal. A button's Action stores its 1-based number in Answer and hides the window. Once
 * ShowModal returns, AskUser turns Answer into a caption or the field's text and closes the
 * window. AskingStack holds the window for the length of the modal run, which is how Asking
 * reports the innermost question. In buttons mode a key picks a button by its caption's first
 * letter.
 */
#include "widgets/QuestionWindow.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "services/Disposal.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Picture.h"
#include "widgets/AskDialog.h"

const char* const QuestionWindow::kCancelAnswer = "\x08";

namespace {

// Button widths and gaps of the platform's modern look (the wider of the two layouts the
// window knows).
constexpr Integer kButtonPad = 36, kButtonGap = 20, kDefaultRightInset = 13;

// The innermost question is last, because a question asked during another's modal run is pushed on
// top of it.
std::vector<QuestionWindow*>& AskingStack() {
  static std::vector<QuestionWindow*> stack;
  return stack;
}

// Measures with the font that a new picture's graphics starts with, not the buttons' font.
Integer MeasureWidth(const String& text) {
  Ref<Picture> p = New<Picture>(1, 1);
  return static_cast<Integer>(p->Graphics()->StringWidth(text));
}

}  // namespace

QuestionWindow::QuestionWindow() : Window(kFrameMovableModal, 334, 392) {
  SetCloseButton(false);
  SetMaximizeButton(false);
  SetMinimizeButton(false);
  SetResizable(false);
  SetVisible(false);
  SetMinSize(100, 40);
  askef = Add(New<TextField>(false), "askef", 4, 4, 326, 23,
              Control::kLockLeft | Control::kLockTop | Control::kLockRight);
  askef->SetBorder(true);
  askef->onOpen = [this] { askef_Open(); };
  messageText = Add(New<StaticText>(), "messageText", 47, 8, 280, 364, Control::kLockAll);
  messageText->SetMultiLine(true);
  messageText->SetSelectable(true);
  for (Integer i = 0; i < kButtonCount; ++i) {
    Buttons[i] = Add(New<PushButton>(), "Buttons", 0, 0, 60, 20, Control::kLockLeft | Control::kLockTop, i);
    Buttons[i]->onAction = [this, i] { Buttons_Action(i); };
  }
}

QuestionWindow* QuestionWindow::Asking() { return AskingStack().empty() ? nullptr : AskingStack().back(); }

void QuestionWindow::askef_Open() {
  askef->SetTextFont("System");
  askef->SetTextSize(12);
}

Integer QuestionWindow::FindHeight(const String& text) {
  return messageText->Top() +
         AskDialog::FindTextHeight(text, messageText->Width() - 4, messageText->TextFont(), messageText->TextSize());
}

String QuestionWindow::AskUser(const String& message, Integer iconKind, bool buttonsMode,
                              const String& captionsOrText, Integer defaultButton, Integer cancelButton) {
  // Keeps this object referenced until the return, past the Close below.
  Ref<QuestionWindow> keep(this);
  AnswerTypeIsButtons = buttonsMode;
  messageText->SetVisible(buttonsMode);
  askef->SetVisible(!buttonsMode);
  Integer x, buttonTop, count, defaultNum, cancelNum;
  std::vector<String> captions;
  if (!buttonsMode) {
    x = 4;
    buttonTop = 34;
    defaultNum = 1;
    cancelNum = 2;
    captions = {"OK", "Cancel"};
    count = 2;
    SetTitle(message);
    askef->SetText(captionsOrText);
    SetWidth(std::max<Integer>(MeasureWidth(message) + 60, 400));
  } else {
    if (iconKind != -1) IconType = iconKind;
    captions = AskDialog::SplitCaptions(captionsOrText);
    // More captions than buttons: the extra ones are not shown, and no role can point past
    // the last button.
    count = std::min<Integer>(static_cast<Integer>(captions.size()), kButtonCount);
    // Roles are clipped rather than dropped: defaultButton 5 with two captions makes button 2 the
    // default, and 0 or less matches no button.
    defaultNum = std::min(defaultButton, count);
    cancelNum = std::min(cancelButton, count);
    messageText->SetText(message);
    x = 8;
    buttonTop = 0;
  }
  // All three buttons are hidden first, so any button beyond count stays hidden.
  for (const Ref<PushButton>& b : Buttons) b->SetVisible(false);
  NumButtons = count;
  for (Integer i = 1; i <= count; ++i) {
    const Ref<PushButton>& b = Buttons[i - 1];
    const String& c = captions[static_cast<std::size_t>(i - 1)];
    b->SetTop(buttonTop);
    b->SetVisible(true);
    const Integer w = std::max<Integer>(MeasureWidth(c), 50) + kButtonPad;
    b->SetWidth(w);
    // A default last button is pushed to the right of a 350-pixel row. With w 86 and x 121 it goes
    // to 350-(86+13)=251, and x becomes its right edge, 337. If x were already past 251, the
    // button would stay at x.
    if (i == count && defaultNum == count) {
      b->SetLeft(std::max<Integer>(350 - (w + kDefaultRightInset), x));
      x = b->Left() + w;
    } else {
      b->SetLeft(x);
      x += w + kButtonGap;
    }
    b->SetCancel(cancelNum == i);
    b->SetDefault(false);
    if (defaultNum == i) {
      // The default button gets 7 extra pixels on each side: here after it (none when it is last),
      // and in the else branch before it.
      if (i != count) x += 7;
      b->SetDefault(true);
    } else if (defaultNum == i + 1) {
      x += 7;
    }
    b->SetCaption(c);
  }
  Integer contentHeight = 0;
  if (buttonsMode) {
    SetWidth(std::max<Integer>(x + 10, 350));
    // The buttons were placed at top 0. Their real top, below the wrapped message, is known only
    // now and is applied after the window is placed.
    buttonTop = FindHeight(message) + 10;
    contentHeight = buttonTop;
  }
  // Input mode leaves contentHeight at 0, so that window is 62 high with its buttons at 34.
  SetHeight(std::max<Integer>(contentHeight + 30, 62));
  Ref<DisplayScreen> screen = Screen(0);
  // The fallback is 1024×768 when there is no screen 0.
  const Integer screenWidth = screen ? screen->Width() : 1024, screenHeight = screen ? screen->Height() : 768;
  if (!buttonsMode) {
    SetTop((screenHeight - Height()) / 2);
    askef->SetFocus();
    askef->SelectAll();
  } else {
    // The platform's default place of a new dialog: a third of the way down.
    SetTop(std::max<Integer>((screenHeight - Height()) / 3, 0));
  }
  SetLeft((screenWidth - Width()) / 2);
  for (Integer i = 0; i < count; ++i) Buttons[i]->SetTop(buttonTop);

  // The entry is popped on both paths, so an exception from the modal run leaves the stack
  // balanced.
  AskingStack().push_back(this);
  try {
    ShowModal();
  } catch (...) {
    AskingStack().pop_back();
    throw;
  }
  AskingStack().pop_back();

  String answer;
  if (buttonsMode) {
    // An Answer outside 1..count (0 when no button set it) gives the empty answer.
    if (Answer >= 1 && Answer <= count) answer = captions[static_cast<std::size_t>(Answer - 1)];
  } else {
    answer = Answer == 1 ? askef->Text() : String(kCancelAnswer);
  }
  Close();
  return answer;
}

void QuestionWindow::Buttons_Action(Integer index) {
  // Answer is 1-based, matching the numbering that AskUser compares it against after ShowModal
  // returns.
  Answer = index + 1;
  Hide();
}

bool QuestionWindow::Event_KeyDown(const String& key) {
  // In input mode every key goes on to the text field.
  if (!AnswerTypeIsButtons || key.empty()) return false;
  // With Ctrl held a letter is a command, not a button's first letter: Ctrl+C copies the
  // question's text.
  if (Keyboard::CommandKey()) {
    if (key != "c") return false;
    New<Clipboard>()->SetText(messageText->Text());
    return true;
  }
  const int k = std::tolower(static_cast<unsigned char>(key[0]));
  // The search runs from the last shown button down, so when captions share a first letter the
  // rightmost button is pushed. Any other Ctrl key was already left unhandled above.
  for (Integer i = NumButtons - 1; i >= 0; --i) {
    const String caption = Buttons[i]->Caption();
    if (!caption.empty() && std::tolower(static_cast<unsigned char>(caption[0])) == k) {
      Buttons[i]->Push();
      return true;
    }
  }
  return false;
}

bool QuestionWindow::Event_CancelClose(bool) {
  // Disposes of the window and lets the close go ahead.
  Disposal::DisposeWindow(this);
  return false;
}

void QuestionWindow::Event_Paint(const Ref<Graphics>& g) {
  if (!AnswerTypeIsButtons) return;
  // An icon is drawn only in buttons mode, left of messageText (x 47). IconType 1 picks icon kind
  // 1 and any other value picks kind 0.
  if (Ref<Picture> icon = AlertIconPicture(IconType == 1 ? 1 : 0)) g->DrawPicture(icon, 7, 8);
}
