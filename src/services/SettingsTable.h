// Every setting the preference file keeps, one row each: its key, the variable it sets, its
// value on a first start ("new file"), its value when an existing file lacks the key ("key
// missing"), how it is read and, for a number, the values it may take. The rows stand in
// the order the file stores them; EditorAppSettings.cpp loads and saves them.
#pragma once

#include <span>
#include <variant>

#include "platform/gui/Color.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "text/Encoding.h"

namespace Settings {

// A setting stored by a routine of its own: the recent files, the open holders, the DTD
// matches (their owners read them back after the settings).
struct ListSetting {};
// The line end for saving, kept through SetPrefSaveLines and stored as PrefSaveLines gives it.
struct LineEndSetting {};

using Target = std::variant<Color*, String*, Integer*, Boolean*, Ref<Encoding>*, ListSetting, LineEndSetting>;
using Value = std::variant<std::monostate, Color, String, Integer, Boolean, Ref<Encoding>>;

// A default: a fixed value, or one this desktop gives (its monospace font and size...).
struct Default {
  Value fixed;
  Value (*fromDesktop)() = nullptr;
  Value Get() const { return fromDesktop ? fromDesktop() : fixed; }
};

enum class Reading {
  kValue,         // the key's value; a missing key reads empty (0, false, no text) and is appended empty
  kOrKeyMissing,  // the key's value when it exists, else the key-missing value; nothing is appended
  kNever,         // the key-missing value at every start, whatever the file holds
  kByOwner,       // not read with the settings: its owner reads it after them
};

// The values a number may take. The Preferences window offers no others; a value read from
// the file is brought into the range when clampedWhenRead (numbers that size something),
// else kept as written (a limit that works at any value) and limited where it is used.
struct Range {
  Integer lowest = 0;
  Integer highest = 0;
  bool clampedWhenRead = false;
};

struct Row {
  const char* key;
  Target target;
  Default newFile;
  Default keyMissing;
  Reading reading = Reading::kValue;
  Range range{};
};

// The rows, in the order of the file.
std::span<const Row> Rows();
// The row of key; OutOfBoundsException for a key no row has.
const Row& RowOf(const char* key);
// The range of a number's row.
inline const Range& RangeOf(const char* key) { return RowOf(key).range; }
// Every setting of the rows to its new-file value, as a first start has them; the preference
// store is not touched.
void ToNewFileValues();
// The value key's setting has on a first start, of the setting's type T.
template <class T>
T NewFileValue(const char* key) {
  return std::get<T>(RowOf(key).newFile.Get());
}

}  // namespace Settings
