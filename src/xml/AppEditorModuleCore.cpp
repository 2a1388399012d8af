/*
 * Assert reports a failed condition with a beep and a message box, then returns.
 */
#include "xml/AppEditorModuleCore.h"

#include "platform/runtime/RuntimeHost.h"

namespace AppEditorModule {

void Assert(Boolean condition, const String& message) {
  if (condition) return;
  Beep();
  MsgBox(message);
}

}  // namespace AppEditorModule
