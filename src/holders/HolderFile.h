// HolderFile: the holder file (".ctg"): writing a holder's groups in the file's exact
// layout, and reading a file into the root element that the palette turns into groups.
// Holder files are outside input: reading never trusts their size, structure or names.
#pragma once

#include <vector>

#include "dtd/NamedList.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/MarkupNode.h"

namespace HolderFile {

// Texts the holder code shows and writes.
extern const char* const kRootName;    // "arboletctagroot"
extern const char* const kItemName;    // "CustTagRoot"
extern const char* const kMarkerText;  // the marker's name attribute
extern const char* const kFileType;    // "Arbolet Holder"
extern const char* const kWriteError;  // "Disk error: Can't write to the element holder file."
extern const char* const kCantRead;    // the file cannot be opened
extern const char* const kCorrupt;     // the text does not read or parse
extern const char* const kInvalid;     // no holder root

// An item of the file that the palette does not show (its source too large to render, no
// name or no content): written back with its group, after the group's shown items.
struct KeptItem {
  Integer group = 0;  // index into the groups
  Tessel name;
  Tessel source;  // as stored, without indentation
};

// The holder as the file holds it: per group g, sources[g] (Name: the group's name,
// Data: the items' XML) and names[g] (the item names, parallel), then the kept items of
// that group. Nil entries count as empty groups. CR ends every line but the last.
Tessel Render(const Array<NamedListRef>& sources, const Array<NamedListRef>& names,
              const Tessel& currGroup, const std::vector<KeptItem>& kept = {});

// The indented rendering of an item's element (RenderWhiteLoose); nil when its
// indentation would be too large to keep or it could not be rendered.
Tessel RenderItem(const MarkupNodeRef& element);
// The most bytes of indentation RenderItem takes on.
constexpr double kMaxItemIndentBytes = 16.0 * 1024 * 1024;

// Line ends (CR, LF, CR LF) of an item's source as the file keeps them: CR.
Tessel ToCR(const Tessel& text);

// Result of reading a holder file.
struct Loaded {
  // The root element to build from (the holder root, or an empty "dummy" for an empty
  // file); nil on failure.
  MarkupNodeRef root;
  // The parsed document to dispose of once the root has been used (nil for "dummy").
  MarkupNodeRef doc;
  // The failure message; empty on success.
  String message;
};
// Reads, parses and finds the root. Failure messages: kCantRead, kCorrupt, kInvalid.
Loaded Read(const Ref<FileRef>& file);

// Writes the holder to file through the safe writer; on failure beeps, shows kWriteError
// and answers false (the old file stays whole).
Boolean WriteCTagHolderFile(const Ref<FileRef>& file, const Array<NamedListRef>& sources,
                            const Array<NamedListRef>& names, const Tessel& currGroup,
                            const std::vector<HolderFile::KeptItem>& kept = {});

}  // namespace HolderFile
