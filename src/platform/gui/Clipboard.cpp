/*
 * Bridges the program's UTF-8 text to the desktop clipboard through the Qt application's
 * clipboard, converting the strings on each read and write.
 */
#include "platform/gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/TextFilters.h"

bool Clipboard::TextAvailable() const {
  // Without a Qt application object there is no clipboard to ask, so each method here answers as
  // if the clipboard were empty, or does nothing.
  if (!QGuiApplication::instance()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

String Clipboard::Text() const {
  if (!QGuiApplication::instance()) return String();
  return gui::ToString(QGuiApplication::clipboard()->text());
}

void Clipboard::SetText(const String& text) {
  if (!QGuiApplication::instance()) return;
  // The desktop's text has LF line ends; the program's own may hold CR.
  QGuiApplication::clipboard()->setText(gui::ToQString(ReplaceLineEndings(text, "\n")));
}
