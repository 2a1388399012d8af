// DTDManager: the per-element rule collections, the root check, the list of element
// declarations and the NOTATION check.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dtd/DTDAttribute.h"
#include "dtd/DTDElement.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDNotation.h"
#include "dtd/DTDRuleCollection.h"
#include "xml/DTDEntity.h"
#include "xml/Dtd.h"
#include "xml/XmlText.h"

// Looks up or creates the collection for the rule's name, with a nil name taken as a new empty
// Tessel. A new collection is appended to pCollections, and its index in pCollections is stored
// under its name. Unless filing is deferred, it is also inserted into the name-sorted lists
// straight away.
VerdictRef DTDManager::AddActiveRule(const DTDRuleRef& rule) {
  const Tessel name = rule->Name.IsNil() ? Tessel::New() : rule->Name;
  Ref<DTDRuleCollection> collection = CollectionNamed(name.View());
  if (!collection) {
    collection = New<DTDRuleCollection>();
    collection->Constructor(name);
    pCollections.push_back(collection);
    // The key's bytes are the collection's name, which it keeps.
    pCollectionIndex.Insert(collection->Name.View(), static_cast<Integer>(pCollections.size() - 1));
    // While filing is deferred, new collections stay past pFiledCollections until
    // FileNewCollections merges them in one pass, instead of being inserted one at a time.
    if (!pDeferFiling) {
      Integer pos = 0;
      // pos is where the binary search leaves name. Inserting into both lists at the same pos
      // keeps ActiveRules and AllowedEleNames parallel and sorted.
      XmlText::XMLBinArrayStr(AllowedEleNames, name, false, pos);
      ActiveRules.Insert(pos, collection);
      AllowedEleNames.Insert(pos, name);
      pFiledCollections = pCollections.size();
      pPositionsStale = true;
    }
  }
  return collection->AddRule(rule);
}

// Returns null when no collection has that name. Otherwise the index value is a position in
// pCollections.
Ref<DTDRuleCollection> DTDManager::CollectionNamed(std::string_view name) {
  const Integer k = pCollectionIndex.Find(name);
  return k < 0 ? nullptr : pCollections[static_cast<std::size_t>(k)];
}

// Sorts the collections added since the last filing and merges them with the sorted lists. For
// example, filed names [a, c] and added [d, b] sort to [b, d] and merge to [a, b, c, d].
void DTDManager::FileNewCollections() {
  pDeferFiling = false;
  if (pFiledCollections >= pCollections.size()) return;
  // The new collections by name (the names are bytes, in the order Tessel::Compare gives).
  std::vector<std::pair<std::string_view, std::size_t>> added;
  added.reserve(pCollections.size() - pFiledCollections);
  for (std::size_t k = pFiledCollections; k < pCollections.size(); ++k)
    added.emplace_back(pCollections[k]->Name.View(), k);
  pFiledCollections = pCollections.size();
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
    ++Dtd::NameComparisons;
    return a.first < b.first;
  });
  // One merge of the two lists in name order.
  Array<DTDRuleRef> rules;
  Array<Tessel> names;
  rules.Reserve(ActiveRules.Count() + static_cast<Integer>(added.size()));
  names.Reserve(ActiveRules.Count() + static_cast<Integer>(added.size()));
  Integer old = 0;
  std::size_t fresh = 0;
  while (old < ActiveRules.Count() || fresh < added.size()) {
    ++Dtd::NameComparisons;
    // On equal names the added collection is taken first, because only a strictly smaller filed
    // name is taken first.
    if (fresh == added.size() || (old < ActiveRules.Count() && AllowedEleNames[old].View() < added[fresh].first)) {
      rules.Append(ActiveRules[old]);
      names.Append(AllowedEleNames[old]);
      ++old;
    } else {
      const Ref<DTDRuleCollection>& collection = pCollections[added[fresh].second];
      rules.Append(collection);
      names.Append(collection->Name);
      ++fresh;
    }
  }
  ActiveRules.Swap(rules);
  AllowedEleNames.Swap(names);
  // The name-to-position table is rebuilt only when CollectionPositions is next called.
  pPositionsStale = true;
}

// Rebuilds the name-to-index table from AllowedEleNames only when a filing has changed the lists.
// Nil names get no key.
DTDNameTable& DTDManager::CollectionPositions() {
  if (pPositionsStale) {
    pPositions.Clear();
    pPositions.Reserve(static_cast<std::size_t>(AllowedEleNames.Count()));
    // The keys are the bytes of the names the lists hold.
    for (Integer k = 0; k <= AllowedEleNames.Ubound(); ++k)
      if (!AllowedEleNames[k].IsNil()) pPositions.Insert(AllowedEleNames[k].View(), k);
    pPositionsStale = false;
  }
  return pPositions;
}

// Returns a nil Tessel when the root name is among the allowed names; flag is passed negated to
// the search. Otherwise it returns a text for a message: "<Nonexistant>" for an empty name, else
// the name in single quotes.
Tessel DTDManager::DTDRootIsOK(Boolean flag) {
  const Tessel root = RuleRootName.IsNil() ? Tessel::New() : RuleRootName;
  Integer pos = 0;
  if (XmlText::XMLBinArrayStr(AllowedEleNames, root, !flag, pos)) return Tessel();
  if (IsEmpty(root)) return Tessel("<Nonexistant>");
  return "'" + root + "'";
}

// Keeps only the element declarations, in the order of Rules.
void DTDManager::GetDTDElements(Array<Ref<DTDElement>>& list) {
  list.Clear();
  const Integer last = Rules.Ubound();
  for (Integer i = 0; i <= last; ++i)
    if (Ref<DTDElement> element = RuleAs<DTDElement>(Rules[i])) list.Append(element);
}

// An attribute list gives its NDATA names and an entity its notation list; any other rule fails.
Boolean DTDManager::NDataRuleIsValid(const DTDRuleRef& rule, Tessel& missing,
                                     const Array<Ref<DTDNotation>>& notations) {
  Array<Tessel> names;
  if (Ref<DTDAttribute> attributes = RuleAs<DTDAttribute>(rule)) {
    attributes->GetNDataItems(names);
  } else if (Ref<DTDEntity> entity = RuleAs<DTDEntity>(rule)) {
    if (Exists(entity->Notation)) XmlText::XMLEnumToStringArray(entity->Notation, names);
  } else {
    return false;
  }
  if (names.Empty()) return true;

  // A name matched by one notation stays matched while later ones are tried. The loop returns true
  // as soon as every name is matched.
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
  // missing ends as the last name left unmatched. For example, names [gif, png] with only gif
  // declared give png.
  for (Integer j = 0; j <= names.Ubound(); ++j)
    if (!found[j]) missing = names[j];
  return false;
}
