/*
 * Checks the text of element type, attribute-list and text declarations against the XML 1.0
 * productions by recursive descent over one Reader, which holds the text, a read position and the
 * first failure met. Each routine builds a Reader, walks it forward through the grammar, and
 * returns the Reader's failure. That failure stays {kNone, nullptr} when every step passes.
 * Helpers answer false on a mismatch. Names are cut at a delimiter table and then checked by
 * XMLCharClass::NameBreak, so a bad character inside a name is reported at its own offset.
 */
#include "xml/XMLDeclarationSyntax.h"

#include "xml/XMLCharClass.h"

namespace XMLDeclarationSyntax {

namespace {

using XMLCharClass::kNone;

const char kMsgElement[] =
    "An element type must be declared as: <!ELEMENT name EMPTY>, <!ELEMENT name ANY>, <!ELEMENT name "
    "(#PCDATA)>, <!ELEMENT name (#PCDATA|name|...)*> or <!ELEMENT name (model)>.";
const char kMsgModel[] =
    "A content model holds names and groups in '( )', each optionally followed by one of '?', '*' or '+', "
    "and joined by ',' or '|'.";
const char kMsgConnector[] =
    "A group of a content model joins its members with ',' or with '|' (never both), and none of them may "
    "be empty.";
const char kMsgMark[] = "A name or group of a content model takes at most one of '?', '*' or '+'.";
const char kMsgUnclosed[] = "A group of a content model didn't close with ')'.";
const char kMsgMixed[] =
    "Mixed content must read (#PCDATA) or (#PCDATA|name|...)*: '#PCDATA' first, then names alone, and ')*' "
    "at the end when names follow.";
const char kMsgAttlist[] =
    "An attribute list must be declared as: <!ATTLIST element name type default ...>, with white space "
    "between the parts; the type is CDATA, ID, IDREF, IDREFS, ENTITY, ENTITIES, NMTOKEN, NMTOKENS, "
    "NOTATION (name|...) or (token|...), and the default #REQUIRED, #IMPLIED, \"value\" or #FIXED \"value\".";
const char kMsgEnumeration[] =
    "An attribute's list of values must read (token|token|...): unquoted names or name tokens joined by "
    "'|', none of them empty.";
const char kMsgUnclosedLiteral[] = "A quoted value in the DTD didn't close.";
const char kMsgTextDeclaration[] =
    "The <?xml?> declaration that starts an external DTD or entity must read: optionally version=\"1.x\", "
    "then encoding=\"name\", each value quoted and nothing else.";

bool IsMark(char c) { return c == '?' || c == '*' || c == '+'; }
// The bytes that end a name: white space and the punctuation of the declarations, as a table
// (the names of a large DTD are read byte by byte).
constexpr ByteFlags kDelimiters = kXMLWhite | ByteFlags("()|,?*+\"'>");
bool IsDelimiter(char c) { return kDelimiters.Has(c); }

struct Reader {
  std::string_view t;
  std::size_t p = 0;
  // Starts as the no-break value, which is what a routine returns when nothing failed.
  Break failure{kNone, nullptr};

