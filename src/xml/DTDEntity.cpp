/*
 * Parses one entity declaration's text into its name, kind, replacement text or external
 * identifiers, writes it back as DTD text, and feeds the replacement text into entity maps and
 * other texts. ParseDeclaration runs once, from a constructor, and sets the flags the other
 * methods test. IsLoaded gates every use of Data, IsExternal lets LoadRef replace the keyword Data
 * holds until then, and IsUnparsed keeps NDATA entities out of the maps. Parse errors and
 * expansion refusals are recorded in Dtd's pending-error slot rather than thrown.
 * AddToXMLDocMapper checks a general entity's text as XML before it adds the expanded text to the
 * document's map.
 */
#include "xml/DTDEntity.h"

#include <cstring>
#include <string_view>

#include "platform/bytes/ByteFlags.h"
#include "xml/Dtd.h"
#include "xml/XMLDeclarationSyntax.h"
#include "xml/XMLEntityExpansion.h"
#include "xml/XMLSourceChecker.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

constexpr const char* kMsgNoName = "No name existed.";
constexpr const char* kMsgNotQuoted = "Data must be quoted.";
constexpr const char* kMsgSingleQuote = "Only a single quote existed. Both must exist.";

// Built once, on first use, and shared by every parse.
const ByteSet& Quotes() {
  static const ByteSet set("'\"");
  return set;
}

// Only the first report of a running DTD parse is kept; with no active manager nothing is
// recorded.
void Report(const char* message) { Dtd::MakeNewVirtualException(Tessel(message)); }

// A nil tessel counts as holding nothing.
bool Holds(const Tessel& t, char c) { return !t.IsNil() && t.View().find(c) != std::string_view::npos; }

// A system or public literal: in double quotes unless it holds one (such a literal
// cannot be escaped).
void AppendLiteral(FastString& out, const Tessel& literal) {
  // Example: the literal a"b has a double quote, so it is written as 'a"b'.
  const char quote = Holds(literal, '"') ? '\'' : '"';
  out.AppendByte(quote);
  out.AppendData(literal);
  out.AppendByte(quote);
}

}  // namespace

DTDEntity::DTDEntity(const Tessel& text) { ParseDeclaration(text, Tessel()); }

DTDEntity::DTDEntity(const Tessel& text, const Tessel& value) { ParseDeclaration(text, value); }

void DTDEntity::ParseDeclaration(const Tessel& text, const Tessel& value) {
  if (text.IsNil()) {
    Report(kMsgNoName);
    return;
  }
  // The position of the first byte that is not white space, 1-based; 0 means the text is all white
  // space, so there is no name.
  Integer p = text.OutWhite(1, kToEnd);
  if (p == 0) {
    Report(kMsgNoName);
    return;
  }
  // A leading '%' marks a parameter entity, and the name starts after it: in "% pe 'x'" the name
  // is pe.
  if (text.ByteValue(p) == '%') {
    IsParameter = true;
    ++p;
  }
  Integer e = 0;
  // e receives the position just after the name, where the search for the literal starts.
  Name = XmlText::XMLGetWord(text, p, e);
  // Without a quote after the name there is no literal, which refuses a SYSTEM or PUBLIC form
  // without one as well.
  const Integer q = text.InCharSet(e, kToEnd, Quotes());
  if (q == 0) {
    Report(kMsgNotQuoted);
    return;
  }
  // The opening quote byte must occur again after q: 'abc is refused, while 'a"b' passes because
  // only the apostrophe has to close it.
  if (text.InByte(q + 1, kToEnd, text.ByteValue(q)) == 0) {
    Report(kMsgSingleQuote);
    return;
  }
  // The value, or the keyword of an external identifier; a quoted value is sliced once,
  // without its quotes.
  const Integer valueAt = e + 1;
  // Reads the word after the name as a view, without copying it, only to test it for a keyword.
  const std::string_view w = XmlText::XMLWordView(text.View(), valueAt, e);
  const bool isPublic = w == "PUBLIC";
  if (!isPublic && w != "SYSTEM") {
    // Example: for name "value" the word is the quoted literal, and Data becomes value without its
    // quotes; a non-nil value passed by the caller is taken in its place.
    Data = value.IsNil() ? XmlText::XMLGetWordTrimQuotes(text, valueAt, e) : value;
    IsLoaded = true;
    return;
  }
  IsExternal = true;
  // Data holds the keyword SYSTEM or PUBLIC until LoadRef puts the fetched text there.
  Data = XmlText::XMLGetWord(text, valueAt, e);
  const Tessel literal = XmlText::XMLGetWordTrimQuotes(text, e + 1, e);
  // When e is positive after the first literal of a PUBLIC declaration, that literal is the public
  // identifier and the next word becomes ExternalUrl; otherwise the single literal becomes
  // ExternalUrl.
  if (isPublic && e > 0) {
    ExternalRef = literal;
    ExternalUrl = XmlText::XMLGetWordTrimQuotes(text, e, e);
  } else {
    ExternalUrl = literal;
  }
  if (e > 0) {
    Integer afterKeyword = 0;
    // An NDATA keyword after the identifiers names a notation; the entity counts as unparsed only
    // when that name is not empty.
    if (XmlText::XMLWordView(text.View(), e + 1, afterKeyword) == "NDATA") {
      Integer afterNotation = 0;
      Notation = XmlText::XMLGetWord(text, afterKeyword + 1, afterNotation);
      IsUnparsed = Exists(Notation);
    }
  }
}

