// DTDTextParser: the DTD text parser behind DTDManager::ParseDTDMainSub, one object per
// call, private to the DTD folder. Its parts are read in four files: DTDManagerParse.cpp
// (the main loop from construct to construct, the text between constructs, comments,
// processing instructions and the manager's entry), DTDManagerParseReferences.cpp
// (parameter-entity references and their expansion), DTDManagerParseSections.cpp
// (conditional sections) and DTDManagerParseDeclarations.cpp (the declarations, their
// checks with strict syntax and their filing); the byte scans and constants below are those
// more than one part uses.
#pragma once

#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dtd/AttributeList.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "dtd/DTDNotation.h"
#include "platform/bytes/ByteFlags.h"
#include "platform/bytes/FastString.h"
#include "xml/DTDEntity.h"
#include "xml/XmlText.h"

namespace DTDParseText {

// Ticks between two progress reports, and before the first.
inline constexpr Integer kReportPeriod = 60;
inline constexpr Integer kFirstReportDelay = 120;

// A byte that cannot stand in the name of a parameter-entity reference.
inline constexpr ByteFlags kReferenceNameEnds = kXMLWhite | ByteFlags("%&<>\"'()[]|,;");
inline bool EndsReferenceName(char c) { return kReferenceNameEnds.Has(c); }

inline constexpr char kCancelled[] = "User cancelled the DTD parse.";

// text holds a "%" that a name follows: a parameter-entity reference may stand there (the
// "%" of a parameter entity's declaration is followed by white space).
inline bool MayHoldReference(std::string_view text) {
  for (std::size_t k = text.find('%'); k != std::string_view::npos; k = text.find('%', k + 1))
    if (k + 1 < text.size() && !EndsReferenceName(text[k + 1])) return true;
  return false;
}

// Told beside a break that the declaration would not have with its references' texts read
// without spaces around them.
inline constexpr char kWholeTokens[] =
    "A parameter entity's text is read with a space before and after it, so it can't make one name or keyword "
    "with the text beside it.";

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

inline constexpr ByteFlags kDeclarationEnd(">");
inline constexpr ByteFlags kQuotes("\"'");

// text holds a quote.
inline bool HoldsQuote(std::string_view text) {
  return text.find('"') != std::string_view::npos || text.find('\'') != std::string_view::npos;
}

// A ">" outside quoted literals in text: a parameter entity's text that would end the
// declaration it is referred to in.
inline bool HoldsDeclarationEnd(std::string_view text) {
  return OutsideLiterals(text, 0, kDeclarationEnd, [](std::size_t) { return true; }) != std::string_view::npos;
}

// Each "(" of text is closed by a ")" of text, and each ")" closes one of its "(".
inline bool BracketsBalance(std::string_view text) {
  Integer depth = 0;
  for (const char c : text) {
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth < 0)
      return false;
  }
  return depth == 0;
}

}  // namespace DTDParseText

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
    Boolean EndsDeclaration() { return Fact(endsDeclaration, DTDParseText::HoldsDeclarationEnd); }
    // Its text holds a "[".
    signed char bracket = -1;
    Boolean HoldsBracket() {
      return Fact(bracket, [](std::string_view text) { return text.find('[') != std::string_view::npos; });
    }
    // Its text holds a quote.
    signed char quote = -1;
    Boolean HoldsQuote() { return Fact(quote, DTDParseText::HoldsQuote); }
    // Each "(" of its text is closed by a ")" of its text.
    signed char balanced = -1;
    Boolean Balanced() { return Fact(balanced, DTDParseText::BracketsBalance); }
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
  // whole names and keywords, never part of one), nothing inside an entity's value.
  enum class Around { kSpaces, kNothing };
  // text with its parameter-entity references replaced, nested references included; spans
  // (optional) receives where each replaced text stands in result (the spaces around it
  // left out), in the order they begin, and unbalanced (optional) whether the text of an
  // entity replaced holds a bracket without its partner. around: kSpaces for a declaration's
  // text, whose quoted literals (a default, an identifier, or a value some text brings) keep
  // their references as text; kNothing for an entity's value, whose references are all read
  // (and for a declaration read with its texts glued to the text beside them).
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
  // literal := the quotes around the value in text (1-based; 0 when there is no value);
  // brought := those in content when the value is no part of text but a reference's text
  // brings it (1-based; 0 otherwise).
  VerdictRef ExpandEntityDeclaration(const Tessel& text, Tessel& content, Tessel& value,
                                     std::pair<Integer, Integer>& literal,
                                     std::pair<Integer, Integer>& brought);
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
  // at lt: that entity, name := its name and end := its ";"; nil when there is none.
  ParameterEntity* EndingReference(Integer lt, Integer gt, Integer& end, std::string& name);
  // With strict syntax, whether a reference's text ends the declaration at lt (before end, as
  // EndingReference): then the break is noted and the declaration left out, and the parse
  // reads on after the ">" of that text; error := what stops the parse, nil when nothing does.
  Boolean EndedInEntityText(Integer lt, Integer end, VerdictRef& error);

  // ---- The constraints on declarations read with strict syntax ----
  // The declaration at lt is one the document's source check reads: it stands in the
  // internal subset's own text.
  Boolean InSubsetText() const { return internal_ && frames_.size() == 1; }
  // A break of well-formedness at byte at (from 0) of the text being read, with its place.
  VerdictRef NotWellFormedAt(const Tessel& message, Integer at);
  // A break of a validity constraint the parse goes on after: the first is kept in the
  // manager, for the validation to tell.
  void NoteInvalid(const Tessel& message);
  // The first parameter-entity reference outside quoted literals of raw, or inside its
  // literal value (bytes from 1), to an entity not declared before it; empty when none.
  std::string UndeclaredParameter(std::string_view raw, std::pair<Integer, Integer> value) const;
  // Whether a parameter entity of that name is declared so far.
  Boolean ParameterDeclared(std::string_view name) const;
  // The break of a reference to a parameter entity not declared before it.
  static Tessel UndeclaredParameterMessage(std::string_view name);
  // Whether a general entity of that name is declared so far.
  Boolean GeneralDeclared(std::string_view name) const;
  // The declaration of the general entity name that binds, of those read so far; nil when none.
  const DTDEntity* GeneralEntity(std::string_view name) const;
  // The checks of an entity declaration's literal as written and, when its references were
  // replaced (value is not nil), with the texts they bring: nil when they hold.
  VerdictRef CheckEntityDeclaration(const Tessel& raw, Integer contentStart, std::pair<Integer, Integer> literal,
                                    const Tessel& value);
  // Of the texts an expansion replaced (spans), the outermost and the innermost that hold byte
  // at of its result; when none does, the first that begins after it (both); nil when none.
  static std::pair<const Span*, const Span*> TextsHolding(const std::vector<Span>& spans, Integer at);
  // The form of an entity declaration outside the internal subset's own text (content: its
  // text after the keyword, references replaced): nil when it reads right.
  VerdictRef CheckEntityForm(const Tessel& raw, Integer contentStart, const Tessel& content);
  // The checks of an entity's value that a reference's text brought (brought: its quotes in
  // content), as written there and with its references replaced (value, when not nil).
  VerdictRef CheckBroughtEntityValue(const Tessel& raw, Integer contentStart, const Tessel& content,
                                     std::pair<Integer, Integer> brought, const Tessel& value);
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
  // break of VC: Entity Declared, noted at the end of the parse (a break of well-formedness
  // found meanwhile comes first).
  struct LaterEntity {
    std::string name;
    Tessel list;
  };
  std::vector<LaterEntity> laterEntities_;
  // The references ReferenceAt met to names it doesn't know.
  Integer unknownReferences_ = 0;
  // Of an internal subset: the declarations read from the texts of parameter entities.
  std::vector<DTDRuleRef> inEntityTexts_;
};
