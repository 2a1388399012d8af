/*
 * Asks every modal question through the current dialog host. A buttons question sends its captions
 * split at "~" and answers the caption at the 1-based button number returned; a text question
 * answers the typed text or the cancel marker. Each question that returns then refreshes the menu
 * bar through AfterQuestion. Long texts go to an editor installed with SetLargeTextEditor, or to
 * the large-text window when none is installed.
 */
#include "widgets/AskDialog.h"

#include <exception>
#include <vector>

#include "services/MenuDisabling.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "widgets/EditLargeTextWindow.h"
#include "xml/XmlText.h"

namespace AskDialog {

const char* const kCancelAnswer = "\x08";
const char* const kDelAnswer = "\x7f";

namespace {

LargeTextEditor& InstalledEditor() {
  static LargeTextEditor editor;
  return editor;
}

bool EqualsIgnoringCase(const String& a, const char* b) { return StrComp(a, b, 1) == 0; }

// After every question the menu bar is brought up to date at once, with the document
// windows' items held off and no drag source left.
void AfterQuestion() { MenuDisabling::DisableMenus(); }

String Buttons(const String& message, const String& captions, Integer defaultButton, Integer cancelButton,
               Integer icon) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::Question;
  request.message = message;
  request.icon = icon;
  request.buttons = SplitCaptions(captions);
  request.defaultButton = defaultButton;
  request.cancelButton = cancelButton;
  const DialogAnswer answer = CurrentDialogHost().Present(request);
  String pushed;
  if (!answer.cancelled && answer.button >= 1 &&
      answer.button <= static_cast<Integer>(request.buttons.size()))
    pushed = request.buttons[static_cast<std::size_t>(answer.button - 1)];
  AfterQuestion();
  return pushed;
}

}  // namespace

std::vector<String> SplitCaptions(const String& captions) {
  std::vector<String> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = captions.find('~', start);
    // Each field runs to the next "~" or to the end: "a~~b" gives "a", "" and "b", and "Save~"
    // ends with an empty field.
    fields.push_back(captions.substr(start, at == String::npos ? String::npos : at - start));
    if (at == String::npos) return fields;
    start = at + 1;
  }
}

String AskButtons(const String& message, const String& captions, Integer defaultButton,
                  Integer cancelButton) {
  try {
    return Buttons(message, captions, defaultButton, cancelButton, DialogRequest::kNote);
  } catch (const std::exception& e) {
    // A throw skips AfterQuestion, and the caller gets the empty string, the same as when no
    // button was pushed.
    XmlText::XMLMsgException(e, "AskButtons");
    return String();
  }
}

String AskButtonsAlert(const String& message, const String& captions, Integer defaultButton,
                       Integer cancelButton) {
  return Buttons(message, captions, defaultButton, cancelButton, DialogRequest::kCaution);
}

Boolean AskYesNo(const String& message) {
  return EqualsIgnoringCase(AskButtons(message, "Yes~No", 1, 2), "yes");
}

Boolean AskNoYes(const String& message) {
  // Button 2 is both default and cancel, so the default choice is No.
  return EqualsIgnoringCase(AskButtons(message, "Yes~No", 2, 2), "yes");
}

Boolean BeepYesNo(const String& message) {
  Beep();
  return EqualsIgnoringCase(AskButtons(message, "Yes~No", 1, 2), "yes");
}

String AskSaveDialog(const String& message) {
  const String answer = AskButtonsAlert(message, "Don't Save~Cancel~Save", 3, 2);
  // Save is button 3, the default, and Cancel is button 2; an empty answer, meaning no push, maps
  // to "Cancel".
  return answer.empty() ? String("Cancel") : answer;
}

String Ask2ButtonsAlert(const String& message, const String& first, const String& second) {
  return AskButtonsAlert(message, first + "~" + second, 1, 2);
}

String AskString(const String& message, const String& defaultText) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::TextInput;
  request.title = message;
  request.message = message;
  request.text = defaultText;
  const DialogAnswer answer = CurrentDialogHost().Present(request);
  AfterQuestion();
  // The cancel marker is returned in place of text, and callers test for it with IsCancelAnswer.
  return answer.cancelled ? String(kCancelAnswer) : answer.text;
}

Boolean IsCancelAnswer(const String& answer) { return answer == kCancelAnswer || answer == kDelAnswer; }

Boolean AskLargeString(const String& title, const String& text, String& result) {
  // A non-empty installed editor takes over completely; an empty function falls through to the
  // window.
  if (const LargeTextEditor& editor = InstalledEditor()) return editor(title, text, result);
  return EditLargeTextWindow::AskLargeString(title, text, result);
}

LargeTextEditor SetLargeTextEditor(LargeTextEditor editor) {
  // The old editor is moved out and returned so that a caller can reinstall it later.
  LargeTextEditor previous = std::move(InstalledEditor());
  InstalledEditor() = std::move(editor);
  return previous;
}

Integer FindTextHeight(const String& text, Integer width, const String& fontName, Integer fontSize) {
  // The 1x1 picture only supplies a graphics context to measure with; for example, a measured
  // height of 40 gives 56.
  Ref<Picture> p = New<Picture>(1, 1);
  Ref<Graphics> g = p->Graphics();
  g->SetTextFont(fontName);
  g->SetTextSize(fontSize);
  return static_cast<Integer>(g->StringHeight(text, width)) + 16;
}

}  // namespace AskDialog