void DTDEntity::FSRender(FastString& out) {
  out.AppendData("<!ENTITY ");
  if (IsParameter) out.AppendData("% ");
  out.AppendData(Name);
  out.AppendByte(' ');
  // A loaded, parsed external entity falls to the other branch and is written as an internal one
  // holding its fetched text.
  if (IsExternal && (!IsLoaded || IsUnparsed)) {
    if (!ExternalRef.IsNil()) {
      out.AppendData("PUBLIC ");
      AppendLiteral(out, ExternalRef);
      out.AppendByte(' ');
    } else {
      out.AppendData("SYSTEM ");
    }
    // A nil system identifier is written as an empty literal.
    AppendLiteral(out, ExternalUrl.IsNil() ? Tessel::New() : ExternalUrl);
    if (IsUnparsed) {
      out.AppendData(" NDATA ");
      out.AppendData(Notation);
    }
  } else {
    // In apostrophes when the value holds a double quote; an apostrophe inside is then
    // written as a character reference, so the value never ends early.
    const bool apostrophes = Holds(Data, '"');
    // Example: Data say "hi" it's is written as 'say "hi" it&#39;s'.
    const char quote = apostrophes ? '\'' : '"';
    out.AppendByte(quote);
    if (apostrophes && Holds(Data, '\''))
      out.AppendData(Data.ReplaceAll("'", "&#39;"));
    else
      out.AppendData(Data);
    out.AppendByte(quote);
  }
  out.AppendByte('>');
}

void DTDEntity::AddToEntityAndNativeArray(Array<Tessel>& names, Array<Tessel>& natives) {
  if (!IsLoaded) return;
  names.Append(Name);
  natives.Append(Data);
}

void DTDEntity::AddToXMLEntities(const XMLEntitiesRef& map) {
  // A parameter entity goes only into a parameter map, and a general one only into a general map.
  if (IsLoaded && !IsUnparsed && IsParameter == map->IsParameter) map->AddEntityToMap(Name, Data);
}

void DTDEntity::LoadRef(const Tessel& text) {
  // Internal entities ignore the call, so their replacement text cannot be overwritten.
  if (!IsExternal) return;
  Data = text;
  IsLoaded = true;
}

// Example: prefix "&" and Name "amp" give "&amp;".
Tessel DTDEntity::Reference(const Tessel& prefix) const {
  FastString out;
  out.AppendData(prefix);
  out.AppendData(Name);
  out.AppendByte(';');
  return out.GetResult();
}

Boolean DTDEntity::InDataFromOffset(const Tessel& text, const Tessel& prefix, Integer start) {
  // An empty name never matches. InStr answers a positive position when it finds the reference.
  if (IsEmpty(Name)) return false;
  return text.InStr(start, kToEnd, Reference(prefix)) > 0;
}

Tessel DTDEntity::ReplaceAll(const Tessel& text, const Tessel& prefix) {
  // A nil Data leaves the text as it is, rather than deleting the references.
  if (IsEmpty(Name) || Data.IsNil()) return text;
  const Tessel reference = Reference(prefix);
  const std::string_view v = text.View();
  const std::string_view find = reference.View();
  // The occurrences are counted first (without overlap, the same way ReplaceAll replaces them), so
  // the growth is charged before any new text is built.
  Int64 occurrences = 0;
  for (std::size_t at = v.find(find); at != std::string_view::npos; at = v.find(find, at + find.size()))
    ++occurrences;
  if (occurrences == 0) return text;
  // Example: 3 references "&e;" of 3 bytes with a Data of 1000 bytes give 3 × 997 = 2991 bytes. A
  // shorter Data gives negative growth, which is never charged. Int64 keeps the product from
  // overflowing.
  const Int64 growth = occurrences * (static_cast<Int64>(Data.Length()) - static_cast<Int64>(find.size()));
  // On refusal the text comes back unchanged; the refusal itself was recorded as the pending
  // error.
  if (!Dtd::ChargeEntityExpansion(growth)) return text;
  return text.ReplaceAll(reference, Data);
}

