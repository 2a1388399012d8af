#include "platform/gui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/detail/QtBridge.h"

namespace {
const QStringList& Families() {
  static const QStringList families = QFontDatabase::families();
  return families;
}
}  // namespace

Integer FontCount() { return static_cast<Integer>(Families().size()); }

String Font(Integer i) {
  if (i < 0 || i >= FontCount()) return String();
  return gui::ToString(Families().at(i));
}

String SystemFixedFontName() {
  // The installed family the desktop's choice resolves to ("Monospace" is only an alias),
  // so that the font choosers list it.
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QString resolved = QFontInfo(font).family();
  return gui::ToString(QFontDatabase::hasFamily(resolved) ? resolved : font.family());
}

Integer SystemFixedFontSize() {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (font.pixelSize() > 0) return font.pixelSize();
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  // A point is 1/72 inch; the desktop's logical resolution turns it into pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  return static_cast<Integer>(points * dpi / 72.0 + 0.5);
}

bool FontAvailable(const String& name) {
  const QString family = gui::ToQString(name);
  if (family.isEmpty()) return false;
  return family.compare("System", Qt::CaseInsensitive) == 0 || QFontDatabase::hasFamily(family);
}

namespace gui {

QFont MakeFont(const String& name, Integer size, bool bold, bool italic, bool underline) {
  QFont font = QApplication::font();
  const QString family = ToQString(name);
  // Names of the original desktop's fonts map onto the nearest kind here.
  static const QStringList fixed = {"monaco", "courier", "courier new", "menlo"};
  if (family.isEmpty() || family.compare("System", Qt::CaseInsensitive) == 0 ||
      family.compare("SmallSystem", Qt::CaseInsensitive) == 0) {
    // the desktop's own font
  } else if (fixed.contains(family.toLower())) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  } else if (QFontDatabase::hasFamily(family)) {
    font.setFamily(family);
  }
  // Sizes are in points of 72 to the inch, which are pixels on this screen model.
  if (size > 0)
    font.setPixelSize(size);
  else if (font.pixelSize() <= 0)
    font.setPixelSize(12);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

}  // namespace gui
