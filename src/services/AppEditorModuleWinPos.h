// The window-frame accessors of the preference store for the framework's windows: a
// window stores its frame under its window key when it closes and restores it when it
// opens (see StorePrefWinPos and RestoreWindowFrame in AppEditorModulePrefs.h).
#pragma once

#include "services/AppEditorModulePrefs.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Window;

namespace AppEditorModule {

void StorePrefWinPos(const String& key, const Ref<Window>& window);
void RestoreWindowFrame(const String& key, const Ref<Window>& window, Boolean sizeOnly);

}  // namespace AppEditorModule
