// DTDManager: the entity lists by kind, the entity maps built from them, the document's
// entity map and the host's change checks.
#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dtd/DTDEntitySplitter.h"
#include "dtd/DTDManager.h"
#include "dtd/DTDMessageError.h"
#include "platform/runtime/RuntimeHost.h"
#include "xml/BusyCursorOff.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"
#include "xml/XMLEntityExpansion.h"
#include "xml/Dtd.h"

void DTDManager::GetEntities(Array<Ref<DTDEntity>>& list, Boolean parameter) {
  list.Clear();
  for (Integer i = 0; i <= UboundRules(); ++i) {
    Ref<DTDEntity> entity = RuleAs<DTDEntity>(Rules[i]);
    if (entity && entity->IsParameter == parameter) list.Append(entity);
  }
}

void DTDManager::GetValueEntities(Array<Tessel>& names, Array<Tessel>& texts, Boolean parameter,
                                  Boolean loaded) {
  names.Clear();
  texts.Clear();
  Array<Ref<DTDEntity>> entities;
  GetEntities(entities, parameter);
  for (const Ref<DTDEntity>& entity : entities) {
    if (entity->IsLoaded != loaded) continue;
    if (loaded)
      entity->AddToEntityAndNativeArray(names, texts);
    else
      names.Append(entity->ExternalRef);
  }
}

Ref<XMLEntities> DTDManager::BuildNewXMLEntities(Boolean parameter) {
  Array<Tessel> names, texts;
  GetValueEntities(names, texts, parameter, true);
  Ref<XMLEntities> map = New<XMLEntities>();  // constructed with the predefined entries
  map->SetIsParameter(parameter);             // sets the reference prefix, so it comes first
  if (names.Count() > 0) map->BuildEntityMap(names, texts);
  return map;
}

Tessel DTDManager::EntityToNative(const Tessel& text, Boolean parameter) {
  return BuildNewXMLEntities(parameter)->EntityToNative(text);
}

void DTDManager::GetUnloadedEntityRefs(Array<Tessel>& list, Boolean parameter) {
  Array<Tessel> unused;
  GetValueEntities(list, unused, parameter, false);
}

void DTDManager::NewXMLMapper() {
  XMLMapper = New<XMLEntities>();
  XMLMapper->ClearMap();
  // Count is the number of the document's entities in the map: the validation walk
  // expands references only when there are some.
  XMLMapper->Count = 0;
  // A new map holds no entity, and that completely.
  pMappedEntities.clear();
  pMapComplete = true;
}

Boolean DTDManager::DocEntitiesChanged(Boolean& failed) {
  Boolean changed = false;
  failed = pEDECExits(DocEntities, changed);
  // A cached DTD judges document after document: its map may be another document's.
  if (!failed && !changed) changed = !MapFitsTheDocument();
  return changed;
}

std::vector<Integer> DTDManager::ReferencedDocEntities() const {
  std::vector<Integer> indices;
  if (!pReferencesKnown) {
    for (Integer i = 0; i <= DocEntities.Ubound(); ++i) indices.push_back(i);
    return indices;
  }
  for (const std::string& name : pReferencedEntities)
    for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k)) indices.push_back(k);
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<const DTDEntity*> DTDManager::NeededDocEntities() const {
  std::vector<const DTDEntity*> needed;
  for (const Integer k : ReferencedDocEntities())
    if (EntityNeeded(DocEntities[k])) needed.push_back(DocEntities[k].Get());
  std::sort(needed.begin(), needed.end(), std::less<const DTDEntity*>());
  return needed;
}

Boolean DTDManager::MapFitsTheDocument() const {
  if (!pMapComplete || !XMLMapper) return false;
  const std::vector<const DTDEntity*> needed = NeededDocEntities();
  if (needed.size() != pMappedEntities.size()) return false;
  for (std::size_t k = 0; k < needed.size(); ++k)
    if (needed[k] != pMappedEntities[k].Get()) return false;
  return true;
}

Boolean DTDManager::ExternalDTDEntitiesChanged(Boolean& failed) {
  Boolean changed = false;
  failed = pEDECExits(ExternalDTDEntities, changed);
  return changed;
}

