// A document window's title-bar proxy (the file it stands for) and its modified mark.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"

namespace ProxyIcon {

// Shows the file as the window's proxy, by its native path exactly as it is (a name
// holding a backslash keeps it); nil removes the proxy.
void ProxyFromFile(Window& window, const Ref<FileRef>& file);
// saved true clears the modified mark, false sets it.
void SetProxyState(Window& window, bool saved);

}  // namespace ProxyIcon
