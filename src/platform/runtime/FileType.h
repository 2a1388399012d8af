// The framework's file types: a name under which the program refers to a kind of
// file, with its extensions and its Mac type and creator codes. The program
// registers its types once at start-up and afterwards names them only by Name;
// files created with a type name get its codes, and a file without stored codes
// gets those of the first registered type that lists its extension.
#pragma once

#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class FileType : public RefObject {
 public:
  String Name;
  // Extensions with their leading dot, separated by ";" (".xml;.dtd"); ".*" matches any.
  String Extensions;
  String MacType = "????";
  String MacCreator = "????";

  // True when the extension (without its dot, any letter case) is in Extensions;
  // the wildcard ".*" does not count here.
  bool ListsExtension(const String& extension) const;
};

namespace FileTypeRegistry {
// Adds a type, replacing one registered under the same name (letter case ignored).
void Register(const Ref<FileType>& type);
// The type registered under name (letter case ignored), or nil.
Ref<FileType> Find(const String& name);
// The first registered type that lists the extension of fileName, or nil.
Ref<FileType> ForFileName(const String& fileName);
// Types in registration order.
std::vector<Ref<FileType>> All();
void Clear();
}  // namespace FileTypeRegistry
