// DTDManager: the validity constraints of XML 1.0 on the declarations (checked on the
// complete DTD), and the general entities a document refers to, which decide the external
// entities that a validation reads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dtd/AttributeDecl.h"
#include "dtd/DTDBytes.h"
#include "dtd/DTDAttribute.h"
#include "dtd/ContentModelGroup.h"
#include "dtd/ContentModelItem.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDEntitySplitter.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DTDNameTable.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDTickLook.h"
#include "xml/DTDEntity.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLEntityExpansion.h"
#include "xml/XMLSourceDocument.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

namespace {

std::string Str(const Tessel& t) { return t.IsNil() ? std::string() : std::string(t.View()); }
std::string_view View(const Tessel& t) { return t.IsNil() ? std::string_view() : t.View(); }

// The value is a list of one or more names (or name tokens) parted by single spaces.
bool IsList(std::string_view value, bool nameTokens) {
  if (value.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = value.find(' ', start);
    const std::string_view word =
        value.substr(start, space == std::string_view::npos ? space : space - start);
    if (XMLCharClass::NameBreak(word, nameTokens) != XMLCharClass::kNone) return false;
    if (space == std::string_view::npos) return true;
    start = space + 1;
  }
}

// The default of an attribute meets the lexical constraints of its type (VC: Attribute
// Default Value Syntactically Correct, Attribute Default Legal). value is normalised.
bool DefaultIsLegal(const AttributeDecl& definition, const std::string& value) {
  switch (definition.ValType) {
    case kAttID:
    case kAttIDREF:
    case kAttENTITY:
      return XMLCharClass::IsName(value);
    case kAttIDREFS:
    case kAttENTITIES:
      return IsList(value, false);
    case kAttNMTOKEN:
      return XMLCharClass::IsNmtoken(value);
    case kAttNMTOKENS:
      return IsList(value, true);
    case kAttEnumeration:
    case kAttNOTATION:
      for (const Tessel& token : definition.EnumValues)
        if (!token.IsNil() && token.View() == value) return true;
      return false;
    default:
      return true;
  }
}

String ValueList(const AttributeDecl& definition) {
  String list;
  for (const Tessel& token : definition.EnumValues) {
    if (!list.empty()) list += ", ";
    list += Str(token);
  }
  return list;
}

// The element names of the mixed content model in the group or a group inside it, in order.
bool MixedNames(const ContentModelGroup& group, std::vector<std::string_view>& names) {
  for (const ContentModelRef& sub : group.SubGroups) {
    if (const ContentModelItem* item = sub->AsItem()) {
      if (group.IsMixed && !item->IsText) names.push_back(View(item->Name));
    } else if (const ContentModelGroup* inner = sub->AsGroup()) {
      if (!group.IsMixed && MixedNames(*inner, names)) return true;
    }
  }
  return group.IsMixed;
}

// Calls found with the name of each general-entity reference in text (character
// references and the predefined entities left out).
template <class Found>
void ForEachReference(std::string_view text, Found found) {
  XMLEntityExpansion::ForEachReference(text, [&](std::string_view name, std::size_t, bool) { found(name); });
}

// The break of well-formedness at byte at of the text of an entity the document refers to.
VerdictRef EntityTextBreak(const Tessel& message, const Ref<DTDEntity>& entity, std::size_t at) {
  VerdictRef e = MessageError(message);
  e->CharPos = static_cast<Integer>(at);
  DTDEntitySplitter::EntityBreak(*e, entity, entity->Data);
  if (entity->IsExternal) {
    e->Reason = e->Reason + Tessel("\r\rThe error was in an external XML file.");
    e->ResourceLocator = entity;
  }
  return e;
}

// The break of a standalone document's element of that type which holds white space between
// its elements, where declares the type to hold only elements.
Tessel WhiteSpaceBreak(std::string_view element, const char* where) {
  return "The document is declared standalone, but element '" + Tessel(element) +
         "' holds white space between its elements, and " + Tessel(where) +
         " declares it to hold only elements.";
}

// The character data that a text read as an element's content puts directly into that
// element, the texts of the entities it refers to read in turn: whether it holds white space,
// and whether it holds anything else. broken: the first break of the standalone declaration
// in the text (an element whose type the caller said has element content, and which holds
// white space, or a start tag the caller found breaking it).
struct ContentCharacters {
  bool white = false;
  bool other = false;
  Tessel broken;
};

// Reads text as content into found. replacement(name) answers the text of the entity named,
// nil when none is read; elementContent(name) where the type of the element named is
// declared to hold only elements (nil when it isn't); tagBreak(name, attributes) the break of
// a start tag of the element named whose attributes are written attributes (nil when none).
// The result of each entity's text is kept in known, so that an entity referred to many times
// is read once (one still being read adds what it has). Stops at the first break.
template <class Replacement, class ElementContent, class TagBreak>
void ReadContentCharacters(std::string_view text, const Replacement& replacement,
                           const ElementContent& elementContent, const TagBreak& tagBreak,
                           std::unordered_map<std::string, ContentCharacters>& known,
                           ContentCharacters& found) {
  // The elements open in the text, innermost last.
  struct Open {
    std::string_view name;
    const char* where;
    ContentCharacters characters;
  };
  std::vector<Open> open;
  for (std::size_t i = 0; i < text.size() && found.broken.IsNil();) {
    ContentCharacters& here = open.empty() ? found : open.back().characters;
    const char c = text[i];
    if (c == '<') {
      const std::size_t verbatim = XMLEntityExpansion::VerbatimEnd(text, i);
      if (verbatim == std::string_view::npos) return;
      if (verbatim > 0) {
        // A CDATA section is character data; a comment or a processing instruction is none.
        if (text.compare(i, 9, "<![CDATA[") == 0) here.other = true;
        i = verbatim;
        continue;
      }
      std::size_t gt = i + 1;
      for (char quote = 0; gt < text.size() && (quote || text[gt] != '>'); ++gt)
        if (text[gt] == '"' || text[gt] == '\'') quote = quote == 0 ? text[gt] : (quote == text[gt] ? 0 : quote);
      if (gt >= text.size()) return;
      if (text[i + 1] == '/') {
        if (open.empty()) return;
        const Open closed = std::move(open.back());
        open.pop_back();
        if (closed.where && closed.characters.white && !closed.characters.other)
          found.broken = WhiteSpaceBreak(closed.name, closed.where);
      } else {
        const bool empty = text[gt - 1] == '/';
        const std::size_t last = empty ? gt - 1 : gt;
        std::size_t end = i + 1;
        while (end < last && !IsXMLWhite(text[end])) ++end;
        const std::string_view name = text.substr(i + 1, end - i - 1);
        found.broken = tagBreak(name, text.substr(end, last - end));
        if (!empty) open.push_back(Open{name, elementContent(name), {}});
      }
      i = gt + 1;
      continue;
    }
    if (c == '&') {
      const std::size_t semi = text.find(';', i);
      if (semi == std::string_view::npos) return;
      const std::string_view name = text.substr(i + 1, semi - i - 1);
      i = semi + 1;
      // A character reference is character data of its own, never the white space that
      // markup may be parted by.
      if (name.empty() || name[0] == '#' || XMLCharClass::IsPredefinedEntity(name)) {
        here.other = true;
        continue;
      }
      // (A map's values stay in place while it grows.)
      const auto [entry, first] = known.try_emplace(std::string(name));
      ContentCharacters& result = entry->second;
      if (first)
        if (const std::optional<std::string_view> inner = replacement(name))
          ReadContentCharacters(*inner, replacement, elementContent, tagBreak, known, result);
      here.white = here.white || result.white;
      here.other = here.other || result.other;
      if (!result.broken.IsNil()) found.broken = result.broken;
      continue;
    }
    (IsXMLWhite(c) ? here.white : here.other) = true;
    ++i;
  }
}

// The attributes of a start tag written attributes (the tag's text after its name): name and
// value as written, in order; stops where the text reads otherwise.
std::vector<std::pair<std::string_view, Tessel>> WrittenAttributes(std::string_view attributes) {
  std::vector<std::pair<std::string_view, Tessel>> found;
  const auto skipWhite = [&](std::size_t k) {
    while (k < attributes.size() && IsXMLWhite(attributes[k])) ++k;
    return k;
  };
  for (std::size_t k = skipWhite(0); k < attributes.size();) {
    std::size_t end = k;
    while (end < attributes.size() && attributes[end] != '=' && !IsXMLWhite(attributes[end])) ++end;
    const std::string_view name = attributes.substr(k, end - k);
    const std::size_t equals = skipWhite(end);
    if (name.empty() || equals >= attributes.size() || attributes[equals] != '=') break;
    const std::size_t open = skipWhite(equals + 1);
    if (open >= attributes.size() || (attributes[open] != '"' && attributes[open] != '\'')) break;
    const std::size_t close = attributes.find(attributes[open], open + 1);
    if (close == std::string_view::npos) break;
    found.emplace_back(name, Tessel(attributes.substr(open + 1, close - open - 1)));
    k = skipWhite(close + 1);
  }
  return found;
}

}  // namespace

