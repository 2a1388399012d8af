// DTDManager: the declarations of the DTD text parser (DTDTextParser.h). A declaration is
// delimited (its quoted literals may hold ">" and "<"), its keyword read and its references
// replaced; with strict syntax it is then held to XML's form and constraints (the literals'
// characters and references, undeclared parameter entities, declarations and groups that a
// parameter entity's text begins or ends, names glued from an entity's text) before the rule
// is made. After each declaration the rule is filed in the manager's lists (entities,
// notations, per-element collections, allowed attributes), and the first declaration of a
// parameter entity binds its name.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDBytes.h"
#include "dtd/DTDProgressHost.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDRuleCollection.h"
#include "platform/bytes/MultiReplace.h"
#include "xml/Dtd.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLDeclarationSyntax.h"
#include "xml/XMLSourceChecker.h"

#include "dtd/DTDTextParser.h"

using namespace DTDParseText;

namespace {

// The bytes that end a declaration keyword, and the first byte of the no-break space
// (U+00A0, C2 A0), which ends it too.
constexpr ByteFlags kKeywordEnds("\t\x03\n\r '\"<>(%&[\xC2");

// The first byte (from 0) from from on, before to, of text that ends a declaration keyword;
// npos when none. (A lead byte always starts a character, so a C2 A0 is one wherever it
// stands; the other ends are ASCII, never part of another character.)
std::size_t KeywordEnd(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k)
    if (kKeywordEnds.Has(text[k]) && (text[k] != '\xC2' || (k + 1 < text.size() && text[k + 1] == '\xA0')))
      return k;
  return std::string_view::npos;
}

// The numeric character references of an entity's literal, decoded once the literal has
// been delimited (so that a literal such as "&#34;" keeps its quote as its value).
Tessel DecodeCharacterReferences(const Tessel& literal) {
  if (literal.IsNil() || literal.View().find("&#") == std::string_view::npos) return literal;
  static const Ref<MultiReplace> decoder = [] {
    Ref<MultiReplace> m = New<MultiReplace>();
    m->SetXMLEntity(true);
    return m;
  }();
  return decoder->ReplaceAll(literal);
}

// The first byte of text from k on that is not white space; text's size when none.
std::size_t AfterWhite(std::string_view text, std::size_t k) {
  return std::min(DTDBytes::Find(text, kXMLWhite, k, false), text.size());
}

// The end of the name that starts at k of text: its first byte that cannot stand in a name.
std::size_t NameEnd(std::string_view text, std::size_t k) {
  return std::min(DTDBytes::Find(text, kReferenceNameEnds, k), text.size());
}

// The offset (from 0) in an entity declaration's text (after its keyword, references
// replaced) where it leaves XML's form: the name, then a quoted value or external identifiers,
// NDATA and a notation's name after a general entity's identifiers, and nothing else, each
// part after white space; npos when it reads right.
std::size_t EntityDeclarationBreak(std::string_view text) {
  const std::size_t n = text.size();
  const auto white = [&](std::size_t k) { return k < n && IsXMLWhite(text[k]); };
  const auto quote = [&](std::size_t k) { return k < n && (text[k] == '"' || text[k] == '\''); };
  const auto keyword = [&](std::size_t k, std::string_view word) {
    return n - k >= word.size() && std::memcmp(text.data() + k, word.data(), word.size()) == 0;
  };
  std::size_t k = AfterWhite(text, 0);
  // (With the references replaced, a "%" before the name marks a parameter entity.)
  const bool parameter = k < n && text[k] == '%';
  if (parameter) {
    if (!white(k + 1)) return k + 1;
    k = AfterWhite(text, k + 1);
  }
  const std::size_t nameEnd = NameEnd(text, k);
  if (nameEnd == k || !white(nameEnd)) return nameEnd;
  k = AfterWhite(text, nameEnd);
  if (quote(k)) {
    const std::size_t close = text.find(text[k], k + 1);
    if (close == std::string_view::npos) return k;
    k = close + 1;
  } else {
    const bool system = keyword(k, "SYSTEM");
    if (!system && !keyword(k, "PUBLIC")) return k;
    k += 6;
    for (int literals = system ? 1 : 2; literals > 0; --literals) {
      if (!white(k) || !quote(AfterWhite(text, k))) return k;
      const std::size_t open = AfterWhite(text, k);
      const std::size_t close = text.find(text[open], open + 1);
      if (close == std::string_view::npos) return open;
      k = close + 1;
    }
    // Only a general entity may be unparsed.
    const std::size_t next = AfterWhite(text, k);
    if (keyword(next, "NDATA")) {
      if (parameter || next == k || !white(next + 5)) return next;
      const std::size_t notation = AfterWhite(text, next + 5);
      k = NameEnd(text, notation);
      if (k == notation) return notation;
    }
  }
  k = AfterWhite(text, k);
  return k < n ? k : std::string_view::npos;
}

}  // namespace

