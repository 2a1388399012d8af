/*
 * Parses one attribute definition of an ATTLIST declaration into AttributeDecl's fields (name,
 * value type, enumerated values, kind of default and default value), writes it back out as
 * declaration text, and checks an element's attribute against it. Parse walks the text with
 * 1-based positions, where a position under 2 after a read means the word could not be read;
 * problems are recorded through Dtd's virtual exceptions rather than returned. FollowsRuleAt
 * normalises the written value, or the default when the attribute is absent, and returns a Verdict
 * for the first rule broken, or null when the value passes. ID and IDREF checks ask Dtd about
 * values across the document, and ENTITY checks ask the active DTDManager.
 */
#include "dtd/AttributeDecl.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dtd/DTDBytes.h"
#include "dtd/DTDManager.h"
#include "dtd/DtdEngine.h"
#include "platform/bytes/ByteSet.h"
#include "xml/XMLCharClass.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

const char kBadData[] = "Bad ATTLIST data.";
const char kNeedsDefault[] =
    "Needs a default-type of #REQUIRED, #FIXED, #IMPLIED, or a quoted value to be used as the default.";

void Record(const Tessel& message) { Dtd::MakeNewVirtualException(message); }

const ByteSet& Quotes() {
  static const ByteSet set("'\"");
  return set;
}

// Type keywords, in the order they are tried.
struct TypeKeyword {
  std::string_view word;
  Integer type;
};
const TypeKeyword kTypeKeywords[] = {
    {"NMTOKEN", kAttNMTOKEN},
    {"NMTOKENS", kAttNMTOKENS},
    {"ENTITIES", kAttENTITIES},
    {"ENTITY", kAttENTITY},
    {"ID", kAttID},
    {"IDREF", kAttIDREF},
    {"IDREFS", kAttIDREFS},
    {"NOTATION", kAttNOTATION},
    {"CDATA", kAttCDATA},
};

// Each entry's word is a string literal, so the pointer returned is a terminated C string; null
// for enumerations and any type without a keyword.
const char* TypeKeywordFor(Integer type) {
  for (const TypeKeyword& k : kTypeKeywords)
    if (k.type == type) return k.word.data();
  return nullptr;
}

// Byte-exact equality in which nil counts as no bytes.
Boolean SameBytes(const Tessel& a, const Tessel& b) {
  // A nil and an empty text match each other, but a nil never matches a text with bytes.
  if (IsEmpty(a) || IsEmpty(b)) return IsEmpty(a) && IsEmpty(b);
  return a.Equals(b);
}

// The type keyword that is the word from start on, as XmlText::XMLGetWord reads words, with
// end := the position after it; -1 when that word is no type keyword (end is left).
Integer TypeKeywordAt(const Tessel& text, Integer start, Integer& end) {
  const std::string_view v = text.View();
  // start is 1-based; a start of 0 or less reads from the first byte.
  std::size_t k = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  while (k < v.size() && IsXMLWhite(v[k])) ++k;
  // A word starting with a quote or bracket is an enumeration or a default, never a keyword.
  if (k >= v.size() || v[k] == '"' || v[k] == '\'' || v[k] == '(' || v[k] == '[') return -1;
  std::size_t after = k;
  while (after < v.size() && !IsXMLWhite(v[after])) ++after;
  const std::string_view word = v.substr(k, after - k);
  for (const TypeKeyword& keyword : kTypeKeywords) {
    if (word == keyword.word) {
      // after is the 0-based index of the white byte that ends the word, so after + 1 is that
      // byte's 1-based position: reading "a CDATA #IMPLIED" from 3 finds "CDATA" at indexes 2 to
      // 6, after is 7 and end is 8, the space before '#'.
      end = static_cast<Integer>(after) + 1;
      return keyword.type;
    }
  }
  return -1;
}

VerdictRef Failure(const Tessel& reason) {
  VerdictRef e = New<Verdict>();
  e->Reason = reason;
  return e;
}

}  // namespace

// ---- Parsing -----------------------------------------------------------------------------