VerdictRef DTDManager::CheckDeclarations() {
  // A manager reused document after document (the DTD cache) holds the same declarations
  // each time: once they passed, they pass again until one is added, removed or replaced.
  // The objects are held meanwhile, so that no other one can take an address of theirs.
  std::vector<Ref<RefObject>> declarations;
  std::vector<Tessel> values;
  declarations.reserve(static_cast<std::size_t>(Rules.Count() + AllDTDNotas.Count() + DocEntities.Count()) + 2);
  for (const DTDRuleRef& rule : Rules) {
    declarations.emplace_back(rule.Get());
    if (const auto* attributes = RuleAs<DTDAttribute>(rule.Get()))
      for (const AttributeDeclRef& definition : attributes->AttribItems) declarations.emplace_back(definition.Get());
  }
  declarations.emplace_back(nullptr);
  for (const Ref<DTDNotation>& notation : AllDTDNotas) declarations.emplace_back(notation.Get());
  declarations.emplace_back(nullptr);
  // Attribute defaults are normalised with the values of the internal entities.
  for (const Ref<DTDEntity>& entity : DocEntities) {
    declarations.emplace_back(entity.Get());
    values.push_back(entity ? entity->Data : Tessel());
  }
  const auto same = [&] {
    if (declarations.size() != pPassedDeclarations.size() || values.size() != pPassedValues.size()) return false;
    for (std::size_t k = 0; k < declarations.size(); ++k)
      if (declarations[k].Get() != pPassedDeclarations[k].Get()) return false;
    for (std::size_t k = 0; k < values.size(); ++k)
      if (values[k].Rep() != pPassedValues[k].Rep()) return false;
    return true;
  };
  if (pDeclarationsPassed && same()) return nullptr;
  VerdictRef e = CheckDeclarationsAgain();
  pDeclarationsPassed = !e;
  pPassedDeclarations = e ? std::vector<Ref<RefObject>>() : std::move(declarations);
  pPassedValues = e ? std::vector<Tessel>() : std::move(values);
  return e;
}

