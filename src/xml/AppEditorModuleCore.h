// The part of the application's AppEditorModule that the core layers call: the internal
// check Assert. The application layer includes this header in its own AppEditorModule.
#pragma once

#include "platform/runtime/Types.h"

namespace AppEditorModule {

// When condition is false: the system beep and a modal message box holding message.
// Never stops the caller.
void Assert(Boolean condition, const String& message);

}  // namespace AppEditorModule