Integer AttributeDecl::Parse(const Tessel& text) {
  ClearData();
  Integer pos = 0;
  // pos starts at 0, so the name is read from position 1, and XMLGetWord moves pos past it.
  AttribName = XmlText::XMLGetWord(text, pos + 1, pos);
  // A position under 2 means the name could not be read; Parse gives up with 0 only on such failed
  // reads, and otherwise records a problem and goes on.
  if (pos < 2) {
    Record(kBadData);
    return 0;
  }
  // A type keyword is read without a string of its own.
  const Integer typeStart = pos + 1;
  // A keyword is matched on the text itself; any other word, such as "(a|b)", goes through
  // SetValTypeAndValue as an enumeration.
  if (const Integer type = TypeKeywordAt(text, typeStart, pos); type >= 0)
    ValType = type;
  else
    SetValTypeAndValue(XmlText::XMLGetWord(text, typeStart, pos));
  if (pos < 2) {
    Record(kBadData);
    return 0;
  }
  if (ValType == kAttNOTATION) {
    const Tessel list = XmlText::XMLGetWord(text, pos + 1, pos);
    XmlText::XMLEnumToStringArray(list, EnumValues);
    // The notation list must be one word in parentheses; its positions are 1-based, so these test
    // its first and last bytes.
    if (pos < 2 || list.ByteValue(1) != '(' || list.ByteValue(list.Length()) != ')') {
      Record(kBadData);
      return 0;
    }
    if (EnumValues.Empty()) Record("At least one value is required");
  }

  const Integer length = text.Length();
  // p is the first non-white byte from pos, 0 when only white remains, in which case there is no
  // default and pos is returned as it stands.
  const Integer p = text.OutWhite(pos, kToEnd);
  if (p == 0) {
    Record(kNeedsDefault);
    return pos;
  }
  const Integer c = text.ByteValue(p);
  if (c == '#') {
    pos = p + 1;
    const Integer white = text.InWhite(pos, kToEnd);
    const std::string_view keyword =
        text.View().substr(static_cast<std::size_t>(pos - 1),
                           white > 0 ? static_cast<std::size_t>(white - pos) : std::string_view::npos);
    // The keyword runs from after '#' to the next white byte; with none after it, it runs to the
    // text's end and pos moves past that end, so no quoted default is looked for. An unknown
    // keyword sets no Modifier.
    pos = white > 0 ? white : length + 1;
    if (keyword == "REQUIRED")
      Modifier = kDefaultRequired;
    else if (keyword == "FIXED")
      Modifier = kDefaultFixed;
    else if (keyword == "IMPLIED")
      Modifier = kDefaultImplied;
  } else if (c == '\'' || c == '"') {
    Modifier = kDefaultValue;
    // One before the quote, so the search below, which starts at pos + 1, finds this quote itself.
    pos = p - 1;
  }

  // A #FIXED default is the first quoted string after its keyword.
  if ((Modifier == kDefaultValue || Modifier == kDefaultFixed) && pos < length) {
    // The default is the first quoted string from here on, wherever it stands.
    const Integer q = text.InCharSet(pos + 1, kToEnd, Quotes());
    if (q > 0) {
      Default = XmlText::XMLGetWordTrimQuotes(text, q, pos);
      if (pos < 2) {
        Record(kBadData);
        return 0;
      }
    }
  }
  // Nothing after the type was understood: recorded, yet the position reached is still returned.
  if (Modifier == kDefaultNone) Record(kNeedsDefault);
  return pos;
}

void AttributeDecl::SetValTypeAndValue(const Tessel& word) {
  // CDATA stands unless a keyword or a non-empty enumeration replaces it.
  ValType = kAttCDATA;
  if (Exists(word)) {
    const std::string_view w = word.View();
    for (const TypeKeyword& k : kTypeKeywords) {
      if (w == k.word) {
        ValType = k.type;
        return;
      }
    }
  }
  const Integer first = Exists(word) ? word.OutWhite(1, kToEnd) : 0;
  const Integer lastByte = Exists(word) ? word.OutRevWhite(1, kToEnd) : 0;
  // The error is recorded, but the word is still read as an enumeration.
  if (first == 0 || word.ByteValue(first) != '(' || word.ByteValue(lastByte) != ')')
    Record("Enumerated data must be kept in brackets. eg: '(enum1|enum2)', you had enumerated data of '" +
           word + "'.");
  // A missing word is read as an empty text, which gives no values.
  XmlText::XMLEnumToStringArray(Exists(word) ? word : Tessel::New(), EnumValues);
  if (EnumValues.Count() > 0)
    ValType = kAttEnumeration;
  else
    Record("Enummerated data needs at least 1 value.");
}

void AttributeDecl::ClearData() { EnumValues.Clear(); }

// ---- Rendering and lists ---------------------------------------------------------------

