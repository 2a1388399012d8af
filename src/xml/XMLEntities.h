// XMLEntities: an entity map, converting entity references to their replacement text
// (EntityToNative) and replacement texts back to references (NativeToEntity), each in one
// pass of a multi-string replacer. A general-entity map makes references with "&", a
// parameter-entity map with "%".
//
// Expansion is bounded: the bytes that EntityToNative adds to texts over the map's life may
// not pass ExpansionLimit. A conversion that would pass it is refused (the text comes back
// unchanged, ExpansionRefused is set, and a running DTD parse gets the refusal as its
// pending error), so that nested entities cannot blow up into gigabytes.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/Tessel.h"
#include "platform/bytes/ByteSet.h"
#include "xml/MarkupNode.h"

class XMLEntities final : public MarkupNode {
 public:
  // Constructor(): a general-entity map that decodes "&apos;", "&quot;" and numeric
  // character references, leaves "&amp;", "&lt;" and "&gt;" as written, and writes "&", "<",
  // ">", "'" and the double quote as references.
  XMLEntities();

  Boolean IsParameter = false;
  // Reference -> replacement text, and replacement text -> reference.
  Ref<MultiReplace> MungeE2N;
  Ref<MultiReplace> MungeN2E;
  // Entries added over the map's life (not reset by ClearMap).
  Integer Count = 0;

  // The most bytes EntityToNative may add to texts in all, and what it has added so far.
  Int64 ExpansionLimit = 10 * 1024 * 1024;
  Int64 ExpandedBytes = 0;
  // A conversion was refused because it would have passed ExpansionLimit.
  Boolean ExpansionRefused = false;
  // ExpansionLimit for a source of the given size: 100 bytes per source byte, 10 MB at least.
  void SetExpansionLimitForSource(Int64 sourceBytes);

  // Every reference of the map in text replaced by its text (the map's EntityToNative).
  Tessel EntitytoNative(const Tessel& text);
  Tessel EntityToNative(const Tessel& text) { return EntitytoNative(text); }
  // Every replacement text in text replaced by its reference.
  Tessel NativeToEntity(const Tessel& text);
  static bool IsClassOf(const Node& node) noexcept { return node.ClassOf() == Class::kEntities; }
  // EntityToNative that answers false, leaving result untouched, when the expansion
  // would pass the limit.
  Boolean TryEntityToNative(const Tessel& text, Tessel& result);
  // TryEntityToNative on the text read as content: the references inside its comments,
  // CDATA sections and processing instructions are characters, and stay as written.
  Boolean TryContentToNative(const Tessel& text, Tessel& result);

  // The map holds exactly the given pairs (names(i) -> texts(i)); a missing text is empty.
  void BuildEntityMap(const Array<Tessel>& names, const Array<Tessel>& texts);
  // The same from two texts split at the delimiters; nothing happens when the two give
  // different numbers of parts.
  void BuildDelimEntityMap(const Tessel& names, const Tessel& texts,
                                   const Ref<ByteSet>& delimiters);
  void Constructor();
  // Sets the kind (references with "%" when true, "&" when false) and switches numeric
  // character reference decoding on.
  void SetIsParameter(Boolean isParameter);
  // Empties both replacers (numeric decoding goes off); the kind and Count stay.
  void ClearMap();
  // ClearMap, then "amp", "lt" and "gt" with the map's reference byte.
  void ClearMapTo_AmpLtGt();
  void AddEntityToMap(const Tessel& name, const Tessel& text);
  void AddStrToMap(const String& name, const String& text);
  // True when reference (opening byte, name, ";") is a search string of MungeE2N.
  Boolean HasEntity(const Tessel& reference);

 protected:
  // The byte that opens the references the map makes: 38 ("&") or 37 ("%").
  Integer pEntityChar = 0;
  // The byte before, the middle text, the byte after.
  Tessel SurroundChar(Integer before, const Tessel& middle, Integer after);

 private:
  // The bytes a conversion of text would add (an estimate that never counts numeric
  // references, which only shorten a text).
  Int64 PredictedGrowth(const Tessel& text) const;
};

using XMLEntitiesRef = Ref<XMLEntities>;
