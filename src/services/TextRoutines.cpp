/*
 * Formats dates and file names for messages, and finds suffixes and substrings in text.
 */
#include "services/TextRoutines.h"

#include "platform/runtime/Date.h"
#include "text/Files.h"

namespace TextRoutines {

String DateString() { return Date().ShortDate(); }

String DateStringLong() {
  const Date now;
  return now.LongDate() + " " + now.LongTime();
}

String FileNameAndPath(const Ref<FileRef>& item) {
  if (!item) return String();
  return "Name: '" + item->Name() + "'\rPath: " + Files::tPathOfFile(item, false);
}

String GetSuffix(const Tessel& name) {
  if (!name) return String();
  // InRevByte gives the 1-based place of the last dot, or 0 for none. For "a.b.xml" it gives 4, so
  // Mid(5) is "xml".
  const Integer dot = name.InRevByte(1, kToEnd, '.');
  if (dot == 0) return String();
  return name.Mid(dot + 1).ToString();
}

Boolean FixedInStrOrBothNil(const String& text, const String& find, Boolean binary) {
  if (find.empty()) return text.empty();
  if (text.empty()) return false;
  // InStr answers a position above 0 when it finds the text; its last argument asks for case to be
  // ignored.
  return Tessel(text).InStr(1, kToEnd, find, !binary) > 0;
}

}  // namespace TextRoutines
