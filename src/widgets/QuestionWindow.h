// The modal question window: a message answered by one of up to three push buttons (buttons
// mode), or one line of text with "OK" and "Cancel" (input mode). It lays itself out around the
// message and the captions, centres itself, runs modally and answers a string. Only the dialog
// functions (AskDialog) make it, a fresh window for every question.
#pragma once

#include <functional>

#include "platform/gui/Buttons.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "widgets/TextField.h"

class QuestionWindow : public Window {
 public:
  // The answer of a text question that was not confirmed with "OK".
  static const char* const kCancelAnswer;
  // The window has exactly this many buttons; further captions are not shown.
  static constexpr Integer kButtonCount = 3;

  QuestionWindow();

  // Asks the question and answers: buttons mode, the caption pushed (empty when none was);
  // input mode, the field's text after "OK", otherwise kCancelAnswer. message is the text
  // (buttons mode) or the window title (input mode); iconKind 1 the caution icon, -1 keeps
  // IconType; captionsOrText the "~"-separated captions (buttons mode) or the field's first
  // text; defaultButton and cancelButton 1-based, clipped to the captions shown, 0 for none.
  // The window is closed when this returns.
  String AskUser(const String& message, Integer iconKind, bool buttonsMode, const String& captionsOrText,
                 Integer defaultButton, Integer cancelButton);
  // The y just below the message wrapped in messageText, 16 pixels of slack included.
  Integer FindHeight(const String& text);

  // The window being asked modally now (the innermost), or nullptr; for tests and scripting.
  static QuestionWindow* Asking();

  Integer Answer = 0;
  Integer IconType = 0;
  bool AnswerTypeIsButtons = false;
  Integer NumButtons = 0;

  Ref<TextField> askef;
  Ref<StaticText> messageText;
  Ref<PushButton> Buttons[kButtonCount];

  void askef_Open();
  void Buttons_Action(Integer index);
  bool Event_KeyDown(const String& key) override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Paint(const Ref<Graphics>& g) override;
};
