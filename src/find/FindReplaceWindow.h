// The single, modeless "Find / Replace" window: finds and replaces text in the source field
// of whichever document window is front-most when a button is pressed. A document showing
// its tree view is searched by its own Tree Find window instead: the find window hands over
// to it and closes. Where the next hit lies is TextSearch's answer under the window's
// options.
#pragma once

#include "services/AppWindowRoles.h"
#include "find/TextSearch.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "widgets/TextField.h"

class FindReplaceWindow : public Window, public FindReplaceWindowRole {
 public:
  static const char* const kTitle;
  // True from the opening of a find window to its closing; a document window that switches
  // views shows the find window in its source view and hides it in its tree view while
  // this is set.
  static Boolean FindWinOpen;

  // The open find window, or a new one, opened and shown.
  static Ref<FindReplaceWindow> Instance();

  FindReplaceWindow();

  // Find: the next hit after the target's selection is selected, or a beep and the caret
  // to the start of the text.
  virtual void mFind();
  virtual void pbFindReplace_Action();
  virtual void pbReplaceAll_Action();

  // The target: the front-most document window; nil when none is open.
  virtual Ref<Window> Source();
  // The target's source field "sourceField"; nil when there is no target.
  virtual Ref<TextField> EfSource();
  virtual String GetSource();
  virtual String GetFind();
  virtual String GetReplace();
  virtual void SetSource(const String& text);
  // The number of characters before the search start: 0 with "Start at top", otherwise
  // the end of the target's selection.
  virtual Integer SourceSelStart();
  virtual Integer SourceSelLength();
  virtual void SetSelStartLength(Integer pos, Integer length);
  // Whether the action may go on; closes the window when there is no target or the target
  // shows its tree view (whose own Find runs then). A target being validated refuses with a
  // beep and a message, the window staying.
  virtual Boolean CanFind();
  virtual void DidntFind();
  // The search under the window's options.
  TextSearch Options() const;

  void Event_Open() override;
  void Event_Close() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Moved() override;

  Ref<PushButton> pbFind, pbFindReplace, pbReplaceAll;
  Ref<CheckBox> cbSensitive;
  Ref<StaticText> StaticText1, replaceLabel;
  Ref<TextField> efFind, efReplace;
  Ref<CheckBox> clStartAtTop;
  Ref<Timer> FocusRetry;
  Ref<CheckBox> ckWrap, ckWholeWords;
};