void AttributeDecl::FSRender(FastString& fs) {
  // Writes forms such as "id ID #REQUIRED" or "t (a|b) "a"", the name always followed by a space.
  fs.AppendData(AttribName);
  fs.AppendByte(' ');
  // Built for every type, though only the enumerated and NOTATION forms use it.
  const Tessel enumeration = XmlText::XMLBracketString(XmlText::NamedListToEnum(EnumValues));
  if (ValType == kAttEnumeration) {
    fs.AppendData(enumeration);
  } else if (ValType == kAttNOTATION) {
    fs.AppendData("NOTATION ");
    fs.AppendData(enumeration);
  } else if (const char* keyword = TypeKeywordFor(ValType)) {
    fs.AppendData(keyword);
  } else {
    // A type that has no keyword and is not enumerated drops the space written after the name.
    fs.SetLength(fs.Length() - 1);
  }
  if (Modifier == kDefaultRequired)
    fs.AppendData(" #REQUIRED");
  else if (Modifier == kDefaultFixed)
    fs.AppendData(" #FIXED");
  else if (Modifier == kDefaultImplied)
    fs.AppendData(" #IMPLIED");
  if (Exists(Default)) {
    fs.AppendByte(' ');
    fs.AppendData(XmlText::XMLQuoteString(Default));
  } else if (ValType == kAttCDATA && Modifier != kDefaultImplied && Modifier != kDefaultRequired) {
    fs.AppendData(" \"\"");
  }
}

Boolean AttributeDecl::HasEnum(const Tessel& value) {
  // Scans from the last value down; through SameBytes a nil entry matches an empty value.
  for (Integer i = EnumValues.Ubound(); i >= 0; --i)
    if (SameBytes(EnumValues[i], value)) return true;
  return false;
}

void AttributeDecl::AddNamesToArray(Array<Tessel>& list) { list.Append(AttribName); }

void AttributeDecl::AddNDataToArray(Array<Tessel>& list) {
  // Only a NOTATION attribute adds its values, the notation names.
  if (ValType != kAttNOTATION) return;
  for (Integer i = EnumValues.Ubound(); i >= 0; --i) list.Append(EnumValues[i]);
}

void AttributeDecl::AttemptAddAttribID(const Tessel& eleName) {
  // Registers this attribute's name for eleName with Dtd, so that ID and IDREF values can later be
  // checked across the document.
  if (ValType == kAttID)
    Dtd::DTDAddAttribID(eleName, AttribName);
  else if (ValType == kAttIDREF || ValType == kAttIDREFS)
    Dtd::DTDAddAttribIDRef(eleName, AttribName);
}

// ---- Checking an element ---------------------------------------------------------------

Boolean AttributeDecl::NamesValid(const Tessel& value, Boolean nameTokens) {
  // One or more, parted by single spaces (the value is normalised).
  if (IsEmpty(value)) return false;
  const std::string_view v = value.View();
  // start <= size makes the piece after the last space be checked too: "a b" gives "a" and then
  // "b", after which start is 4 and the loop ends, while "a " gives "a" and then an empty piece.
  for (std::size_t start = 0; start <= v.size();) {
    const std::size_t space = std::min(v.find(' ', start), v.size());
    if (XMLCharClass::NameBreak(v.substr(start, space - start), nameTokens) != XMLCharClass::kNone)
      return false;
    start = space + 1;
  }
  return true;
}

Boolean AttributeDecl::DefaultNames() const {
  // Only a written default of an ENTITY, ENTITIES, IDREF or IDREFS type is checked in place of an
  // absent value, so these are the only types that reach the switch with a negative index.
  return (Modifier == kDefaultValue || Modifier == kDefaultFixed) && !Default.IsNil() &&
         (ValType == kAttENTITY || ValType == kAttENTITIES || ValType == kAttIDREF || ValType == kAttIDREFS);
}

VerdictRef AttributeDecl::FollowsRule(const Ref<MarkupNode>& el) {
  return FollowsRuleAt(el, el->AttribNameToNum(AttribName));
}

