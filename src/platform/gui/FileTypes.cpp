/*
 * Turns a ";"-separated list of type names into glob patterns, dialog filter lines and a yes-or-no
 * test for a path. Each public function starts from TypesOf, which splits and trims the names and
 * keeps the registered types in the order given. PatternsOf then gives one type's patterns, with
 * "any" and application types reduced to "*". Accepts instead takes the path's extension and tests
 * each type in turn, asking the file system only for application types.
 */
#include "platform/gui/FileTypes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/FileType.h"

namespace {

// Only spaces are trimmed and empty parts are dropped, so " a; ;b;" gives {"a", "b"} and an empty
// text gives nothing.
std::vector<String> Split(const String& text, char sep) {
  std::vector<String> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == String::npos) end = text.size();
    String part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) out.push_back(part);
    start = end + 1;
  }
  return out;
}

std::vector<Ref<FileType>> TypesOf(const String& typeNames) {
  std::vector<Ref<FileType>> out;
  for (const String& name : Split(typeNames, ';'))
    if (Ref<FileType> t = FileTypeRegistry::Find(name)) out.push_back(t);
  return out;
}

bool IsApplicationType(const FileType& t) { return t.MacType == "APPL"; }

bool IsAnyType(const FileType& t) {
  for (const String& e : Split(t.Extensions, ';'))
    if (e == ".*" || e == "*") return true;
  return false;
}

std::vector<String> PatternsOf(const FileType& t) {
  if (IsAnyType(t) || IsApplicationType(t)) return {"*"};
  std::vector<String> out;
  for (String e : Split(t.Extensions, ';')) {
    // Split never yields an empty part, so front() is safe; a bare "." becomes empty here and is
    // skipped.
    if (e.front() == '.') e.erase(0, 1);
    if (!e.empty()) out.push_back("*." + e);
  }
  return out;
}

void AddUnique(std::vector<String>& to, const std::vector<String>& from) {
  for (const String& s : from) {
    bool seen = false;
    for (const String& t : to) seen = seen || t == s;
    if (!seen) to.push_back(s);
  }
}

}  // namespace

namespace FileTypes {

std::vector<String> Patterns(const String& typeNames) {
  std::vector<String> out;
  for (const auto& t : TypesOf(typeNames)) AddUnique(out, PatternsOf(*t));
  return out;
}

std::vector<String> DialogFilters(const String& typeNames) {
  std::vector<String> out;
  for (const auto& t : TypesOf(typeNames)) {
    String line = t->Name + " (";
    std::vector<String> patterns = PatternsOf(*t);
    // A type with no usable extension still gives a line, "Name ()"; unlike Patterns, repeats
    // across types are kept.
    for (size_t i = 0; i < patterns.size(); ++i) line += (i ? " " : "") + patterns[i];
    out.push_back(line + ")");
  }
  return out;
}

bool Accepts(const String& typeNames, const String& path) {
  size_t slash = path.rfind('/');
  String name = slash == String::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // The extension follows the last dot of the file name alone: "a.tar.gz" gives "gz", while
  // ".profile" and "dir.d/file" give none.
  String extension = dot == String::npos || dot == 0 ? String() : name.substr(dot + 1);
  for (const auto& t : TypesOf(typeNames)) {
    if (IsAnyType(*t) || t->ListsExtension(extension)) return true;
    if (IsApplicationType(*t)) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0)
        return true;
    }
  }
  return false;
}

}  // namespace FileTypes