Integer DTDTextParser::DeclarationEnd(Integer& lt, Integer& stray) {
  static constexpr ByteFlags kLessThan("<");
  constexpr std::size_t npos = std::string_view::npos;
  for (;;) {
    const std::string_view v = Text().View();
    stray = 0;
    // A stretch between literals at a time, by searches: the first ">" ends the declaration
    // unless a quote before it opens a literal, which is passed over.
    std::size_t k = static_cast<std::size_t>(lt);
    std::size_t gt = npos;
    while (k != npos) {
      if (gt == npos || gt < k) gt = v.find('>', k);
      if (gt == npos) break;
      const std::string_view stretch = v.substr(k, gt - k);
      const std::size_t quote = DTDBytes::Find(stretch, kQuotes);
      if (stray == 0)
        if (const std::size_t open = stretch.substr(0, quote).find('<'); open != npos)
          stray = static_cast<Integer>(k + open) + 1;
      if (quote == npos) return static_cast<Integer>(gt) + 1;
      const std::size_t close = v.find(stretch[quote], k + quote + 1);
      k = close == npos ? npos : close + 1;
    }
    // No ">" after k: a "<" outside the literals that follow is still the stray one.
    if (k != npos && stray == 0)
      OutsideLiterals(v, k, kLessThan, [&](std::size_t at) {
        stray = static_cast<Integer>(at) + 1;
        return true;
      });
    if (!JoinWithOuterText(lt)) return 0;
  }
}