VerdictRef AttributeDecl::FollowsRuleAt(const Ref<MarkupNode>& el, Integer index) {
  // A negative index means the element does not carry the attribute.
  if (index < 0) {
    // A #FIXED attribute left out takes its default, the empty one too; only a #FIXED
    // declared without any value leaves nothing to take.
    if ((Modifier == kDefaultRequired && IsEmpty(Default)) || (Modifier == kDefaultFixed && Default.IsNil()))
      return Failure(" didn't contain the attribute '" + AttribName + "', which it should have.");
    // The default stands in for the value: what it names is checked as a written value's.
    if (!DefaultNames()) return nullptr;
  }
  // The value as XML 1.0 normalises it: references replaced, white space collapsed for
  // every type but CDATA.
  const Tessel raw = index < 0 ? Default : el->AttribVals()[index];
  const Boolean tokenized = ValType != kAttCDATA;
  const Ref<DTDManager> manager = Dtd::ActiveManager();
  const auto normalized = [&](const Tessel& text) {
    // The active DTDManager normalises when there is one; otherwise XMLCharClass does it on the
    // bytes alone, a nil text read as no bytes. A nil result becomes an empty text, so later views
    // and comparisons always have a text.
    const Tessel v = manager ? manager->NormalizedValue(text, tokenized)
                             : Tessel(XMLCharClass::NormalizedAttributeValue(
                                   text.IsNil() ? std::string_view() : text.View(), tokenized));
    return v.IsNil() ? Tessel::New() : v;
  };
  const Tessel value = normalized(raw);
  const Tessel fixed = Modifier == kDefaultFixed ? normalized(Default) : Tessel::New();
  // When the attribute is absent, value and fixed both come from Default and match, so this
  // failure is reached only with a written value and a valid index.
  if (Modifier == kDefaultFixed && !SameBytes(value, fixed))
    return Failure("'s attribute '" + el->AttribNames()[index] + "' is only allowed to be '" + Default +
                   "', but instead it was '" + value + "'.");

  switch (ValType) {
    case kAttID: {
      if (IsEmpty(value)) return Failure("Attribute '" + AttribName + "' didn't contain an ID.");
      if (!XMLCharClass::IsName(value.View()))
        return Failure("The ID '" + value + "' of attribute '" + AttribName + "' isn't a legal XML name.");
      // Unique among the values of every ID attribute of every element type.
      const Integer n = Dtd::DTDIDValidate(Tessel("****"), value);
      if (n != 1)
        return Failure("There existed " + Tessel(std::to_string(n)) + " elements with the attribute ID '" +
                       AttribName + "', that had the value '" + value + "'.");
      return nullptr;
    }
    case kAttIDREF:
    case kAttIDREFS:
      if (IsEmpty(value)) {
        if (ValType == kAttIDREF)
          return Failure(
              "Attribute '" + AttribName +
              "' didn't contain an IDREF, it was empty instead. 1 and only 1 IDREF is required. Empty "
              "attribute values are not considered to be an IDREF.");
        return Failure("Attribute '" + AttribName +
                       "' didn't contain an IDREF, it was empty instead, at least 1 IDREF is required. Empty "
                       "attribute values are not considered to be an IDREF.");
      }
      // false: IDREFs must be names, not just name tokens.
      if (!NamesValid(value, false))
        return Failure("Attribute '" + AttribName + "' must hold " +
                       Tessel(ValType == kAttIDREF ? "an XML name" : "XML names parted by spaces") +
                       ", not '" + value + "'.");
      // Dtd checks the whole value at once; each ID it names must exist somewhere.
      if (!Dtd::DTDIDRefValidate(value))
        return Failure("There weren't ID attributes with the values '" + value + "'.");
      return nullptr;
    case kAttNMTOKEN:
      if (!XmlText::XMLNameTokenIsValid(value)) return Failure("Invalid name token");
      return nullptr;
    case kAttNMTOKENS:
      if (!NamesValid(value, true)) return Failure("Invalid name token");
      return nullptr;
    case kAttENTITY:
    case kAttENTITIES: {
      // VC: Entity Name: the names of unparsed entities the DTD declares.
      if (!NamesValid(value, false) ||
          (ValType == kAttENTITY && value.View().find(' ') != std::string_view::npos))
        return Failure("Attribute '" + AttribName + "' must name " +
                       Tessel(ValType == kAttENTITY ? "an unparsed entity" : "unparsed entities") +
                       ", not '" + value + "'.");
      const std::string_view names = value.View();
      // Without an active manager, only the syntax of the names is checked.
      for (std::size_t start = 0; manager && start <= names.size();) {
        const std::size_t space = std::min(names.find(' ', start), names.size());
        const std::string_view name = names.substr(start, space - start);
        if (!manager->IsUnparsedEntity(name))
          return Failure("Attribute '" + AttribName + "' names '" + Tessel(name) +
                         "', which isn't an unparsed entity declared in the DTD.");
        start = space + 1;
      }
      return nullptr;
    }
    case kAttNOTATION:
    case kAttEnumeration:
      // Reached only with a written value, since DefaultNames excludes these types, so index is
      // valid for RenderAttrib.
      if (!HasEnum(value)) {
        VerdictRef e = New<Verdict>();
        e->ErrCode = 2;
        e->Reason = "The attribute value:  ' " + el->RenderAttrib(index) + " '  of " +
                    Dtd::NameElement(el) + " wasn't one of the enum values:\r\r'" +
                    XmlText::XMLArrayStringToString(EnumValues, Tessel(", ")) + "' .";
        return e;
      }
      return nullptr;
    // CDATA and any other type accept every value that got past the #FIXED check.
    default:
      return nullptr;
  }
}
