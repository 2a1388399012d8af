/*
 * Checks a document's source text for well-formedness, one piece at a time: characters, names,
 * references, the XML declaration, the document type declaration with its internal subset, and the
 * replacement texts of entities. A checker reads its bytes by 1-based position and records one
 * break as a message and a 0-based position. A root checker keeps the earliest break. A nested
 * checker, made for an entity's text, keeps its first break and passes it, reworded, to its parent
 * at the reference. All checkers of one scan share a Shared record: the declared entities, the
 * gate, the standalone and DOCTYPE flags and the count of unknown names.
 */
#include "xml/XMLSourceChecker.h"

#include <algorithm>

#include "xml/XMLCharClass.h"
#include "xml/XMLDeclarationSyntax.h"
#include "xml/XMLEntityExpansion.h"

// Scans the replacement text of an entity as content, in a tree of its own that is dropped
// at once, with checker noting what breaks (defined beside the markup scanner).
void XMLScanEntityText(const std::string& text, XMLSourceChecker& checker);

namespace {

using XMLCharClass::kNone;

// PubidChar covers ASCII letters, digits, space, CR, LF and the listed punctuation. TAB is not
// among them, and any byte from 128 up fails.
bool IsPubidChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == ' ' || c == '\r' || c == '\n' ||
         String("-'()+,./:=?;!*#@$_%").find(static_cast<char>(c)) != String::npos;
}

// Case folding covers ASCII only: bytes outside A-Z are compared as they are.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The replacement text of an internal entity: its literal with character references
// replaced (entity references stay, to be read where the text is).
std::string ReplacementText(const std::string& literal) {
  // Only '&#' starts a replacement. A reference for which CharRefValue answers 0 or less is copied
  // as written, so the checker that later reads the text still sees it and reports it. An '&#'
  // with no later ';' ends the loop, and the rest is copied unchanged. Example: 'a&#65;&x;'
  // becomes 'aA&x;'.
  std::string out;
  std::size_t i = 0;
  while (i < literal.size()) {
    const std::size_t amp = literal.find("&#", i);
    const std::size_t semi = amp == std::string::npos ? std::string::npos : literal.find(';', amp);
    if (semi == std::string::npos) break;
    out.append(literal, i, amp - i);
    const std::int64_t c =
        XMLCharClass::CharRefValue(std::string_view(literal).substr(amp + 1, semi - amp - 1));
    if (c > 0) {
      XMLCharClass::AppendUTF8(out, static_cast<std::uint32_t>(c));
    } else {
      out.append(literal, amp, semi + 1 - amp);
    }
    i = semi + 1;
  }
  out.append(literal, i, std::string::npos);
  return out;
}

// Break messages that several checks share.
const char kMsgDoubleHyphen[] = "'--' isn't allowed inside a comment, nor right before its end '-->'.";
const char kMsgReservedTarget[] =
    "Processing instructions can't be named 'xml' in any mix of case: '<?xml ...?>' may only stand at the "
    "very start of the document, as its XML declaration.";
const char kMsgPITarget[] = "A processing instruction's name must be followed by white space or '?>'.";
const char kMsgAmpInAttribute[] =
    "'&' literals aren't allowed in attribute values: a reference must be '&name;', '&#nn;' or '&#xhh;'.";
const char kMsgDeclaration[] =
    "The <?xml?> declaration must read: version=\"1.x\", then optionally encoding=\"name\", then "
    "optionally standalone=\"yes\" or \"no\", each value quoted and nothing else.";
const char kMsgDoctype[] =
    "The '<!DOCTYPE>' tag must read: <!DOCTYPE name>, with optionally SYSTEM \"uri\" or PUBLIC \"id\" "
    "\"uri\" after the name, then optionally an internal subset in '[ ]'.";
const char kMsgSubsetPE[] =
    "Parameter-entity references ('%name;') can't stand inside declarations in the internal subset, only "
    "between them.";
const char kMsgSubsetConditional[] = "Conditional sections ('<![') aren't allowed in the internal subset.";
const char kMsgSubsetText[] =
    "The internal subset may only hold declarations, comments, processing instructions, '%name;' references "
    "and white space.";
const char kMsgNotationDecl[] =
    "A notation must be declared as: <!NOTATION name SYSTEM \"uri\">, <!NOTATION name PUBLIC \"id\"> or "
    "<!NOTATION name PUBLIC \"id\" \"uri\">.";
const char kMsgUnclosedLiteral[] = "A quoted value in the DTD didn't close.";
const char kMsgUnclosedDecl[] = "A declaration in the internal subset didn't close with '>'.";

}  // namespace

// A root checker owns its Shared record. A nested checker (next constructor) borrows its parent's,
// so the entity tables, the gate and the counts are common to the whole nest.
XMLSourceChecker::XMLSourceChecker(const char* data, Integer n)
    : d_(data), n_(n), ownShared_(std::make_unique<Shared>()), shared_(ownShared_.get()) {}

// name_ and at_ are what Note uses to reword a break for the parent: the entity's name and the
// 0-based position of the reference in the parent's bytes.
XMLSourceChecker::XMLSourceChecker(XMLSourceChecker& parent, const char* data, Integer n,
                                   std::string_view name, Integer at)
    : d_(data), n_(n), parent_(&parent), name_(name), at_(at), shared_(parent.shared_) {}

XMLSourceChecker::~XMLSourceChecker() = default;

// Checks the text after '<!NOTATION' on its own, with a fresh root checker that owns its Shared
// record.
XMLSourceChecker::Break XMLSourceChecker::NotationDeclarationText(std::string_view text) {
  XMLSourceChecker checker(text.data(), static_cast<Integer>(text.size()));
  // The declaration's ">" stands just after the text.
  checker.NotationDeclaration(1, static_cast<Integer>(text.size()) + 1);
  return {checker.message_, checker.position_};
}

