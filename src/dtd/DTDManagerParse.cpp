// DTDManager: the DTD text parser. It walks DTD text from markup construct to markup
// construct: declarations become rules, while comments, processing instructions,
// conditional-section markers and stray text become text sections, so that the rule list
// renders back in the order of the text. After each declaration the rule is filed in the
// manager's lists (entities, notations, per-element collections, allowed attributes).
//
// Parameter entities are read where they are referenced: a reference between constructs
// opens the entity's text, which the main loop then reads as if it stood there, and the
// references inside a declaration are replaced before the declaration is parsed, each text
// with a space before and after it outside the declaration's quoted literals (the text
// declaration an external entity's file starts with is read with the file, and is no part of
// the text a reference brings). A reference to an entity that is not declared (or not
// loaded) yet stays as text. The first declaration of a parameter entity binds; an entity
// whose text refers to itself, directly or through others, stops the parse; and the bytes
// that references add are capped per parse, so that nested entities cannot blow up.
//
// The stop request is looked at before each construct and each reference the main loop
// reads, and every few steps of an expansion or of an ignored section: no stretch of the
// text (comments, conditional sections, references, declarations) is read to its end once
// the parse is told to stop.
#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dtd/AttributeList.h"
#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"
#include "dtd/DTDTickLook.h"
#include "dtd/DTDBytes.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/bytes/FastString.h"
#include "platform/bytes/MultiReplace.h"
#include "platform/bytes/ByteSet.h"
#include "dtd/DTDProgressHost.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLDeclarationSyntax.h"
#include "xml/XMLSourceChecker.h"
#include "xml/XmlText.h"

namespace {

// Ticks between two progress reports, and before the first.
constexpr Integer kReportPeriod = 60;
constexpr Integer kFirstReportDelay = 120;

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

// A byte that cannot stand in the name of a parameter-entity reference.
constexpr ByteFlags kReferenceNameEnds = kXMLWhite | ByteFlags("%&<>\"'()[]|,;");
bool EndsReferenceName(char c) { return kReferenceNameEnds.Has(c); }

const char kCancelled[] = "User cancelled the DTD parse.";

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

// text holds a "%" that a name follows: a parameter-entity reference may stand there (the
// "%" of a parameter entity's declaration is followed by white space).
bool MayHoldReference(std::string_view text) {
  for (std::size_t k = text.find('%'); k != std::string_view::npos; k = text.find('%', k + 1))
    if (k + 1 < text.size() && !EndsReferenceName(text[k + 1])) return true;
  return false;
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
// replaced) where it leaves XML's form: after the name, where a quoted value or external
// identifiers must stand, or the NDATA after a parameter entity's identifiers (only a
// general entity may be unparsed); npos when it does neither.
std::size_t EntityDeclarationBreak(std::string_view text) {
  std::size_t k = AfterWhite(text, 0);
  // (With the references replaced, a "%" before the name marks a parameter entity.)
  const bool parameter = k < text.size() && text[k] == '%';
  if (parameter) k = AfterWhite(text, k + 1);
  k = AfterWhite(text, NameEnd(text, k));
  if (k < text.size() && (text[k] == '"' || text[k] == '\'')) return std::string_view::npos;
  const std::string_view word = text.substr(k, 6);
  if (word != "SYSTEM" && word != "PUBLIC") return k;
  if (!parameter) return std::string_view::npos;
  // Past the identifiers' literals.
  std::size_t at = AfterWhite(text, k + 6);
  for (int literals = word == "PUBLIC" ? 2 : 1; literals > 0 && at < text.size() && (text[at] == '"' || text[at] == '\'');
       --literals) {
    const std::size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos) return std::string_view::npos;
    at = AfterWhite(text, close + 1);
  }
  return text.substr(at, 5) == "NDATA" ? at : std::string_view::npos;
}

// Told beside a break that the declaration would not have with its references' texts read
// without spaces around them.
const char kWholeTokens[] =
    "A parameter entity's text is read with a space before and after it, so it can't make one name or keyword "
    "with the text beside it.";

// The processing instruction (from "<?" to its ">") is named "xml" in some mix of case.
bool IsXmlTarget(std::string_view pi) {
  if (pi.size() < 7) return false;
  const char next = pi[5];
  if (next != '?' && !IsXMLWhite(next)) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if ((pi[2 + i] | 0x20) != "xml"[i]) return false;
  return true;
}

// Calls visit(k) with each byte k (from 0) of text from from on that stands outside quoted
// literals and is one of looks (never a quote), until visit answers true: answers that byte,
// npos when none. The other bytes are told by the table alone (a long declaration is mostly
// such bytes), and a literal is passed over by a search for its closing quote.
template <class Visit>
std::size_t OutsideLiterals(std::string_view text, std::size_t from, const ByteFlags& looks,
                            Visit visit) {
  for (std::size_t k = from; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"' || c == '\'') {
      k = text.find(c, k + 1);
      if (k == std::string_view::npos) break;
    } else if (looks.Has(c) && visit(k)) {
      return k;
    }
  }
  return std::string_view::npos;
}

constexpr ByteFlags kDeclarationEnd(">");
constexpr ByteFlags kQuotes("\"'");

bool HoldsQuote(std::string_view text) {
  return text.find('"') != std::string_view::npos || text.find('\'') != std::string_view::npos;
}

// A ">" outside quoted literals in text: a parameter entity's text that would end the
// declaration it is referred to in.
bool HoldsDeclarationEnd(std::string_view text) {
  return OutsideLiterals(text, 0, kDeclarationEnd, [](std::size_t) { return true; }) != std::string_view::npos;
}

// Each "(" of text is closed by a ")" of text, and each ")" closes one of its "(".
bool BracketsBalance(std::string_view text) {
  Integer depth = 0;
  for (const char c : text) {
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth < 0)
      return false;
  }
  return depth == 0;
}

}  // namespace

// One call of ParseDTDMainSub.
class DTDTextParser {
 public:
  DTDTextParser(DTDManager& manager, const Tessel& text, Boolean internal)
      : m_(manager), internal_(internal), source_(text.IsNil() ? Tessel::New() : text) {}

  VerdictRef Run();
  // Files the entities and notations of the internal subset parsed last into the lists
  // again, as parsing it again would, without declaring its rules twice.
  VerdictRef FileSubsetAgain();

 private:
  struct ParameterEntity {
    Tessel text;
    Boolean open = false;       // its text is being read: a reference to it now is a loop
    Ref<DTDEntity> unread;      // an external entity not read yet: read when referenced
    Boolean external = false;   // its text is a file's
    Tessel file{};              // the file its text stands in (see Frame::file); nil or empty when not known
    Tessel name{};              // holds the bytes of its key in entityIndex_
    // Where its replacement text begins in text: past the text declaration of an external
    // entity's file, which is no part of it.
    Integer start = 1;
    std::string_view Replacement() const {
      return text.IsNil() ? std::string_view() : text.View().substr(static_cast<std::size_t>(start - 1));
    }
    // A fact about its text, worked out when first asked: 1 or 0, -1 until then.
    template <class Find>
    Boolean Fact(signed char& fact, Find find) {
      if (fact < 0) fact = find(Replacement()) ? 1 : 0;
      return fact > 0;
    }
    // Its text holds a ">" outside quoted literals (it would end a declaration it is
    // referred to in).
    signed char endsDeclaration = -1;
    Boolean EndsDeclaration() { return Fact(endsDeclaration, HoldsDeclarationEnd); }
    // Its text holds a "[".
    signed char bracket = -1;
    Boolean HoldsBracket() {
      return Fact(bracket, [](std::string_view text) { return text.find('[') != std::string_view::npos; });
    }
    // Its text holds a quote.
    signed char quote = -1;
    Boolean HoldsQuote() { return Fact(quote, ::HoldsQuote); }
    // Each "(" of its text is closed by a ")" of its text.
    signed char balanced = -1;
    Boolean Balanced() { return Fact(balanced, BracketsBalance); }
  };
  // A text being read: the DTD text itself, or the text of a referenced parameter entity.
  struct Frame {
    Tessel text;
    Integer pos = 1;                    // where reading goes on
    ParameterEntity* entity = nullptr;  // nil for the DTD text
    std::string name;                   // the entity's name
    // The file the text was read from, or for an internal entity the file that declares it;
    // empty when not known (the text around it counts then).
    String file;
    std::size_t id = 0;  // tells the texts apart: 0 for the DTD text
  };