VerdictRef DTDTextParser::Declaration(Integer lt) {
  // Before texts are joined: the declaration starts here. One string per file, which the
  // entities declared there share.
  if (const String& file = HoldingFile(); declarationFile_.IsNil() || declarationFile_.View() != file)
    declarationFile_ = Tessel(file);
  Integer stray = 0;
  const Integer gt = DeclarationEnd(lt, stray);
  // VC: Proper Declaration/PE Nesting: looked for when the declaration reads wrong, as one
  // whose end comes from a reference does.
  if (gt == 0 || stray > 0)
    if (VerdictRef e; EndedInEntityText(lt, stray > 0 ? stray : gt, e)) return e;
  if (gt == 0) return Unclosed(lt, "Tag doesn't close:\r\r" + Text().Mid(lt, 40));
  const Tessel text = Text();
  // An entity's value may hold "<" (its replacement text is markup); an attribute's
  // default may not (production 10: with strict syntax a break of well-formedness, told with
  // its place by the checks of the defaults), nor may any declaration outside its literals.
  const std::string_view head = text.View().substr(static_cast<std::size_t>(lt) + 1, 7);
  const Boolean literalsMayHold = head.substr(0, 6) == "ENTITY" || (m_.StrictSyntax && head == "ATTLIST");
  if (stray > 0 || (!literalsMayHold && text.InByte(lt + 1, gt, '<') > 0))
    return MessageError("Tags can't have have ' < ' inside them.\r\r" + text.Range(lt, gt + 1));
  const std::size_t keywordEnd =
      KeywordEnd(text.View(), static_cast<std::size_t>(lt) + 1, static_cast<std::size_t>(gt));
  const Integer kwEnd = keywordEnd == std::string_view::npos ? 0 : static_cast<Integer>(keywordEnd) + 1;
  Tessel keyword, content;
  // The four keywords are strings of the parse's own; another word is taken as written.
  const std::string_view word =
      kwEnd > lt + 2 ? DTDBytes::Trim(text.View().substr(static_cast<std::size_t>(lt + 1),
                                                         static_cast<std::size_t>(kwEnd - lt - 2)))
                     : std::string_view();
  const std::size_t kind = static_cast<std::size_t>(
      std::find(std::begin(kKeywords), std::end(kKeywords), word) - std::begin(kKeywords));
  if (kind < std::size(kKeywords)) {
    if (keywords_[kind].IsNil()) keywords_[kind] = Tessel(kKeywords[kind]);
    keyword = keywords_[kind];
  } else if (VerdictRef e = Expand(XmlText::XMLTrimWhiteSpace(text.Range(lt + 2, kwEnd)), keyword)) {
    return e;
  }
  // A reference right after the keyword is its own separator (its text comes with a space on
  // each side): it starts the content.
  const Integer contentStart =
      kwEnd < gt ? (text.ByteValue(kwEnd) == '%' ? kwEnd : kwEnd + text.UTF8CharLength(kwEnd)) : gt;
  const Tessel raw = text.Range(contentStart, gt);
  const Boolean element = kind == kElement;
  Tessel value;
  std::pair<Integer, Integer> literal{0, 0}, brought{0, 0};
  Boolean unbalanced = false;
  const Integer unknownBefore = unknownReferences_;
  if (kind == kEntity) {
    if (VerdictRef e = ExpandEntityDeclaration(raw, content, value, literal, brought)) return e;
  } else if (VerdictRef e = Expand(raw, content, nullptr, element && m_.StrictSyntax ? &unbalanced : nullptr)) {
    return e;
  }
  Top().pos = gt + 1;
  if (IsEmpty(content)) return MessageError("Empty DTD tag");

  if (m_.StrictSyntax) {
    // A ">" outside the literals that a reference brought (without a reference, the
    // declaration's text ends at its first such ">").
    if (!raw.IsNil() && raw.View().find('%') != std::string_view::npos && !content.IsNil() &&
        content.View().find('>') != std::string_view::npos && HoldsDeclarationEnd(content.View()))
      if (VerdictRef e; EndedInEntityText(lt, gt, e)) return e;
    const auto rule = [&] { return RuleText(keyword, content); };
    // VC: Entity Declared, for parameter entities: looked for when the expansion met a
    // reference it could not replace. The declaration, whose text is not known, is left out
    // and the parse reads on: the validation tells the break after the breaks of form.
    if (!raw.IsNil() && (unknownReferences_ != unknownBefore || entities_.empty()))
      if (const std::string name = UndeclaredParameter((brought.first > 0 ? content : raw).View(),
                                                       brought.first > 0 ? brought : literal);
          !name.empty()) {
        NoteInvalid(UndeclaredParameterMessage(name) + rule());
        return nullptr;
      }
    if (kind == kEntity && !InSubsetText())
      if (VerdictRef e = CheckEntityForm(raw, contentStart, content)) return e;
    if (kind == kNotation && !InSubsetText())
      if (const XMLSourceChecker::Break broken = XMLSourceChecker::NotationDeclarationText(content.View());
          !broken.message.IsNil())
        return SyntaxBreak(lt, kind, raw, broken.message, rule());
    if (literal.first > 0)
      if (VerdictRef e = CheckEntityDeclaration(raw, contentStart, literal, value)) return e;
    if (brought.first > 0)
      if (VerdictRef e = CheckBroughtEntityValue(raw, contentStart, content, brought, value)) return e;
    if (element || kind == kAttlist) {
      std::vector<std::pair<std::size_t, std::size_t>> defaults;
      const XMLDeclarationSyntax::Break broken = element
                                                     ? XMLDeclarationSyntax::ElementDeclaration(content.View())
                                                     : XMLDeclarationSyntax::AttlistDeclaration(content.View(), &defaults);
      if (broken.Found()) return SyntaxBreak(lt, kind, raw, Tessel(broken.message), rule());
      if (VerdictRef e = CheckAttributeDefaults(lt, raw, content, contentStart, defaults)) return e;
      // VC: Proper Group/PE Nesting, possible only when an entity's text holds a bracket
      // without its partner: then the expansion is made again, noting where each text stands.
      std::vector<Span> spans;
      Tessel again;
      if (unbalanced)
        if (VerdictRef e = Expand(raw, again, &spans)) return e;
      if (const std::string name = GroupNestingBreak(again.IsNil() ? std::string_view() : again.View(), spans); !name.empty())
        NoteInvalid("One bracket of a group of this content model stands in the text of parameter entity '%" +
                    Tessel(name) + ";' and the other outside it: a group must open and close in the same entity's "
                    "text." + rule());
    }
  }
  DTDRuleRef rule;
  if (kind == kElement) {
    rule = New<DTDElement>();
    rule->Constructor(content);
  } else if (kind == kAttlist) {
    rule = New<DTDAttribute>();
    rule->Constructor(content);
  } else if (kind == kNotation) {
    rule = New<DTDNotation>();
    rule->Constructor(content);
  } else if (kind == kEntity) {
    if (VerdictRef e = NewEntity(content, value, rule)) return e;
  } else {
    return MessageError("Bad declaration name: '" + keyword + "'");
  }
  return AfterDeclaration(rule, keyword, content);
}

