// The preference file's layout, read the same by the program's preference store and by the
// command line that answers without a window: the file "Arbolet" in the Preferences folder,
// the keys inside one root element <arbolet-preferences>. A file of an older version holds
// the keys at the top level, and reads the same.
#pragma once

#include "xml/MarkupNode.h"

namespace PreferenceFile {

inline constexpr const char* kFileName = "Arbolet";
inline constexpr const char* kRootName = "arbolet-preferences";

// The keys of a parsed file as the children of document: what stands beside the elements at
// the top level (a declaration, comments) is dropped, then the root element around them is
// taken away (an empty one leaves no child); the older layout, whose first element is a key
// and which has no element of the root's name holding keys, stays as it is. Only one root's
// keys are kept (the first element's, else the first root holding keys after other elements):
// false when the file held more than its keys (an element before or after the root, text
// beside the elements), which is dropped.
Boolean UnwrapRoot(const MarkupNodeRef& document);

}  // namespace PreferenceFile