Boolean DTDManager::pEDECExits(const Array<Ref<DTDEntity>>& list, Boolean& changed) {
  for (Integer i = list.Ubound(); i >= 0; --i) {
    if (!EntityNeeded(list[i])) continue;
    Boolean failed = false;
    const Boolean needsUpdate = EntityNeedsUpdate(list[i], failed);
    if (failed) {
      changed = true;
      return true;
    }
    if (needsUpdate) {
      changed = true;
      return false;
    }
  }
  return false;
}

Boolean DTDManager::EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& failed) {
  (void)entity;
  MsgBox("This shouldn't be called from DTDManager, only a subclass.");
  failed = true;
  return false;
}

Integer DTDManager::GetEntityNum(const Array<Ref<DTDEntity>>& list, const Ref<DTDEntity>& entity) const {
  // The entity filed last (the one a parse has just filed and loads) is the last one.
  if (list.Ubound() >= 0 && list[list.Ubound()].Get() == entity.Get()) return list.Ubound();
  // An entity of the document's list is looked for among those of its name.
  if (&list == &DocEntities && entity && !entity->Name.IsNil()) {
    for (Integer k = LastDocEntity(entity->Name.View()); k >= 0; k = EarlierDocEntity(k))
      if (DocEntities[k].Get() == entity.Get()) return k;
    return -1;
  }
  for (Integer i = list.Ubound(); i >= 0; --i)
    if (list[i].Get() == entity.Get()) return i;
  return -1;
}

void DTDManager::ClearDocEntities() {
  DocEntities.Clear();
  pEntityLast.Clear();
  pEntityPrevious.clear();
  DocEntitiesCleared();
}

Integer DTDManager::LastDocEntity(std::string_view name) const {
  if (pEntityPrevious.size() > static_cast<std::size_t>(DocEntities.Count())) {
    pEntityLast.Clear();
    pEntityPrevious.clear();
  }
  for (std::size_t k = pEntityPrevious.size(); k < static_cast<std::size_t>(DocEntities.Count()); ++k) {
    const Ref<DTDEntity>& entity = DocEntities[static_cast<Integer>(k)];
    if (!entity || entity->Name.IsNil()) {
      pEntityPrevious.push_back(-1);
      continue;
    }
    Integer& last = pEntityLast.At(entity->Name.View(), -1);
    pEntityPrevious.push_back(last);
    last = static_cast<Integer>(k);
  }
  return pEntityLast.Find(name);
}

void DTDManager::ClearExternalDTDEntities() {
  ExternalDTDEntities.Clear();
  ExternalDTDEntitiesCleared();
}

VerdictRef DTDManager::RebuildXMLDocMapperData() {
  NewXMLMapper();
  pMapComplete = false;
  std::vector<Ref<DTDEntity>> mapped;
  // In the order of their declarations.
  for (const Integer i : ReferencedDocEntities()) {
    // Unparsed entities are never read as text, nor external ones the document leaves alone.
    if (!EntityNeeded(DocEntities[i])) continue;
    mapped.push_back(DocEntities[i]);
    if (DocEntities[i]->IsExternal && !DocEntities[i]->IsLoaded && LoadEntity(DocEntities[i]))
      return EntityLoadError(DocEntities[i]);
    if (VerdictRef e = LoadMapperWithEnt(DocEntities[i], XMLMapper)) {
      // The text of an entity the document refers to doesn't parse.
      if (e->NotWellFormed) DTDEntitySplitter::EntityBreak(*e, DocEntities[i], DocEntities[i]->Data);
      return e;
    }
  }
  VerdictRef e = ExpandNestedEntities();
  // A map whose expansion stopped half-way is rebuilt at the next validation.
  if (e) {
    DocEntitiesCleared();
    return e;
  }
  std::sort(mapped.begin(), mapped.end(), [](const Ref<DTDEntity>& a, const Ref<DTDEntity>& b) {
    return std::less<const DTDEntity*>()(a.Get(), b.Get());
  });
  pMappedEntities = std::move(mapped);
  pMapComplete = true;
  return nullptr;
}