VerdictRef DTDManager::CheckDeclarationsAgain() {
  // The tables' keys are the bytes of the names the declarations hold.
  DTDNameTable notations;
  for (const Ref<DTDNotation>& notation : AllDTDNotas)
    if (notation) notations.Insert(View(notation->Name), 0);
  // Per element type: its entry below (an attribute list may come before the type's
  // declaration, or without one), and whether it is declared, and declared EMPTY.
  constexpr Integer kDeclared = 1, kEmpty = 2;
  DTDNameTable elementIndex;
  std::vector<Integer> elementFlags;
  const auto entryOf = [&](std::string_view name) {
    Integer& k = elementIndex.At(name, DTDNameTable::kAbsent);
    if (k == DTDNameTable::kAbsent) {
      k = static_cast<Integer>(elementFlags.size());
      elementFlags.push_back(0);
    }
    return static_cast<std::size_t>(k);
  };
  for (const DTDRuleRef& rule : Rules)
    if (const DTDElement* element = RuleAs<DTDElement>(rule.Get())) {
      Integer& flags = elementFlags[entryOf(View(element->Name))];
      // VC: Unique Element Type Declaration.
      if (flags & kDeclared)
        return MessageError("Multiple 'ELEMENT' tags with name '" + element->Name + "'. Only 1 is allowed.");
      flags |= kDeclared | (element->IsEmpty ? kEmpty : 0);
    }

  // Of the definitions of an attribute of an element type the first binds, the later ones are
  // ignored: told by looking each definition's element type and name (the names numbered
  // first) up, in order, in an open-addressed set of those pairs.
  struct Definition {
    std::uint64_t pair;  // element type and name, plus 1 (0 marks a free slot)
    AttributeDecl* definition;
  };
  DTDNameTable attributeNames;
  std::vector<Definition> definitions;
  definitions.reserve(static_cast<std::size_t>(Rules.Count()));
  for (const DTDRuleRef& rule : Rules)
    if (const auto* attributes = RuleAs<DTDAttribute>(rule.Get())) {
      const auto element = static_cast<std::uint64_t>(entryOf(View(attributes->Name)));
      for (const AttributeDeclRef& definition : attributes->AttribItems)
        if (definition) {
          const auto name = static_cast<std::uint64_t>(static_cast<std::uint32_t>(
              attributeNames.At(View(definition->AttribName), static_cast<Integer>(attributeNames.Size()))));
          definitions.push_back(Definition{((element << 32) | name) + 1, definition.Get()});
        }
    }
  {
    std::size_t capacity = 16;
    while (capacity < definitions.size() * 2) capacity *= 2;
    std::vector<std::uint64_t> pairs(capacity, 0);
    for (const Definition& d : definitions) {
      std::size_t i = static_cast<std::size_t>((d.pair * 0x9E3779B97F4A7C15ULL) >> 32) & (capacity - 1);
      while (pairs[i] != 0 && pairs[i] != d.pair) i = (i + 1) & (capacity - 1);
      d.definition->Ignored = pairs[i] != 0;
      pairs[i] = d.pair;
    }
  }
  definitions = std::vector<Definition>();

  // Per element type: its ID attribute, and its NOTATION attribute.
  std::vector<const Tessel*> idOf(elementFlags.size(), nullptr);
  std::vector<const Tessel*> notationOf(elementFlags.size(), nullptr);
  DTDNameTable tokens;

  DTDTickLook look;
  std::vector<std::string_view> names;
  DTDNameTable seen;
  for (const DTDRuleRef& rule : Rules) {
    if (!look.Step()) return MessageError("User cancelled the validation.");
    if (const DTDElement* element = RuleAs<DTDElement>(rule.Get())) {
      // VC: No Duplicate Types: a few names are compared with each other, more looked up.
      names.clear();
      if (!element->SubGroupsRoot || !MixedNames(*element->SubGroupsRoot, names)) continue;
      constexpr std::size_t kFewNames = 16;
      if (names.size() > kFewNames) {
        seen.Clear();
        seen.Reserve(names.size());
      }
      for (std::size_t t = 0; t < names.size(); ++t) {
        Boolean again = false;
        if (names.size() > kFewNames) {
          again = seen.At(names[t], 0)++ > 0;
        } else {
          for (std::size_t u = 0; u < t && !again; ++u) again = names[u] == names[t];
          Dtd::NameComparisons += static_cast<Integer>(t);
        }
        if (again)
          return MessageError("The mixed content of element '" + element->Name + "' names '" +
                              Tessel(names[t]) +
                              "' more than once; each element type may appear only once in it.");
      }
    } else if (const DTDAttribute* attributes = RuleAs<DTDAttribute>(rule.Get())) {
      const std::size_t element = entryOf(View(attributes->Name));
      for (const AttributeDeclRef& definition : attributes->AttribItems) {
        if (!definition || definition->Ignored) continue;
        const auto where = [&] {
          return "attribute '" + definition->AttribName + "' of element '" + attributes->Name + "'";
        };
        // VC: No Duplicate Tokens.
        const Array<Tessel>& values = definition->EnumValues;
        constexpr Integer kFewValues = 16;
        if (values.Count() > kFewValues) tokens.Clear();
        for (Integer t = 0; t < values.Count(); ++t) {
          Boolean again = false;
          if (values.Count() > kFewValues) {
            again = tokens.At(View(values[t]), 0)++ > 0;
          } else {
            for (Integer u = 0; u < t && !again; ++u) again = View(values[u]) == View(values[t]);
            Dtd::NameComparisons += t;
          }
          if (again)
            return MessageError("The values of " + where() + " list '" + values[t] +
                                "' more than once; each value may appear only once.");
        }
        if (definition->ValType == kAttNOTATION) {
          // VC: Notation Attributes, No Notation on Empty Element.
          for (const Tessel& token : definition->EnumValues)
            if (!notations.Contains(View(token)))
              return MessageError("The 'ATTLIST' tag '" + attributes->Name +
                                  "' was marked as requiring a 'NOTATION' tag of name '" + token +
                                  "', but the DTD declares no such notation.");
          if (elementFlags[element] & kEmpty)
            return MessageError("Element '" + attributes->Name +
                                "' is declared EMPTY, so it can't have the " + "NOTATION attribute '" +
                                definition->AttribName + "'.");
          // VC: One Notation Per Element Type.
          if (const Tessel* first = notationOf[element])
            return MessageError("Element '" + attributes->Name + "' has two NOTATION attributes, '" + *first +
                                "' and '" + definition->AttribName + "'; an element type may have only one.");
          notationOf[element] = &definition->AttribName;
        }
        if (definition->ValType == kAttID) {
          // VC: ID Attribute Default, One ID per Element Type.
          if (definition->Modifier != kDefaultImplied && definition->Modifier != kDefaultRequired)
            return MessageError("The ID " + where() +
                                " must be #IMPLIED or #REQUIRED; an ID can't have a default.");
          if (const Tessel* first = idOf[element])
            return MessageError("Element '" + attributes->Name + "' has two ID attributes, '" + *first +
                                "' and '" + definition->AttribName + "'; an element type may have only one.");
          idOf[element] = &definition->AttribName;
        }
        if (definition->Modifier == kDefaultValue || definition->Modifier == kDefaultFixed) {
          const std::string value(NormalizedValue(definition->Default, definition->ValType != kAttCDATA).View());
          if (!DefaultIsLegal(*definition, value)) {
            Tessel message = "The default '" + Tessel(value) + "' of " + where() + " isn't legal for its type";
            if (definition->ValType == kAttEnumeration || definition->ValType == kAttNOTATION)
              message = message + ": it must be one of " + Tessel(ValueList(*definition));
            return MessageError(message + ".");
          }
        }
      }
    } else if (const DTDEntity* entity = RuleAs<DTDEntity>(rule.Get())) {
      // VC: Notation Declared.
      if (entity->IsUnparsed && !notations.Contains(View(entity->Notation)))
        return MessageError("The 'ENTITY' tag '" + entity->Name + "' names the NOTATION '" +
                            entity->Notation + "' (NDATA), but the DTD declares no such notation.");
    }
  }
  return nullptr;
}

