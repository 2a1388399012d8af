/*
 * Keeps the registered file types in one function-local vector, in registration order. Names and
 * extensions are compared ignoring ASCII letter case, and every lookup is a linear scan, so the
 * first match wins.
 */
#include "platform/runtime/FileType.h"

#include <strings.h>

namespace {
std::vector<Ref<FileType>>& Types() {
  static std::vector<Ref<FileType>> types;
  return types;
}

// The sizes are compared first, so strncasecmp looks at exactly a.size() bytes and a mere prefix
// never matches.
bool SameText(const String& a, const String& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

bool FileType::ListsExtension(const String& extension) const {
  if (extension.empty()) return false;
  std::size_t start = 0;
  // Using "<=" lets the item after the last ';' be read. For ".xml;.dtd" the loop tests "xml",
  // then "dtd", and stops once start passes the size.
  while (start <= Extensions.size()) {
    std::size_t end = Extensions.find(';', start);
    if (end == String::npos) end = Extensions.size();
    String item = Extensions.substr(start, end - start);
    if (!item.empty() && item[0] == '.') item.erase(0, 1);
    if (item != "*" && SameText(item, extension)) return true;
    start = end + 1;
  }
  return false;
}

namespace FileTypeRegistry {
void Register(const Ref<FileType>& type) {
  if (!type) return;
  for (auto& t : Types()) {
    if (SameText(t->Name, type->Name)) {
      t = type;
      return;
    }
  }
  Types().push_back(type);
}

Ref<FileType> Find(const String& name) {
  for (const auto& t : Types())
    if (SameText(t->Name, name)) return t;
  return nullptr;
}

Ref<FileType> ForFileName(const String& fileName) {
  std::size_t dot = fileName.rfind('.');
  // A dot at index 0, as in ".profile", counts as no extension.
  if (dot == String::npos || dot == 0) return nullptr;
  String extension = fileName.substr(dot + 1);
  for (const auto& t : Types())
    if (t->ListsExtension(extension)) return t;
  return nullptr;
}

std::vector<Ref<FileType>> All() { return Types(); }
void Clear() { Types().clear(); }
}  // namespace FileTypeRegistry
