// HolderFileNames: which files are holder files and the name a holder file is shown by
// (window title, Holders menu entry, the name kept for reopening, the captions of the
// document contextual menu). The application object's holder methods answer these.
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace HolderFileNames {

// The suffix of holder files, compared byte for byte.
extern const char* const kSuffix;

// The file's name ends in ".ctg" (letter case counts).
Boolean IsCustomTagFile(const Ref<FileRef>& file);
Boolean IsCustomTagName(const String& name);
// The name up to the first ".ctg" in it; the whole name when it holds none.
String ctfName(const String& name);
// ctfName of the file's name; empty for nil.
String ctfFileName(const Ref<FileRef>& file);

}  // namespace HolderFileNames
