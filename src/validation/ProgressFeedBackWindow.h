// ProgressFeedBackWindow: the small window that shows the progress of a long DTD parse and
// tells how to cancel it. One at a time, made by the accessor when none is open.
#pragma once

#include <functional>

#include "platform/gui/StaticText.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class ProgressFeedBackWindow : public Window {
 public:
  ProgressFeedBackWindow();

  Ref<StaticText> StaticText1;
  Ref<StaticText> cancelHint;

  // Shows a progress text at once: the parse does not return to the event loop.
  void Msg(const String& text);
  // Called by the cancel keys (Escape, or Control and the period key) typed in the window:
  // it stops the job whose parse the window shows.
  std::function<void()> onCancel;

  // The open window, made (and shown) when there is none.
  static Ref<ProgressFeedBackWindow> Get();
  // The open window, or nil.
  static Ref<ProgressFeedBackWindow> Existing();

  // Widens and heightens the window so that the cancel hint and three lines of progress show
  // whole in their fonts.
  void FitTheHint();

 protected:
  void Event_Open() override;
  void Event_Moved() override;
  bool Event_KeyDown(const String& key) override;
  // The accessor lets go of a closed window, so that its native window goes with it.
  void Event_Close() override;
};

// Where the program keeps windows clear of the tool bar; the application installs its
// placement routines (none by default).
namespace ProgressFeedBackWindowPlacement {
extern void (*PlaceWindow)(Window& window);
extern void (*PlaceWindowAsOld)(Window& window);
}  // namespace ProgressFeedBackWindowPlacement
