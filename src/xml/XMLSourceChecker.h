// XMLSourceChecker: the well-formedness constraints of XML 1.0 that the markup scanner lets
// pass so that imperfect documents still open (characters, names, references, comments,
// processing instructions, the XML and document type declarations, the internal subset and
// the general entities it declares). The scanner hands it the constructs it meets, in one
// forward pass; the checker keeps the first break it finds (the earliest in the source).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLEntityExpansion.h"

class XMLSourceChecker {
 public:
  // A checker for a document's source (bytes data, length n).
  XMLSourceChecker(const char* data, Integer n);
  // A checker for the replacement text of entity name, referenced at position at of the
  // text parent checks: what breaks there is reported at the reference.
  XMLSourceChecker(XMLSourceChecker& parent, const char* data, Integer n, std::string_view name, Integer at);
  ~XMLSourceChecker();

  // The first break of the replacement text of a general entity read on its own, as content
  // (the references it holds are left to whoever reads the entities): its message, nil when
  // none, and its position from 0 in text.
  struct Break {
    Tessel message;
    Integer position = -1;
  };
  static Break EntityText(const std::string& text);
  // The first break of a quoted literal of a declaration outside the internal subset (in an
  // external DTD, or in the text of a parameter entity read from a file), quotes included:
  // an entity's value (9), where "%" starts a parameter-entity reference, or an attribute's
  // default (10). Entity references are left to whoever knows the declarations; the
  // position counts from 0 in literal.
  //
  // For an attribute's default, entities (when given) finds the general entities declared so
  // far: a reference to one is read as in an attribute value (AttributeValue), and the names
  // it doesn't find are added to undeclared (when given), each once, in the order met.
  struct KnownEntity {
    std::string_view text;  // the replacement text of an internal entity
    bool external = false;
    bool unparsed = false;
  };
  // Finds the declaration of the general entity name that binds; false when there is none.
  using EntityLookup = std::function<bool(std::string_view name, KnownEntity& entity)>;
  static Break DeclarationLiteral(std::string_view literal, bool entityValue, const EntityLookup* entities = nullptr,
                                  std::vector<std::string>* undeclared = nullptr);
  // The first break of the references of an attribute value (quotes off) to the entities
  // found through entities: one that is external or unparsed, that refers to itself, or whose
  // replacement text holds "<", directly or through the entities that text refers to (WFC: No
  // External Entity References, Parsed Entity, No Recursion, No < in Attribute Values). The
  // names it doesn't find are added to undeclared (when given) as DeclarationLiteral does.
  static Break AttributeValue(std::string_view value, const EntityLookup& entities,
                              std::vector<std::string>* undeclared = nullptr);
  // The first break of a notation declaration outside the internal subset: text is what
  // stands between "<!NOTATION" and ">", references replaced; the position counts from 0 in
  // text.
  static Break NotationDeclarationText(std::string_view text);
  // What a malformed entity declaration is told.
  static constexpr char kEntityDeclarationForm[] =
      "An entity must be declared as: <!ENTITY name \"value\">, <!ENTITY name SYSTEM \"uri\"> or "
      "<!ENTITY name PUBLIC \"id\" \"uri\">, with '% ' before the name for a parameter entity and optionally "
      "NDATA name after an external general entity's identifiers.";

  // The first break found: nil message when none; the position counts bytes from 0.
  const Tessel& Message() const { return message_; }
  Integer Position() const { return position_; }
  bool Broken() const { return position_ >= 0; }
  // The XML declaration read says standalone="yes".
  bool Standalone() const { return shared_->standalone; }

  // A failure that ended the scan of an entity's replacement text.
  void NoteFailure(const Tessel& message, Integer position) { Note(message, position); }

  // The constructs, with 1-based inclusive byte ranges of the source.
  // Text between markup: its characters.
  void Text(Integer from, Integer to) {
    const std::size_t k =
        XMLCharClass::FirstNonChar<0>(d_ + from - 1, static_cast<std::size_t>(to - from + 1), d_ + n_);
    if (k != XMLCharClass::kNone) BadCharacter(from + static_cast<Integer>(k), to);
  }
  // (Inline, as the two below: they run over every byte of the text.)
  // A reference whose "&" is at amp and ";" at semi (the scanner has seen both).
  void Reference(Integer amp, Integer semi, bool inAttribute) {
    const std::string_view body = View(amp + 1, semi - 1);
    if (!XMLCharClass::IsPredefinedEntity(body)) ReferenceBody(body, amp, inAttribute);
  }
  // The inside of a start tag (bytes after "<" up to ">"): its characters and references.
  // Answers the first "<" inside it, where checking stopped (0 when there is none).
  Integer TagBytes(Integer from, Integer to) {
    const std::size_t k = XMLCharClass::FirstNonChar<2>(
        d_ + from - 1, static_cast<std::size_t>(to - from + 1), d_ + n_, '&', '<');
    if (k == XMLCharClass::kNone) return 0;
    const Integer at = from + static_cast<Integer>(k);
    return At(at) == '<' ? at : TagBytesFrom(at, to);
  }
  // A name met for the first time (element, attribute or target name).
  void Name(Integer from, Integer to);
  // The comment "<!--" at lt, whose "-->" starts at close.
  void Comment(Integer lt, Integer close);
  // The CDATA section "<![CDATA[" at lt, whose "]]>" starts at close.
  void CData(Integer lt, Integer close);
  // The processing instruction at lt ("<?") whose "?>" starts at close; first: it stands
  // at the start of the document.
  void ProcessingInstruction(Integer lt, Integer close, bool first);
  // The document type declaration whose keyword ends before white (the byte after
  // "<!DOCTYPE") and whose ">" is at gt.
  void DocType(Integer white, Integer gt);

