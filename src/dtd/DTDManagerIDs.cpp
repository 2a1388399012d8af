// DTDManager: the ID and IDREF tables, and the ID lookups of a validation.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dtd/DTDManager.h"
#include "dtd/DTDNodeTests.h"
#include "dtd/DTDTickLook.h"
#include "dtd/NamedList.h"
#include "xml/XmlText.h"
#include "xml/MarkupNode.h"

namespace {

// Builds and queries a lazily filled index of attribute values over the elements whose type
// declares ID attributes. BuildDocIDList gathers those elements into DocIDProgenyList and, in the
// same pass, counts the values of every ID attribute name and each element's normalised ID values.
// VerifyAttID answers counts from that index, with "****" standing for any name or any value.
// CurrentIDIndex starts a fresh index whenever the list object or its upper bound has changed, and
// IDIndexName counts a name on its first lookup. Declaring a new ID attribute drops the index.
std::string_view Bytes(const Tessel& t) { return t.IsNil() ? std::string_view() : t.View(); }

// Adds item to seen unless it is there already; answers whether it was new.
template <class T>
bool FirstTime(std::vector<T>& seen, const T& item) {
  // A linear scan, since the seen vectors only hold what one element's attributes add.
  for (const T& s : seen)
    if (s == item) return false;
  seen.push_back(item);
  return true;
}

const char kAny[] = "****";

}  // namespace

void DTDManager::AddAttribID(const Tessel& eleName, const Tessel& attName) {
  // AttribIDEleNames takes the names in the order their lists are made.
  const Integer lists = AttribIDs.Count();
  GetAttribIDArray(eleName)->Append(attName);
  // The count grows only when GetAttribIDArray made a new list, so each element name is appended
  // once, at the same position as its list.
  if (AttribIDs.Count() > lists) AttribIDEleNames.Append(eleName);
  InvalidateIDIndex();
}

void DTDManager::AddAttribIDRef(const Tessel& eleName, const Tessel& attName) {
  GetAttribIDRefArray(eleName)->Append(attName);
}

Ref<NamedList> DTDManager::GetAttribIDArray(const Tessel& eleName) {
  return GOMXArray(AttribIDs, pIDLists, eleName);
}

Ref<NamedList> DTDManager::GetAttribIDRefArray(const Tessel& eleName) {
  return GOMXArray(AttribIDRefs, pIDRefLists, eleName);
}

Ref<NamedList> DTDManager::GOMXArray(Array<Ref<NamedList>>& lists, DTDNameTable& index, const Tessel& name) {
  // The index maps a name's bytes to its list's position; a nil name is keyed by an empty view.
  if (const Integer known = index.Find(Bytes(name)); known >= 0) return lists[known];
  Ref<NamedList> list = New<NamedList>();
  list->Name = name.IsNil() ? Tessel::New() : name;
  lists.Append(list);
  // The key's bytes are the list's name, which the list keeps.
  index.Insert(Bytes(list->Name), lists.Ubound());
  return list;
}

Boolean DTDManager::BuildDocIDList() {
  // Reset first, so every early return leaves an empty list rather than a stale one.
  DocIDProgenyList = XmlText::NewMarkupNode(Tessel::New());
  InvalidateIDIndex();
  // With no ID attributes declared or no document nodes, this still succeeds, leaving an empty
  // list.
  if (AttribIDs.Empty() || !DocProgenyList) return true;
  // The lookups of the ID checks are counted in the same pass: the values of every ID
  // attribute name, and the values of each element's own ID attributes.
  IDIndex& index = pIDIndex;
  for (const Ref<NamedList>& ids : AttribIDs)
    for (const Tessel& idName : ids->Data) IDIndexEntry(index, idName);
  // Set here because the loop below fills byIDValue, so IDIndexIDValues must not count it again.
  index.idBuilt = true;
  IDIndexScratch scratch;
  // Room for every node at once: a large block's pages are only taken as they fill.
  DocIDProgenyList->Child.Reserve(DocProgenyList->UboundChild() + 1);
  DTDTickLook look;
  for (const NodeRef& node : DocProgenyList->Child) {
    // When Step answers false, the partial list and index are discarded and the build fails.
    if (!look.Step()) {
      DocIDProgenyList = XmlText::NewMarkupNode(Tessel::New());
      InvalidateIDIndex();
      return false;
    }
    const MarkupNode* el = DTDNodeTests::AsElement(node.Get());
    // An element without attributes adds nothing to the counts of the ID checks.
    if (!el || !el->IsNormal() || el->AttribNames().Count() == 0) continue;
    // The ID attributes of the element's type, when it has any.
    const Integer known = el->Text.IsNil() ? pIDLists.Find(std::string_view()) : pIDLists.FindName(el->Text);
    if (known < 0) continue;
    DocIDProgenyList->AppendToChildren(node);
    // kEveryEntry counts every indexed name on the element, and the type's ID names select which
    // values count as IDs.
    IDIndexCountElement(index, *el, kEveryEntry, &AttribIDs[known]->Data, scratch);
  }
  index.list = DocIDProgenyList;
  // The list and its upper bound are recorded so that CurrentIDIndex keeps this index while both
  // stay unchanged.
  index.ubound = DocIDProgenyList->UboundChild();
  return true;
}

void DTDManager::InvalidateIDIndex() { pIDIndex = IDIndex(); }