// ---- The constraints on declarations read with strict syntax ----

Boolean DTDTextParser::EndedInEntityText(Integer lt, Integer end, VerdictRef& error) {
  Integer ends = 0;
  std::string name;
  ParameterEntity* const entity = m_.StrictSyntax ? EndingReference(lt, end, ends, name) : nullptr;
  if (!entity) return false;
  NoteInvalid("The text of parameter entity '%" + Tessel(name) + ";' ends the declaration '" +
              XmlText::XMLReplaceLines(Text().Range(lt, ends + 1)) +
              "', which began outside it: a declaration must begin and end in the same entity's text.");
  // Reading goes on after the reference once the entity's text after its ">" is read.
  Top().pos = ends + 1;
  if ((error = OpenEntity(*entity, name))) return true;
  const std::size_t close =
      OutsideLiterals(entity->Replacement(), 0, kDeclarationEnd, [](std::size_t) { return true; });
  Top().pos = entity->start + static_cast<Integer>(close) + 1;
  return true;
}

DTDTextParser::ParameterEntity* DTDTextParser::EndingReference(Integer lt, Integer gt, Integer& end,
                                                               std::string& name) {
  const Tessel text = Text();
  const std::string_view v = text.View();
  ParameterEntity* found = nullptr;
  static constexpr ByteFlags kPercent("%");
  OutsideLiterals(v.substr(0, gt > 0 ? static_cast<std::size_t>(gt) : v.size()), static_cast<std::size_t>(lt),
                  kPercent, [&](std::size_t k) {
                    Integer after = 0;
                    std::string_view referenced;
                    ParameterEntity* entity =
                        ReferenceAt(text, static_cast<Integer>(k) + 1, after, referenced);
                    if (!entity || entity->unread || !entity->EndsDeclaration()) return false;
                    end = after - 1;
                    name = std::string(referenced);
                    found = entity;
                    return true;
                  });
  return found;
}

void DTDTextParser::NoteInvalid(const Tessel& message) {
  Tessel& first = internal_ ? m_.pSubsetInvalid : m_.pExternalInvalid;
  if (first.IsNil()) first = message;
}

VerdictRef DTDTextParser::NotWellFormedAt(const Tessel& message, Integer at) {
  Integer line = 0, column = 0;
  Verdict::LineAndColumnOf(Text().View(), at, line, column);
  String where = " At byte " + std::to_string(at) + ", line " + std::to_string(line) + ", column " +
                 std::to_string(column);
  if (Top().entity && !Top().entity->external) {
    where += " of the text of parameter entity '%" + Top().name + ";'.";
  } else {
    const String& path = HoldingFile();
    where += path.empty() ? String(" of the DTD.") : " of the file '" + path.substr(path.rfind('/') + 1) + "'.";
  }
  return DeclarationBreak(message + Tessel(where), kErrDeclarationNotWellFormed);
}