// With doctypeSeen true and allDeclared false, an undeclared reference in the text is counted but
// never reported, since no declarations are known here.
XMLSourceChecker::Break XMLSourceChecker::EntityText(const std::string& text) {
  XMLSourceChecker checker(text.data(), static_cast<Integer>(text.size()));
  checker.shared_->doctypeSeen = true;
  checker.shared_->allDeclared = false;
  XMLScanEntityText(text, checker);
  return {checker.message_, checker.position_};
}

// An entity value gets no lookup, so no name it refers to is resolved or added to undeclared.
XMLSourceChecker::Break XMLSourceChecker::DeclarationLiteral(std::string_view literal, bool entityValue,
                                                             const EntityLookup* entities,
                                                             std::vector<std::string>* undeclared) {
  return OutsideSubset(literal, entityValue, true, entityValue ? nullptr : entities, undeclared);
}

// The value comes without quotes, so OutsideSubset reads it on its unquoted path, every byte
// included.
XMLSourceChecker::Break XMLSourceChecker::AttributeValue(std::string_view value, const EntityLookup& entities,
                                                         std::vector<std::string>* undeclared) {
  return OutsideSubset(value, false, false, &entities, undeclared);
}

XMLSourceChecker::Break XMLSourceChecker::OutsideSubset(std::string_view text, bool entityValue, bool quoted,
                                                        const EntityLookup* lookup,
                                                        std::vector<std::string>* undeclared) {
  // Its characters were read with the file: only references and "<" may break it.
  const char other = entityValue ? '%' : '<';
  // Example: the value 'a b' returns an empty Break at once, without making a checker.
  if (text.find('&') == std::string_view::npos && text.find(other) == std::string_view::npos) return {};
  // This Shared record lives on this frame and ends with the checker. Names missing from its empty
  // entity table are asked of the caller through lookup, and the ones the caller doesn't know are
  // collected in undeclared.
  Shared shared;
  shared.doctypeSeen = true;
  shared.allDeclared = false;
  shared.lookup = lookup;
  shared.undeclared = undeclared;
  XMLSourceChecker checker(text.data(), static_cast<Integer>(text.size()), shared);
  // outsideSubset_ lets EntityValue accept '%name;' references, which the internal subset forbids.
  checker.outsideSubset_ = true;
  const Integer n = static_cast<Integer>(text.size());
  // An unquoted text spans 1..n, so AttributeDefault gets 0 and n + 1 as its quote positions. A
  // quoted text keeps its quotes at 1 and n. A quoted text shorter than 2 bytes is not checked.
  // Example: '"a&b"' (n = 5) reads bytes 2 to 4.
  if (!quoted)
    checker.AttributeDefault(0, n + 1);
  else if (n >= 2 && entityValue)
    checker.EntityValue(1, n);
  else if (n >= 2)
    checker.AttributeDefault(1, n);
  return {checker.message_, checker.position_};
}

// Looks in the shared table first, then asks the lookup and caches its answer there. Each name the
// lookup doesn't know is added to undeclared once.
XMLSourceChecker::Entity* XMLSourceChecker::FindEntity(const std::string& name) {
  const auto it = shared_->entities.find(name);
  if (it != shared_->entities.end()) return &it->second;
  if (!shared_->lookup) return nullptr;
  KnownEntity known;
  if (!(*shared_->lookup)(name, known)) {
    std::vector<std::string>* undeclared = shared_->undeclared;
    if (undeclared && std::find(undeclared->begin(), undeclared->end(), name) == undeclared->end())
      undeclared->push_back(name);
    return nullptr;
  }
  Entity entity;
  entity.literal.assign(known.text);
  // replaced marks known.text as replacement text already, so EntityInAttribute reads it without
  // running ReplacementText again.
  entity.replaced = true;
  entity.external = known.external;
  entity.unparsed = known.unparsed;
  // (An element of the table stays where it is as others are added.)
  return &shared_->entities.emplace(name, std::move(entity)).first->second;
}

// A nested checker keeps only its first break and passes it to its parent, reworded and placed at
// the reference. A break deep in a chain of entities therefore reaches the root wrapped once per
// level.
void XMLSourceChecker::Note(const Tessel& message, Integer position) {
  if (parent_) {
    if (Broken()) return;
    position_ = position;
    message_ = message;
    parent_->Note(Tessel(String("The replacement text of entity '") + name_ +
                         "' isn't well-formed: " + message.ToString()),
                  at_);
    return;
  }
  // A root checker keeps the earliest break, and the first of equal ones. Example: a break at 40,
  // then one at 12, keeps 12; a later one at 12 or 40 is dropped.
  if (position_ >= 0 && position_ <= position) return;
  position_ = position;
  message_ = message;
}

void XMLSourceChecker::Note(const char* message, Integer position) {
  // Runs the same test before building a Tessel from the message, so a break that will be dropped
  // costs no conversion.
  if (parent_ ? Broken() : (position_ >= 0 && position_ <= position)) return;
  Note(Tessel(message), position);
}

// ---- Characters and references -------------------------------------------------------

void XMLSourceChecker::Characters(Integer from, Integer to) {
  // Reports only the first byte sequence in from..to (1-based, inclusive) that isn't an XML
  // character, at its 0-based position. The decoded code point chooses the wording.
  if (from > to) return;
  const std::size_t k =
      XMLCharClass::FirstNonChar<0>(d_ + from - 1, static_cast<std::size_t>(to - from + 1), d_ + n_);
  if (k == kNone) return;
  const Integer at = from + static_cast<Integer>(k);
  std::size_t length = 1;
  const std::uint32_t c = XMLCharClass::Decode(d_ + at - 1, static_cast<std::size_t>(n_ - at + 1), &length);
  Note(Tessel(XMLCharClass::NotACharMessage(c)), at - 1);
}

