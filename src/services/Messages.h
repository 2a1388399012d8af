// The reporting routines: the three kinds of message shown in the single
// message window, the cumulative log, the text viewer, and the uniform report of a
// run-time exception caught at the top of an event handler (kind text + place label).
// None of them raises, and none writes a log file.
#pragma once

#include <exception>

#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "xml/Diagnostics.h"
#include "xml/Node.h"

namespace Messages {

// Messages the message window has shown since start; the window adds 1 for each and
// shows the count in its title. Not stored.
extern Integer ErrorWinMsgCount;

// The message window's titles of the three kinds.
extern const char* const kTitleSourceError;   // ShowError
extern const char* const kTitleMessage;       // ShowSuccess
extern const char* const kTitleGeneralError;  // ShowGeneralError

// Shows text in the message window under the kind's title; an empty text does nothing at
// all. The window argument does not change what is shown.
void ShowError(const Ref<Window>& window, const String& text);
void ShowSuccess(const Ref<Window>& window, const String& text);
void ShowGeneralError(const Ref<Window>& window, const String& text);

// Makes EncodingServices::LogErrWin append to the message window: the text the
// window holds, CR CR and the new text, shown as a source error. What was logged before
// is shown at once.
void InstallMessageWindowLog();

// GetExType, the wording of a caught run-time exception, is in xml/Diagnostics.h.
// Beeps and shows GetExType's text in a message box (Files::BeepBox).
void MsgExType(const std::exception& exception, const String& label);

// Opens a new text viewer on node of the document window; nothing for a nil node.
void ViewXMLInViewer(const Ref<Window>& documentWindow, const NodeRef& node);

}  // namespace Messages