std::string DTDTextParser::UndeclaredParameter(std::string_view raw, std::pair<Integer, Integer> value) const {
  if (raw.find('%') == std::string_view::npos) return std::string();
  char quote = 0;
  for (std::size_t i = raw.find_first_of("%\"'"); i < raw.size(); i = raw.find_first_of("%\"'", i + 1)) {
    const char c = raw[i];
    const Integer at = static_cast<Integer>(i) + 1;
    const Boolean inValue = at > value.first && at < value.second;
    if (quote && !inValue) {
      if (c == quote) quote = 0;
      continue;
    }
    if (!inValue && (c == '"' || c == '\'')) {
      quote = c;
      continue;
    }
    if (c != '%') continue;
    std::size_t j = i + 1;
    while (j < raw.size() && !EndsReferenceName(raw[j])) ++j;
    if (j >= raw.size() || raw[j] != ';') continue;
    const std::string_view name = raw.substr(i + 1, j - i - 1);
    if (!XMLCharClass::IsName(name)) continue;
    if (!ParameterDeclared(name)) return std::string(name);
    i = j;
  }
  return std::string();
}

Boolean DTDTextParser::ParameterDeclared(std::string_view name) const {
  return entityIndex_.Find(name) != DTDNameTable::kAbsent || priorParameters_.count(std::string(name)) > 0;
}

Tessel DTDTextParser::UndeclaredParameterMessage(std::string_view name) {
  return "The parameter entity '%" + Tessel(name) + ";' is referenced, but the DTD doesn't declare it.";
}

Boolean DTDTextParser::GeneralDeclared(std::string_view name) const {
  return generalNames_.table.Contains(name) || priorGenerals_.count(std::string(name)) > 0;
}

const DTDEntity* DTDTextParser::GeneralEntity(std::string_view name) const {
  if (const auto prior = priorGenerals_.find(std::string(name)); prior != priorGenerals_.end()) return prior->second;
  if (!generalNames_.table.Contains(name)) return nullptr;
  // This parse files the first declaration of a name only.
  const Integer k = m_.LastDocEntity(name);
  return k >= 0 ? m_.DocEntities[k].Get() : nullptr;
}

VerdictRef DTDTextParser::CheckEntityDeclaration(const Tessel& raw, Integer contentStart,
                                                 std::pair<Integer, Integer> literal, const Tessel& value) {
  // WFC: Legal Character, EntityValue (9): read here when the source's check does not read
  // the declaration; an entity nobody refers to breaks the document all the same.
  if (InSubsetText()) return nullptr;
  const std::string_view written = raw.View().substr(static_cast<std::size_t>(literal.first - 1),
                                                     static_cast<std::size_t>(literal.second - literal.first + 1));
  XMLSourceChecker::Break broken = XMLSourceChecker::DeclarationLiteral(written, true);
  const Integer literalAt = contentStart - 1 + literal.first - 1;
  if (broken.position >= 0) return NotWellFormedAt(broken.message, literalAt + broken.position);
  // The text a reference brings is part of the literal (its quotes are characters of it), and
  // is held to the same rules.
  if (value.IsNil() || value.View() == written.substr(1, written.size() - 2)) return nullptr;
  const String quoted = written.front() + value.ToString() + written.back();
  broken = XMLSourceChecker::DeclarationLiteral(quoted, true);
  if (broken.position < 0) return nullptr;
  // Named: the innermost text that holds the break (else the first that follows it), at the
  // literal's reference that brought it.
  std::vector<Span> spans;
  Tessel again;
  if (VerdictRef e = Expand(raw.Range(literal.first + 1, literal.second), again, &spans, nullptr, Around::kNothing))
    return e;
  const auto [outer, inner] = TextsHolding(spans, broken.position - 1);
  if (!inner) return NotWellFormedAt(broken.message, literalAt);
  const std::size_t reference = written.find("%" + outer->name + ";");
  return NotWellFormedAt(
      broken.message + Tessel(" It stands in the text of parameter entity '%" + inner->name +
                              ";', which the value takes in as part of it."),
      literalAt + (reference == std::string_view::npos ? 0 : static_cast<Integer>(reference)));
}

