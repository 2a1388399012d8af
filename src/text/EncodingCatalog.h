// EncodingCatalog: the list of encodings the program offers (every encoding
// menu, the default-encoding preference, the encodings declared names resolve
// to), filled once at start-up and read-only afterwards. A nil entry stands for
// a separator line. Besides the list it keeps an index from lower-cased internet
// names to entries, and admits only entries the pipeline can convert.
#pragma once

#include <functional>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/TextEncoding.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "text/Encoding.h"

namespace EncodingCatalog {

// Filling (start-up only). Add(entry) is the one admission path: an entry the
// pipeline cannot convert is left out silently.
void Add(const Ref<Encoding>& entry);
void Add(Integer utf, Boolean bigEndian);
// A nil enc adds nothing.
void Add(const Ref<TextEncoding>& enc, const String& nickName);
// The platform encoding of that base (variant 0, format 0), when the platform has one.
void Add(const String& nickName, Integer base);
void AddSep();
// Entries that only some documents need, added by build at the first question that may
// concern them: the list, a look-up by name or by platform encoding. The Unicode entries
// (Get(utf, bigEndian), UTF8(), EncodingOf, ReadBOM) are answered without them, so a run
// that meets only Unicode documents never admits the others (each admission loads a
// converter). Clear() drops a build not yet run.
void AddLater(std::function<void()> build);

// The highest index (-1 for an empty list), not the number of entries.
Integer Count();
// The entry at index 0..Count; nil for a separator.
Ref<Encoding> Item(Integer index);

// Look-ups search from the last entry down, so the later of two equal entries wins;
// nothing found gives nil, or -1.
Integer IndexOf(const Ref<TextEncoding>& enc);
Ref<Encoding> Get(const Ref<TextEncoding>& enc);
// By Name, ignoring letter case.
Integer IndexOf(const String& name);
Ref<Encoding> Get(const String& name);
Ref<Encoding> Get(Integer utf, Boolean bigEndian);
// By internet name, in any letter case (the name is lower-cased, then matched exactly).
Ref<Encoding> GetNetName(const String& name);
// The list's UTF-8 entry, remembered once found.
Ref<Encoding> UTF8();

// The name of the Unicode form t declares: "UTF-8", "UTF-16", "UTF-16-LE", "UTF-32",
// "UTF-32-LE"; empty for form 0.
String EncodingName(const Tessel& t);
// The entry of the Unicode form t declares; nil for form 0.
Ref<Encoding> EncodingOf(const Tessel& t);
// The entry of the form a byte-order mark at the start of t announces; nil without a
// mark. t keeps its declared form.
Ref<Encoding> ReadBOM(const Tessel& t);

// Empties the module (for tests: the program fills it once and keeps it).
void Clear();

}  // namespace EncodingCatalog
