/*
 * Keeps a window's proxy file and modified mark in its Qt widget's window file path and modified
 * flag; each call does nothing when the window has no widget. GetMBarHeight measures a throwaway
 * menu bar.
 */
#include "platform/desktop/WindowProxy.h"

#include <QMenuBar>
#include <QWidget>

#include "platform/gui/Window.h"
#include "platform/gui/detail/QtBridge.h"

namespace WindowProxy {

void SetWindowProxy(Window& window, const Ref<FileRef>& file) {
  if (QWidget* w = window.Widget())
    w->setWindowFilePath(file ? gui::ToQString(file->NativePath()) : QString());
}

void RemoveWindowProxy(Window& window) { SetWindowProxy(window, nullptr); }

String WindowProxyPath(const Window& window) {
  QWidget* w = window.Widget();
  return w ? gui::ToString(w->windowFilePath()) : String();
}

void SetWindowModified(Window& window, bool modified) {
  QWidget* w = window.Widget();
  if (!w) return;
  // Qt shows the mark where the title holds the placeholder "[*]".
  QString title = w->windowTitle();
  // The placeholder is added only when it is absent, so repeated calls leave a single one.
  if (!title.contains("[*]")) w->setWindowTitle(title + "[*]");
  w->setWindowModified(modified);
}

bool IsWindowModified(const Window& window) {
  QWidget* w = window.Widget();
  return w && w->isWindowModified();
}

}  // namespace WindowProxy

Integer GetMBarHeight() {
  // An unshown bar with one text menu gives the height the style uses; building it needs a
  // QApplication.
  QMenuBar bar;
  bar.addMenu("File");
  return bar.sizeHint().height();
}