std::pair<const DTDTextParser::Span*, const DTDTextParser::Span*> DTDTextParser::TextsHolding(
    const std::vector<Span>& spans, Integer at) {
  const Span* outer = nullptr;
  const Span* inner = nullptr;
  for (const Span& span : spans)
    if (span.begin <= at && at < span.end) {
      if (!outer) outer = &span;
      inner = &span;
    }
  for (const Span& span : spans)
    if (!inner && span.begin >= at) outer = inner = &span;
  return {outer, inner};
}

VerdictRef DTDTextParser::CheckEntityForm(const Tessel& raw, Integer contentStart, const Tessel& content) {
  const std::size_t misread = EntityDeclarationBreak(content.View());
  if (misread == std::string_view::npos) return nullptr;
  // Told where it stands in the text when no reference brought it, else at the first
  // reference, whose text did.
  const std::string_view was = raw.View(), is = content.View();
  const std::size_t same = static_cast<std::size_t>(
      std::mismatch(was.begin(), was.end(), is.begin(), is.end()).first - was.begin());
  return NotWellFormedAt(XMLSourceChecker::kEntityDeclarationForm,
                         contentStart - 1 + static_cast<Integer>(std::min(misread, same)));
}

VerdictRef DTDTextParser::CheckBroughtEntityValue(const Tessel& raw, Integer contentStart,
                                                  const Tessel& content, std::pair<Integer, Integer> brought,
                                                  const Tessel& value) {
  // The internal subset's own text may hold no reference inside a declaration: the source's
  // check tells that.
  if (InSubsetText()) return nullptr;
  const std::string_view written =
      content.View().substr(static_cast<std::size_t>(brought.first - 1),
                            static_cast<std::size_t>(brought.second - brought.first + 1));
  XMLSourceChecker::Break broken = XMLSourceChecker::DeclarationLiteral(written, true);
  if (broken.position < 0 && !value.IsNil())
    broken = XMLSourceChecker::DeclarationLiteral(written.front() + value.ToString() + written.back(), true);
  if (broken.position < 0) return nullptr;
  // Told at the declaration's reference that brought the value, naming the innermost text that
  // holds it. (The declaration's own text holds no quote: the first quote opens the value.)
  std::vector<Span> spans;
  Tessel again;
  if (VerdictRef e = Expand(raw, again, &spans)) return e;
  const auto [outer, inner] = TextsHolding(
      spans, static_cast<Integer>(std::min(DTDBytes::Find(again.View(), kQuotes), again.View().size())));
  if (!inner) return NotWellFormedAt(broken.message, contentStart - 1);
  const std::size_t reference = raw.View().find("%" + outer->name + ";");
  return NotWellFormedAt(
      broken.message + Tessel(" It stands in the text of parameter entity '%" + inner->name +
                              ";', which the declaration takes in as its value."),
      contentStart - 1 + (reference == std::string_view::npos ? 0 : static_cast<Integer>(reference)));
}

VerdictRef DTDTextParser::CheckAttributeDefaults(Integer lt, const Tessel& raw, const Tessel& content,
                                                 Integer contentStart,
                                                 const std::vector<std::pair<std::size_t, std::size_t>>& defaults) {
  // The entities declared so far, the internal subset's first: a default is normalised where
  // it is declared.
  const XMLSourceChecker::EntityLookup entities = [this](std::string_view name,
                                                         XMLSourceChecker::KnownEntity& known) {
    const DTDEntity* entity = GeneralEntity(name);
    return entity && DTDManager::KnownEntityOf(*entity, known);
  };
  const std::string_view v = content.View();
  std::vector<std::string> undeclared;
  for (const auto& [open, close] : defaults) {
    // AttValue (10) and the entities it refers to, whether the document gives the attribute
    // or not. The source's check reads the internal subset's own text (where an entity a
    // default refers to may stand in the external DTD, it leaves that to the names below).
    const XMLSourceChecker::Break broken =
        XMLSourceChecker::DeclarationLiteral(v.substr(open, close - open + 1), false, &entities, &undeclared);
    if (broken.position >= 0 && !InSubsetText())
      return NotWellFormedAt(broken.message, raw.Equals(content)
                                                 ? contentStart - 1 + static_cast<Integer>(open) + broken.position
                                                 : lt - 1);
  }
  for (std::string& name : undeclared) laterEntities_.push_back(LaterEntity{std::move(name), content});
  return nullptr;
}