 private:
  struct Entity {
    std::string literal;  // the EntityValue, quotes off
    bool external = false;
    bool unparsed = false;
    bool checkedContent = false;  // a parameter entity's, read between declarations
    // Its replacement text passed as an attribute value's: for good, or, when it referred to a
    // name not declared then, while no other general entity is declared (checkedWith, the count
    // of those declared when it was checked; -1 when for good).
    bool checkedAttribute = false;
    Integer checkedWith = -1;
    // Declared after a reference to an external parameter entity, which the checker doesn't
    // read: an earlier declaration there may bind instead, so its replacement text is left to
    // the DTD engine, which reads the entity.
    bool overridable = false;
    bool open = false;  // its replacement text is being checked (in an attribute value, or a
                        // parameter entity's; in content the gate knows)
    bool replaced = false;  // literal holds the replacement text already (an entity the lookup found)
    // Declared only in the texts of parameter entities: a standalone document can't rely on it.
    bool inParameterTextOnly = false;
  };
  // The tables a document's checker and the checkers of its entities share.
  struct Shared {
    std::unordered_map<std::string, Entity> entities;
    std::unordered_map<std::string, Entity> parameterEntities;
    bool doctypeSeen = false;
    // The DTD holds no external subset nor parameter-entity reference (or the document
    // is standalone): every entity referenced must be declared in the internal subset.
    bool allDeclared = true;
    bool standalone = false;
    // A parameter entity of the subset not read here (an external one) was referenced.
    bool unreadReference = false;
    // Reads the general entities referred to in content.
    XMLEntityExpansion::Gate gate;
    // The general entities declared so far, and the references met to names not declared.
    Integer declared = 0;
    Integer unknownMet = 0;
    // Where the general entities not in entities are looked for (a literal outside the
    // internal subset), and where the names found nowhere go.
    const EntityLookup* lookup = nullptr;
    std::vector<std::string>* undeclared = nullptr;
  };
  // The checker of a literal outside the internal subset, reading entities through lookup.
  static Break OutsideSubset(std::string_view text, bool entityValue, bool quoted, const EntityLookup* lookup,
                             std::vector<std::string>* undeclared);
  // The entity name of the tables, or found through the lookup; nil when neither knows it.
  Entity* FindEntity(const std::string& name);

  // A checker that reads its entities in tables of the caller's.
  XMLSourceChecker(const char* data, Integer n, Shared& shared) : d_(data), n_(n), shared_(&shared) {}

  void Note(const Tessel& message, Integer position);
  void Note(const char* message, Integer position);
  unsigned char At(Integer p) const { return static_cast<unsigned char>(d_[p - 1]); }
  std::string_view View(Integer from, Integer to) const {
    return from > to ? std::string_view()
                     : std::string_view(d_ + from - 1, static_cast<std::size_t>(to - from + 1));
  }
  void Characters(Integer from, Integer to);
  // The character at that isn't a Char (to: the end of the range it lies in).
  void BadCharacter(Integer at, Integer to);
  Integer TagBytesFrom(Integer from, Integer to);
  void ReferenceBody(std::string_view body, Integer amp, bool inAttribute);
  void EntityInContent(const std::string& name, Entity& entity, Integer amp);
  void EntityInAttribute(const std::string& name, Entity& entity, Integer amp);
  // The parameter-entity reference between declarations whose "%" is at percent and name
  // ends before end.
  void EntityInSubset(Integer percent, Integer end);
  void XmlDeclaration(Integer lt, Integer close);

  // The internal subset and its declarations: each answers the position after what it read.
  Integer SkipWhite(Integer p, Integer end) const;
  Integer Literal(Integer p, Integer end, Integer& open, Integer& close);
  void Subset(Integer from, Integer to);
  Integer MarkupDeclaration(Integer lt, Integer end);
  Integer EntityDeclaration(Integer p, Integer gt);
  Integer NotationDeclaration(Integer p, Integer gt);
  Integer ExternalID(Integer p, Integer gt, bool publicOnlyAllowed, bool& found);
  Integer NameAt(Integer p, Integer end, bool nameToken = false);
  void PubidLiteral(Integer open, Integer close);
  void EntityValue(Integer open, Integer close);
  void AttributeDefault(Integer open, Integer close);

  const char* d_;
  Integer n_;
  // The literals read are outside the internal subset: an entity value may hold
  // parameter-entity references.
  bool outsideSubset_ = false;
  XMLSourceChecker* parent_ = nullptr;
  // The checker reads the text of a parameter entity referred to in the internal subset.
  bool parameterText_ = false;
  // This checker or one it was made by reads the text of a parameter entity.
  bool InParameterText() const {
    for (const XMLSourceChecker* c = this; c; c = c->parent_)
      if (c->parameterText_) return true;
    return false;
  }
  std::string name_;  // for an entity's checker: the entity
  Integer at_ = 0;    // for an entity's checker: where the parent's reference starts (0-based)
  std::unique_ptr<Shared> ownShared_;
  Shared* shared_;
  Tessel message_;
  Integer position_ = -1;
};