Boolean DTDManager::IsUnparsedEntity(std::string_view name) const {
  for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k))
    if (DocEntities[k]->IsUnparsed) return true;
  return false;
}

Tessel DTDManager::NormalizedValue(const Tessel& raw, Boolean tokenized) const {
  const std::string_view v = raw.IsNil() ? std::string_view() : raw.View();
  if (XMLCharClass::IsNormalizedAttributeValue(v, tokenized)) return raw;
  const XMLCharClass::EntityTextLookup lookup = [this](std::string_view name, std::string_view& text) {
    for (Integer i = LastDocEntity(name); i >= 0; i = EarlierDocEntity(i)) {
      const Ref<DTDEntity>& entity = DocEntities[i];
      if (entity->IsExternal || entity->IsParameter) continue;
      text = entity->Data.IsNil() ? std::string_view() : entity->Data.View();
      return true;
    }
    return false;
  };
  return Tessel(XMLCharClass::NormalizedAttributeValue(v, tokenized, &lookup));
}

Ref<DTDEntity> DTDManager::BindingGeneralEntity(std::string_view name) const {
  for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k))
    if (!DocEntities[k]->IsParameter) return DocEntities[k];
  return nullptr;
}

XMLSourceChecker::EntityLookup DTDManager::AttributeEntities() const {
  return [this](std::string_view name, XMLSourceChecker::KnownEntity& known) {
    const Ref<DTDEntity> entity = BindingGeneralEntity(name);
    return entity && KnownEntityOf(*entity, known);
  };
}