std::string DTDTextParser::GroupNestingBreak(std::string_view content, const std::vector<Span>& spans) {
  if (spans.empty()) return std::string();
  // The innermost replaced text each bracket stands in (-1: none), as a sweep over content.
  std::vector<std::ptrdiff_t> open;      // the spans that hold the byte reached
  std::vector<std::ptrdiff_t> brackets;  // the open brackets' texts
  std::size_t next = 0;
  for (std::size_t x = content.find_first_of("()"); x < content.size(); x = content.find_first_of("()", x + 1)) {
    const Integer at = static_cast<Integer>(x);
    while (!open.empty() && spans[static_cast<std::size_t>(open.back())].end <= at) open.pop_back();
    for (; next < spans.size() && spans[next].begin <= at; ++next)
      if (spans[next].end > at) open.push_back(static_cast<std::ptrdiff_t>(next));
    const std::ptrdiff_t owner = open.empty() ? -1 : open.back();
    if (content[x] == '(') {
      brackets.push_back(owner);
    } else if (content[x] == ')' && !brackets.empty()) {
      const std::ptrdiff_t opener = brackets.back();
      brackets.pop_back();
      if (opener != owner) return spans[static_cast<std::size_t>(opener >= 0 ? opener : owner)].name;
    }
  }
  return std::string();
}

VerdictRef DTDTextParser::SyntaxBreak(Integer lt, std::size_t kind, const Tessel& raw, const Tessel& message,
                                      const Tessel& rule) {
  if (!raw.IsNil() && MayHoldReference(raw.View())) {
    Tessel glued;
    if (VerdictRef e = Expand(raw, glued, nullptr, nullptr, Around::kNothing)) return e;
    const std::string_view v = glued.View();
    const Boolean reads = kind == kElement   ? !XMLDeclarationSyntax::ElementDeclaration(v).Found()
                          : kind == kAttlist ? !XMLDeclarationSyntax::AttlistDeclaration(v, nullptr).Found()
                                             : XMLSourceChecker::NotationDeclarationText(v).message.IsNil();
    if (reads) return NotWellFormedAt(message + " " + kWholeTokens, lt - 1);
  }
  return MessageError(message + rule);
}

// ---- After a declaration ----

VerdictRef DTDTextParser::NewEntity(const Tessel& content, const Tessel& value, DTDRuleRef& rule) {
  Ref<DTDEntity> entity = New<DTDEntity>(content, value);
  entity->DeclaredIn = declarationFile_;
  if (entity->IsLoaded && !entity->IsExternal) entity->Data = DecodeCharacterReferences(entity->Data);
  rule = entity;
  externalPending_ = entity->IsExternal;
  // Of two declarations of a general entity the first binds: the second is not filed.
  if (!entity->IsParameter && !IsEmpty(entity->Name) && !FirstGeneralName(entity->Name)) return nullptr;
  if (entity->IsExternal || !entity->IsParameter) {
    (entity->IsParameter ? m_.ExternalDTDEntities : m_.DocEntities).Append(entity);
    // An external entity is read when it is referred to: a general one by a document (an
    // unparsed one never), a parameter one by the DTD.
    if (!entity->IsExternal)
      if (m_.LoadEntity(entity)) return MessageError("Unable to locate a necessary file.");
  }
  return nullptr;
}

