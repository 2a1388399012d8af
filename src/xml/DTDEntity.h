// DTDEntity: one entity declaration of a DTD ("<!ENTITY" ... ">"): its name, general or
// parameter kind, replacement text or external identifier, and whether it is unparsed.
// Made by the DTD engine from the declaration's text after the keyword; parse errors are
// recorded as the running DTD parse's pending error.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/DTDRule.h"
#include "xml/XMLEntities.h"
#include "xml/Verdict.h"

class DTDEntity : public DTDRule {
 public:
  static constexpr Kind kRuleKind = Kind::kEntity;
  Kind RuleKind() const override { return kRuleKind; }
  DTDEntity() = default;
  // Parses a declaration such as `name "value"`, `% name 'value'`, `name SYSTEM "url"`,
  // `name PUBLIC "id" "url" NDATA notation`.
  explicit DTDEntity(const Tessel& text);
  // The same, with value (when not nil) for the text of an internal entity's literal: the
  // parse takes that in place of a copy of its own.
  DTDEntity(const Tessel& text, const Tessel& value);

  Boolean IsParameter = false;
  // Declared with SYSTEM or PUBLIC.
  Boolean IsExternal = false;
  // Data holds the replacement text (at once for an internal entity, after LoadRef for an
  // external one; until then Data holds the keyword SYSTEM or PUBLIC).
  Boolean IsLoaded = false;
  // The public identifier of a PUBLIC declaration; nil otherwise.
  Tessel ExternalRef;
  // An external entity with NDATA and a notation name.
  Boolean IsUnparsed = false;
  Tessel Notation;
  // The system identifier.
  Tessel ExternalUrl;
  // The path of the file that holds the declaration, which a relative system identifier is
  // read against; nil or empty when not known. The declarations read from one file share
  // its bytes.
  Tessel DeclaredIn;
  // DeclaredIn as a path (empty when not known).
  String DeclaredInPath() const { return DeclaredIn.IsNil() ? String() : DeclaredIn.ToString(); }
  // The path of the file an external entity's text was read from; empty until it is read.
  String LoadedFrom;

  // Writes the declaration. An external entity that is unloaded or unparsed keeps its
  // identifiers (and NDATA); any other is written with its replacement text as value.
  void FSRender(FastString& out) override;

  // Appends Name and Data when loaded.
  virtual void AddToEntityAndNativeArray(Array<Tessel>& names, Array<Tessel>& natives);
  // Adds a loaded, parsed entity of the map's kind to the map.
  virtual void AddToXMLEntities(const XMLEntitiesRef& map);
  // The fetched text of an external entity.
  virtual void LoadRef(const Tessel& text);
  // prefix + Name + ";" occurs in text at or after start.
  virtual Boolean InDataFromOffset(const Tessel& text, const Tessel& prefix, Integer start);
  // Every prefix + Name + ";" in text replaced by Data. A replacement that would pass the
  // entity expansion limit is refused: text comes back unchanged and the running DTD
  // parse gets the refusal as its pending error.
  virtual Tessel ReplaceAll(const Tessel& text, const Tessel& prefix);
  // The break of the text declaration of an external entity's text: one that doesn't read
  // as TextDecl (77), or one that stands after the start in content (inside a comment, a
  // CDATA section or another processing instruction "<?xml" is their text); its position
  // counts bytes of text from 0. Nil when there is none.
  static VerdictRef TextDeclarationBreak(const Tessel& text);
  // Whether a text declaration ("<?xml" then white space or "?") starts at byte at of text.
  static bool TextDeclarationAt(std::string_view text, std::size_t at);
  // The length of the text declaration text starts with, through its "?>"; 0 when it starts
  // with none.
  static std::size_t TextDeclarationLength(std::string_view text);
  // Adds a general entity to the document's entity map, its text expanded through the
  // map; answers the error of parsing the text as XML (marked as from an entity), or the
  // refusal of an expansion past the map's limit.
  virtual VerdictRef AddToXMLDocMapper(const XMLEntitiesRef& map, Boolean keepWhite);

 private:
  void ParseDeclaration(const Tessel& text, const Tessel& value);
  Tessel Reference(const Tessel& prefix) const;
};

using DTDEntityRef = Ref<DTDEntity>;