// Checks at most four bytes from at, the length of the longest UTF-8 sequence, and never past to.
void XMLSourceChecker::BadCharacter(Integer at, Integer to) { Characters(at, at + 3 <= to ? at + 3 : to); }

// body is the text between '&' and ';'. amp is the 1-based position of the '&', so every break is
// noted at amp - 1, the '&' itself. CharRefValue answers below 0 for malformed digits and 0 for a
// number that names no allowed character.
void XMLSourceChecker::ReferenceBody(std::string_view body, Integer amp, bool inAttribute) {
  if (!body.empty() && body[0] == '#') {
    const std::int64_t c = XMLCharClass::CharRefValue(body);
    if (c < 0)
      Note(Tessel(
               "'&" + String(body) +
               ";' isn't a character reference: it must be '&#' and decimal digits, or '&#x' and hexadecimal "
               "digits, then ';'."),
           amp - 1);
    else if (c == 0)
      Note(Tessel("The character reference '&" + String(body) +
                  ";' names a character that XML doesn't allow."),
           amp - 1);
    return;
  }
  if (!XMLCharClass::IsName(body)) {
    Note(Tessel("'&" + String(body) + ";' isn't a legal entity reference: '" + String(body) +
                "' isn't a legal XML name."),
         amp - 1);
    return;
  }
  if (XMLCharClass::IsPredefinedEntity(body)) return;
  const std::string name(body);
  Entity* entity = FindEntity(name);
  // An unknown name is always counted, for EntityInAttribute's recheck. It is reported only while
  // every declaration is known, that is with no external subset and no unread parameter-entity
  // reference, or in a standalone document.
  if (!entity) {
    ++shared_->unknownMet;
    if (shared_->allDeclared)
      Note(Tessel("Entity '" + name + "' is referenced, but " +
                  (shared_->doctypeSeen ? String("the internal subset doesn't declare it.")
                                        : String("the document has no DTD to declare it."))),
           amp - 1);
    return;
  }
  // WFC: Entity Declared: a standalone document's own references are to entities the
  // internal subset declares outside the texts of parameter entities.
  if (entity->inParameterTextOnly && shared_->standalone && !InParameterText()) {
    Note(Tessel("Entity '" + name + "' is referenced, but the internal subset declares it only in the text of "
                "a parameter entity, which a standalone document can't rely on."),
         amp - 1);
    return;
  }
  // An overridable entity was declared after an unread parameter-entity reference, which may
  // redeclare it, so its text isn't checked.
  if (entity->overridable) return;
  if (inAttribute)
    EntityInAttribute(name, *entity, amp);
  else
    EntityInContent(name, *entity, amp);
}

// Reads the entity's text as content in a nested checker, so a break inside it is reported at the
// reference. The gate answers kPass for a name already read and for an external entity (readable
// is false), so each internal text is checked at most once per gate. It answers kBreak for a loop
// or an unparsed entity.
void XMLSourceChecker::EntityInContent(const std::string& name, Entity& entity, Integer amp) {
  // The gate the DTD engine's expansion reads entities through decides here too.
  const XMLEntityExpansion::Entity known{entity.literal, entity.unparsed, !entity.external};
  switch (shared_->gate.Enter(name, &known)) {
    case XMLEntityExpansion::Gate::Answer::kBreak:
      Note(Tessel(shared_->gate.Message()), amp - 1);
      return;
    case XMLEntityExpansion::Gate::Answer::kPass:
      return;
    case XMLEntityExpansion::Gate::Answer::kRead:
      break;
  }
  // Character references are replaced first, so '&#60;' in the literal reaches the content scan as
  // '<' and is read as markup.
  const std::string text = ReplacementText(entity.literal);
  XMLSourceChecker inner(*this, text.data(), static_cast<Integer>(text.size()), name, amp - 1);
  XMLScanEntityText(text, inner);
  // Leave comes only after the nested scan, so a reference to name inside its own text finds it
  // still open and breaks as a loop.
  shared_->gate.Leave(name);
}

// An entity referenced in an attribute value must be internal and parsed, hold no '<' in its text
// and form no loop, and each reference in its text is checked again in attribute mode.
// checkedAttribute and checkedWith remember the result, so a second reference costs nothing unless
// declarations have grown since.
void XMLSourceChecker::EntityInAttribute(const std::string& name, Entity& entity, Integer amp) {
  if (entity.external || entity.unparsed) {
    Note(Tessel("Entity '" + name + "' is external: attribute values can't refer to external entities."),
         amp - 1);
    return;
  }
  // entity.open marks the chain walked in attribute mode, and the gate the chain read as content.
  // Either one means the text refers back to itself.
  if (entity.open || shared_->gate.Open(name)) {
    Note(Tessel(XMLEntityExpansion::LoopMessage(name)), amp - 1);
    return;
  }
  if (entity.checkedAttribute) {
    // checkedWith is -1 when the last check met no unknown name; no later declaration can change
    // that result.
    if (entity.checkedWith < 0) return;
    // A name it refers to may have been declared since (after the default that read it).
    if (entity.checkedWith == shared_->declared) {
      // The count goes up so that a referrer caching its own result sees an unknown name below it
      // too. Example: checked when 3 entities were declared and still 3 now, no recheck; 4 now,
      // checked again.
      ++shared_->unknownMet;
      return;
    }
  }
  entity.checkedAttribute = true;
  entity.checkedWith = -1;
  const Integer unknownBefore = shared_->unknownMet;
  const std::string text = entity.replaced ? entity.literal : ReplacementText(entity.literal);
  // The test runs after character references are replaced, so a literal holding '&#60;' breaks
  // here too.
  if (text.find('<') != std::string::npos) {
    Note(Tessel("Entity '" + name +
                "' is referenced in an attribute value, but its replacement text holds '<'."),
         amp - 1);
    return;
  }
  // open is set for the nested walk and cleared after it, even after a break, so it marks only the
  // current chain.
  entity.open = true;
  XMLSourceChecker inner(*this, text.data(), static_cast<Integer>(text.size()), name, amp - 1);
  // The walk stops at the nested checker's first break. An '&' with no later ';' also ends it.
  // inner.Note takes a as a 0-based position, while ReferenceBody gets a + 1, the 1-based position
  // of the '&'.
  for (std::size_t a = text.find('&'); a != std::string::npos && !inner.Broken(); a = text.find('&', a + 1)) {
    const std::size_t semi = text.find(';', a);
    if (semi == std::string::npos) {
      inner.Note(kMsgAmpInAttribute, static_cast<Integer>(a));
      break;
    }
    inner.ReferenceBody(std::string_view(text).substr(a + 1, semi - a - 1), static_cast<Integer>(a) + 1,
                        true);
  }
  entity.open = false;
  // Only a check that met an unknown name stores the declaration count; otherwise checkedWith
  // stays -1.
  if (shared_->unknownMet != unknownBefore) entity.checkedWith = shared_->declared;
}