Ref<AttributeList> DTDTextParser::AllowedFor(const DTDRuleRef& rule, const Tessel& content) {
  // The rule has just been filed in the collection of its name.
  const Integer entry = m_.pCollectionIndex.Find(rule->Name.IsNil() ? std::string_view() : rule->Name.View());
  Ref<AttributeList> allowed;
  if (entry >= 0) {
    const std::size_t k = static_cast<std::size_t>(entry);
    if (k >= allowedOf_.size()) allowedOf_.resize(m_.pCollections.size());
    if (allowedOf_[k]) return allowedOf_[k];
    // A name that an earlier parse into this manager met keeps its one allowed list, so
    // that the attributes of both texts are allowed.
    for (const DTDRuleRef& member : m_.pCollections[k]->Rules)
      if (Ref<AttributeList> earlier = RuleAs<AttributeList>(member)) allowed = earlier;
  }
  if (!allowed) {
    allowed = New<AttributeList>();
    allowed->Constructor(content);
    allowed_.push_back(allowed);
  }
  if (entry >= 0) allowedOf_[static_cast<std::size_t>(entry)] = allowed;
  return allowed;
}

void DTDTextParser::Report(const Tessel& keyword, const Tessel& content) {
  FastString msg;
  msg.AppendData("Parsing DTD ");
  msg.AppendData(keyword);
  msg.AppendData(": ");
  msg.AppendData(XmlText::XMLLeftU8(XmlText::XMLReplaceLines(content).ToString(), 30));
  msg.AppendData("\rRule number: ");
  msg.AppendIntegerAsText(ruleCount_ + 2);
  msg.AppendData("\rDTD byte size: ");
  msg.AppendIntegerAsText(static_cast<Integer>(std::min<Int64>(bytesRead_, kToEnd)));
  m_.MsgParseProgress(msg.GetResult());
}

void DTDTextParser::Bind(const Ref<DTDEntity>& entity) {
  if (!entity->IsParameter || entity->IsUnparsed || IsEmpty(entity->Name)) return;
  if (entity->IsLoaded)
    BindEntity(entity->Name, [&] {
      return ParameterEntity{entity->Data.IsNil() ? Tessel::New() : entity->Data, false, nullptr, false,
                             entity->DeclaredIn};
    });
  else if (entity->IsExternal)
    BindEntity(entity->Name, [&] { return ParameterEntity{Tessel::New(), false, entity, true}; });
}

VerdictRef DTDTextParser::AfterDeclaration(const DTDRuleRef& rule, const Tessel& keyword,
                                                     const Tessel& content) {
  Ref<AttributeList> allowed;
  if (RuleAs<DTDElement>(rule.Get()) || RuleAs<DTDAttribute>(rule.Get())) {
    if (VerdictRef e = m_.AddActiveRule(rule)) return e;
    allowed = AllowedFor(rule, content);
  }

  if (m_.VirtualException) {
    const Tessel message = m_.VirtualException->Reason + "\r\rDTD Rule: <!" + keyword + " " +
                           XmlText::XMLReplaceLines(content) + ">";
    m_.VirtualException = nullptr;
    return MessageError(message);
  }

  const Integer now = Dtd::ParseClock();
  due_ = now - lastReport_ > kReportPeriod;
  if (due_) {
    lastReport_ = now;
    if (!externalPending_ || m_.FastMode) Report(keyword, content);
  }

  ++ruleCount_;
  m_.Rules.Append(rule);
  if (internal_ && frames_.size() > 1) inEntityTexts_.push_back(rule);

  // Notations may be declared after their use: they are checked on the complete DTD.
  if (Ref<DTDAttribute> attributes = RuleAs<DTDAttribute>(rule)) {
    attributes->AddToAllowedNames(allowed->AllowedNames);
  } else if (Ref<DTDNotation> notation = RuleAs<DTDNotation>(rule)) {
    if (!NewNotationName(notation->Name))
      return MessageError("Multiple 'NOTATION' tags with name '" + notation->Name + "'. Only 1 is allowed.");
    m_.AllDTDNotas.Append(notation);
  } else if (Ref<DTDEntity> entity = RuleAs<DTDEntity>(rule)) {
    Bind(entity);
    ++entityCount_;
  }
  return nullptr;
}
