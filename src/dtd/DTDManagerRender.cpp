// DTDManager: writing the parsed declarations back as DTD text: the whole rule list, the
// flattened DTD (notations, then each element name's declarations in name order) and one
// rule for validity messages.
#include "dtd/AttributeList.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDNotation.h"
#include "platform/bytes/FastString.h"

Tessel DTDManager::Render() {
  // The notations are written first by RenderMainSub; the rule list holds them as well.
  Array<DTDRuleRef> rules;
  rules.Reserve(Rules.Count());
  for (const DTDRuleRef& rule : Rules)
    if (!IsA<DTDNotation>(rule)) rules.Append(rule);
  return RenderMainSub(rules);
}

Tessel DTDManager::RenderActiveRules() { return RenderMainSub(ActiveRules); }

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