VerdictRef DTDManager::EntityLoadError(const Ref<DTDEntity>& entity) {
  const VerdictRef failure = EntityReadFailure;
  EntityReadFailure = nullptr;
  if (!failure) return MessageError("Unable to locate a necessary file.");
  VerdictRef e = MessageError(failure->Reason);
  if (failure->NotWellFormed && !entity->IsParameter) {
    e->Reason = e->Reason + Tessel("\r\rThe error was in an external XML file.");
    e->CharPos = failure->CharPos;
    e->Line = failure->Line;
    e->Column = failure->Column;
    e->NotWellFormed = true;
    e->ErrObj = entity;
    e->ResourceLocator = entity;
  }
  return e;
}

VerdictRef DTDManager::ExpandNestedEntities() {
  if (!XMLMapper) return nullptr;
  // The parsed general entities of the map (the first declaration of a name binds), each
  // found as it is first looked up: a DTD may declare thousands the document leaves alone.
  std::unordered_map<std::string_view, XMLEntityExpansion::Entity> known;
  const auto lookup = [&](std::string_view name) -> const XMLEntityExpansion::Entity* {
    if (const auto found = known.find(name); found != known.end()) return &found->second;
    Integer first = -1;
    for (Integer k = LastDocEntity(name); k >= 0; k = EarlierDocEntity(k))
      if (!DocEntities[k]->IsParameter) first = k;
    if (first < 0) return nullptr;
    const Ref<DTDEntity>& entity = DocEntities[first];
    const Boolean readable = entity->IsLoaded && !entity->IsUnparsed && EntityNeeded(entity);
    return &known
                .emplace(entity->Name.View(),
                         XMLEntityExpansion::Entity{
                             readable && !entity->Data.IsNil() ? entity->Data.View() : std::string_view(),
                             static_cast<bool>(entity->IsUnparsed), static_cast<bool>(readable)})
                .first->second;
  };
  std::vector<Ref<DTDEntity>> nesting;
  XMLEntityExpansion::Expander expander(
      lookup,
      [&](std::string_view text, std::string& out) {
        // The runs between references become what the map makes of a text.
        Tessel replaced;
        if (!XMLMapper->TryContentToNative(Tessel(text), replaced)) return false;
        if (!replaced.IsNil()) out.append(replaced.View());
        return true;
      },
      [&](Int64 bytes) {
        if (XMLMapper->ExpandedBytes + bytes > XMLMapper->ExpansionLimit) {
          XMLMapper->ExpansionRefused = true;
          return false;
        }
        XMLMapper->ExpandedBytes += bytes;
        return true;
      });
  // (A name nests only when the entity that binds it is needed.)
  for (const Integer k : ReferencedDocEntities())
    if (const Ref<DTDEntity>& entity = DocEntities[k];
        entity && !entity->IsParameter && !entity->Name.IsNil() && expander.Nests(entity->Name.View()))
      nesting.push_back(entity);
  if (nesting.empty()) return nullptr;
  // A loop is named as the walk over all the references finds it.
  if (VerdictRef e = CheckEntityRecursion()) return e;
  for (const Ref<DTDEntity>& entity : nesting) {
    std::string expansion;
    if (!expander.Expand(entity->Name.View(), expansion)) {
      VerdictRef e = New<Verdict>();
      if (expander.Refused()) {
        e->Reason = EntityExpansionMessage(XMLMapper->ExpansionLimit);
        e->IsFromEntity = true;
        e->ResourceLocator = entity;
      } else {
        e = MessageError(Tessel(expander.Message()));
        e->NotWellFormed = true;
      }
      return e;
    }
    XMLMapper->AddEntityToMap(entity->Name, Tessel(expansion));
  }
  return nullptr;
}

Ref<DTDEntity> DTDManager::GetDocEntitiesForText(const Tessel& reference) {
  BusyCursorOff busyCursorOff;
  if (IsEmpty(reference)) return nullptr;
  // The reference without its first and last byte: "&" name ";" gives the name.
  const Tessel name = reference.Mid(2, reference.Length() - 2);
  const Integer last = LastDocEntity(name.IsNil() ? std::string_view() : name.View());
  return last < 0 ? nullptr : DocEntities[last];
}