VerdictRef DTDManager::CheckDocumentReferences(const std::vector<DocumentReference>& references) const {
  if (references.empty()) return nullptr;
  const XMLSourceChecker::EntityLookup entities = AttributeEntities();
  for (const DocumentReference& reference : references) {
    Tessel message;
    if (reference.inAttribute) {
      const XMLSourceChecker::Break broken = XMLSourceChecker::AttributeValue("&" + reference.name + ";", entities);
      if (broken.position < 0) continue;
      message = broken.message;
    } else {
      // WFC: Parsed Entity (the internal subset's entities were checked with the source).
      const Ref<DTDEntity> entity = BindingGeneralEntity(reference.name);
      if (!entity || !entity->IsUnparsed) continue;
      message = Tessel(XMLEntityExpansion::UnparsedMessage(reference.name));
    }
    VerdictRef e = MessageError(message);
    e->NotWellFormed = true;
    e->XML = reference.element;
    return e;
  }
  return nullptr;
}

VerdictRef DTDManager::CheckReferencesInEntityTags(Boolean filesRead, EntityTagChecks& checked) const {
  // The entities the document refers to, in the order of their names.
  std::vector<std::string_view> names;
  names.reserve(pReferencedEntities.size());
  for (const std::string& name : pReferencedEntities) names.emplace_back(name);
  std::sort(names.begin(), names.end());
  const XMLSourceChecker::EntityLookup entities = AttributeEntities();
  for (const std::string_view name : names) {
    const Ref<DTDEntity> entity = BindingGeneralEntity(name);
    if (!entity || entity->IsUnparsed || (entity->IsExternal && !(filesRead && entity->IsLoaded)) ||
        entity->Data.IsNil() || !checked.entities.insert(entity.Get()).second)
      continue;
    const std::string_view text = entity->Data.View();
    // Most texts hold no tag with a reference: one fast search says so.
    if (text.find('<') == std::string_view::npos) continue;
    XMLSourceChecker::Break broken;
    std::size_t at = 0;
    XMLEntityExpansion::ForEachReference(text, [&](std::string_view referenced, std::size_t amp, bool inTag) {
      if (!inTag || broken.position >= 0) return;
      std::string name(referenced);
      if (checked.soundNames.count(name)) return;
      broken = XMLSourceChecker::AttributeValue("&" + name + ";", entities);
      if (broken.position < 0) checked.soundNames.insert(std::move(name));
      at = amp;
    });
    if (broken.position < 0) continue;
    return EntityTextBreak(broken.message, entity, at);
  }
  return nullptr;
}

Boolean DTDManager::KnownEntityOf(const DTDEntity& entity, XMLSourceChecker::KnownEntity& known) {
  known.external = entity.IsExternal;
  known.unparsed = entity.IsUnparsed;
  known.text = entity.IsExternal || entity.Data.IsNil() ? std::string_view() : entity.Data.View();
  return true;
}

Boolean DTDManager::EntityNeeded(const Ref<DTDEntity>& entity) const {
  if (!entity || entity->IsUnparsed) return false;
  // An external parameter entity is read when the DTD refers to it.
  if (entity->IsParameter) return !entity->IsExternal || entity->IsLoaded;
  // A general entity, once the document's references are known, only when referred to.
  if (!pReferencesKnown) return true;
  return !entity->Name.IsNil() && pReferencedEntities.count(std::string(entity->Name.View())) > 0;
}