// The replacement text of an internal parameter entity referenced between declarations
// must itself be declarations, comments, processing instructions, references and white
// space; what breaks there is reported at the reference.
void XMLSourceChecker::EntityInSubset(Integer percent, Integer end) {
  // percent and end are the 1-based positions of '%' and ';'. An undeclared parameter entity is
  // passed over without a note.
  const std::string name(View(percent + 1, end - 1));
  auto it = shared_->parameterEntities.find(name);
  if (it == shared_->parameterEntities.end()) return;
  Entity& entity = it->second;
  // open is set while the entity's text is read, so meeting the entity again during that read is a
  // loop.
  if (entity.open) {
    Note(Tessel("Entity '%" + name + ";' refers to itself, directly or through other entities."),
         percent - 1);
    return;
  }
  // What an entity not read here declares may override the declarations after it.
  if (entity.external || entity.overridable) shared_->unreadReference = true;
  // checkedContent makes each internal parameter entity's text read once, however often it is
  // referenced.
  if (entity.external || entity.overridable || entity.checkedContent) return;
  entity.checkedContent = true;
  entity.open = true;
  const std::string text = ReplacementText(entity.literal);
  // The nested checker is named '%name;' so that its reworded break names the parameter entity.
  XMLSourceChecker inner(*this, text.data(), static_cast<Integer>(text.size()), "%" + name + ";",
                         percent - 1);
  // parameterText_ marks this as a parameter entity's text. InParameterText then tells
  // EntityDeclaration and ReferenceBody whether a declaration or reference comes from such a text.
  inner.parameterText_ = true;
  inner.Subset(1, static_cast<Integer>(text.size()));
  entity.open = false;
}

// ---- Tags, comments, processing instructions ------------------------------------------

Integer XMLSourceChecker::TagBytesFrom(Integer from, Integer to) {
  // Walks attribute-value bytes from..to. It answers the 1-based position of the first '<', or 0
  // when there is none, and checks each non-character byte and each reference on the way. Example:
  // 'a&b c' notes the '&', because the reference stops at the space before any ';'.
  Integer p = from;
  while (p <= to) {
    // k points at '<', '&' or a byte that isn't a character; the three cases follow.
    const std::size_t k =
        XMLCharClass::FirstNonChar<2>(d_ + p - 1, static_cast<std::size_t>(to - p + 1), d_ + n_, '&', '<');
    if (k == kNone) return 0;
    const Integer at = p + static_cast<Integer>(k);
    if (At(at) == '<') return at;
    if (At(at) != '&') {
      BadCharacter(at, to);
      // After a bad byte the walk goes on one byte later, so further breaks are still looked for
      // while the root keeps the earliest.
      p = at + 1;
      continue;
    }
    // A reference: a name or a character number, then ";" (no white space nor quote).
    Integer semi = at + 1;
    while (semi <= to && At(semi) != ';' && !IsXMLWhite(At(semi)) && At(semi) != '"' && At(semi) != '\'' &&
           At(semi) != '&' && At(semi) != '<')
      ++semi;
    // semi == at + 1 is the empty reference '&;'.
    if (semi > to || At(semi) != ';' || semi == at + 1) {
      Note(kMsgAmpInAttribute, at - 1);
      p = at + 1;
      continue;
    }
    Reference(at, semi, true);
    p = semi + 1;
  }
  return 0;
}

// from..to is 1-based and inclusive. NameBreak answers kNone for a legal name.
void XMLSourceChecker::Name(Integer from, Integer to) {
  const std::string_view name = View(from, to);
  const std::size_t k = XMLCharClass::NameBreak(name);
  if (k == kNone) return;
  Note(Tessel("'" + String(name) +
              "' isn't a legal XML name: a name starts with a letter, '_' or ':' and goes on with letters, "
              "digits, "
              "'.', '-', '_' and ':'."),
       from - 1);
}

// The body runs from after '<!--' up to and including the first '-' of '-->'. A '--' just before
// the close therefore shows up as well. Example: in '<!-- a --->' the body ' a --' contains '--'.
void XMLSourceChecker::Comment(Integer lt, Integer close) {
  const std::string_view body = View(lt + 4, close);
  const std::size_t dd = body.find("--");
  if (dd != std::string_view::npos) Note(kMsgDoubleHyphen, lt + 4 + static_cast<Integer>(dd) - 1);
  Characters(lt + 4, close - 1);
}

// Only the characters between '<![CDATA[' (9 bytes) and the close are checked.
void XMLSourceChecker::CData(Integer lt, Integer close) { Characters(lt + 9, close - 1); }