  void Start();
  VerdictRef Finish();

  Frame& Top() { return frames_.back(); }
  // The file the text being read stands in.
  const String& HoldingFile() const;
  const Tessel& Text() { return frames_.back().text; }
  // The construct at lt does not end in the text it starts in: that text's rest and the
  // rest of the text around its reference become one text. False when there is none.
  Boolean JoinWithOuterText(Integer& lt);
  // The error of a construct at lt that doesn't end: with strict syntax, one that starts in
  // an entity's text and would end after it breaks that entity; otherwise message.
  VerdictRef Unclosed(Integer lt, const Tessel& message);
  void CloseFrame();

  // The parameter entity whose reference starts with the "%" at pos of text; nil when
  // none (a lone "%", an unknown or unloaded name). after := the byte after its ";".
  ParameterEntity* ReferenceAt(const Tessel& text, Integer pos, Integer& after, std::string_view& name);
  VerdictRef OpenEntity(ParameterEntity& entity, std::string_view name);
  // Reads an external entity's text at its first reference.
  VerdictRef ReadUnread(ParameterEntity& entity);
  // The text a reference replaced: bytes begin to end (from 0, end excluded) of an
  // expansion's result, and the entity's name.
  struct Span {
    Integer begin = 0;
    Integer end = 0;
    std::string name;
  };
  // What a reference's text is read with around it: a space before and after it where the
  // reference stands in a declaration outside its quoted literals (so that the text is
  // whole names and keywords, never part of one), nothing inside a literal.
  enum class Around { kSpaces, kNothing };
  // text with every parameter-entity reference replaced, nested references included; spans
  // (optional) receives where each replaced text stands in result (the spaces around it
  // left out), in the order they begin, and unbalanced (optional) whether the text of an
  // entity replaced holds a bracket without its partner. around: kSpaces for a declaration's
  // text (the references inside its quoted literals get no spaces), kNothing for a literal's.
  VerdictRef Expand(const Tessel& text, Tessel& result, std::vector<Span>* spans = nullptr,
                    Boolean* unbalanced = nullptr, Around around = Around::kSpaces);
  // Expand for a text that is one reference to an entity whose text refers to no other:
  // done is set when result is final (or the error is the expansion's). The result is the
  // entity's text without spaces around it, which a text that is nothing else doesn't need.
  VerdictRef ExpandOneReference(const Tessel& text, Tessel& result, Boolean* unbalanced, Boolean& done);
  // A text an expansion reads: the text expanded, or the text of an entity it refers to.
  struct ExpansionText {
    Tessel text;
    Integer pos;
    ParameterEntity* entity;
    std::size_t span = 0;    // its entry in spans
    Boolean spaced = false;  // a space follows its text
  };
  // Expand's stack of texts, kept from call to call (empty between calls) so that each
  // declaration's expansion does not allocate one.
  std::vector<ExpansionText> expansionTexts_;
  // The text of an entity declaration after its keyword with its references replaced. The
  // references inside the entity's value are replaced apart, into value (nil when the
  // declaration has no quoted value or its value holds no reference): a quote they bring
  // is a character of the value, never its end. content keeps the value as written.
  // literal := the quotes around the value in text (1-based; 0 when there is no value).
  VerdictRef ExpandEntityDeclaration(const Tessel& text, Tessel& content, Tessel& value,
                                     std::pair<Integer, Integer>& literal);
  Boolean Charge(Int64 bytes);
  VerdictRef LoopError(std::string_view name);

  void AddPending(const Tessel& text, Integer from, Integer to);
  VerdictRef FlushPending();
  // With strict syntax, the pending text holds nothing but white space, parameter-entity
  // references and the "]]>" that end INCLUDE sections.
  VerdictRef CheckPending();

  VerdictRef Construct(Integer lt);
  VerdictRef Comment(Integer lt);
  VerdictRef ProcessingInstruction(Integer lt);
  VerdictRef OtherTag(Integer lt);
  VerdictRef ConditionalSection(Integer lt);
  VerdictRef Declaration(Integer lt);
  // The first ">" at or after lt (joining texts as JoinWithOuterText does); 0 when none.
  Integer TagEnd(Integer& lt);
  // The ">" that ends the declaration at lt, quoted literals passed over (an entity's value
  // or an attribute's default may hold ">" and "<"); 0 when none. stray := the first "<"
  // outside the literals, 0 when none.
  Integer DeclarationEnd(Integer& lt, Integer& stray);
  // The first reference outside quoted literals after lt, before the declaration's end
  // (gt, 0 when it has none), to a parameter entity whose text would end the declaration
  // at lt: its name, and end := its ";"; empty when there is none.
  std::string EndingReference(Integer lt, Integer gt, Integer& end);

  // ---- The constraints on declarations read with strict syntax ----
  // The declaration at lt is one the document's source check reads: it stands in the
  // internal subset's own text.
  Boolean InSubsetText() const { return internal_ && frames_.size() == 1; }
  // A break of well-formedness at byte at (from 0) of the text being read, with its place.
  VerdictRef NotWellFormedAt(const Tessel& message, Integer at);
  // The first parameter-entity reference outside quoted literals of raw, or inside its
  // literal value (bytes from 1), to an entity not declared before it; empty when none.
  std::string UndeclaredParameter(std::string_view raw, std::pair<Integer, Integer> value) const;
  // Whether a general entity of that name is declared so far.
  Boolean GeneralDeclared(std::string_view name) const;
  // The declaration of the general entity name that binds, of those read so far; nil when none.
  const DTDEntity* GeneralEntity(std::string_view name) const;
  // The checks of an entity declaration's literal as written and, when its references were
  // replaced (value is not nil), with the texts they bring: nil when they hold.
  VerdictRef CheckEntityDeclaration(const Tessel& raw, Integer contentStart, std::pair<Integer, Integer> literal,
                                    const Tessel& value);
  // Where a default stands is known when no reference changed the declaration's text; else
  // the declaration's "<" at lt is named.
  VerdictRef CheckAttributeDefaults(Integer lt, const Tessel& raw, const Tessel& content, Integer contentStart,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& defaults);
  // The note that names the declaration a break lies in.
  static Tessel RuleText(const Tessel& keyword, const Tessel& content) {
    return "\r\rDTD Rule: <!" + keyword + " " + XmlText::XMLReplaceLines(content) + ">";
  }
  static std::string GroupNestingBreak(std::string_view content, const std::vector<Span>& spans);
  // The break message of the form of the declaration at lt of that kind (raw: its text after
  // the keyword, as written; rule: the note that names it). When the declaration would read
  // right with its references' texts read without the spaces around them, a reference made
  // part of a name or keyword: a break of well-formedness, told at the declaration.
  VerdictRef SyntaxBreak(Integer lt, std::size_t kind, const Tessel& raw, const Tessel& message, const Tessel& rule);
  // The keyword of the conditional section at lt, whose "[" is at bracket, when it is written
  // INCLUDE or IGNORE or is one reference to an entity whose text is one of them (the forms
  // DTDs use): read where it stands, without a copy; empty otherwise.
  VerdictRef PlainSectionKeyword(Integer lt, Integer bracket, std::string_view& keyword);
  // The keyword of the conditional section at lt, whose "[" is at bracket, with its
  // references replaced as they are (spaces) or without spaces (glued); nil on an error.
  VerdictRef SectionKeyword(Integer lt, Integer bracket, Around around, Tessel& keyword);
  // With strict syntax, the break of the conditional section at lt whose "[" a reference in
  // its keyword's place brings; nil when there is none.
  VerdictRef SectionBracketNesting(Integer lt);
  // The bytes lt through last become a text section; reading goes on after them.
  void VerbatimSection(Integer lt, Integer last);
  // A "]]>" follows from, in this text or the texts around it.
  Boolean SectionCloseFollows(Integer from);

