// The part of the application's AppEditorModule that the lower layers call: the internal
// check Assert and the wording of caught run-time exceptions. The application layer
// includes this header in its own AppEditorModule.
#pragma once

#include <exception>

#include "platform/runtime/Types.h"

namespace AppEditorModule {

// When condition is false: the system beep and a modal message box holding message.
// Never stops the caller.
void Assert(Boolean condition, const String& message);

// The report of a caught run-time exception: "nilobject exception in: ",
// "Outofbounds exception in: ", "typemismatch exception in: ", "illegalcast exception in: ",
// "stackoverflow exception in: " or, for any other kind, "Unknown exception in: ",
// followed by the place label.
String GetExType(const std::exception& exception, const String& label);

}  // namespace AppEditorModule
