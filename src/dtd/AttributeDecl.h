// AttributeDecl: one attribute definition of an attribute-list declaration: the
// attribute's name, type, default type and default value. It parses itself from the
// declaration text, checks the attribute it defines on an element and renders itself.
#pragma once

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/SmallBlocks.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/Tessel.h"
#include "xml/Verdict.h"

class MarkupNode;

// Attribute types (ValType).
enum : Integer {
  kAttNotSet = 0,
  kAttCDATA = 1,
  kAttEnumeration = 2,
  kAttENTITY = 3,
  kAttENTITIES = 4,
  kAttID = 5,
  kAttIDREF = 6,
  kAttIDREFS = 7,
  kAttNMTOKEN = 8,
  kAttNMTOKENS = 9,
  kAttNOTATION = 10,
};

// Default types (Modifier).
enum : Integer {
  kDefaultNone = 0,
  kDefaultImplied = 1,
  kDefaultRequired = 2,
  kDefaultFixed = 3,
  kDefaultValue = 4,
};

// An attribute-list declaration makes one per attribute: they come from SmallBlocks.
class AttributeDecl : public RefObject, public SmallBlocks::Pooled {
 public:
  Integer ValType = kAttNotSet;
  Integer Modifier = kDefaultNone;
  // Values of an enumeration, or the notation names of a NOTATION type, in source order.
  Array<Tessel> EnumValues;
  Tessel AttribName;
  // The default value as written between its quotes; nil or empty when there is none.
  Tessel Default;
  // A later declaration of an attribute its element already has: the first binds, this
  // one is not checked.
  Boolean Ignored = false;

  // nil when the attribute AttribName on el satisfies the definition; else the error of
  // the first check that failed (ErrCode 2: a complete sentence; otherwise a message that
  // the caller completes with the element's description in front).
  virtual VerdictRef FollowsRule(const Ref<MarkupNode>& el);
  // The same for the attribute at index of el's attributes (-1: el has no attribute
  // AttribName); index is what el->AttribNameToNum(AttribName) answers.
  VerdictRef FollowsRuleAt(const Ref<MarkupNode>& el, Integer index);
  // The definition has a default of a type whose value names entities or IDs: an element
  // without the attribute is checked with the default as its value.
  Boolean DefaultNames() const;
  virtual Boolean HasEnum(const Tessel& value);
  // Appends the definition as DTD text, without line end or indentation.
  virtual void FSRender(FastString& fs);
  // ValType (and EnumValues) from the type word of a definition.
  virtual void SetValTypeAndValue(const Tessel& word);
  // Empties EnumValues.
  virtual void ClearData();
  virtual void AddNamesToArray(Array<Tessel>& list);
  // For a NOTATION type appends its notation names, the last first.
  virtual void AddNDataToArray(Array<Tessel>& list);
  // Registers ID and IDREF(S) attributes for eleName in the ID tables of the manager at work.
  virtual void AttemptAddAttribID(const Tessel& eleName);
  // value (normalised) is one or more XML names, or name tokens, parted by single spaces.
  virtual Boolean NamesValid(const Tessel& value, Boolean nameTokens);
  // Reads one definition from the start of text; answers the position from which the
  // next one begins, 0 when the definition is unusable.
  virtual Integer Parse(const Tessel& text);
};

using AttributeDeclRef = Ref<AttributeDecl>;
