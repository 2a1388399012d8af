/*
 * Converts between FileRef items and slash-separated path text over a single root volume. Join
 * resolves the prefix forms into a base ending in "/" plus a remainder. UnixPathJoin concatenates
 * the two, and UnixPath(String) resolves them through DumbPath. For an application-relative path
 * it tries each application folder in turn. DumbPath walks down from the volume, one component at
 * a time, through Child.
 */
#include "text/PathText.h"

#include <vector>

#include "platform/runtime/StandardFolders.h"

namespace PathText {
namespace {

struct Joined {
  String base;
  String rest;
  bool fromApplication = false;
};

Joined Join(const String& path, const String& base) {
  Joined j{base, path, false};
  if (path.compare(0, 2, "~/") == 0) {
    j.base = PathToHome();
    // substr(1) keeps the slash, so with the base's added "/" the result holds a doubled slash,
    // which DumbPath skips as an empty component.
    j.rest = path.substr(1);
  } else if (path.compare(0, 1, "/") == 0) {
    j.base.clear();
  } else {
    if (path.compare(0, 4, "APP/") == 0) {
      j.rest = path.substr(4);
      j.base.clear();
    }
    // Only an APP/ path, or a relative path with no base, is marked for the application-folder
    // search.
    j.fromApplication = j.base.empty();
    if (j.fromApplication) j.base = AppPath();
  }
  if (j.base.empty() || j.base.back() != '/') j.base += "/";
  return j;
}

}  // namespace

String UnixPath(const Ref<FileRef>& item, Integer skip) {
  std::vector<String> names;
  for (Ref<FileRef> f = item; f; f = f->Parent()) names.push_back(f->Name());
  Integer top = static_cast<Integer>(names.size()) - 1;
  String out;
  // The top name equals the boot volume's name when the parent chain reached the root; that level
  // is dropped, otherwise the path goes under /Volumes.
  if (names[static_cast<std::size_t>(top)] == BootName()) {
    --top;
  } else {
    out = "/Volumes";
  }
  for (Integer i = top; i >= skip; --i) out += "/" + names[static_cast<std::size_t>(i)];
  return out;
}

String UnixPathJoin(const String& path, const String& base) {
  Joined j = Join(path, base);
  return j.base + j.rest;
}

Ref<FileRef> UnixPath(const String& path, const String& base) {
  Joined j = Join(path, base);
  if (!j.fromApplication) return DumbPath(j.base + j.rest);
  for (const auto& folder : SpecialFolder::ApplicationFolders())
    if (Ref<FileRef> item = DumbPath(folder->NativePath() + "/" + j.rest)) return item;
  return nullptr;
}

Ref<FileRef> DumbPath(const String& path) {
  String rest = path;
  Ref<FileRef> item = DiskForPath(rest);
  if (!item) return nullptr;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == String::npos) end = rest.size();
    String name = rest.substr(start, end - start);
    start = end + 1;
    // Every step, including one for an empty component, requires the current item to be a folder.
    if (!item->Directory()) return nullptr;
    // Empty components from doubled or trailing slashes are skipped.
    if (name.empty()) continue;
    item = item->Child(name);
    if (!item || !item->Exists()) return nullptr;
  }
  return item;
}

Ref<FileRef> DiskForPath(String& path) {
  // A single volume: "/Volumes/..." is an ordinary folder here, like any other path.
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return Volume(0);
}

String AppPath() {
  Ref<FileRef> folder = SpecialFolder::ApplicationData();
  return UnixPath(folder ? folder : SpecialFolder::UserData(), 0);
}

String PathToHome() { return UnixPath(SpecialFolder::Home(), 0); }

String BootName() { return Volume(0)->Name(); }

}  // namespace PathText
