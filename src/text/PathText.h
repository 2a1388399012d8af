// PathText: POSIX path text for items and items for path text. There is one
// volume, the root, so an item's path is its absolute path and the root's is the
// empty text. "~/" stands for the home folder and "APP/" for the folders beside the
// application: the user's writable copy ($XDG_DATA_HOME/arbolet), searched first,
// then the shipped data folder. Paths are bytes throughout.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace PathText {

// The path of item without its last skip levels; the root gives "", a folder's path has
// no trailing "/". item must not be nil.
String UnixPath(const Ref<FileRef>& item, Integer skip);
// The existing item that path names read relative to base; nil when any component is
// missing. A path taken relative to the application is looked for in the user's copy
// first, then in the shipped data folder.
Ref<FileRef> UnixPath(const String& path, const String& base);
// The absolute path text for path relative to base: "~/" from the home folder, "/" as
// it stands (with a doubled leading slash), "APP/" and a relative path without base from
// the application's folder.
String UnixPathJoin(const String& path, const String& base);
// The existing item of an absolute path; nil when any component is missing or a
// component lies below a file.
Ref<FileRef> DumbPath(const String& path);
// The volume of an absolute path (always the root), with path cut to the part below it.
Ref<FileRef> DiskForPath(String& path);
// The path of the application's folder (the shipped data folder; the user's copy when
// none is shipped).
String AppPath();
// The path of the home folder.
String PathToHome();
// The name of the boot volume: "/", which no path component can equal.
String BootName();

}  // namespace PathText
