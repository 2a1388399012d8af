/*
 * Carries out Assert's beep and message box, and maps the dynamic type of a caught exception to a
 * fixed prefix for its report.
 */
#include "xml/Diagnostics.h"

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"

namespace Diagnostics {

void Assert(Boolean condition, const String& message) {
  if (condition) return;
  Beep();
  MsgBox(message);
}

String GetExType(const std::exception& exception, const String& label) {
  const char* kind = "Unknown exception in: ";
  // The types are tried in this order, and the first match gives the prefix.
  if (dynamic_cast<const NilObjectException*>(&exception))
    kind = "nilobject exception in: ";
  else if (dynamic_cast<const OutOfBoundsException*>(&exception))
    kind = "Outofbounds exception in: ";
  else if (dynamic_cast<const TypeMismatchException*>(&exception))
    kind = "typemismatch exception in: ";
  else if (dynamic_cast<const IllegalCastException*>(&exception))
    kind = "illegalcast exception in: ";
  else if (dynamic_cast<const StackOverflowException*>(&exception))
    kind = "stackoverflow exception in: ";
  // Example: an OutOfBoundsException with the label Load gives "Outofbounds exception in: Load".
  return kind + label;
}

}  // namespace Diagnostics
