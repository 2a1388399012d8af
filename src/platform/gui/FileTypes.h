// The registered file types (platform/runtime/FileType.h) as filters of the
// file dialogs and of file drops. A list of types is given by their names,
// separated by ";" ("Arbolet Document;text").
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

namespace FileTypes {

// The glob patterns of the named types, in order and without repeats ("*.xml",
// ...); "*" for the type "any" (".*") and for application types (Mac type
// "APPL"), whose programs carry no extension on this desktop. Unknown names
// give nothing.
std::vector<String> Patterns(const String& typeNames);

// Qt's name filters for a file dialog: one line per known type,
// "Arbolet Document (*.xml *.dtd ...)"; an empty list when no type is known.
std::vector<String> DialogFilters(const String& typeNames);

// True when a file of that path belongs to one of the named types: its
// extension is listed (letter case ignored), the type is "any", or the type is
// an application type and the file is an executable program.
bool Accepts(const String& typeNames, const String& path);

}  // namespace FileTypes
