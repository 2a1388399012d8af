// DTDManager: the parameter-entity references of the DTD text parser (DTDTextParser.h).
// Parameter entities are read where they are referenced: the main loop opens an entity's
// text at a reference between constructs, and the references inside a declaration are
// replaced before the declaration is parsed, each text with a space before and after it
// (a reference inside a quoted literal is text, but for an entity's value, which takes the
// texts in as they are; the text declaration an external entity's file starts with is read
// with the file, when it is first referenced, and is no part of the text a reference brings). A reference to an entity that is not declared (or not loaded) yet
// stays as text. The first declaration of a parameter entity binds; an entity whose text
// refers to itself, directly or through others, stops the parse; and the bytes that
// references add are capped per parse, so that nested entities cannot blow up.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/DTDBytes.h"
#include "dtd/DTDTickLook.h"
#include "xml/Dtd.h"
#include "xml/XMLDeclarationSyntax.h"

#include "dtd/DTDTextParser.h"

using namespace DTDParseText;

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
    if (entity && around == Around::kSpaces) {
      // In a declaration a reference is read outside its quoted literals only: inside an
      // attribute's default or a system or public identifier it is text.
      out.AppendSection(top.text, top.pos, at - top.pos);
      top.pos = at;
      if (!outsideLiterals()) entity = nullptr;
    }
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
      const Boolean spaced = around == Around::kSpaces;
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

namespace {

// The text ends with SYSTEM or PUBLIC, white space aside: a literal after it is an identifier.
inline bool EndsWithIdentifierKeyword(std::string_view text) {
  while (!text.empty() && IsXMLWhite(text.back())) text.remove_suffix(1);
  if (text.size() < 6) return false;
  const char* last = text.data() + text.size() - 6;
  return std::memcmp(last, "SYSTEM", 6) == 0 || std::memcmp(last, "PUBLIC", 6) == 0;
}

}  // namespace

VerdictRef DTDTextParser::ExpandEntityDeclaration(const Tessel& text, Tessel& content, Tessel& value,
                                                  std::pair<Integer, Integer>& literal,
                                                  std::pair<Integer, Integer>& brought) {
  value = Tessel();
  literal = brought = {0, 0};
  const std::string_view v = text.IsNil() ? std::string_view() : text.View();
  const std::size_t quote = DTDBytes::Find(v, kQuotes);
  const std::size_t closing = quote == std::string_view::npos ? quote : v.find(v[quote], quote + 1);
  if (closing == std::string_view::npos) {
    if (VerdictRef e = Expand(text, content)) return e;
    // A value a reference's text brings is read as one written in the declaration: the
    // references inside it, which the expansion left as text, are replaced apart.
    const std::string_view c = content.IsNil() ? std::string_view() : content.View();
    // (content is text itself when no reference was replaced.)
    const std::size_t at = c.data() == v.data() ? std::string_view::npos : DTDBytes::Find(c, kQuotes);
    const std::size_t end = at == std::string_view::npos ? at : c.find(c[at], at + 1);
    if (end == std::string_view::npos || EndsWithIdentifierKeyword(c.substr(0, at))) return nullptr;
    brought = {static_cast<Integer>(at) + 1, static_cast<Integer>(end) + 1};
    if (c.substr(at + 1, end - at - 1).find('%') == std::string_view::npos) return nullptr;
    return Expand(content.Range(brought.first + 1, brought.second), value, nullptr, nullptr,
                  Around::kNothing);
  }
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
  if (EndsWithIdentifierKeyword(head.IsNil() ? before : head.View())) return Expand(text, content);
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
