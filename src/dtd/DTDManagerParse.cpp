// DTDManager: the DTD text parser's main loop (DTDTextParser, DTDTextParser.h). It walks DTD
// text from markup construct to markup construct: declarations become rules, while
// comments, processing instructions, conditional-section markers and stray text become text
// sections, so that the rule list renders back in the order of the text. A parameter-entity
// reference between constructs opens the entity's text, which the loop then reads as if it
// stood there; a construct ends in the text it starts in (a lenient parse joins the texts).
// The stop request is looked at before each construct and each reference the loop reads, and
// every few steps of an expansion or of an ignored section, so that no stretch of the text is
// read to its end once the parse is told to stop. The references and their expansion are in
// DTDManagerParseReferences.cpp, conditional sections in DTDManagerParseSections.cpp, the
// declarations in DTDManagerParseDeclarations.cpp; the internal subset parsed again and the
// manager's entry are here.
#include <algorithm>
#include <string>
#include <string_view>

#include "dtd/DTDBytes.h"
#include "dtd/DTDKeyboardHost.h"
#include "dtd/DTDProgressHost.h"
#include "dtd/DTDRuleCollection.h"
#include "xml/Dtd.h"
#include "xml/XMLCharClass.h"
#include "xml/XMLDeclarationSyntax.h"

#include "dtd/DTDTextParser.h"

using namespace DTDParseText;

namespace {

// The processing instruction (from "<?" to its ">") is named "xml" in some mix of case.
bool IsXmlTarget(std::string_view pi) {
  if (pi.size() < 7) return false;
  const char next = pi[5];
  if (next != '?' && !IsXMLWhite(next)) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if ((pi[2 + i] | 0x20) != "xml"[i]) return false;
  return true;
}

}  // namespace

void DTDTextParser::Start() {
  // The parameter entities the manager already knows (from an earlier parse into it) in
  // rule order, so that the first declaration of a name binds.
  Array<Ref<DTDEntity>> known;
  m_.GetEntities(known, true);
  for (const Ref<DTDEntity>& entity : known) {
    if (IsEmpty(entity->Name)) continue;
    if (!entity->IsLoaded) {
      // An external entity the earlier text declared and never referred to is read at its
      // first reference here.
      if (entity->IsExternal && !entity->IsUnparsed)
        BindEntity(entity->Name, [&] { return ParameterEntity{Tessel::New(), false, entity, true}; });
      continue;
    }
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
  (internal_ ? m_.pSubsetInvalid : m_.pExternalInvalid) = Tessel();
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
    NoteInvalid("Entity '" + Tessel(later.name) + "' is referenced, but the DTD " + when +
                RuleText(Tessel("ATTLIST"), later.list));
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
    m_.pSubsetRulesInEntities.assign(inEntityTexts_.begin(), inEntityTexts_.end());
    m_.pSubsetFile = m_.SourceFile;
  }
  return nullptr;
}

// ---- Texts ----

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
        // VC: Entity Declared: a reference the parse could not replace names an entity not
        // declared before it. Its text is not known; the parse reads on.
        if (const std::string_view name = v.substr(i + 1, j - i - 1);
            XMLCharClass::IsName(name) && !ParameterDeclared(name))
          NoteInvalid(UndeclaredParameterMessage(name));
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

void DTDTextParser::VerbatimSection(Integer lt, Integer last) {
  m_.NewDTDTextSection(Text().Range(lt, last + 1));
  Top().pos = last + 1;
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

VerdictRef DTDManager::DeclarationsInvalid() const {
  const Tessel& first = pSubsetInvalid.IsNil() ? pExternalInvalid : pSubsetInvalid;
  return first.IsNil() ? nullptr : DeclarationBreak(first, kErrDeclarationInvalid);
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
