/*
 * Converts colours to and from Qt colours, keeping only red, green and blue. It reads the system
 * colours from the application palette's active group, and gives fixed colours when no application
 * exists yet.
 */
#include "platform/gui/Color.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

QColor Color::ToQColor() const { return QColor(red, green, blue); }

Color Color::FromQColor(const QColor& c) {
  return Color(static_cast<UInt8>(c.red()), static_cast<UInt8>(c.green()), static_cast<UInt8>(c.blue()));
}

namespace {
Color PaletteColor(QPalette::ColorRole role, Color fallback) {
  // Before a QApplication exists the palette cannot be read, so the caller's fallback is returned;
  // for example, FillColor then gives 232, 232, 232.
  if (!QApplication::instance()) return fallback;
  return Color::FromQColor(QApplication::palette().color(QPalette::Active, role));
}
}  // namespace

Color FillColor() { return PaletteColor(QPalette::Window, RGB(232, 232, 232)); }
Color DarkTingeColor() { return PaletteColor(QPalette::Dark, RGB(128, 128, 128)); }
Color HighlightColor() { return PaletteColor(QPalette::Highlight, RGB(61, 128, 223)); }
Color TextColor() { return PaletteColor(QPalette::WindowText, RGB(0, 0, 0)); }