void XMLSourceChecker::ProcessingInstruction(Integer lt, Integer close, bool first) {
  Integer e = lt + 2;
  while (e < close && !IsXMLWhite(At(e))) ++e;
  // The target runs from after '<?' to the first white byte or to close.
  const std::string_view target = View(lt + 2, e - 1);
  // Only the first construct of a root checker whose target is spelled exactly 'xml' is read as
  // the XML declaration. Any other case mix, a later 'xml', or one inside an entity's text breaks
  // as a reserved target.
  if (EqualsNoCase(target, "xml")) {
    if (first && target == "xml" && !parent_)
      XmlDeclaration(lt, close);
    else
      Note(kMsgReservedTarget, lt - 1);
  } else {
    const std::size_t k = XMLCharClass::NameBreak(target);
    // A target that starts as a name and then breaks is reported as a missing separator. One that
    // breaks at its first byte, or starts with '?', gets the name message.
    if (k != kNone) {
      // "<?name" must end in white space or "?>": anything else in the name breaks it.
      if (k > 0 && target[0] != '?')
        Note(kMsgPITarget, lt + 1 + static_cast<Integer>(k) - 1);
      else
        Name(lt + 2, e - 1);
    }
  }
  // The characters of the whole instruction, target included, are checked whatever the target is.
  Characters(lt + 2, close - 1);
}

// Reads name="value" pairs after '<?xml' in the fixed order version, encoding, standalone. next is
// the lowest index still allowed, so a repeated or earlier name fails, and version must come
// first. Example: 'version="1.0" standalone="yes"' passes and sets standalone; 'encoding="UTF-8"'
// alone fails at its name.
void XMLSourceChecker::XmlDeclaration(Integer lt, Integer close) {
  // XMLDecl (23): '<?xml' VersionInfo EncodingDecl? SDDecl? S? '?>'.
  static const char* const kNames[] = {"version", "encoding", "standalone"};
  Integer p = lt + 5;
  int next = 0;
  for (;;) {
    const Integer s = p;
    while (p < close && IsXMLWhite(At(p))) ++p;
    if (p >= close) break;
    // Each pair needs white space before it. White space alone up to the close ends the loop.
    if (p == s) return Note(kMsgDeclaration, p - 1);
    const Integer nameStart = p;
    while (p < close && !IsXMLWhite(At(p)) && At(p) != '=') ++p;
    const std::string_view name = View(nameStart, p - 1);
    while (p < close && IsXMLWhite(At(p))) ++p;
    if (p >= close || At(p) != '=') return Note(kMsgDeclaration, nameStart - 1);
    ++p;
    while (p < close && IsXMLWhite(At(p))) ++p;
    if (p >= close || (At(p) != '"' && At(p) != '\'')) return Note(kMsgDeclaration, nameStart - 1);
    const unsigned char quote = At(p);
    const Integer valueStart = p + 1;
    Integer q = valueStart;
    while (q < close && At(q) != quote) ++q;
    if (q >= close) return Note(kMsgDeclaration, nameStart - 1);
    const std::string_view value = View(valueStart, q - 1);
    p = q + 1;
    int which = -1;
    for (int i = next; i < 3; ++i)
      if (name == kNames[i]) which = i;
    if (which < 0 || (next == 0 && which != 0)) return Note(kMsgDeclaration, nameStart - 1);
    next = which + 1;
    bool good = true;
    if (which == 0) {
      good = XMLCharClass::IsVersionNum(value);
    } else if (which == 1) {
      good = XMLCharClass::IsEncName(value);
    } else {
      good = value == "yes" || value == "no";
      // Only 'yes' sets the shared standalone flag. That flag then keeps an external ID or a
      // parameter-entity reference from clearing allDeclared.
      if (value == "yes") shared_->standalone = true;
    }
    if (!good)
      return Note(Tessel("The <?xml?> declaration's " + String(name) + " can't be '" + String(value) + "'. " +
                         kMsgDeclaration),
                  valueStart - 1);
  }
  // No pair at all: '<?xml?>' lacks the required version.
  if (next == 0) Note(kMsgDeclaration, lt - 1);
}

// ---- The document type declaration and the internal subset -----------------------------

Integer XMLSourceChecker::SkipWhite(Integer p, Integer end) const {
  while (p <= end && IsXMLWhite(At(p))) ++p;
  return p;
}

// Scans to the first byte that can follow a name in a declaration. What lies before it is checked
// as a name, or as a name token when nameToken is set. Answers that stop position, which equals p
// when no name byte was there.
Integer XMLSourceChecker::NameAt(Integer p, Integer end, bool nameToken) {
  Integer e = p;
  while (e <= end && !IsXMLWhite(At(e)) && At(e) != '>' && At(e) != '[' && At(e) != '"' && At(e) != '\'' &&
         At(e) != '%' && At(e) != '(' && At(e) != ')' && At(e) != '|' && At(e) != ',' && At(e) != ';')
    ++e;
  if (XMLCharClass::NameBreak(View(p, e - 1), nameToken) != kNone) Name(p, e - 1);
  return e;
}

// A quoted literal at p: answers the position after it; open and close its quotes (close
// 0 when it doesn't close before end).
Integer XMLSourceChecker::Literal(Integer p, Integer end, Integer& open, Integer& close) {
  // A byte at p that isn't a quote answers p itself, which callers compare to tell a missing
  // literal from a present one. An unclosed literal is noted, and end + 1 sends reading past the
  // range.
  open = p;
  close = 0;
  if (p > end || (At(p) != '"' && At(p) != '\'')) return p;
  for (Integer q = p + 1; q <= end; ++q)
    if (At(q) == At(p)) {
      close = q;
      return q + 1;
    }
  Note(kMsgUnclosedLiteral, p - 1);
  return end + 1;
}