Boolean DTDManager::CollectReferencedEntities(const Ref<MarkupNode>& root, std::vector<DocumentReference>* references) {
  pReferencedEntities.clear();
  pReferencesKnown = false;
  DTDTickLook look;
  std::vector<std::string> pending;
  // The names already given to references, in attribute values and in content.
  std::unordered_set<std::string> seen[2];
  const auto note = [&](std::string_view name, MarkupNode* element, bool inAttribute) {
    if (pReferencedEntities.emplace(name).second) pending.emplace_back(name);
    if (references && element && seen[inAttribute].emplace(name).second)
      references->push_back(DocumentReference{std::string(name), Ref<MarkupNode>(element), inAttribute});
  };
  // The tree in document order, without recursion (documents nest deeply): each node with
  // the element it stands in.
  std::vector<std::pair<Node*, MarkupNode*>> stack;
  if (root) stack.emplace_back(root.Get(), nullptr);
  while (!stack.empty()) {
    if (!look.Step()) return false;
    auto [node, parent] = stack.back();
    stack.pop_back();
    MarkupNode* element = DTDNodeTests::AsElement(node);
    if (element) {
      // A processing instruction's data is not parsed: what looks like a reference is none.
      if (element->IsPI()) continue;
      // One search of each value finds both what it refers to and the attributes' own list.
      for (const Tessel& value : element->AttribVals()) {
        if (value.IsNil()) continue;
        ForEachReference(value.View(), [&](std::string_view name) { note(name, element, true); });
      }
      if (element->IsExclam()) continue;  // the DOCTYPE's subset declares, it doesn't refer
    } else if (!node->Text.IsNil()) {
      // Character data of CDATA sections and comments holds no references.
      const auto* text = DTDNodeTests::IsText(node) ? static_cast<const TextNode*>(node) : nullptr;
      if (text && (text->IsCData() || text->IsExComment())) continue;
      ForEachReference(node->Text.View(), [&](std::string_view name) { note(name, parent, false); });
    }
    const Array<NodeRef>& children = node->Children();
    for (Integer k = children.Ubound(); k >= 0; --k) stack.emplace_back(children[k].Get(), element ? element : parent);
  }
  // The values of the internal entities referred to, in turn.
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k))
      if (const Ref<DTDEntity>& entity = DocEntities[k]; !entity->IsExternal && !entity->Data.IsNil())
        ForEachReference(entity->Data.View(), [&](std::string_view name) { note(name, nullptr, false); });
  }
  pReferencesKnown = true;
  return true;
}

Boolean DTDManager::CollectNestedReferences() {
  Boolean grown = false;
  for (Boolean more = true; more;) {
    more = false;
    for (const Ref<DTDEntity>& entity : DocEntities) {
      if (!entity || entity->IsParameter || entity->IsUnparsed || !entity->IsExternal || !entity->IsLoaded ||
          entity->Name.IsNil() || entity->Data.IsNil() || !pReferencedEntities.count(std::string(entity->Name.View())))
        continue;
      ForEachReference(entity->Data.View(), [&](std::string_view name) {
        if (pReferencedEntities.emplace(name).second) more = true;
      });
    }
    if (!more) break;
    grown = true;
    // The values of the internal entities named there, in turn.
    std::vector<std::string> pending(pReferencedEntities.begin(), pReferencedEntities.end());
    while (!pending.empty()) {
      const std::string name = std::move(pending.back());
      pending.pop_back();
      for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k))
        if (const Ref<DTDEntity>& entity = DocEntities[k];
            !entity->IsExternal && !entity->IsParameter && !entity->Data.IsNil())
          ForEachReference(entity->Data.View(), [&](std::string_view referenced) {
            if (pReferencedEntities.emplace(referenced).second) pending.emplace_back(referenced);
          });
    }
  }
  return grown;
}

VerdictRef DTDManager::CheckEntityRecursion() const {
  // The texts of the parsed general entities read for this document, by name (the first
  // declaration binds, and only it is filed): a file another document of a cached DTD had
  // read is not this one's until it needs it.
  std::unordered_map<std::string_view, XMLEntityExpansion::Entity> texts;
  for (const Ref<DTDEntity>& entity : DocEntities)
    if (entity && !entity->IsParameter && !entity->Name.IsNil() &&
        (entity->IsUnparsed ||
         (entity->IsLoaded && !entity->Data.IsNil() && (!entity->IsExternal || EntityNeeded(entity)))))
      texts.emplace(entity->Name.View(),
                    entity->IsUnparsed ? XMLEntityExpansion::Entity{std::string_view(), true, false}
                                       : XMLEntityExpansion::Entity{entity->Data.View()});
  // A walk from each entity the document refers to, in the order of their names.
  std::vector<std::string> roots(pReferencedEntities.begin(), pReferencedEntities.end());
  std::sort(roots.begin(), roots.end());
  const std::string loop =
      XMLEntityExpansion::FirstBreak(roots, [&](std::string_view name) -> const XMLEntityExpansion::Entity* {
        const auto known = texts.find(name);
        return known == texts.end() ? nullptr : &known->second;
      });
  if (loop.empty()) return nullptr;
  VerdictRef e = MessageError(Tessel(loop));
  e->NotWellFormed = true;
  return e;
}

