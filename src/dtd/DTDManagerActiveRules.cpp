// DTDManager: the per-element rule collections, the root check, the list of element
// declarations and the NOTATION check.
#include <vector>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"
#include "xml/DTDEntity.h"
#include "xml/XmlText.h"

VerdictRef DTDManager::AddActiveRule(const DTDRuleRef& rule) {
  const Tessel name = rule->Name.IsNil() ? Tessel::New() : rule->Name;
  Integer pos = 0;
  Ref<DTDRuleCollection> collection;
  if (XmlText::XMLBinArrayStr(AllowedEleNames, name, false, pos)) {
    collection = Cast<DTDRuleCollection>(ActiveRules[pos]);
  } else {
    collection = New<DTDRuleCollection>();
    collection->Constructor(name);
    ActiveRules.Insert(pos, collection);
    AllowedEleNames.Insert(pos, name);
  }
  return collection->AddRule(rule);
}

Tessel DTDManager::DTDRootIsOK(Boolean flag) {
  const Tessel root = RuleRootName.IsNil() ? Tessel::New() : RuleRootName;
  Integer pos = 0;
  if (XmlText::XMLBinArrayStr(AllowedEleNames, root, !flag, pos)) return Tessel();
  if (IsEmpty(root)) return Tessel("<Nonexistant>");
  return "'" + root + "'";
}

void DTDManager::GetDTDElements(Array<Ref<DTDElement>>& list) {
  list.Clear();
  const Integer last = Rules.Ubound();
  for (Integer i = 0; i <= last; ++i)
    if (Ref<DTDElement> element = TryCast<DTDElement>(Rules[i])) list.Append(element);
}

Boolean DTDManager::NDataRuleIsValid(const DTDRuleRef& rule, Tessel& missing,
                                     const Array<Ref<DTDNotation>>& notations) {
  Array<Tessel> names;
  if (Ref<DTDAttribute> attributes = TryCast<DTDAttribute>(rule)) {
    attributes->GetNDataItems(names);
  } else if (Ref<DTDEntity> entity = TryCast<DTDEntity>(rule)) {
    if (Exists(entity->Notation)) XmlText::XMLEnumToStringArray(entity->Notation, names);
  } else {
    return false;
  }
  if (names.Empty()) return true;

  std::vector<bool> found(static_cast<std::size_t>(names.Count()), false);
  for (Integer n = notations.Ubound(); n >= 0; --n) {
    const Ref<DTDNotation>& notation = notations[n];
    if (!notation || IsEmpty(notation->Name)) continue;
    Boolean all = true;
    for (Integer j = 0; j <= names.Ubound(); ++j) {
      if (!found[j] && Exists(names[j]) && notation->Name.Equals(names[j])) found[j] = true;
      all = all && found[j];
    }
    if (all) return true;
  }
  for (Integer j = 0; j <= names.Ubound(); ++j)
    if (!found[j]) missing = names[j];
  return false;
}