// A literal quoted with apostrophes can't hold one. The double quote is not a PubidChar, so it
// needs no such test. Only the first bad byte is noted.
void XMLSourceChecker::PubidLiteral(Integer open, Integer close) {
  for (Integer q = open + 1; q < close; ++q)
    if (!IsPubidChar(At(q)) || (At(q) == '\'' && At(open) == '\'')) {
      Note(Tessel("A public identifier can't hold the character '" + String(View(q, q)) +
                  "': only letters, digits, white space and -'()+,./:=?;!*#@$_% are allowed."),
           q - 1);
      return;
    }
}

// ExternalID (75): 'SYSTEM' S SystemLiteral | 'PUBLIC' S PubidLiteral S SystemLiteral. A
// notation may give the public identifier alone.
Integer XMLSourceChecker::ExternalID(Integer p, Integer gt, bool publicOnlyAllowed, bool& found) {
  // word is at most the next six bytes. An exact keyword sets found. The keyword in another case
  // is noted. Anything else answers p with found false, for the caller to report. A literal that
  // is missing or unclosed makes the answer gt.
  found = false;
  const std::string_view word = View(p, std::min(gt - 1, p + 5));
  const bool isSystem = word == "SYSTEM", isPublic = word == "PUBLIC";
  if (!isSystem && !isPublic) {
    if (EqualsNoCase(word, "SYSTEM") || EqualsNoCase(word, "PUBLIC"))
      Note(Tessel("Keywords are case-sensitive: '" + String(word) + "' must be written '" +
                  (EqualsNoCase(word, "SYSTEM") ? String("SYSTEM") : String("PUBLIC")) + "'."),
           p - 1);
    return p;
  }
  found = true;
  Integer q = p + 6;
  Integer s = SkipWhite(q, gt - 1);
  Integer open, close;
  // s == q: no white space after the keyword. s >= gt: nothing follows it before '>'.
  if (s == q || s >= gt) {
    Note(Tessel("'" + String(word) + "' must be followed by white space and a quoted identifier."), p - 1);
    return gt;
  }
  q = Literal(s, gt - 1, open, close);
  if (q == s) {
    Note(Tessel("'" + String(word) + "' must be followed by a quoted identifier."), s - 1);
    return gt;
  }
  if (close == 0) return gt;
  // SYSTEM takes one literal. PUBLIC checks the public identifier, then looks for a second quoted
  // literal.
  if (isSystem) return q;
  PubidLiteral(open, close);
  s = SkipWhite(q, gt - 1);
  if (s < gt && (At(s) == '"' || At(s) == '\'')) {
    // Example: 'PUBLIC "p""s"' notes the missing white space but still reads the system literal.
    if (s == q)
      Note(Tessel("The system identifier must be parted from the public one by white space."), s - 1);
    return Literal(s, gt - 1, open, close);
  }
  // Only a notation may stop after the public identifier.
  if (!publicOnlyAllowed)
    Note(Tessel("'PUBLIC' must be followed by a public identifier and a system identifier, both quoted."),
         p - 1);
  return q;
}

// Checks the characters of the whole declaration first. Then it reads, in the grammar's order, the
// name, an optional external ID, an optional internal subset and the closing '>'.
void XMLSourceChecker::DocType(Integer white, Integer gt) {
  shared_->doctypeSeen = true;
  Characters(white, gt);
  // doctypedecl (28): '<!DOCTYPE' S Name (S ExternalID)? S? ('[' intSubset ']' S?)? '>'.
  Integer p = SkipWhite(white, gt - 1);
  const Integer start = white - 9;
  if (p >= gt) return Note(kMsgDoctype, start);
  p = NameAt(p, gt - 1);
  Integer s = SkipWhite(p, gt - 1);
  bool external = false;
  // A byte after the name's white space, other than '[', must start an external ID. Anything that
  // isn't SYSTEM or PUBLIC breaks the declaration.
  if (s > p && s < gt && At(s) != '[') {
    s = ExternalID(s, gt, false, external);
    if (!external) return Note(kMsgDoctype, s - 1);
    // An external subset may declare entities this checker never sees, so undeclared references
    // stop being reported unless the document declared standalone="yes".
    if (!shared_->standalone) shared_->allDeclared = false;
    s = SkipWhite(s, gt - 1);
  }
  if (s < gt && At(s) == '[') {
    // The "]" that closes the subset: the last one before ">" (literals, comments and
    // processing instructions inside were passed over when the scanner found ">").
    Integer close = gt - 1;
    while (close > s && At(close) != ']') --close;
    // No ']' at all after the '['.
    if (close == s && At(close) != ']') return Note(kMsgDoctype, s - 1);
    Subset(s + 1, close - 1);
    s = SkipWhite(close + 1, gt - 1);
  }
  if (s != gt) Note(kMsgDoctype, s - 1);
}