  // value: the entity's value with its references replaced, nil when content's literal
  // is the value.
  VerdictRef NewEntity(const Tessel& content, const Tessel& value, DTDRuleRef& rule);
  VerdictRef AfterDeclaration(const DTDRuleRef& rule, const Tessel& keyword, const Tessel& content);
  Ref<AttributeList> AllowedFor(const DTDRuleRef& rule, const Tessel& content);
  void Report(const Tessel& keyword, const Tessel& content);
  void Bind(const Ref<DTDEntity>& entity);

  // The declaration keywords, by kind, and the strings made of them for this parse's
  // declarations (made at first use).
  static constexpr std::string_view kKeywords[] = {"ELEMENT", "ATTLIST", "ENTITY", "NOTATION"};
  static constexpr std::size_t kElement = 0, kAttlist = 1, kEntity = 2, kNotation = 3;
  Tessel keywords_[std::size(kKeywords)];

  DTDManager& m_;
  const Boolean internal_;
  const Tessel source_;

  std::vector<Frame> frames_;
  FastString pending_;  // text between constructs not yet made a text section
  // The first piece of the pending text, held where it stands (bytes heldFrom_ to heldTo_,
  // excluded, of heldText_; heldTo_ 0 when none) until a second piece comes or it is
  // flushed: most are the white space between two declarations, which is dropped uncopied.
  Tessel heldText_;
  Integer heldFrom_ = 0;
  Integer heldTo_ = 0;
  // The held piece put into pending_.
  void TakeHeld();
  // The parameter entities by name; the first declaration of a name binds. The entities
  // stay where they were made (frames point at them), and each holds its name's bytes.
  std::deque<ParameterEntity> entities_;
  DTDNameTable entityIndex_;
  // Binds name to make()'s entity unless the name is bound already.
  template <class Make>
  void BindEntity(const Tessel& name, Make make) {
    Integer& index = entityIndex_.At(name.View(), DTDNameTable::kAbsent);
    if (index != DTDNameTable::kAbsent) return;
    index = static_cast<Integer>(entities_.size());
    entities_.push_back(make());
    entities_.back().name = name;
  }
  // A set of names: the table's keys are the bytes of the names held beside it.
  struct NameSet {
    DTDNameTable table;
    std::vector<Tessel> held;
    // False when the set holds name already.
    Boolean Add(const Tessel& name) {
      Integer& seen = table.At(name.View(), 0);
      if (seen++ > 0) return false;
      held.push_back(name);
      return true;
    }
  };
  // The names of the general entities this text declared.
  NameSet generalNames_;
  Boolean FirstGeneralName(const Tessel& name) { return generalNames_.Add(name); }
  // The names of the notations in the manager's list, once a notation is declared.
  NameSet notationNames_;
  Boolean notationsKnown_ = false;
  // A notation of that name is not in the list yet (nil names are never taken for another's).
  Boolean NewNotationName(const Tessel& name) {
    if (!notationsKnown_) {
      notationsKnown_ = true;
      for (const Ref<DTDNotation>& earlier : m_.AllDTDNotas)
        if (earlier && !earlier->Name.IsNil()) notationNames_.Add(earlier->Name);
    }
    return name.IsNil() || notationNames_.Add(name);
  }

  // The allowed-attributes rules of the element names met, in order of creation; those
  // this parse made are filed at its end.
  std::vector<Ref<AttributeList>> allowed_;
  // The allowed-attributes rule of each collection met, by its index in the manager's.
  std::vector<Ref<AttributeList>> allowedOf_;

  Integer ruleCount_ = 0;
  Integer entityCount_ = 0;
  Integer substitutionCount_ = 0;
  Int64 bytesRead_ = 0;
  Integer lastReport_ = 0;
  Boolean due_ = false;
  Boolean externalPending_ = false;
  Integer firstRule_ = 0;
  Integer openIncludes_ = 0;  // INCLUDE sections whose "]]>" hasn't come yet
  // With strict syntax: the text (Frame::id) in which each open INCLUDE section began (a
  // section closes in the text it opens in), and the first "]]>" found out of its place.
  std::vector<std::size_t> includeFrames_;
  std::size_t frameIds_ = 0;
  VerdictRef sectionError_;
  // The file that holds the declaration being read.
  Tessel declarationFile_;
  // With strict syntax: the names of the entities the manager held before this parse (an
  // internal subset read before its external DTD), parameter and general; the first
  // declaration of a general entity by its name.
  std::unordered_set<std::string> priorParameters_;
  std::unordered_map<std::string, const DTDEntity*> priorGenerals_;
  // The general entities the attribute defaults refer to, directly or through other
  // entities, before a declaration of theirs, with the attribute-list declaration; each is a
  // break of VC: Entity Declared, told at the end of the parse (a break of well-formedness
  // found meanwhile comes first).
  struct LaterEntity {
    std::string name;
    Tessel list;
  };
  std::vector<LaterEntity> laterEntities_;
  // The references ReferenceAt met to names it doesn't know.
  Integer unknownReferences_ = 0;
};

void DTDTextParser::Start() {
  // The parameter entities the manager already knows (from an earlier parse into it) in
  // rule order, so that the first declaration of a name binds.
  Array<Ref<DTDEntity>> known;
  m_.GetEntities(known, true);
  for (const Ref<DTDEntity>& entity : known) {
    if (!entity->IsLoaded || IsEmpty(entity->Name)) continue;
    BindEntity(entity->Name, [&] {
      ParameterEntity bound{entity->Data.IsNil() ? Tessel::New() : entity->Data, false, nullptr};
      // (Its text declaration was checked when the file was read.)
      if (entity->IsExternal) bound.start = static_cast<Integer>(DTDEntity::TextDeclarationLength(bound.text.View())) + 1;
      return bound;
    });
  }
  entityCount_ = static_cast<Integer>(entities_.size());
  if (m_.StrictSyntax)
    for (const DTDRuleRef& rule : m_.Rules)
      if (const auto* entity = RuleAs<DTDEntity>(rule.Get()); entity && !IsEmpty(entity->Name)) {
        if (entity->IsParameter)
          priorParameters_.insert(entity->Name.ToString());
        else
          priorGenerals_.emplace(entity->Name.ToString(), entity);
      }

  if (!internal_) {
    m_.AllDTDNotas.Clear();
    m_.ClearExternalDTDEntities();
    m_.ClearDocEntities();
  } else {
    m_.NewXMLMapper();
  }
  lastReport_ = Dtd::ParseClock() + kFirstReportDelay;
  m_.VirtualException = nullptr;
  m_.EntityExpandedBytes = 0;
  m_.EntityExpansionLimit = EntityExpansionLimitFor(source_.Length());
  firstRule_ = m_.Rules.Count();
  bytesRead_ = source_.Length();
  frames_.push_back(Frame{source_, 1, nullptr, std::string(), m_.SourceFile});
}

