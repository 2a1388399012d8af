/*
 * Forwards to WindowProxy: a file becomes the window's proxy, nil removes the proxy, and the
 * modified mark is the opposite of saved.
 */
#include "widgets/ProxyIcon.h"

#include "platform/desktop/WindowProxy.h"

namespace ProxyIcon {

void ProxyFromFile(Window& window, const Ref<FileRef>& file) {
  if (!file) {
    WindowProxy::RemoveWindowProxy(window);
    return;
  }
  WindowProxy::SetWindowProxy(window, file);
}

void SetProxyState(Window& window, bool saved) { WindowProxy::SetWindowModified(window, !saved); }

}  // namespace ProxyIcon