// Reads from..to (1-based, inclusive) item by item, after white space: a parameter-entity
// reference, a processing instruction, a comment or a markup declaration. Anything else, or an
// item that doesn't close, ends reading with a break. A break inside a declaration does not stop
// reading.
void XMLSourceChecker::Subset(Integer from, Integer to) {
  Integer p = from;
  while ((p = SkipWhite(p, to)) <= to) {
    const unsigned char c = At(p);
    if (c == '%') {
      // A parameter-entity reference between declarations: its text may declare anything.
      Integer e = NameAt(p + 1, to);
      // The name must end right at ';', so '%name ;' breaks.
      if (e > to || At(e) != ';') return Note(kMsgSubsetText, p - 1);
      if (!shared_->standalone) shared_->allDeclared = false;
      EntityInSubset(p, e);
      p = e + 1;
    } else if (c == '<' && p < to && At(p + 1) == '?') {
      const std::string_view rest = View(p, to);
      const std::size_t close = rest.find("?>");
      if (close == std::string_view::npos) return Note(kMsgSubsetText, p - 1);
      // close is the offset of '?>' in rest, so the position given is that of its '?'.
      ProcessingInstruction(p, p + static_cast<Integer>(close), false);
      p += static_cast<Integer>(close) + 2;
    } else if (c == '<' && View(p, std::min(to, p + 3)) == "<!--") {
      const std::string_view rest = View(p + 4, to);
      const std::size_t close = rest.find("-->");
      if (close == std::string_view::npos) return Note(kMsgSubsetText, p - 1);
      Comment(p, p + 4 + static_cast<Integer>(close));
      p += 4 + static_cast<Integer>(close) + 3;
    } else if (c == '<' && p < to && At(p + 1) == '!') {
      if (p + 2 <= to && At(p + 2) == '[') {
        // The text of a parameter entity may hold conditional sections (they are read
        // with the DTD); the internal subset itself may not.
        if (parent_) return;
        return Note(kMsgSubsetConditional, p - 1);
      }
      p = MarkupDeclaration(p, to);
      // MarkupDeclaration answers 0 for an unclosed literal or a missing '>', which leave no place
      // to go on from.
      if (p == 0) return;
    } else {
      return Note(kMsgSubsetText, p - 1);
    }
  }
}

// One markupdecl (29) at lt: answers where reading goes on, 0 when the subset can't be read
// further.
Integer XMLSourceChecker::MarkupDeclaration(Integer lt, Integer end) {
  // The keyword ends at white space, '>' or '%'.
  Integer k = lt + 2;
  while (k <= end && !IsXMLWhite(At(k)) && At(k) != '>' && At(k) != '%') ++k;
  const std::string_view keyword = View(lt + 2, k - 1);
  // The ">" that ends it: the first outside quoted literals.
  Integer gt = k;
  // Quoted literals are skipped whole, so a '>' inside one doesn't end the declaration.
  while (gt <= end && At(gt) != '>') {
    if (At(gt) == '"' || At(gt) == '\'') {
      Integer open, close;
      gt = Literal(gt, end, open, close);
      // Literal has already noted the unclosed literal.
      if (close == 0) return 0;
    } else {
      // '%' followed by white space is the marker of '<!ENTITY % name'. Any other '%' is a
      // reference inside the declaration; it is noted, but the scan goes on.
      if (At(gt) == '%' && gt < end && !IsXMLWhite(At(gt + 1))) Note(kMsgSubsetPE, gt - 1);
      ++gt;
    }
  }
  if (gt > end) {
    Note(kMsgUnclosedDecl, lt - 1);
    return 0;
  }
  Characters(lt, gt);
  // Example: '<!ENTITY>' and '<!ENTITY%x ...>' fail here, yet reading goes on after the '>'.
  if (k == lt + 2 || k > gt || !IsXMLWhite(At(k))) {
    Note(Tessel("A declaration's keyword must be followed by white space: '<!" + String(keyword) + "'."),
         lt - 1);
    return gt + 1;
  }
  if (keyword == "ENTITY") {
    EntityDeclaration(k, gt);
  } else if (keyword == "NOTATION") {
    NotationDeclaration(k, gt);
  } else if (keyword == "ELEMENT" || keyword == "ATTLIST") {
    const Integer s = SkipWhite(k, gt - 1);
    // Only the name goes through NameAt; XMLDeclarationSyntax checks the rest of the declaration.
    if (s < gt) NameAt(s, gt - 1);
    // The grammar of the whole declaration; an attribute's default value is an attribute
    // value, its references read with the entities declared before it.
    const std::string_view text = View(k, gt - 1);
    std::vector<std::pair<std::size_t, std::size_t>> defaults;
    const XMLDeclarationSyntax::Break broken = keyword == "ELEMENT"
                                                   ? XMLDeclarationSyntax::ElementDeclaration(text)
                                                   : XMLDeclarationSyntax::AttlistDeclaration(text, &defaults);
    // text starts at 1-based k, so k - 1 + offset is the break's 0-based position in this
    // checker's bytes.
    if (broken.Found()) Note(broken.message, k - 1 + static_cast<Integer>(broken.offset));
    // defaults holds quote offsets within text; adding k makes them 1-based positions here.
    for (const auto& [open, close] : defaults)
      AttributeDefault(k + static_cast<Integer>(open), k + static_cast<Integer>(close));
  } else {
    // A keyword that matches a known one but for case gets the case message; any other gets the
    // unknown-keyword one.
    for (const char* known : {"ENTITY", "NOTATION", "ELEMENT", "ATTLIST"})
      if (EqualsNoCase(keyword, known)) {
        Note(Tessel("Keywords are case-sensitive: '<!" + String(keyword) + "' must be written '<!" + known +
                    "'."),
             lt - 1);
        return gt + 1;
      }
    Note(Tessel("'<!" + String(keyword) +
                "' isn't a declaration: the internal subset knows ELEMENT, ATTLIST, "
                "ENTITY and NOTATION."),
         lt - 1);
  }
  return gt + 1;
}