const String& DTDTextParser::HoldingFile() const {
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
    if (!frame->file.empty()) return frame->file;
  return m_.SourceFile;
}

VerdictRef DTDTextParser::Run() {
  Start();
  for (;;) {
    if (Dtd::CancelKeysHeld()) return MessageError(kCancelled);
    const Tessel text = Text();
    const Integer from = Top().pos;
    const std::string_view v = text.View();
    const std::size_t k =
        from - 1 < static_cast<Integer>(v.size()) ? v.find_first_of("<%", from - 1) : std::string_view::npos;
    if (k == std::string_view::npos) {
      AddPending(text, from, text.Length() + 1);
      if (frames_.size() == 1) {
        if (VerdictRef e = FlushPending()) return e;
        if (m_.StrictSyntax && openIncludes_ > 0) return MessageError("'<![INCLUDE[' didn't close with ']]>'");
        return Finish();
      }
      CloseFrame();
      continue;
    }
    const Integer at = static_cast<Integer>(k) + 1;
    if (v[k] == '%') {
      Integer after = 0;
      std::string_view name;
      if (ParameterEntity* entity = ReferenceAt(text, at, after, name)) {
        AddPending(text, from, at);
        Top().pos = after;
        if (VerdictRef e = ReadUnread(*entity)) return e;
        if (VerdictRef e = OpenEntity(*entity, name)) return e;
      } else {
        AddPending(text, from, at + 1);
        Top().pos = at + 1;
      }
      continue;
    }
    AddPending(text, from, at);
    if (VerdictRef e = FlushPending()) return e;
    if (VerdictRef e = Construct(at)) return e;
  }
}

VerdictRef DTDTextParser::Finish() {
  // VC: Entity Declared, for the references in attribute defaults: an entity must be
  // declared before the list that refers to it.
  if (!laterEntities_.empty()) {
    const LaterEntity& later = laterEntities_.front();
    // (The internal subset, read first, doesn't know what the external DTD declares.)
    const char* const when = GeneralDeclared(later.name) ? "declares it only after the attribute-list declaration "
                                                           "whose default refers to it."
                             : internal_ ? "doesn't declare it before the attribute-list declaration whose default "
                                           "refers to it."
                                         : "doesn't declare it.";
    return DeclarationBreak("Entity '" + Tessel(later.name) + "' is referenced, but the DTD " + when +
                                RuleText(Tessel("ATTLIST"), later.list),
                            kErrDeclarationInvalid);
  }
  for (const Ref<AttributeList>& rule : allowed_) {
    m_.Rules.Append(rule);
    if (VerdictRef e = m_.AddActiveRule(rule)) return e;
  }
  if (internal_) {
    m_.pSubsetText = source_;
    m_.pSubsetFirstRule = firstRule_;
    m_.pSubsetRules.Clear();
    for (Integer i = firstRule_; i <= m_.Rules.Ubound(); ++i) m_.pSubsetRules.Append(m_.Rules[i]);
    m_.pSubsetFile = m_.SourceFile;
  }
  return nullptr;
}

// ---- Texts and references ----

Boolean DTDTextParser::JoinWithOuterText(Integer& lt) {
  // Each declaration, comment, processing instruction and conditional section starts and
  // ends in the same entity; only a lenient parse joins the texts.
  if (frames_.size() < 2 || m_.StrictSyntax) return false;
  Frame inner = frames_.back();
  CloseFrame();
  Frame& outer = Top();
  FastString joined;
  joined.AppendSection(inner.text, lt);
  joined.AppendSection(outer.text, outer.pos);
  outer.text = joined.GetResult();
  outer.pos = 1;
  lt = 1;
  return true;
}

void DTDTextParser::CloseFrame() {
  if (Top().entity) Top().entity->open = false;
  if (!includeFrames_.empty() && includeFrames_.back() == Top().id && !sectionError_)
    sectionError_ = MessageError(Tessel("The replacement text of entity '%" + Top().name +
                                        ";' isn't well-formed: a '<![INCLUDE[' section that starts in it must end "
                                        "in it."));
  frames_.pop_back();
}

VerdictRef DTDTextParser::Unclosed(Integer lt, const Tessel& message) {
  if (!m_.StrictSyntax || frames_.size() < 2) return MessageError(message);
  const std::string_view rest = Text().View().substr(static_cast<std::size_t>(lt - 1));
  return MessageError(Tessel("The replacement text of entity '%" + Top().name + ";' isn't well-formed: '" +
                             std::string(rest.substr(0, std::min<std::size_t>(rest.size(), 40))) +
                             "' starts in it but doesn't end in it; a declaration, comment, processing "
                             "instruction or conditional section must end in the entity it starts in."));
}

DTDTextParser::ParameterEntity* DTDTextParser::ReferenceAt(const Tessel& text, Integer pos, Integer& after,
                                                           std::string_view& name) {
  if (entities_.empty()) return nullptr;
  const std::string_view v = text.View();
  std::size_t j = static_cast<std::size_t>(pos);  // the byte after the "%"
  while (j < v.size() && !EndsReferenceName(v[j])) ++j;
  if (j >= v.size() || v[j] != ';' || j == static_cast<std::size_t>(pos)) return nullptr;
  name = v.substr(pos, j - pos);
  const Integer found = entityIndex_.Find(name);
  if (found == DTDNameTable::kAbsent) {
    ++unknownReferences_;
    return nullptr;
  }
  after = static_cast<Integer>(j) + 2;
  return &entities_[static_cast<std::size_t>(found)];
}

VerdictRef DTDTextParser::LoopError(std::string_view name) {
  return MessageError("The parameter entity '%" + std::string(name) +
                      ";' refers to itself, directly or through other entities.");
}

Boolean DTDTextParser::Charge(Int64 bytes) {
  m_.EntityExpandedBytes += bytes;
  return m_.EntityExpandedBytes <= m_.EntityExpansionLimit;
}

VerdictRef DTDTextParser::ReadUnread(ParameterEntity& entity) {
  if (!entity.unread) return nullptr;
  const Ref<DTDEntity> declared = entity.unread;
  entity.unread = nullptr;
  if (m_.LoadEntity(declared)) return m_.EntityLoadError(declared);
  entity.text = declared->IsLoaded && !declared->Data.IsNil() ? declared->Data : Tessel::New();
  entity.file = declared->LoadedFrom.empty() ? Tessel() : Tessel(declared->LoadedFrom);
  // The text declaration the file starts with is read here, and left out wherever the
  // entity is referred to.
  const std::size_t declaration = DTDEntity::TextDeclarationLength(entity.text.View());
  if (declaration == 0) return nullptr;
  const std::string_view pi = entity.text.View().substr(0, declaration);
  if (m_.StrictSyntax) {
    const XMLDeclarationSyntax::Break broken = XMLDeclarationSyntax::TextDeclaration(pi.substr(5, pi.size() - 7));
    if (broken.Found()) return MessageError(Tessel(String(broken.message) + "\r\r" + String(pi)));
  }
  entity.start = static_cast<Integer>(declaration) + 1;
  return nullptr;
}

