// Every modal question of the program: yes/no questions, alerts with two or three buttons, the
// save question, one line of text, one long text, and the text-height measure that the question
// and message windows lay themselves out by. Buttons are one string of captions separated by
// "~"; a buttons question answers the caption pushed (callers compare ignoring case), a text
// question the text or a cancel marker (IsCancelAnswer).
//
// The questions go through the dialog seam (platform/gui/Dialogs.h), so tests script them; the
// program installs the question window behind it (InstallCommonWindows).
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Types.h"

namespace AskDialog {

// A cancelled text question answers this one-byte string; IsCancelAnswer also accepts kDelAnswer.
extern const char* const kCancelAnswer;
extern const char* const kDelAnswer;

// The "~"-separated fields of a caption string, first first (an empty string is one empty field).
std::vector<String> SplitCaptions(const String& captions);

// A buttons question with the note icon: the caption pushed, empty when none was. A run-time
// error meanwhile is reported (beep and message) and answers what was had so far.
String AskButtons(const String& message, const String& captions, Integer defaultButton, Integer cancelButton);
// The same with the caution icon.
String AskButtonsAlert(const String& message, const String& captions, Integer defaultButton,
                       Integer cancelButton);
// "Yes" (default) and "No" (cancel); true for "Yes".
Boolean AskYesNo(const String& message);
// "Yes" and "No", "No" both default and cancel; true for "Yes".
Boolean AskNoYes(const String& message);
// A beep, then AskYesNo.
Boolean BeepYesNo(const String& message);
// "Don't Save", "Cancel" (cancel) and "Save" (default) with the caution icon. A question that
// ended without a push answers "Cancel", so that no work is lost.
String AskSaveDialog(const String& message);
// first (default) and second (cancel) with the caution icon.
String Ask2ButtonsAlert(const String& message, const String& first, const String& second);
// One line of text under the title message, starting with defaultText selected: the text after
// "OK", kCancelAnswer otherwise.
String AskString(const String& message, const String& defaultText);
Boolean IsCancelAnswer(const String& answer);
// Edits text in the large-text window titled title: true with result := the edited text, or
// false with result untouched when the user cancelled.
Boolean AskLargeString(const String& title, const String& text, String& result);
// The height of text wrapped at width in that font and size, plus 16.
Integer FindTextHeight(const String& text, Integer width, const String& fontName, Integer fontSize);

// What edits a long text for AskLargeString in place of the large-text window (tests script
// it here); unset, EditLargeTextWindow serves.
using LargeTextEditor = std::function<Boolean(const String& title, const String& text, String& result)>;
LargeTextEditor SetLargeTextEditor(LargeTextEditor editor);

}  // namespace AskDialog