// EntityDecl (70-74) after "<!ENTITY": p is the white byte after the keyword.
Integer XMLSourceChecker::EntityDeclaration(Integer p, Integer gt) {
  Integer s = SkipWhite(p, gt - 1);
  bool parameter = false;
  if (s < gt && At(s) == '%') {
    parameter = true;
    const Integer t = SkipWhite(s + 1, gt - 1);
    // '%' must be followed by white space, so '<!ENTITY %name' breaks.
    if (t == s + 1) return Note(kEntityDeclarationForm, s - 1), gt;
    s = t;
  }
  const Integer nameStart = s;
  const Integer e = NameAt(s, gt - 1);
  if (e == nameStart) return Note(kEntityDeclarationForm, s - 1), gt;
  const std::string name(View(nameStart, e - 1));
  s = SkipWhite(e, gt - 1);
  // The name must be followed by white space and then more before '>'.
  if (s == e || s >= gt) return Note(kEntityDeclarationForm, e - 1), gt;
  Entity entity;
  if (At(s) == '"' || At(s) == '\'') {
    Integer open, close;
    s = Literal(s, gt - 1, open, close);
    // Literal has already noted the unclosed literal, and the entity isn't bound.
    if (close == 0) return gt;
    // The literal is checked as an entity value and stored without its quotes, its character
    // references still unreplaced.
    EntityValue(open, close);
    entity.literal.assign(View(open + 1, close - 1));
  } else {
    bool found = false;
    s = ExternalID(s, gt, false, found);
    if (!found) return Note(kEntityDeclarationForm, s - 1), gt;
    entity.external = true;
    const Integer t = SkipWhite(s, gt - 1);
    if (t < gt && View(t, std::min(gt - 1, t + 4)) == "NDATA") {
      // NDATA needs white space before it, and only a general entity may have it.
      if (t == s || parameter) return Note(kEntityDeclarationForm, t - 1), gt;
      const Integer u = SkipWhite(t + 5, gt - 1);
      if (u == t + 5 || u >= gt) return Note(kEntityDeclarationForm, t - 1), gt;
      s = NameAt(u, gt - 1);
      entity.unparsed = true;
    } else {
      s = t;
    }
  }
  s = SkipWhite(s, gt - 1);
  if (s != gt) Note(kEntityDeclarationForm, s - 1);
  // The first declaration binds.
  entity.overridable = shared_->unreadReference;
  // True when this declaration is read from a parameter entity's text.
  entity.inParameterTextOnly = InParameterText();
  // try_emplace keeps the first declaration; a later one is dropped whole.
  const auto [bound, first] =
      (parameter ? shared_->parameterEntities : shared_->entities).try_emplace(name, std::move(entity));
  // declared counts the general entities bound for the first time. EntityInAttribute compares this
  // count with checkedWith.
  if (first && !parameter) ++shared_->declared;
  // A repeat declaration outside a parameter text clears inParameterTextOnly, so a standalone
  // document may refer to the name. Example: declared first inside '%p;' and again directly: the
  // first text binds, and the flag clears.
  if (!first && !InParameterText()) bound->second.inParameterTextOnly = false;
  return gt;
}

// EntityValue (9): "%" only as the start of a parameter-entity reference, and in the
// internal subset not at all (a reference would be one inside a declaration); "&" only as
// the start of a reference.
void XMLSourceChecker::EntityValue(Integer open, Integer close) {
  // Stops at the first break. Each '%name;' and '&...;' is passed over whole. A well-formed
  // reference is left for wherever the text is read; only a bad body goes to ReferenceBody, for
  // its message.
  for (Integer q = open + 1; q < close; ++q) {
    if (At(q) == '%') {
      // In the internal subset, any '%' in a literal breaks.
      if (!outsideSubset_) return Note(kMsgSubsetPE, q - 1);
      Integer semi = q + 1;
      while (semi < close && At(semi) != ';' && !IsXMLWhite(At(semi)) && At(semi) != '%' && At(semi) != '&') ++semi;
      // Example: '%a b;' stops at the space and breaks; '%a;' passes.
      if (semi >= close || At(semi) != ';' || !XMLCharClass::IsName(View(q + 1, semi - 1)))
        return Note(
            "'%' literals aren't allowed in entity values: a parameter-entity reference must be '%name;'.", q - 1);
      q = semi;
      continue;
    }
    if (At(q) != '&') continue;
    Integer semi = q + 1;
    while (semi < close && At(semi) != ';' && !IsXMLWhite(At(semi)) && At(semi) != '&') ++semi;
    // semi == q + 1 is the empty reference '&;'.
    if (semi >= close || At(semi) != ';' || semi == q + 1)
      return Note(
          "'&' literals aren't allowed in entity values: a reference must be '&name;', '&#nn;' or '&#xhh;'.",
          q - 1);
    const std::string_view body = View(q + 1, semi - 1);
    if (body[0] == '#' ? XMLCharClass::CharRefValue(body) <= 0 : !XMLCharClass::IsName(body))
      return ReferenceBody(body, q, false);
    q = semi;
  }
}

// A default value between the quotes at open and close: an AttValue (10).
void XMLSourceChecker::AttributeDefault(Integer open, Integer close) {
  // open and close are the quote positions; an empty value has nothing to check. A positive answer
  // from TagBytes is taken as the position of a '<'.
  if (close <= open + 1) return;
  const Integer lt = TagBytes(open + 1, close - 1);
  if (lt > 0) Note("'<' isn't allowed in attribute values, a default value included.", lt - 1);
}

// NotationDecl (82): '<!NOTATION' S Name S (ExternalID | PublicID) S? '>'.
Integer XMLSourceChecker::NotationDeclaration(Integer p, Integer gt) {
  // The name must be followed by white space before the external or public ID; with none, found
  // stays false and the declaration breaks. Example: '<!NOTATION n PUBLIC "p">' passes, since a
  // public identifier alone is allowed here.
  Integer s = SkipWhite(p, gt - 1);
  const Integer e = NameAt(s, gt - 1);
  if (e == s) return Note(kMsgNotationDecl, s - 1), gt;
  s = SkipWhite(e, gt - 1);
  bool found = false;
  if (s > e) s = ExternalID(s, gt, true, found);
  if (!found) return Note(kMsgNotationDecl, s - 1), gt;
  s = SkipWhite(s, gt - 1);
  if (s != gt) Note(kMsgNotationDecl, s - 1);
  return gt;
}
