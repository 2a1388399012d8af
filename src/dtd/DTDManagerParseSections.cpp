// DTDManager: the conditional sections of the DTD text parser (DTDTextParser.h). A section's
// keyword, written or brought by parameter-entity references, says INCLUDE or IGNORE: an
// IGNORE section is skipped with its nesting, nothing inside read; an INCLUDE section's
// declarations are read by the main loop, and its "]]>" arrives later as text between
// constructs. With strict syntax a section opens and closes in the same entity's text, its
// "[" included, and a keyword made of a reference's text and the text beside it is a break.
// The internal subset's own text may hold no conditional section.
#include <algorithm>
#include <string>
#include <string_view>

#include "dtd/DTDBytes.h"
#include "dtd/DTDTickLook.h"
#include "xml/XmlText.h"

#include "dtd/DTDTextParser.h"

using namespace DTDParseText;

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