VerdictRef DTDTextParser::OpenEntity(ParameterEntity& entity, std::string_view name) {
  if (entity.open) return LoopError(name);
  if (!Charge(entity.text.Length())) return MessageError(EntityExpansionMessage(m_.EntityExpansionLimit));
  bytesRead_ += entity.text.Length();
  if (!m_.FastMode && (due_ || externalPending_)) {
    FastString msg;
    msg.AppendData("Re-map number: ");
    msg.AppendIntegerAsText(substitutionCount_);
    msg.AppendData("\rMapping ");
    msg.AppendIntegerAsText(entityCount_);
    msg.AppendData(" entities\rOver a DTD ");
    msg.AppendIntegerAsText(static_cast<Integer>(std::min<Int64>(bytesRead_, kToEnd)));
    msg.AppendData(" bytes long.");
    m_.MsgParseProgress(msg.GetResult());
  }
  externalPending_ = false;
  ++substitutionCount_;
  entity.open = true;
  frames_.push_back(Frame{entity.text, entity.start, &entity, std::string(name),
                          entity.file.IsNil() ? String() : entity.file.ToString(), ++frameIds_});
  return nullptr;
}

VerdictRef DTDTextParser::Expand(const Tessel& text, Tessel& result, std::vector<Span>* spans,
                                 Boolean* unbalanced, Around around) {
  result = text;
  if (text.IsNil() || entities_.empty() || !MayHoldReference(text.View())) return nullptr;
  if (!spans) {
    // A text that is one reference (a conditional section's keyword, most often), to an
    // entity whose own text refers to no other: that text, without a copy.
    Boolean done = false;
    if (VerdictRef e = ExpandOneReference(text, result, unbalanced, done)) return e;
    if (done) return nullptr;
  }
  std::vector<ExpansionText>& stack = expansionTexts_;
  stack.assign(1, ExpansionText{text, 1, nullptr});
  FastString out;
  VerdictRef error;
  Boolean replaced = false;
  DTDTickLook look;
  // Whether the end of out stands outside quoted literals: the quotes of what was added
  // since the last look are followed, once a text read holds a quote.
  signed char quotes = -1;  // 1 or 0, -1 until asked
  char quote = 0;
  std::size_t looked = 0;
  const auto outsideLiterals = [&] {
    if (quotes < 0) quotes = HoldsQuote(text.View()) ? 1 : 0;
    if (quotes == 0) return true;
    const std::string_view v = out.View();
    while (looked < v.size()) {
      const std::size_t q = quote ? v.find(quote, looked) : DTDBytes::Find(v, kQuotes, looked);
      if (q == std::string_view::npos) {
        looked = v.size();
        break;
      }
      quote = quote ? 0 : v[q];
      looked = q + 1;
    }
    return quote == 0;
  };
  while (!stack.empty() && !error) {
    if (!look.Step()) {
      error = MessageError(kCancelled);
      break;
    }
    ExpansionText& top = stack.back();
    const std::string_view v = top.text.View();
    const std::size_t k =
        top.pos - 1 < static_cast<Integer>(v.size()) ? v.find('%', top.pos - 1) : std::string_view::npos;
    if (k == std::string_view::npos) {
      out.AppendSection(top.text, top.pos);
      if (top.entity) top.entity->open = false;
      if (top.entity && spans) (*spans)[top.span].end = out.Length();
      if (top.spaced) out.AppendByte(' ');
      stack.pop_back();
      continue;
    }
    const Integer at = static_cast<Integer>(k) + 1;
    Integer after = 0;
    std::string_view name;
    ParameterEntity* entity = ReferenceAt(top.text, at, after, name);
    if (!entity) {
      out.AppendSection(top.text, top.pos, at + 1 - top.pos);
      top.pos = at + 1;
      continue;
    }
    out.AppendSection(top.text, top.pos, at - top.pos);
    top.pos = after;
    if ((error = ReadUnread(*entity))) {
    } else if (entity->open) {
      error = LoopError(name);
    } else if (!Charge(entity->text.Length())) {
      error = MessageError(EntityExpansionMessage(m_.EntityExpansionLimit));
    } else {
      replaced = true;
      entity->open = true;
      if (unbalanced && !entity->Balanced()) *unbalanced = true;
      const Boolean spaced = around == Around::kSpaces && outsideLiterals();
      if (quotes == 0 && entity->HoldsQuote()) quotes = 1;
      if (spaced) out.AppendByte(' ');
      if (spans) spans->push_back(Span{out.Length(), out.Length(), std::string(name)});
      stack.push_back(
          ExpansionText{entity->text, entity->start, entity, spans ? spans->size() - 1 : 0, spaced});
    }
  }
  for (const ExpansionText& o : stack)
    if (o.entity) o.entity->open = false;
  stack.clear();
  if (error) return error;
  if (replaced) result = out.GetResult();
  return nullptr;
}

VerdictRef DTDTextParser::ExpandOneReference(const Tessel& text, Tessel& result, Boolean* unbalanced,
                                             Boolean& done) {
  const std::string_view v = text.View();
  done = false;
  if (v.size() < 3 || v.front() != '%' || v.back() != ';') return nullptr;
  for (std::size_t j = 1; j + 1 < v.size(); ++j)
    if (EndsReferenceName(v[j])) return nullptr;
  Integer after = 0;
  std::string_view name;
  ParameterEntity* entity = ReferenceAt(text, 1, after, name);
  if (!entity) {
    // Not a declared entity: the text stays as it is.
    done = true;
    return nullptr;
  }
  if (VerdictRef e = ReadUnread(*entity)) return e;
  if (entity->open) return LoopError(name);
  if (entity->text.IsNil() || entity->Replacement().find('%') != std::string_view::npos) return nullptr;
  if (!Charge(entity->text.Length())) return MessageError(EntityExpansionMessage(m_.EntityExpansionLimit));
  if (unbalanced && !entity->Balanced()) *unbalanced = true;
  result = entity->start > 1 ? entity->text.Range(entity->start, entity->text.Length() + 1) : entity->text;
  done = true;
  return nullptr;
}

