// DTDManager: the ID and IDREF tables, and the ID lookups of a validation.
#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dtd/DTDManager.h"
#include "dtd/XMLStringArray.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Element.h"

namespace {

std::string_view Bytes(const Tessel& t) { return t.IsNil() ? std::string_view() : t.View(); }

std::string PairKey(std::string_view name, std::string_view value) {
  std::string key;
  key.reserve(name.size() + 1 + value.size());
  key.append(name);
  key.push_back('\0');
  key.append(value);
  return key;
}

// Adds item to seen unless it is there already; answers whether it was new.
template <class T>
bool FirstTime(std::vector<T>& seen, const T& item) {
  for (const T& s : seen)
    if (s == item) return false;
  seen.push_back(item);
  return true;
}

const char kAny[] = "****";

}  // namespace

void DTDManager::AddAttribID(const Tessel& eleName, const Tessel& attName) {
  GetAttribIDArray(eleName)->Append(attName);
  if (XML_Commands::XMLInArray(AttribIDEleNames, 0, eleName, false) < 0) AttribIDEleNames.Append(eleName);
  InvalidateIDIndex();
}

void DTDManager::AddAttribIDRef(const Tessel& eleName, const Tessel& attName) {
  GetAttribIDRefArray(eleName)->Append(attName);
}

Ref<XMLStringArray> DTDManager::GetAttribIDArray(const Tessel& eleName) {
  return GOMXArray(AttribIDs, eleName);
}

Ref<XMLStringArray> DTDManager::GetAttribIDRefArray(const Tessel& eleName) {
  return GOMXArray(AttribIDRefs, eleName);
}

Ref<XMLStringArray> DTDManager::GOMXArray(Array<Ref<XMLStringArray>>& lists, const Tessel& name) {
  for (Integer i = lists.Ubound(); i >= 0; --i)
    if (Bytes(lists[i]->Name) == Bytes(name)) return lists[i];
  Ref<XMLStringArray> list = New<XMLStringArray>();
  list->Name = name.IsNil() ? Tessel::New() : name;
  lists.Append(list);
  return list;
}

void DTDManager::BuildDocIDList() {
  DocIDProgenyList = XML_Commands::NewXML_Element(Tessel::New());
  InvalidateIDIndex();
  if (AttribIDs.Empty() || !DocProgenyList) return;
  std::unordered_set<std::string_view> withID;
  for (const Tessel& name : AttribIDEleNames) withID.insert(Bytes(name));
  for (const TreeVarRef& node : DocProgenyList->Child) {
    const auto* el = dynamic_cast<const XML_Element*>(node.Get());
    if (el && el->IsNormal() && withID.count(Bytes(el->Text)) > 0) DocIDProgenyList->AppendToChildren(node);
  }
}

void DTDManager::InvalidateIDIndex() { pIDIndex = IDIndex(); }

Integer DTDManager::VerifyAttID(const Tessel& attName, const Tessel& value) {
  if (!DocIDProgenyList) return 0;
  const IDIndex& index = CurrentIDIndex();
  const Boolean anyName = Bytes(attName) == kAny;
  const Boolean anyValue = Bytes(value) == kAny;
  const std::unordered_map<std::string, Integer>* table;
  std::string key;
  if (anyName && anyValue) return index.withID;
  if (anyName) {
    table = &index.byIDValue;
    key = std::string(Bytes(value));
  } else if (anyValue) {
    table = &index.byName;
    key = std::string(Bytes(attName));
  } else {
    table = &index.byNameAndValue;
    key = PairKey(Bytes(attName), Bytes(value));
  }
  const auto found = table->find(key);
  return found == table->end() ? 0 : found->second;
}

const DTDManager::IDIndex& DTDManager::CurrentIDIndex() {
  if (pIDIndex.list.Get() == DocIDProgenyList.Get() && pIDIndex.ubound == DocIDProgenyList->UboundChild())
    return pIDIndex;

  IDIndex index;
  index.list = DocIDProgenyList;
  index.ubound = DocIDProgenyList->UboundChild();
  // The ID attribute names of each element name.
  std::unordered_map<std::string_view, const Array<Tessel>*> idNames;
  for (const Ref<XMLStringArray>& ids : AttribIDs) idNames.emplace(Bytes(ids->Name), &ids->Data);

  using Pair = std::pair<std::string_view, std::string_view>;
  std::vector<Pair> pairs;
  std::vector<std::string_view> names, idValues;
  for (const TreeVarRef& node : DocIDProgenyList->Child) {
    const auto* el = dynamic_cast<const XML_Element*>(node.Get());
    if (!el) continue;
    const auto ids = idNames.find(Bytes(el->Text));
    const Array<Tessel>* idAttributes = ids == idNames.end() ? nullptr : ids->second;
    pairs.clear();
    names.clear();
    idValues.clear();
    Boolean hasID = false;
    const Integer count = std::min(el->AttribNames.Count(), el->AttribVals.Count());
    for (Integer k = 0; k < count; ++k) {
      const std::string_view name = Bytes(el->AttribNames[k]);
      const std::string_view value = Bytes(el->AttribVals[k]);
      if (FirstTime(pairs, Pair(name, value))) ++index.byNameAndValue[PairKey(name, value)];
      if (FirstTime(names, name)) ++index.byName[std::string(name)];
      if (!idAttributes) continue;
      Boolean isID = false;
      for (const Tessel& idName : *idAttributes)
        if (Bytes(idName) == name) isID = true;
      if (!isID) continue;
      hasID = true;
      if (FirstTime(idValues, value)) ++index.byIDValue[std::string(value)];
    }
    if (hasID) ++index.withID;
  }
  pIDIndex = std::move(index);
  return pIDIndex;
}
