// Conversions between the layer's types and Qt's, for the layer's own sources.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/runtime/Types.h"

class Control;
class Window;
class QWidget;

namespace gui {

inline QString ToQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline String ToString(const QString& s) {
  QByteArray b = s.toUtf8();
  return String(b.constData(), static_cast<std::size_t>(b.size()));
}
// Caption text with "&" kept literally (Qt reads it as a mnemonic mark).
inline QString ToCaption(const String& s) { return ToQString(s).replace('&', "&&"); }
inline String FromCaption(QString s) { return ToString(s.replace("&&", "&")); }

// Program text (CR, LF or CR LF line ends) to a widget's (LF), and back (CR).
inline QString ToWidgetText(std::string_view text) {
  QString s = ToQString(text);
  // A text with LF line ends only (most files) needs no pass over its characters.
  if (text.find('\r') == std::string_view::npos) return s;
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}
inline String FromWidgetText(QString s) {
  s.replace(QChar::ParagraphSeparator, '\n');
  s.replace('\n', '\r');
  return ToString(s);
}

// A font by the program's name and size (size 0: the default size).
QFont MakeFont(const String& name, Integer size, bool bold = false, bool italic = false,
               bool underline = false);

// The control a widget (or one of its inner widgets) stands for; nullptr when none.
Control* ControlOf(const QObject* widget);
// The window whose content holds the widget; nullptr when none.
Window* WindowOf(const QObject* widget);

// Runs a handler raised from Qt; an exception must not cross Qt's event loop,
// so it is reported through the application and swallowed here.
template <class F>
auto Guard(const char* context, F&& f) -> decltype(f());
void ReportUnhandled(const char* context, const std::exception* e);

template <class F>
auto Guard(const char* context, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::exception& e) {
    ReportUnhandled(context, &e);
  } catch (...) {
    ReportUnhandled(context, nullptr);
  }
  if constexpr (!std::is_void_v<decltype(f())>) return decltype(f())();
}

}  // namespace gui