VerdictRef DTDTextParser::ExpandEntityDeclaration(const Tessel& text, Tessel& content,
                                                            Tessel& value, std::pair<Integer, Integer>& literal) {
  value = Tessel();
  literal = {0, 0};
  const std::string_view v = text.IsNil() ? std::string_view() : text.View();
  const std::size_t quote = DTDBytes::Find(v, kQuotes);
  const std::size_t closing = quote == std::string_view::npos ? quote : v.find(v[quote], quote + 1);
  if (closing == std::string_view::npos) return Expand(text, content);
  const Integer open = static_cast<Integer>(quote) + 1, close = static_cast<Integer>(closing) + 1;
  Tessel head, tail;
  // (The "%" that marks a parameter entity is followed by white space: no reference.)
  const std::string_view before = text.View().substr(0, static_cast<std::size_t>(open - 1));
  const std::size_t percent = before.find('%');
  if (percent != std::string_view::npos && (before.find('%', percent + 1) != std::string_view::npos ||
                                            DTDBytes::HasNonWhite(before.substr(percent + 1, 1)))) {
    if (VerdictRef e = Expand(text.Range(1, open), head)) return e;
  }
  // An external entity's identifiers are no value.
  std::string_view last = head.IsNil() ? before : head.View();
  while (!last.empty() && IsXMLWhite(last.back())) last.remove_suffix(1);
  if (last.size() >= 6 &&
      (last.substr(last.size() - 6) == "SYSTEM" || last.substr(last.size() - 6) == "PUBLIC"))
    return Expand(text, content);
  literal = {open, close};
  if (v.substr(quote + 1, closing - quote - 1).find('%') == std::string_view::npos) return Expand(text, content);
  if (head.IsNil()) head = text.Range(1, open);
  if (VerdictRef e = Expand(text.Range(open + 1, close), value, nullptr, nullptr, Around::kNothing)) return e;
  if (VerdictRef e = Expand(text.Range(close + 1, text.Length() + 1), tail)) return e;
  FastString joined;
  joined.AppendData(head);
  joined.AppendData(text.Range(open, close + 1));
  joined.AppendData(tail);
  content = joined.GetResult();
  return nullptr;
}

void DTDTextParser::AddPending(const Tessel& text, Integer from, Integer to) {
  if (to <= from) return;
  if (pending_.Length() == 0 && heldTo_ == 0) {
    heldText_ = text;
    heldFrom_ = from;
    heldTo_ = to;
  } else {
    TakeHeld();
    pending_.AppendSection(text, from, to - from);
  }
  if (!m_.StrictSyntax || includeFrames_.empty()) return;
  // Each "]]>" closes the INCLUDE section opened last, which must have opened in this text.
  const std::string_view v = text.View().substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
  for (std::size_t k = v.find("]]>"); k != std::string_view::npos && !includeFrames_.empty();
       k = v.find("]]>", k + 3)) {
    // (A section that began in an entity's text closed already is that entity's break.)
    if (includeFrames_.back() != Top().id && frames_.size() > 1 && !sectionError_)
      sectionError_ = MessageError(Tessel("The replacement text of entity '%" + Top().name +
                                          ";' isn't well-formed: its ']]>' closes a conditional section that began "
                                          "outside it."));
    includeFrames_.pop_back();
  }
}

void DTDTextParser::TakeHeld() {
  if (heldTo_ == 0) return;
  pending_.AppendSection(heldText_, heldFrom_, heldTo_ - heldFrom_);
  heldText_ = Tessel();
  heldTo_ = 0;
}

VerdictRef DTDTextParser::FlushPending() {
  if (sectionError_) return sectionError_;
  if (heldTo_ > 0 && pending_.Length() == 0 &&
      !DTDBytes::HasNonWhite(heldText_.View().substr(static_cast<std::size_t>(heldFrom_ - 1),
                                                     static_cast<std::size_t>(heldTo_ - heldFrom_)))) {
    heldText_ = Tessel();
    heldTo_ = 0;
    return nullptr;
  }
  TakeHeld();
  if (pending_.Length() == 0) return nullptr;
  if (!DTDBytes::HasNonWhite(pending_.View())) {
    pending_.SetLength(0);
    return nullptr;
  }
  if (m_.StrictSyntax)
    if (VerdictRef e = CheckPending()) return e;
  m_.NewDTDTextSection(pending_.GetResult());
  return nullptr;
}

VerdictRef DTDTextParser::CheckPending() {
  const std::string_view v = pending_.View();
  std::size_t i = 0;
  while (i < v.size()) {
    const char c = v[i];
    if (IsXMLWhite(c)) {
      ++i;
      continue;
    }
    if (c == '%') {
      std::size_t j = i + 1;
      while (j < v.size() && !EndsReferenceName(v[j])) ++j;
      if (j < v.size() && v[j] == ';' && j > i + 1) {
        i = j + 1;
        continue;
      }
    } else if (v.substr(i, 3) == "]]>" && openIncludes_ > 0) {
      --openIncludes_;
      i += 3;
      continue;
    }
    std::string_view stray = v.substr(i, 40);
    stray = stray.substr(0, std::min(stray.find_first_of("\r\n"), stray.size()));
    return MessageError("Text outside the declarations: '" + Tessel(stray) +
                        "'. A DTD may only hold declarations, comments, processing instructions, conditional "
                        "sections, '%name;' references and white space.");
  }
  return nullptr;
}

// ---- Constructs ----

VerdictRef DTDTextParser::Construct(Integer lt) {
  // The byte at pos (from 1), NUL past the text's end.
  const std::string_view v = Text().View();
  const auto byte = [&](Integer pos) {
    return pos <= static_cast<Integer>(v.size()) ? v[static_cast<std::size_t>(pos - 1)] : '\0';
  };
  if (byte(lt + 2) == '-' && byte(lt + 3) == '-') return Comment(lt);
  const char second = byte(lt + 1);
  if (second == '?') return ProcessingInstruction(lt);
  if (second == '!' && byte(lt + 2) == '[') return ConditionalSection(lt);
  if (second == '!') return Declaration(lt);
  return OtherTag(lt);
}

VerdictRef DTDTextParser::Comment(Integer lt) {
  Integer close = 0;
  while ((close = Text().InStr(lt + 4, kToEnd, "-->")) == 0)
    if (!JoinWithOuterText(lt))
      return Unclosed(lt, "Comment doesn't close.\r\r" + Text().Mid(lt, 40) + "'. ");
  VerbatimSection(lt, close + 2);
  return nullptr;
}

VerdictRef DTDTextParser::ProcessingInstruction(Integer lt) {
  // The external DTD's text may start with a text declaration (a parameter entity's file's is
  // read with the file).
  const Boolean fileStart = lt == 1 && frames_.size() == 1 && !internal_;
  const Integer gt = TagEnd(lt);
  if (gt == 0) return Unclosed(lt, "Tag doesn't close:\r\r" + Text().Mid(lt, 40));
  const std::string_view pi =
      Text().View().substr(static_cast<std::size_t>(lt - 1), static_cast<std::size_t>(gt - lt + 1));
  if (m_.StrictSyntax && IsXmlTarget(pi)) {
    // Only a text declaration, at the very start of a file's text, may be named "xml".
    if (!fileStart || pi.substr(2, 3) != "xml")
      return MessageError(Tessel(
          "Processing instructions can't be named 'xml' in any mix of case: '<?xml ...?>' may only stand at the "
          "very start of an external DTD or entity, as its text declaration.\r\r" + String(pi)));
    const XMLDeclarationSyntax::Break broken = XMLDeclarationSyntax::TextDeclaration(
        pi.substr(5, pi.size() - 5 - (pi.substr(pi.size() - 2) == "?>" ? 2 : 1)));
    if (broken.Found()) return MessageError(Tessel(String(broken.message) + "\r\r" + String(pi)));
  }
  VerbatimSection(lt, gt);
  return nullptr;
}

VerdictRef DTDTextParser::OtherTag(Integer lt) {
  const Integer gt = TagEnd(lt);
  const Tessel tag = gt > 0 ? Text().Range(lt, gt + 1) : Text().Mid(lt, 40);
  return MessageError("Contained a non exclam-tag '" + tag + "' (should be like '<!tag>').");
}

