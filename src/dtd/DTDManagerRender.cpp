// DTDManager: writing the parsed declarations back as DTD text: the whole rule list, the
// flattened DTD (notations, general entities, then each element name's declarations in name
// order) and one rule for validity messages.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

#include "dtd/AttributeList.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"
#include "platform/bytes/FastString.h"
#include "xml/DTDEntity.h"
#include "xml/XMLCharClass.h"

namespace {

// A system or public literal: in double quotes unless it holds one.
void AppendLiteral(FastString& fs, std::string_view literal) {
  const char quote = literal.find('"') == std::string_view::npos ? '"' : '\'';
  fs.AppendByte(quote);
  fs.AppendData(literal);
  fs.AppendByte(quote);
}

// The literal that reads back as the replacement text value: what the parse would take
// for a reference or a delimiter is written as a character reference; a reference to a
// general entity stays, as the parse keeps it.
void AppendEntityValue(FastString& fs, std::string_view value) {
  fs.AppendByte('"');
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      fs.AppendData("&#34;");
    } else if (c == '%') {
      fs.AppendData("&#37;");
    } else if (c == '\r') {
      fs.AppendData("&#13;");
    } else if (c == '&') {
      const std::size_t semi = value.find(';', i + 1);
      const bool reference = semi != std::string_view::npos && value[i + 1] != '#' &&
                             XMLCharClass::IsName(value.substr(i + 1, semi - i - 1));
      fs.AppendData(reference ? "&" : "&#38;");
    } else {
      fs.AppendByte(static_cast<unsigned char>(c));
    }
  }
  fs.AppendByte('"');
}

// A system identifier as a path from the root when it is a relative one of a known file: the
// flattened copy is read from another folder than the file that declared it.
std::string SystemIdentifierFromRoot(std::string_view id, const String& declaredIn) {
  std::string kept(id);
  if (id.empty() || declaredIn.empty() || id.front() == '/') return kept;
  // A URL ("http:", "file:", ...) is kept as it is.
  const std::size_t colon = id.find(':');
  if (colon != std::string_view::npos && id.substr(0, colon).find('/') == std::string_view::npos) return kept;
  return (std::filesystem::path(declaredIn).parent_path() / kept).lexically_normal().string();
}

void RenderEntity(FastString& fs, const DTDEntity& entity) {
  fs.AppendData("<!ENTITY ");
  fs.AppendData(entity.Name);
  fs.AppendByte(' ');
  if (!entity.IsExternal) {
    AppendEntityValue(fs, entity.Data.IsNil() ? std::string_view() : entity.Data.View());
  } else {
    if (!entity.ExternalRef.IsNil()) {
      fs.AppendData("PUBLIC ");
      AppendLiteral(fs, entity.ExternalRef.View());
      fs.AppendByte(' ');
    } else {
      fs.AppendData("SYSTEM ");
    }
    AppendLiteral(fs, SystemIdentifierFromRoot(
                          entity.ExternalUrl.IsNil() ? std::string_view() : entity.ExternalUrl.View(),
                          entity.DeclaredInPath()));
    if (entity.IsUnparsed) {
      fs.AppendData(" NDATA ");
      fs.AppendData(entity.Notation);
    }
  }
  fs.AppendByte('>');
}

}  // namespace

Tessel DTDManager::Render() {
  // The notations are written first by RenderMainSub; the rule list holds them as well.
  Array<DTDRuleRef> rules;
  rules.Reserve(Rules.Count());
  for (const DTDRuleRef& rule : Rules)
    if (!IsA<DTDNotation>(rule)) rules.Append(rule);
  return RenderMainSub(rules);
}

Tessel DTDManager::RenderActiveRules() {
  // The flattened copy stands for the external DTD: the internal subset parsed with it is
  // the document's, read from the document each time. The parameter entities are left
  // out, their texts being in the declarations already.
  std::unordered_set<const DTDRule*> subset;
  for (const DTDRuleRef& rule : pSubsetRules) subset.insert(rule.Get());
  FastString fs(0);
  for (const DTDRuleRef& rule : Rules)
    if (IsA<DTDNotation>(rule) && !subset.count(rule.Get())) {
      rule->FSRender(fs);
      fs.AppendByte('\n');
    }
  // Entities before the attribute lists, whose defaults may refer to them; of two
  // declarations of a name the first binds.
  std::unordered_set<std::string_view> entityNames;
  for (const DTDRuleRef& rule : Rules) {
    const Ref<DTDEntity> entity = TryCast<DTDEntity>(rule);
    if (!entity || entity->IsParameter || IsEmpty(entity->Name) || subset.count(rule.Get())) continue;
    if (!entityNames.insert(entity->Name.View()).second) continue;
    RenderEntity(fs, *entity);
    fs.AppendByte('\n');
  }
  for (const DTDRuleRef& active : ActiveRules) {
    const Ref<DTDRuleCollection> collection = TryCast<DTDRuleCollection>(active);
    if (!collection) continue;
    Boolean written = false;
    for (const DTDRuleRef& rule : collection->Rules) {
      if (IsA<AttributeList>(rule) || subset.count(rule.Get())) continue;
      rule->FSRender(fs);
      fs.AppendByte('\n');
      written = true;
    }
    if (written) fs.AppendByte('\n');
  }
  // A list of many attributes goes over lines of its own.
  return fs.GetResult().ReplaceAll("\r", "\n");
}

Tessel DTDManager::RenderMainSub(const Array<DTDRuleRef>& list) {
  FastString fs(0);
  for (const Ref<DTDNotation>& notation : AllDTDNotas) {
    notation->FSRender(fs);
    fs.AppendByte('\r');
  }
  for (const DTDRuleRef& rule : list) {
    if (IsA<AttributeList>(rule)) continue;
    rule->FSRender(fs);
    fs.AppendByte('\r');
  }
  return fs.GetResult();
}

String DTDManager::uDTDrender(const DTDRuleRef& rule) {
  FastString fs(0);
  rule->FSRender(fs);
  return fs.GetResult().ToString();
}
