// The seam through which the application shell's routines reach windows and services
// that belong to other parts of the program: the yes/no and two-button questions, the
// message window, the text viewer, the sound player, the wait cursor and quitting.
// Those parts install their own host on the main thread when they exist; until then, and
// on a thread that installed none, the defaults here stand in: the questions go through
// the dialog seam (DialogHost, quiet on such a thread), the message window is kept as its
// title and text, the viewer does nothing, and on the main thread sounds go to the
// desktop's sound player and the cursor and quit requests to the application object when
// one exists (elsewhere they do nothing). Tests install a host that records.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Node.h"

class AppShellHost {
 public:
  virtual ~AppShellHost() = default;

  // A beep, then a question with "Yes" (default) and "No" (cancel); true for "Yes".
  virtual Boolean BeepYesNo(const String& text);
  // A caution alert with two buttons, a the default and b the cancel button; answers the
  // caption of the button pressed (b when the alert was dismissed).
  virtual String Ask2ButtonsAlert(const String& message, const String& a, const String& b);

  // The message window shows text under title (see services/Messages.h). The stand-in
  // keeps title and text, counts the message in ErrorWinMsgCount and puts the count into
  // the title as the window does.
  virtual void ShowInMessageWindow(const Ref<Window>& window, const String& title, const String& text);
  // The text the message window's field holds now.
  virtual String MessageWindowText();
  // The message window's title now.
  virtual String MessageWindowTitle();

  // Opens a new text viewer on node of the document window.
  virtual void ViewXMLInViewer(const Ref<Window>& documentWindow, const NodeRef& node);

  // Plays the sound file; nothing when it is no sound or nothing can play it.
  virtual void PlaySound(const Ref<FileRef>& file);

  // The application's mouse cursor: the wait cursor (true) or the default one.
  virtual void SetWaitCursor(Boolean wait);
  // Ends the program (through the application object's quit).
  virtual void QuitApplication();

 protected:
  String messageTitle_;
  String messageText_;
};

using AppShellHostSeam = HostSeam<AppShellHost>;
// The calling thread's host (the stand-in when it installed none).
inline AppShellHost& CurrentAppShellHost() { return AppShellHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: the stand-in); answers the previous one.
inline AppShellHost* InstallAppShellHost(AppShellHost* host) { return AppShellHostSeam::Install(host); }