Integer DTDTextParser::TagEnd(Integer& lt) {
  Integer gt = 0;
  while ((gt = Text().InByte(lt, kToEnd, '>')) == 0)
    if (!JoinWithOuterText(lt)) break;
  return gt;
}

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
      const std::size_t quote = std::min(stretch.find('"'), stretch.find('\''));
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

void DTDTextParser::VerbatimSection(Integer lt, Integer last) {
  m_.NewDTDTextSection(Text().Range(lt, last + 1));
  Top().pos = last + 1;
}

Boolean DTDTextParser::SectionCloseFollows(Integer from) {
  if (Text().InStr(from, kToEnd, "]]>") > 0) return true;
  for (std::size_t i = frames_.size() - 1; i-- > 0;)
    if (frames_[i].text.InStr(frames_[i].pos, kToEnd, "]]>") > 0) return true;
  return false;
}

VerdictRef DTDTextParser::SectionBracketNesting(Integer lt) {
  // VC: Proper Conditional Section/PE Nesting: the "[" that follows the keyword stands in the
  // text the "<![" stands in, whether the keyword is written or brought by a reference.
  const Tessel text = Text();
  const std::string_view v = text.View();
  for (std::size_t i = static_cast<std::size_t>(lt) + 2; i < v.size();) {
    const char c = v[i];
    if (IsXMLWhite(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      ++i;
      continue;
    }
    Integer after = 0;
    std::string_view name;
    ParameterEntity* entity = c == '%' ? ReferenceAt(text, static_cast<Integer>(i) + 1, after, name) : nullptr;
    if (!entity) break;
    // (An entity's own text that holds no "[" and refers to no other brings none.)
    if (VerdictRef e = ReadUnread(*entity)) return e;
    Tessel brought;
    if (entity->HoldsBracket() || entity->Replacement().find('%') != std::string_view::npos)
      if (VerdictRef e = Expand(text.Range(static_cast<Integer>(i) + 1, after), brought)) return e;
    if (!brought.IsNil() && brought.View().find('[') != std::string_view::npos)
      return DeclarationBreak("The text of parameter entity '%" + Tessel(name) +
                                  ";' holds the '[' of a conditional section that began outside it: a conditional "
                                  "section's '<![', '[' and ']]>' must stand in the same entity's text.",
                              kErrDeclarationInvalid);
    i = static_cast<std::size_t>(after) - 1;
  }
  return nullptr;
}

VerdictRef DTDTextParser::SectionKeyword(Integer lt, Integer bracket, Around around, Tessel& keyword) {
  if (VerdictRef e =
          Expand(XmlText::XMLTrimWhiteSpace(Text().Range(lt + 3, bracket)), keyword, nullptr, nullptr, around))
    return e;
  keyword = XmlText::XMLTrimWhiteSpace(keyword);
  return nullptr;
}

VerdictRef DTDTextParser::PlainSectionKeyword(Integer lt, Integer bracket, std::string_view& keyword) {
  keyword = std::string_view();
  const Tessel& text = Text();
  const std::string_view written =
      DTDBytes::Trim(text.View().substr(static_cast<std::size_t>(lt) + 2, static_cast<std::size_t>(bracket - lt - 3)));
  const auto plain = [](std::string_view word) { return word == "INCLUDE" || word == "IGNORE"; };
  if (plain(written)) {
    keyword = written;
    return nullptr;
  }
  if (written.size() < 3 || written.front() != '%' || written.back() != ';' ||
      std::any_of(written.begin() + 1, written.end() - 1, EndsReferenceName))
    return nullptr;
  Integer after = 0;
  std::string_view name;
  ParameterEntity* entity =
      ReferenceAt(text, static_cast<Integer>(written.data() - text.View().data()) + 1, after, name);
  if (!entity) return nullptr;
  if (VerdictRef e = ReadUnread(*entity)) return e;
  if (entity->open) return LoopError(name);
  const std::string_view brought = DTDBytes::Trim(entity->Replacement());
  if (!plain(brought)) return nullptr;
  if (!Charge(entity->text.Length())) return MessageError(EntityExpansionMessage(m_.EntityExpansionLimit));
  keyword = brought;
  return nullptr;
}

VerdictRef DTDTextParser::ConditionalSection(Integer lt) {
  Integer bracket = Text().InByte(lt + 3, kToEnd, '[');
  std::string_view keyword;
  if (bracket > 0)
    if (VerdictRef e = PlainSectionKeyword(lt, bracket, keyword)) return e;
  Tessel name;
  if (keyword.empty()) {
    if (m_.StrictSyntax)
      if (VerdictRef e = SectionBracketNesting(lt)) return e;
    while ((bracket = Text().InByte(lt + 3, kToEnd, '[')) == 0)
      if (!JoinWithOuterText(lt)) return Unclosed(lt, "Missing end ' [ ' character.");
    if (VerdictRef e = SectionKeyword(lt, bracket, Around::kSpaces, name)) return e;
    if (!name.IsNil()) keyword = name.View();
  }

  Integer position = 0;
  if (keyword == "IGNORE") {
    // Skipped with its nesting; nothing inside is read.
    DTDTickLook look;
    for (;;) {
      Integer depth = 1, walk = lt + 3, close = 0;
      Boolean closed = true;
      while (depth > 0) {
        if (!look.Step()) return MessageError(kCancelled);
        close = Text().InStr(walk, kToEnd, "]]>");
        const Integer open = Text().InStr(walk, kToEnd, "<![");
        if (close == 0 && open == 0) {
          closed = false;
          break;
        }
        if (open != 0 && (close == 0 || open < close)) {
          ++depth;
          walk = open + 3;
        } else {
          --depth;
          walk = close + 3;
        }
      }
      if (closed) {
        position = close + 2;
        break;
      }
      if (!JoinWithOuterText(lt)) return Unclosed(lt, "'<![' tag didn't close.");
    }
  } else if (keyword == "INCLUDE") {
    // The declarations inside are read by the main loop; the closing "]]>" arrives later
    // as text between constructs.
    if (!SectionCloseFollows(bracket)) return MessageError("'<![INCLUDE[' didn't close with ']]>'");
    position = bracket;
    ++openIncludes_;
    if (m_.StrictSyntax) includeFrames_.push_back(Top().id);
  } else {
    const Tessel message =
        "A tag of type '<![ INCLUDE [' contained a name that was not INCLUDE or IGNORE: '" + name + "'. ";
    Tessel glued;
    if (m_.StrictSyntax) {
      if (VerdictRef e = SectionKeyword(lt, bracket, Around::kNothing, glued)) return e;
      if (glued.Equals("INCLUDE") || glued.Equals("IGNORE")) return NotWellFormedAt(message + kWholeTokens, lt - 1);
    }
    return MessageError(message);
  }
  // The internal subset's own text may hold none; the text of a parameter entity referenced
  // between its declarations may, as an external DTD's.
  if (internal_ && frames_.size() == 1)
    return MessageError("IGNORE / INCLUDE conditional sections are not allowed in an internal DTD.");
  m_.AppendDTDTextSection(Text().Range(lt, position + 1));
  Top().pos = position + 1;
  return nullptr;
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
  const auto nesting = [&](Integer end) -> VerdictRef {
    Integer ends = 0;
    const std::string name = m_.StrictSyntax ? EndingReference(lt, end, ends) : std::string();
    if (name.empty()) return nullptr;
    return DeclarationBreak("The text of parameter entity '%" + Tessel(name) + ";' ends the declaration '" +
                                XmlText::XMLReplaceLines(Text().Range(lt, ends + 1)) +
                                "', which began outside it: a declaration must begin and end in the same "
                                "entity's text.",
                            kErrDeclarationInvalid);
  };
  if (gt == 0 || stray > 0)
    if (VerdictRef e = nesting(stray > 0 ? stray : gt)) return e;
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
  std::pair<Integer, Integer> literal{0, 0};
  Boolean unbalanced = false;
  const Integer unknownBefore = unknownReferences_;
  if (kind == kEntity) {
    if (VerdictRef e = ExpandEntityDeclaration(raw, content, value, literal)) return e;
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
      if (VerdictRef e = nesting(gt)) return e;
    const auto rule = [&] { return RuleText(keyword, content); };
    // VC: Entity Declared, for parameter entities: looked for when the expansion met a
    // reference it could not replace.
    if (!raw.IsNil() && (unknownReferences_ != unknownBefore || entities_.empty()))
      if (const std::string name = UndeclaredParameter(raw.View(), literal); !name.empty())
        return DeclarationBreak(
            "The parameter entity '%" + Tessel(name) + ";' is referenced, but the DTD doesn't declare it." + rule(),
            kErrDeclarationInvalid);
    if (kind == kEntity && !InSubsetText())
      if (const std::size_t misread = EntityDeclarationBreak(content.View()); misread != std::string_view::npos) {
        // Told where it stands in the text when no reference brought it, else at the first
        // reference, whose text did.
        const std::string_view was = raw.View(), is = content.View();
        const std::size_t same = static_cast<std::size_t>(std::mismatch(was.begin(), was.end(), is.begin(), is.end()).first - was.begin());
        return NotWellFormedAt(XMLSourceChecker::kEntityDeclarationForm,
                               contentStart - 1 + static_cast<Integer>(std::min(misread, same)));
      }
    if (kind == kNotation && !InSubsetText())
      if (const XMLSourceChecker::Break broken = XMLSourceChecker::NotationDeclarationText(content.View());
          !broken.message.IsNil())
        return SyntaxBreak(lt, kind, raw, broken.message, rule());
    if (literal.first > 0)
      if (VerdictRef e = CheckEntityDeclaration(raw, contentStart, literal, value)) return e;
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
        return DeclarationBreak("One bracket of a group of this content model stands in the text of parameter "
                                "entity '%" + Tessel(name) + ";' and the other outside it: a group must open "
                                "and close in the same entity's text." + rule(),
                                kErrDeclarationInvalid);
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

std::string DTDTextParser::EndingReference(Integer lt, Integer gt, Integer& end) {
  const Tessel text = Text();
  const std::string_view v = text.View();
  std::string found;
  static constexpr ByteFlags kPercent("%");
  OutsideLiterals(v.substr(0, gt > 0 ? static_cast<std::size_t>(gt) : v.size()), static_cast<std::size_t>(lt),
                  kPercent, [&](std::size_t k) {
                    Integer after = 0;
                    std::string_view name;
                    ParameterEntity* entity = ReferenceAt(text, static_cast<Integer>(k) + 1, after, name);
                    if (!entity || entity->unread || !entity->EndsDeclaration()) return false;
                    end = after - 1;
                    found = std::string(name);
                    return true;
                  });
  return found;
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
    if (entityIndex_.Find(name) == DTDNameTable::kAbsent && !priorParameters_.count(std::string(name)))
      return std::string(name);
    i = j;
  }
  return std::string();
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
  const Integer at = broken.position - 1;
  const Span* outer = nullptr;
  const Span* inner = nullptr;
  for (const Span& span : spans)
    if (span.begin <= at && at < span.end) {
      if (!outer) outer = &span;
      inner = &span;
    }
  for (const Span& span : spans)
    if (!inner && span.begin >= at) outer = inner = &span;
  if (!inner) return NotWellFormedAt(broken.message, literalAt);
  const std::size_t reference = written.find("%" + outer->name + ";");
  return NotWellFormedAt(broken.message + Tessel(" It stands in the text of parameter entity '%" + inner->name +
                                                 ";', which the value takes in as part of it."),
                         literalAt + (reference == std::string_view::npos ? 0 : static_cast<Integer>(reference)));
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

// ---- The internal subset parsed again ----

VerdictRef DTDTextParser::FileSubsetAgain() {
  m_.NewXMLMapper();
  for (const DTDRuleRef& rule : m_.pSubsetRules) {
    if (Ref<DTDEntity> entity = RuleAs<DTDEntity>(rule)) {
      if (!entity->IsExternal && entity->IsParameter) continue;
      if (!entity->IsParameter && !IsEmpty(entity->Name) && !FirstGeneralName(entity->Name)) continue;
      Array<Ref<DTDEntity>>& list = entity->IsParameter ? m_.ExternalDTDEntities : m_.DocEntities;
      if (m_.GetEntityNum(list, entity) >= 0) continue;
      list.Append(entity);
      if (!entity->IsExternal)
        if (m_.LoadEntity(entity)) return MessageError("Unable to locate a necessary file.");
    } else if (Ref<DTDNotation> notation = RuleAs<DTDNotation>(rule)) {
      Boolean known = false;
      for (const Ref<DTDNotation>& earlier : m_.AllDTDNotas) {
        if (earlier.Get() == notation.Get())
          known = true;
        else if (earlier->Name.Equals(notation->Name))
          return MessageError("Multiple 'NOTATION' tags with name '" + notation->Name +
                              "'. Only 1 is allowed.");
      }
      if (!known) m_.AllDTDNotas.Append(notation);
    }
  }
  return nullptr;
}

// ---- The manager's entry ----

void DTDManager::SubsetMovedTo(const String& path) {
  if (path == pSubsetFile) return;
  for (const DTDRuleRef& rule : pSubsetRules)
    if (Ref<DTDEntity> entity = RuleAs<DTDEntity>(rule); entity && entity->DeclaredInPath() == pSubsetFile)
      entity->DeclaredIn = Tessel(path);
  pSubsetFile = path;
}

VerdictRef DTDManager::ParseDTDMainSub(const Tessel& text, Boolean internal) {
  // The collections the parse makes are filed in name order at its end, however it ends.
  struct Filing {
    DTDManager& m;
    explicit Filing(DTDManager& manager) : m(manager) { m.pDeferFiling = true; }
    ~Filing() { m.FileNewCollections(); }
  } filing(*this);
  try {
    DTDTextParser parser(*this, text, internal);
    // The same internal subset, its rules still in place: an external DTD parsed since has
    // emptied the entity and notation lists, which take the subset's declarations again.
    Boolean again = internal && pSubsetFirstRule >= 0 && !pSubsetText.IsNil() && !text.IsNil() &&
                    pSubsetText.Equals(text) && pSubsetFirstRule + pSubsetRules.Count() <= Rules.Count();
    for (Integer i = 0; again && i < pSubsetRules.Count(); ++i)
      again = Rules[pSubsetFirstRule + i].Get() == pSubsetRules[i].Get();
    return again ? parser.FileSubsetAgain() : parser.Run();
  } catch (const RuntimeException& failure) {
    XmlText::XMLMsgException(failure, "DTDManager.parseDTDMainSub");
  } catch (const std::exception& failure) {
    XmlText::XMLMsgException(failure, "DTDManager.parseDTDMainSub");
  }
  return MessageError("Big error! Exception error.");
}