Integer DTDManager::VerifyAttID(const Tessel& attName, const Tessel& value) {
  if (!DocIDProgenyList) return 0;
  IDIndex& index = CurrentIDIndex();
  const Boolean anyName = Bytes(attName) == kAny;
  const Boolean anyValue = Bytes(value) == kAny;
  if (anyName) {
    IDIndexIDValues(index);
    if (anyValue) return index.withID;
    const Integer n = index.byIDValue.Find(Bytes(value));
    // Find answers a negative number for a value never counted, which is reported as 0.
    return n < 0 ? 0 : n;
  }
  const Integer entry = IDIndexName(index, attName);
  if (anyValue) return index.withName[static_cast<std::size_t>(entry)];
  const Integer n = index.byValue[static_cast<std::size_t>(entry)].Find(Bytes(value));
  return n < 0 ? 0 : n;
}

DTDManager::IDIndex& DTDManager::CurrentIDIndex() {
  // A fresh index has idBuilt false and no names, so its counts are rebuilt on demand.
  if (pIDIndex.list.Get() != DocIDProgenyList.Get() || pIDIndex.ubound != DocIDProgenyList->UboundChild()) {
    pIDIndex = IDIndex();
    pIDIndex.list = DocIDProgenyList;
    pIDIndex.ubound = DocIDProgenyList->UboundChild();
  }
  return pIDIndex;
}

Integer DTDManager::IDIndexEntry(IDIndex& index, const Tessel& attName) {
  const std::string_view name = Bytes(attName);
  if (const Integer known = index.names.Find(name); known >= 0) return known;
  // The entry number is the position in the parallel vectors byValue and withName. held keeps the
  // name alive while the table keys on its bytes.
  const Integer entry = static_cast<Integer>(index.byValue.size());
  index.held.push_back(attName);
  index.names.Insert(name, entry);
  index.byValue.emplace_back();
  index.withName.push_back(0);
  return entry;
}

void DTDManager::IDIndexCount(IDIndex& index, DTDNameTable& counts, const Tessel& value) {
  // At adds a 0 count for an unseen value. The first count of a non-nil value holds that value, so
  // its key bytes stay valid.
  Integer& n = counts.At(Bytes(value), 0);
  if (n == 0 && !value.IsNil()) index.held.push_back(value);
  ++n;
}

void DTDManager::IDIndexCountElement(IDIndex& index, const MarkupNode& el, Integer only,
                                     const Array<Tessel>* idAttributes, IDIndexScratch& scratch) {
  // The scratch is reused across elements and cleared here, so duplicates are only merged within
  // one element.
  scratch.pairs.clear();
  scratch.entries.clear();
  scratch.idValues.clear();
  Boolean hasID = false;
  // The smaller count is used, so unmatched names or values are never read past.
  const Integer count = std::min(el.AttribNames().Count(), el.AttribVals().Count());
  for (Integer k = 0; k < count; ++k) {
    const Tessel& name = el.AttribNames()[k];
    const Tessel& value = el.AttribVals()[k];
    if (only != kNoEntry) {
      const Integer entry = name.IsNil() ? index.names.Find(std::string_view()) : index.names.FindName(name);
      if (entry >= 0 && (only == kEveryEntry || entry == only)) {
        // withName counts elements, not attributes: an element naming the entry twice adds 1.
        if (FirstTime(scratch.entries, entry)) ++index.withName[static_cast<std::size_t>(entry)];
        // The same name and value twice on one element counts once. For example, two equal values
        // add 1 to that value, not 2.
        if (FirstTime(scratch.pairs, std::pair(entry, Bytes(value))))
          IDIndexCount(index, index.byValue[static_cast<std::size_t>(entry)], value);
      }
    }
    // A null list skips the ID counting, as in IDIndexName.
    if (!idAttributes) continue;
    Boolean isID = false;
    for (const Tessel& idName : *idAttributes)
      if (Bytes(idName) == Bytes(name)) isID = true;
    if (!isID) continue;
    hasID = true;
    // IDs are compared as normalised.
    const Tessel id = NormalizedValue(value, true);
    // A normalised copy is a new object whose bytes byIDValue will key on, so it is held.
    if (!id.SameObject(value)) index.held.push_back(id);
    if (FirstTime(scratch.idValues, Bytes(id))) IDIndexCount(index, index.byIDValue, id);
  }
  // Adds 1 per element with at least one ID attribute, whatever their number.
  if (hasID) ++index.withID;
}

Integer DTDManager::IDIndexName(IDIndex& index, const Tessel& attName) {
  if (const Integer known = index.names.Find(Bytes(attName)); known >= 0) return known;
  const Integer entry = IDIndexEntry(index, attName);
  IDIndexScratch scratch;
  // Only the elements gathered into DocIDProgenyList are scanned.
  for (const NodeRef& node : DocIDProgenyList->Child)
    if (const MarkupNode* el = DTDNodeTests::AsElement(node.Get()))
      IDIndexCountElement(index, *el, entry, nullptr, scratch);
  return entry;
}

void DTDManager::IDIndexIDValues(IDIndex& index) {
  // The ID counts are filled at most once for each index.
  if (index.idBuilt) return;
  index.idBuilt = true;
  IDIndexScratch scratch;
  for (const NodeRef& node : DocIDProgenyList->Child) {
    const MarkupNode* el = DTDNodeTests::AsElement(node.Get());
    if (!el) continue;
    const Integer known = el->Text.IsNil() ? pIDLists.Find(std::string_view()) : pIDLists.FindName(el->Text);
    if (known >= 0) IDIndexCountElement(index, *el, kNoEntry, &AttribIDs[known]->Data, scratch);
  }
}
