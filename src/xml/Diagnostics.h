// The internal check Assert and the wording of caught run-time exceptions, for every
// layer of the program.
#pragma once

#include <exception>

#include "platform/runtime/Types.h"

namespace Diagnostics {

// When condition is false: the system beep and a modal message box holding message.
// Never stops the caller.
void Assert(Boolean condition, const String& message);

// The report of a caught run-time exception: "nilobject exception in: ",
// "Outofbounds exception in: ", "typemismatch exception in: ", "illegalcast exception in: ",
// "stackoverflow exception in: " or, for any other kind, "Unknown exception in: ",
// followed by the place label.
String GetExType(const std::exception& exception, const String& label);

}  // namespace Diagnostics