VerdictRef DTDManager::CheckDocumentAgainstDeclarations(const Ref<MarkupNode>& root,
                                                                  Boolean single) {
  // VC: Entity Declared: every entity the document refers to is declared (the internal
  // subset alone was checked with the source's well-formedness).
  std::vector<std::string> undeclared;
  for (const std::string& name : pReferencedEntities)
    if (LastDocEntity(name) < 0) undeclared.push_back(name);
  Boolean standalone = false;
  if (!single && root)
    for (const NodeRef& child : root->Child)
      if (const auto* pi = DownCast<const MarkupNode>(child.Get()))
        if (pi->IsPI() && pi->Name().Equals("xml")) standalone = pi->AttribGet("standalone").Equals("yes");
  if (!undeclared.empty()) {
    std::sort(undeclared.begin(), undeclared.end());
    // WFC: Entity Declared: a DTD of an internal subset alone without parameter-entity
    // references (or a standalone document) declares every entity referred to, those
    // named in the texts of other entities too.
    const Boolean subsetOnly =
        !single && !pExternalSubset && (pSubsetText.IsNil() || pSubsetText.View().find('%') == std::string_view::npos);
    if (standalone || subsetOnly) {
      VerdictRef e = MessageError("Entity '" + Tessel(undeclared.front()) + "' is referenced, but " +
                                  (subsetOnly ? "the internal subset doesn't declare it." : "the DTD doesn't declare it."));
      e->NotWellFormed = true;
      return e;
    }
    return MessageError("Entity '" + Tessel(undeclared.front()) +
                        "' is referenced, but the DTD doesn't declare it.");
  }
  if (single || !root) return nullptr;

  // VC: Standalone Document Declaration: a document declared standalone relies on no
  // external markup declaration (of the external subset, or read from the text of a
  // parameter entity) for entities, attribute defaults, the normalisation of a value of a
  // type other than CDATA, or the white space that element content leaves out.
  if (!standalone) return nullptr;
  std::unordered_set<const DTDRule*> internal;
  for (const DTDRuleRef& rule : pSubsetRules) internal.insert(rule.Get());
  std::unordered_set<const DTDRule*> inEntities;
  for (const DTDRuleRef& rule : pSubsetRulesInEntities) inEntities.insert(rule.Get());
  // Where an external declaration stands, for the messages; nil for the subset's own.
  const auto externalIn = [&](const DTDRule* rule) -> const char* {
    if (!internal.count(rule)) return "the external DTD";
    return inEntities.count(rule) ? "the text of a parameter entity" : nullptr;
  };
  // WFC: Entity Declared: outside the external subset and the texts of parameter entities,
  // references name entities of the subset's own text; those in the files of the entities read
  // now too (the source's check read the document and the internal entities it reached).
  {
    std::vector<std::string_view> names(pReferencedEntities.begin(), pReferencedEntities.end());
    std::sort(names.begin(), names.end());
    std::vector<Ref<DTDEntity>> pending;
    std::unordered_set<const DTDEntity*> reached;
    for (const std::string_view name : names)
      if (Ref<DTDEntity> entity = BindingGeneralEntity(name);
          entity && !entity->IsUnparsed && !externalIn(entity.Get()) && reached.insert(entity.Get()).second)
        pending.push_back(std::move(entity));
    for (std::size_t k = 0; k < pending.size(); ++k) {
      const Ref<DTDEntity> entity = pending[k];
      if (entity->Data.IsNil() || (entity->IsExternal && !entity->IsLoaded)) continue;
      Tessel message;
      std::size_t at = 0;
      XMLEntityExpansion::ForEachReference(entity->Data.View(), [&](std::string_view name, std::size_t amp, bool) {
        if (!message.IsNil()) return;
        Ref<DTDEntity> referenced = BindingGeneralEntity(name);
        if (!referenced) return;
        if (externalIn(referenced.Get())) {
          message = "Entity '" + Tessel(name) + "' is referenced, but the internal subset " +
                    (internal.count(referenced.Get()) ? "declares it only in the text of a parameter entity, which a "
                                                        "standalone document can't rely on."
                                                      : "doesn't declare it.");
          at = amp;
        } else if (!referenced->IsUnparsed && reached.insert(referenced.Get()).second) {
          pending.push_back(std::move(referenced));
        }
      });
      if (!message.IsNil()) return EntityTextBreak(message, entity, at);
    }
  }
  // (Of the declarations of a name the first binds: the internal subset's, read first, may
  // declare again what an external one declares.)
  for (const Ref<DTDEntity>& entity : DocEntities)
    if (const char* where = entity ? externalIn(entity.Get()) : nullptr;
        where && !entity->Name.IsNil() && pReferencedEntities.count(std::string(entity->Name.View())) &&
        BindingGeneralEntity(entity->Name.View()).Get() == entity.Get())
      return MessageError("The document is declared standalone, but it refers to entity '" + entity->Name +
                          "', which " + Tessel(where) + " declares.");
  // Per element type the external declarations that bind: its attributes with defaults, its
  // attributes of types other than CDATA, and its element content.
  struct External {
    std::vector<std::pair<Tessel, const char*>> defaulted;
    std::vector<std::pair<Tessel, const char*>> normalised;
    const char* elementContent = nullptr;
  };
  std::unordered_map<std::string, External> externals;
  for (const DTDRuleRef& rule : Rules) {
    const char* where = externalIn(rule.Get());
    if (!where) continue;
    if (const DTDElement* element = RuleAs<DTDElement>(rule.Get())) {
      if (!element->IsAny && !element->IsEmpty && element->SubGroupsRoot && !element->SubGroupsRoot->HoldsText())
        externals[Str(element->Name)].elementContent = where;
      continue;
    }
    const DTDAttribute* attributes = RuleAs<DTDAttribute>(rule.Get());
    if (!attributes) continue;
    for (const AttributeDeclRef& definition : attributes->AttribItems) {
      if (!definition || definition->Ignored) continue;
      if (Exists(definition->Default) &&
          (definition->Modifier == kDefaultValue || definition->Modifier == kDefaultFixed))
        externals[Str(attributes->Name)].defaulted.emplace_back(definition->AttribName, where);
      // (A value of every type but CDATA is normalised further, the enumerated ones included.)
      if (definition->ValType != kAttCDATA)
        externals[Str(attributes->Name)].normalised.emplace_back(definition->AttribName, where);
    }
  }
  if (externals.empty()) return nullptr;
  // The replacement texts read for the white space of element content.
  const auto replacement = [this](std::string_view name) -> std::optional<std::string_view> {
    const Ref<DTDEntity> entity = BindingGeneralEntity(name);
    if (!entity || entity->IsUnparsed || entity->Data.IsNil() || (entity->IsExternal && !entity->IsLoaded))
      return std::nullopt;
    return entity->Data.View();
  };
  const auto typeHoldsElements = [&](std::string_view name) -> const char* {
    const auto it = externals.find(std::string(name));
    return it == externals.end() ? nullptr : it->second.elementContent;
  };
  // The break of an element of a type the external declarations name, whose attributes are
  // given: a default it takes, a value whose normalisation its type changes.
  using Attributes = std::vector<std::pair<std::string_view, Tessel>>;
  const auto attributeBreak = [this](std::string_view element, const External& declared,
                                     const Attributes& given) -> Tessel {
    for (const auto& [name, where] : declared.defaulted)
      if (std::none_of(given.begin(), given.end(), [&](const auto& g) { return g.first == View(name); }))
        return "The document is declared standalone, but element '" + Tessel(element) +
               "' takes attribute '" + name + "' from a default in " + Tessel(where) + ".";
    for (const auto& [name, where] : declared.normalised)
      for (const auto& [written, value] : given) {
        if (written != View(name)) continue;
        const Tessel tokenized = NormalizedValue(value, true);
        if (!tokenized.SameObject(value) && View(tokenized) != View(NormalizedValue(value, false)))
          return "The document is declared standalone, but the value of attribute '" + name +
                 "' of element '" + Tessel(element) +
                 "' is changed by the normalisation of its type, which " + Tessel(where) + " declares.";
      }
    return Tessel();
  };
  // The elements that the texts of entities bring are held to the same.
  const auto tagBreak = [&](std::string_view name, std::string_view attributes) -> Tessel {
    const auto it = externals.find(std::string(name));
    return it == externals.end() ? Tessel() : attributeBreak(name, it->second, WrittenAttributes(attributes));
  };
  std::unordered_map<std::string, ContentCharacters> replaced;
  const auto located = [](const Tessel& message, Node* node) {
    VerdictRef e = MessageError(message);
    e->XML = Ref<Node>(node);
    return e;
  };
  const auto* source = DownCast<const XMLSourceDocument>(root.Get());
  std::vector<Node*> stack{root.Get()};
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    // In the order of the document.
    const auto& children = node->Children();
    for (Integer k = children.Ubound(); k >= 0; --k) stack.push_back(children[k].Get());
    MarkupNode* element = DTDNodeTests::AsElement(node);
    if (!element || !element->IsNormal() || element->Text.IsNil()) continue;
    const auto it = externals.find(std::string(element->Text.View()));
    const External* declared = it == externals.end() ? nullptr : &it->second;
    if (declared) {
      const auto names = element->AttribNames();
      const auto values = element->AttribVals();
      Attributes given;
      for (Integer k = 0; k < names.Count() && k < values.Count(); ++k)
        given.emplace_back(View(names[k]), values[k]);
      if (const Tessel broken = attributeBreak(element->Text.View(), *declared, given); !broken.IsNil())
        return located(broken, element);
    }
    // (White space a parse dropped is no child; white space may come from the texts of the
    // entities a child refers to, and so may elements that hold it.)
    const char* const elementContent = declared ? declared->elementContent : nullptr;
    Boolean white = elementContent && source && source->DroppedWhite.count(element) > 0;
    for (const NodeRef& child : element->Child) {
      if (white) break;
      if (!DTDNodeTests::IsText(child.Get()) || child->Text.IsNil() || child->Text.View().empty()) continue;
      const std::string_view text = child->Text.View();
      if (!DTDBytes::HasNonWhite(text)) {
        white = elementContent != nullptr;
      } else if (text.find('&') != std::string_view::npos) {
        const auto* piece = static_cast<const TextNode*>(child.Get());
        if (piece->IsCData() || piece->IsExComment()) continue;
        ContentCharacters found;
        ReadContentCharacters(text, replacement, typeHoldsElements, tagBreak, replaced, found);
        if (!found.broken.IsNil()) return located(found.broken, element);
        white = elementContent && found.white && !found.other;
      }
    }
    if (white) return located(WhiteSpaceBreak(element->Text.View(), elementContent), element);
  }
  return nullptr;
}