  bool End() const { return p >= t.size(); }
  // Past the end this answers '\0', so the comparisons of At() with punctuation simply fail there
  // without a separate End check.
  char At() const { return End() ? '\0' : t[p]; }
  bool White() {
    const std::size_t s = p;
    while (!End() && IsXMLWhite(t[p])) ++p;
    // True only when at least one white byte was passed over; the declarations use this to demand
    // white space between their parts.
    return p > s;
  }
  bool Fail(const char* message, std::size_t at) {
    // Only the first failure is kept. Later calls on the way out, such as AttlistDeclaration's
    // after a failed Name, leave the deeper offset and message in place.
    if (!failure.Found()) failure = {at, message};
    return false;
  }
  // A name (or name token) here.
  bool Name(const char* message, bool token = false) {
    const std::size_t s = p;
    while (!End() && !IsDelimiter(t[p])) ++p;
    if (p == s) return Fail(message, s);
    // The run is cut at delimiters first, so NameBreak sees exactly the name; for "a:b%c" it
    // answers 3 and the failure points at the '%' (s + 3).
    const std::size_t k = XMLCharClass::NameBreak(t.substr(s, p - s), token);
    return k == kNone || Fail(message, s + k);
  }
  // The keyword here, ending at a delimiter: passed over.
  bool Keyword(std::string_view word) {
    if (t.substr(p, word.size()) != word) return false;
    // The byte after the word must be a delimiter or the end. So "ID" does not match the start of
    // "IDREF", which lets the keyword list try "ID" before "IDREF", and "EMPTYX" is not EMPTY.
    if (p + word.size() < t.size() && !IsDelimiter(t[p + word.size()])) return false;
    p += word.size();
    return true;
  }
  // At most one occurrence mark.
  bool Mark() {
    if (!IsMark(At())) return true;
    ++p;
    // A second mark right after the first, as in "a*?", fails at the second one.
    return !IsMark(At()) || Fail(kMsgMark, p);
  }
  // cp (48).
  bool ContentParticle() {
    if (At() == '(') {
      ++p;
      return Group();
    }
    // A connector or ')' where a particle should start means an empty member, as in "(a,,b)",
    // "(a|)" or "()".
    if (At() == ',' || At() == '|' || At() == ')') return Fail(kMsgConnector, p);
    return Name(kMsgModel) && Mark();
  }
  // choice (49) or seq (50), after its "(".
  bool Group() {
    White();
    if (!ContentParticle()) return false;
    White();
    char connector = 0;
    while (At() == ',' || At() == '|') {
      // The first connector fixes the group's kind, so "(a,b|c)" fails at the '|'.
      if (connector && At() != connector) return Fail(kMsgConnector, p);
      connector = At();
      ++p;
      White();
      if (!ContentParticle()) return false;
      White();
    }
    // Running out of text inside a group gets its own message; any other byte here, such as a
    // second name with no connector, is a model error.
    if (End()) return Fail(kMsgUnclosed, p);
    if (At() != ')') return Fail(kMsgModel, p);
    ++p;
    return Mark();
  }
  // Mixed (51), after "(#PCDATA".
  bool Mixed() {
    White();
    if (At() == ')') {
      ++p;
      // Without names, "(#PCDATA)" may or may not be followed by '*'.
      if (At() == '*') ++p;
      return true;
    }
    while (At() == '|') {
      ++p;
      White();
      if (!Name(kMsgMixed)) return false;
      White();
    }
    if (At() != ')') return Fail(kMsgMixed, p);
    ++p;
    // Once names follow #PCDATA, ")*" is required, so "(#PCDATA|a)" fails at the byte after ')'.
    if (At() != '*') return Fail(kMsgMixed, p);
    ++p;
    return true;
  }
  // Enumeration (59) or the list of NotationType (58), at its "(".
  bool Enumeration(bool tokens) {
    // The caller has already seen the '('. tokens chooses Nmtoken for an enumeration, Name for the
    // list of NOTATION.
    ++p;
    White();
    for (;;) {
      // An empty member, as in "(|a)" or "()", fails before Name is tried.
      if (At() == '|' || At() == ')') return Fail(kMsgEnumeration, p);
      if (!Name(kMsgEnumeration, tokens)) return false;
      White();
      if (At() == ')') {
        ++p;
        return true;
      }
      if (At() != '|') return Fail(kMsgEnumeration, p);
      ++p;
      White();
    }
  }
};

}  // namespace

Break ElementDeclaration(std::string_view text) {
  Reader r{text};
  r.White();
  if (!r.Name(kMsgElement)) return r.failure;
  // Name also stops at '(', so "a(b)" with no white space fails here; the comma expression records
  // the failure, then returns it.
  if (!r.White()) return r.Fail(kMsgElement, r.p), r.failure;
  if (r.Keyword("EMPTY") || r.Keyword("ANY")) {
  } else if (r.At() == '(') {
    ++r.p;
    r.White();
    // #PCDATA right after '(' selects Mixed; anything else is read as a children group.
    if (r.Keyword("#PCDATA")) {
      if (!r.Mixed()) return r.failure;
    } else if (!r.Group()) {
      return r.failure;
    }
  } else {
    return r.Fail(kMsgElement, r.p), r.failure;
  }
  r.White();
  // Only white space may follow the content spec.
  if (!r.End()) r.Fail(kMsgElement, r.p);
  return r.failure;
}

Break AttlistDeclaration(std::string_view text, std::vector<std::pair<std::size_t, std::size_t>>* defaults) {
  Reader r{text};
  r.White();
  if (!r.Name(kMsgAttlist)) return r.failure;
  for (;;) {
    const bool white = r.White();
    // White space after the last definition, or no definition at all, ends the list; an element
    // name alone is accepted.
    if (r.End()) break;
    // Each definition needs white space before its name and after it; a failure inside Name is
    // kept over this generic one.
    if (!white || !r.Name(kMsgAttlist) || !r.White()) return r.Fail(kMsgAttlist, r.p), r.failure;
    // AttType (54-59)
    if (r.At() == '(') {
      if (!r.Enumeration(true)) return r.failure;
    } else if (r.Keyword("NOTATION")) {
      if (!r.White() || r.At() != '(') return r.Fail(kMsgAttlist, r.p), r.failure;
      if (!r.Enumeration(false)) return r.failure;
    } else if (!(r.Keyword("CDATA") || r.Keyword("ID") || r.Keyword("IDREF") || r.Keyword("IDREFS") ||
                 r.Keyword("ENTITY") || r.Keyword("ENTITIES") || r.Keyword("NMTOKEN") ||
                 r.Keyword("NMTOKENS"))) {
      return r.Fail(kMsgAttlist, r.p), r.failure;
    }
    // DefaultDecl (60)
    if (!r.White()) return r.Fail(kMsgAttlist, r.p), r.failure;
    // These two defaults take no value; the loop goes on to the next definition.
    if (r.Keyword("#REQUIRED") || r.Keyword("#IMPLIED")) continue;
    // #FIXED needs white space before its literal; without #FIXED the literal follows the type's
    // white space directly.
    if (r.Keyword("#FIXED") && !r.White()) return r.Fail(kMsgAttlist, r.p), r.failure;
    const char quote = r.At();
    if (quote != '"' && quote != '\'') return r.Fail(kMsgAttlist, r.p), r.failure;
    // The literal ends at the next matching quote; its contents are not checked here.
    const std::size_t close = text.find(quote, r.p + 1);
    if (close == std::string_view::npos) return r.Fail(kMsgUnclosedLiteral, r.p), r.failure;
    // Offsets of both quotes in text: for ` e a CDATA "x"` the pair is (11, 13).
    if (defaults) defaults->emplace_back(r.p, close);
    r.p = close + 1;
  }
  return r.failure;
}

Break TextDeclaration(std::string_view text) {
  Reader r{text};
  // One pseudo-attribute: S name Eq quoted value; value receives what is between the quotes.
  auto attribute = [&](std::string_view name, std::string_view& value) {
    const std::size_t start = r.p;
    // An absent pseudo-attribute restores the position and answers false without recording a
    // failure, so the caller can tell absence (no failure) from a broken attribute (failure
    // recorded).
    if (!r.White() || r.t.substr(r.p, name.size()) != name) {
      r.p = start;
      return false;
    }
    r.p += name.size();
    r.White();
    if (r.At() != '=') return r.Fail(kMsgTextDeclaration, r.p);
    ++r.p;
    r.White();
    const char quote = r.At();
    if (quote != '"' && quote != '\'') return r.Fail(kMsgTextDeclaration, r.p);
    const std::size_t close = r.t.find(quote, r.p + 1);
    if (close == std::string_view::npos) return r.Fail(kMsgTextDeclaration, r.p);
    value = r.t.substr(r.p + 1, close - r.p - 1);
    r.p = close + 1;
    return true;
  };
  std::string_view value;
  const std::size_t versionAt = r.p;
  // version is optional; a present value must be "1." and digits, and the failure then points at
  // the white space before it.
  if (attribute("version", value) && !XMLCharClass::IsVersionNum(value))
    return {versionAt, kMsgTextDeclaration};
  if (r.failure.Found()) return r.failure;
  const std::size_t encodingAt = r.p;
  // encoding is required. Its absence fails where it should start, unless the attribute began and
  // broke, whose failure is returned instead.
  if (!attribute("encoding", value))
    return r.failure.Found() ? r.failure : Break{encodingAt, kMsgTextDeclaration};
  if (!XMLCharClass::IsEncName(value)) return {encodingAt, kMsgTextDeclaration};
  r.White();
  // For ` version="1.0" encoding="UTF-8"` every check passes and the no-break value comes back.
  if (!r.End()) return {r.p, kMsgTextDeclaration};
  return {kNone, nullptr};
}

}  // namespace XMLDeclarationSyntax