bool DTDEntity::TextDeclarationAt(std::string_view text, std::size_t at) {
  // substr stops at the end of the text, so a text shorter than five bytes from at compares
  // unequal.
  if (text.substr(at, 5) != "<?xml") return false;
  const char next = at + 5 < text.size() ? text[at + 5] : 0;
  // A 0 past the end is neither white space nor '?': a text ending in "<?xml", or
  // "<?xml-stylesheet", has no declaration.
  return IsXMLWhite(next) || next == '?';
}

std::size_t DTDEntity::TextDeclarationLength(std::string_view text) {
  if (!TextDeclarationAt(text, 0)) return 0;
  const std::size_t close = text.find("?>", 5);
  // An unclosed declaration counts as none.
  return close == std::string_view::npos ? 0 : close + 2;
}

VerdictRef DTDEntity::TextDeclarationBreak(const Tessel& text) {
  const std::string_view v = text.IsNil() ? std::string_view() : text.View();
  // A text declaration at lt, or a misplaced one.
  const auto declarationAt = [&](std::size_t lt) { return TextDeclarationAt(v, lt); };
  std::size_t after = 0;
  // A declaration at byte 0 is checked on its body between "<?xml" and "?>"; the break's offset is
  // moved by 5 so that it counts from the start of the text.
  if (declarationAt(0)) {
    const std::size_t close = v.find("?>");
    // An unclosed declaration gets no verdict here.
    if (close == std::string_view::npos) return nullptr;
    const XMLDeclarationSyntax::Break broken = XMLDeclarationSyntax::TextDeclaration(v.substr(5, close - 5));
    if (broken.Found()) return New<Verdict>(static_cast<Integer>(5 + broken.offset), String(broken.message));
    after = close + 2;
  }
  // Past the start, "<?xml" inside a comment, a CDATA section or another processing
  // instruction is that markup's text.
  for (std::size_t lt = v.find('<', after); lt != std::string_view::npos; lt = v.find('<', lt + 1)) {
    if (declarationAt(lt))
      return New<Verdict>(static_cast<Integer>(lt),
                          String("A text declaration ('<?xml ...?>') may only stand at the very start of an "
                                 "external entity, before its content."));
    // Used here as the end of a comment, CDATA section or processing instruction opened at lt:
    // npos when it is unclosed, which ends the scan, and 0 when lt opens none of them.
    const std::size_t end = XMLEntityExpansion::VerbatimEnd(v, lt);
    if (end == std::string_view::npos) return nullptr;
    // The loop then searches again from end, skipping the markup's text.
    if (end != 0) lt = end - 1;
  }
  return nullptr;
}

VerdictRef DTDEntity::AddToXMLDocMapper(const XMLEntitiesRef& map, Boolean keepWhite) {
  // Only a loaded, parsed general entity goes into a general map; anything else answers nil and
  // adds nothing.
  if (!IsLoaded || IsUnparsed || IsParameter || map->IsParameter) return VerdictRef();
  VerdictRef err;
  {
    // The tree is built only to collect err, and is disposed of at the end of the block.
    MarkupNodeRef scratch = New<MarkupNode>();
    scratch->Parse(Data, keepWhite, err);
    scratch->Dispose();
  }
  // Each later check runs only when no earlier one found an error, so the first error found is the
  // one answered.
  if (!err && IsExternal) err = TextDeclarationBreak(Data);
  // What the scan above lets pass: characters, names, references, comments.
  if (!err && !Data.IsNil()) {
    const XMLSourceChecker::Break broken = XMLSourceChecker::EntityText(Data.ToString());
    if (!broken.message.IsNil()) err = New<Verdict>(broken.position, broken.message.ToString());
  }
  Tessel expanded;
  // A refused expansion answers the refusal, overriding any parse error, and the entity is not
  // added.
  if (!map->TryContentToNative(Data, expanded)) {
    VerdictRef refused = New<Verdict>();
    refused->Reason = EntityExpansionMessage(map->ExpansionLimit);
    refused->IsFromEntity = true;
    return refused;
  }
  // The entity is added even when its text had an error; that error is then answered marked as not
  // well formed.
  map->AddEntityToMap(Name, expanded);
  if (err) {
    err->IsFromEntity = true;
    err->NotWellFormed = true;
  }
  return err;
}
