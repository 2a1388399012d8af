/*
 * Tests holder names by a case-sensitive match of the suffix at the end of the name, and cuts a
 * name at the first occurrence of the suffix: "a.ctg.ctg" passes and shows as "a". Null files give
 * false or an empty name.
 */
#include "services/HolderFileNames.h"

namespace HolderFileNames {

const char* const kSuffix = ".ctg";

Boolean IsCustomTagName(const String& name) {
  const String suffix = kSuffix;
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Boolean IsCustomTagFile(const Ref<FileRef>& file) { return file && IsCustomTagName(file->Name()); }

String ctfName(const String& name) {
  const auto p = name.find(kSuffix);
  return p == String::npos ? name : name.substr(0, p);
}

String ctfFileName(const Ref<FileRef>& file) { return file ? ctfName(file->Name()) : String(); }

}  // namespace HolderFileNames
